#pragma once

#include "CRequestWorker.h"
#include "TRBaseGlobal.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// Sends one GA4 Measurement Protocol event, synchronously or on a thread of its own. The
// asynchronous send ends with exactly one of SignalRequestTimeout, SignalRequestCancel or
// SignalRequestResult, delivered on this object's thread.
class TRBASE_EXPORT CGoogleAnalytics : public QObject
{
    Q_OBJECT
public:
    explicit CGoogleAnalytics(QObject* parent = nullptr);
    ~CGoogleAnalytics() override;

    // True only when the server answered in time with no network or HTTP error.
    bool StartRequestSync(const QString& clientId, const QString& measurementId, const QString& apiSecret,
                          const QString& name, const QString& category, const QString& label);
    void StartRequestAsync(const QString& clientId, const QString& measurementId, const QString& apiSecret,
                           const QString& name, const QString& category, const QString& label);

signals:
    void SignalRequestTimeout();
    void SignalRequestCancel();
    void SignalStopRequest();
    void SignalRequestResult(QByteArray data);

private:
    QString m_address;
    std::shared_ptr<TRBase::CRequestWorker::Link> m_link;
};
