#pragma once

#include "TRBaseGlobal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

// Posts signed usage-log records: each record is signed with the shared key over the
// timestamp and its compact JSON text, and posted as that same text. Failures are not
// reported and nothing is retried.
class TRBASE_EXPORT CVyReport : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* ActionInstall = "install";
    static constexpr const char* ActionUninstall = "uninstall";
    static constexpr const char* ActionUninstallOpt = "uninstall_opt";
    static constexpr const char* ActionUpdate = "update";
    static constexpr const char* ActionFeedback = "feedback";
    static constexpr const char* ActionMfShow = "mf_show";
    static constexpr const char* ActionCrash = "crash";
    static constexpr const char* ActionServerRun = "server_run";
    static constexpr const char* StatusStart = "start";
    static constexpr const char* StatusEnd = "end";
    static constexpr const char* StatusCancel = "cancel";
    static constexpr const char* StatusFail = "fail";
    static constexpr const char* StatusNone = "none";

    explicit CVyReport(QObject* parent = nullptr);

    void InitData(const QString& address, const QString& deviceId, const QString& product, const QString& version,
                  const QString& qd);
    // Returns at once; the post runs on a worker thread and its request object is deleted
    // when it ends.
    void ReportVyData(const QString& action, const QString& status);
    // Aborts every post of this reporter still running.
    void StopReport();

    // The record for one report at the given moment ("day" in local time).
    QJsonObject Record(const QString& action, const QString& status, const QDateTime& now) const;

signals:
    void SignalStopRequest();

private:
    QString m_address;
    QString m_deviceId;
    QString m_product;
    QString m_version;
    QString m_qd;
};
