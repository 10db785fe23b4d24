#pragma once

#include <QDate>
#include <QString>

// The launch report: the launch itself, the first launch of a day and of a new user, and
// the newest version that has run. Two markers in the cache folder remember the day and
// the version. The three report calls are virtual so that a test can record them.
class CLaunchAnalytics
{
public:
    virtual ~CLaunchAnalytics();

    // "V<major>.<minor>.<micro>_Linux"; missing segments are 0.
    static QString VersionLabel(const QString &appVersion);
    static QString DayMarkerPath(const QString &cacheDir);
    static QString VersionMarkerPath(const QString &cacheDir);

    void Run(const QString &cacheDir, const QString &appVersion, const QString &brand, const QString &productName,
             const QDate &today);

protected:
    virtual void SendGaReport(const QString &key, const QString &label);
    virtual void SendVyReport(const QString &action, const QString &status);
    virtual bool IsNewUser(const QString &brand, const QString &product);
};
