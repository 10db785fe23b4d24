#pragma once

#include "TRBaseGlobal.h"

#include <QObject>
#include <QString>

// The GA4 reporting identity; each event goes out through a CGoogleAnalytics of its own.
class TRBASE_EXPORT CGaReport : public QObject
{
    Q_OBJECT
public:
    explicit CGaReport(QObject* parent = nullptr);

    void InitData(const QString& clientId, const QString& measurementId, const QString& apiSecret);
    // Failures are not reported; an asynchronous sender is deleted after its end signal.
    void ReportGaData(const QString& name, const QString& category, const QString& label, bool sync);
    // Aborts the running asynchronous sends (they are reached on the next event-loop turn).
    void StopReport();

signals:
    void SignalStopRequest();

private:
    QString m_clientId;
    QString m_measurementId;
    QString m_apiSecret;
};
