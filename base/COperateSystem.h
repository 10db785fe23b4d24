#pragma once

#include "TRBaseGlobal.h"

#include <QString>
#include <string>

namespace TRBase {

// The GNOME probe of the theme chain: 1 dark, 0 light, 2 unknown.
TRBASE_EXPORT int getGnomeTheme();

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
