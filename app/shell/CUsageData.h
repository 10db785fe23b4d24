#pragma once

#include <QString>

namespace TRBase {
class CGaReportManager;
}

// Whether usage data may leave the machine, and where to. The service addresses and
// identities come from the edition's deployment file, then from the user's over it. The
// edition's file carries the built-in placeholders: while a channel still has one of them,
// or an address that is neither https nor on this machine, or the General setting
// "Usage_Data" is off, that channel sends nothing.
class CUsageData
{
public:
    enum Channel
    {
        Analytics, // GA4 events
        UsageLog,  // the signed usage log
    };

    static QString EditionDeploymentPath(); // in the edition's resource folder
    static QString UserDeploymentPath();    // in the user's configuration folder

    // The edition's file, then the user's (when there is one) over it.
    static void LoadDeployment(const QString &editionFile, const QString &userFile);

    // Only some brands report GA4 events.
    static bool HasAnalytics();
    // Absent counts as on.
    static bool IsSettingOn();

    // Why the channel may not send; empty when it may.
    static QString Refusal(Channel channel, bool settingOn);

    // Switches the manager's channels from the deployment and the setting, and logs one line
    // whenever what is sent changes (always on the first call).
    static void Apply(TRBase::CGaReportManager *reports, bool settingOn);
    // What Apply logs.
    static QString Summary(bool settingOn);
};
