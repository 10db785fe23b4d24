#include "CDesktopIntegration.h"

QString CDesktopIntegration::DesktopEntryPath(const QString &)
{
    return QString();
}

QString CDesktopIntegration::DesktopEntryText(const QString &, const QString &)
{
    return QString();
}

bool CDesktopIntegration::InstallDesktopEntry(const QString &, const QString &, const QString &)
{
    return false;
}

bool CDesktopIntegration::RemoveDesktopEntry(const QString &)
{
    return false;
}
