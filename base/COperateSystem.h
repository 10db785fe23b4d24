#pragma once

#include "TRBaseGlobal.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace TRBase {

// The GNOME probe of the theme chain: 1 dark, 0 light, 2 unknown.
TRBASE_EXPORT int getGnomeTheme();

// The machine id as GetSystemUDID finds it: Qt's id, or else the trimmed content of
// <root>/etc/machine-id. GetSystemUDID passes the real root (""); tests pass a sandbox.
TRBASE_EXPORT std::string systemUdidFrom(const QByteArray& qtMachineId, const QString& root);

// The Linux desktop layer: theme, default applications, machine id and bundle identifier.
class TRBASE_EXPORT COperateSystem
{
public:
    static bool IsDarkTheme();

    static bool IsDefaultLauncher(const QString& appId, const QString& mimeType);
    static bool SetDefaultLauncher(const QString& appId, const QString& mimeType, const QString& appPath,
                                   bool forAllUsers);
    static bool ResetDefaultLauncher(const QString& appId, const QString& mimeType);

    static std::string GetSystemUDID();
    static std::string GetBundleIdentifier();

    static void SleepComputer();
    static void ShutdownComputer();
};

} // namespace TRBase
