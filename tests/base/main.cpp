// The tests never touch the real home: HOME and every XDG folder point into a temporary
// tree for the whole run, and desktop hints from the calling session are cleared.
#include "CRequestWorker.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void setPath(const char* name, const QString& path)
{
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/trbase-tests-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QString root = sandbox.path();
    setPath("HOME", root + QStringLiteral("/home"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setPath("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setPath("XDG_STATE_HOME", root + QStringLiteral("/home/.local/state"));
    setPath("XDG_CONFIG_DIRS", root + QStringLiteral("/etc-xdg"));
    setPath("XDG_DATA_DIRS", root + QStringLiteral("/usr-share"));
    setPath("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
    QFile::setPermissions(root + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GTK_THEME",
                             "QT_STYLE_OVERRIDE", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS",
                             "DISPLAY", "WAYLAND_DISPLAY"})
        qunsetenv(name);

    // No GUI application: nothing here needs a platform plugin, and the offscreen one
    // keeps its screen until exit.
    QCoreApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Request threads still winding down must not outlive the application object.
    TRBase::CRequestWorker::WaitForIdle(20000);
    return result;
}
