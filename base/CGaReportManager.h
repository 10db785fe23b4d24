#pragma once

#include "CGaReport.h"
#include "CVyReport.h"
#include "TRBaseGlobal.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

namespace TRBase {

// The one entry point for usage reports: GA4 events by key from the loaded event tables,
// and records of the signed usage log. Lives on the GUI thread; nothing is locked.
class TRBASE_EXPORT CGaReportManager : public QObject
{
    Q_OBJECT
public:
    explicit CGaReportManager(QObject* parent = nullptr);

    // Created on the first call with that parent; later calls ignore the argument.
    static CGaReportManager* getInstance(QObject* parent = nullptr);
    // Aborts the running requests of both channels when the manager exists; creates nothing.
    static void ReleaseReport();

    // Merges the table file into the events (later rows and later files win) and sets the
    // GA4 identity, also when the file gave nothing.
    void InitGaData(const QString& tablePath, const QString& clientId, const QString& measurementId,
                    const QString& apiSecret);
    QJsonObject GetGaData(const QString& eventKey) const;
    // A non-empty label replaces the table's; nothing is sent unless name, category and
    // label are all non-empty.
    void SendGaReport(const QString& eventKey, const QString& label, bool sync);
    void StopGaReport();

    void InitVyData(const QString& address, const QString& deviceId, const QString& product, const QString& version,
                    const QString& qd);
    void SendVyReport(const QString& action, const QString& status);
    void StopVyReport();

    // A channel switched off sends nothing until it is switched on again; switching it off
    // also aborts its running sends. Both are on from construction.
    void SetGaEnabled(bool enabled);
    void SetVyEnabled(bool enabled);
    bool IsGaEnabled() const { return m_gaEnabled; }
    bool IsVyEnabled() const { return m_vyEnabled; }

private:
    QMap<QString, QJsonObject> m_events;
    CGaReport m_gaReport;
    CVyReport m_vyReport;
    bool m_gaEnabled = true;
    bool m_vyEnabled = true;

    // Guarded: a manager destroyed with its parent is made again instead of being used.
    static QPointer<CGaReportManager> s_instance;
};

} // namespace TRBase
