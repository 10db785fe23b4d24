#include "AppTestSupport.h"
#include "CDesktopIntegration.h"
#include "CSettingManager.h"
#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

using hometest::ReadAll;
using hometest::WriteAll;

// Each test gets its own user data folder.
class DesktopEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Names a folder that does not exist yet, so the code under test has to create it when it
        // installs an entry.
        m_data = std::make_unique<apptest::ScopedEnv>("XDG_DATA_HOME", QFile::encodeName(DataDir()));
    }

    QString DataDir() const { return m_dir.path() + QStringLiteral("/data"); }
    // Builds the expected path by hand rather than asking DesktopEntryPath, so an entry written to
    // another folder is noticed.
    QString EntryOf(const QString &id) const { return DataDir() + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"); }

    QTemporaryDir m_dir;
    std::unique_ptr<apptest::ScopedEnv> m_data;
};

} // namespace

TEST_F(DesktopEntryTest, OnlyPlainBundleIdsNameAnEntry)
{
    EXPECT_EQ(CDesktopIntegration::DesktopEntryPath(QStringLiteral("TavrinPDF")), EntryOf(QStringLiteral("TavrinPDF")));
    EXPECT_EQ(CDesktopIntegration::DesktopEntryPath(QStringLiteral("com.tavrin.pdf")), EntryOf(QStringLiteral("com.tavrin.pdf")));
    // An id becomes a file name, so separators, a leading dot, spaces and line breaks are refused:
    // the path comes back empty and nothing is installed.
    for (const char *id : {"", ".", "..", "../evil", ".hidden", "a/b", "a b", "a\nb"}) {
        EXPECT_TRUE(CDesktopIntegration::DesktopEntryPath(QString::fromLatin1(id)).isEmpty()) << id;
        EXPECT_FALSE(CDesktopIntegration::InstallDesktopEntry(QString::fromLatin1(id), QStringLiteral("T"),
                                                              QStringLiteral("/bin/true")))
            << id;
    }
    // Neither asking for a path nor a refused installation may create the folder.
    EXPECT_FALSE(QFileInfo::exists(DataDir() + QStringLiteral("/applications")));
}

TEST_F(DesktopEntryTest, ExecLinesFollowTheQuotingRules)
{
    const struct {
        const char *program;
        // Two layers of escaping meet here. Inside the quotes a dollar sign, double quote or
        // backslash gets a backslash in front, and then the entry's own string rule doubles every
        // backslash. So a dollar sign ends up behind two backslashes in the file, and one
        // backslash becomes four. An apostrophe needs the quotes but no backslash, and a percent
        // sign is doubled without any quotes.
        const char *exec;
    } cases[] = {
        {"/opt/tavrin/TavrinPDF", "Exec=/opt/tavrin/TavrinPDF %f"},
        {"/opt/My Apps/TavrinPDF", "Exec=\"/opt/My Apps/TavrinPDF\" %f"},
        {"/opt/a$b/x", "Exec=\"/opt/a\\\\$b/x\" %f"},
        {"/opt/say \"hi\"/x", "Exec=\"/opt/say \\\\\"hi\\\\\"/x\" %f"},
        {"/opt/back\\slash/x", "Exec=\"/opt/back\\\\\\\\slash/x\" %f"},
        {"/opt/100%/x", "Exec=/opt/100%%/x %f"},
        {"/opt/it's/x", "Exec=\"/opt/it's/x\" %f"},
    };
    for (const auto &c : cases) {
        const QString text = CDesktopIntegration::DesktopEntryText(QStringLiteral("Tavrin"), QString::fromUtf8(c.program));
        // Compares whole lines, so anything extra before or after the Exec value fails too.
        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.exec)))
            << c.program << "\n" << text.toStdString();
    }
    const QString text = CDesktopIntegration::DesktopEntryText(QStringLiteral("Two\nLines"), QStringLiteral("/x"));
    // The line break in the title must be written as a backslash and an n; a real one would cut
    // the name short and leave "Lines" as a broken line of its own.
    EXPECT_TRUE(text.contains(QLatin1String("\nName=Two\\nLines\n"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QLatin1String("\nMimeType=application/pdf;\n")));
}

// GLib's launcher reads the entry as every desktop does: the program must be started with
// the document, however odd the program's folder name. (GLib looks for the program before it
// undoubles a percent sign, so a folder with one cannot be shown this way.)
TEST_F(DesktopEntryTest, TheDesktopLauncherStartsTheProgramWithTheDocument)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const QString out = m_dir.path() + QStringLiteral("/args.txt");
    const QString program = m_dir.path() + QStringLiteral("/my $dir \"q\" it's `x`/prog");
    // The script writes its arguments to a .part file, one per line, and renames it when complete.
    // The waiting loop below looks only for the final name, so it cannot read a half-written file.
    WriteAll(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TAVRIN_ARGS_OUT.part\" && mv \"$TAVRIN_ARGS_OUT.part\" \"$TAVRIN_ARGS_OUT\"\n",
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(CDesktopIntegration::InstallDesktopEntry(QStringLiteral("com.tavrin.test"), QStringLiteral("Tavrin"), program));

    const QString document = m_dir.path() + QStringLiteral("/a b.pdf");
    WriteAll(document, "%PDF-1.4\n");
    QProcess launch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launched script learns its output path from the environment it inherits through gio.
    env.insert(QStringLiteral("TAVRIN_ARGS_OUT"), out);
    launch.setProcessEnvironment(env);
    launch.start(gio, {QStringLiteral("launch"), EntryOf(QStringLiteral("com.tavrin.test")), document});
    ASSERT_TRUE(launch.waitForFinished(10000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData();

    QElapsedTimer wait;
    wait.start();
    // The exit of gio does not show that the script has finished, so the test polls for the file
    // for up to ten seconds.
    while (!QFileInfo::exists(out) && wait.elapsed() < 10000)
        QThread::msleep(20);
    // The document's name holds a space: had the launcher split it, the script would have written
    // two lines instead of one.
    EXPECT_EQ(ReadAll(out), document.toUtf8() + '\n');
}

TEST_F(DesktopEntryTest, RemovalTakesOnlyAnEntryThisProgramWrote)
{
    const QString id = QStringLiteral("com.tavrin.pdf");
    EXPECT_TRUE(CDesktopIntegration::RemoveDesktopEntry(id)) << "nothing to remove is no failure";

    ASSERT_TRUE(CDesktopIntegration::InstallDesktopEntry(id, QString(), QStringLiteral("/opt/t/TavrinPDF")));
    EXPECT_TRUE(ReadAll(EntryOf(id)).contains("\nName=com.tavrin.pdf\n")) << "an empty title falls back to the id";
    // Installing again over an entry of its own replaces it, here with a real title.
    ASSERT_TRUE(CDesktopIntegration::InstallDesktopEntry(id, QStringLiteral("Tavrin"), QStringLiteral("/opt/t/TavrinPDF")));
    EXPECT_TRUE(ReadAll(EntryOf(id)).contains("\nName=Tavrin\n"));
    EXPECT_TRUE(CDesktopIntegration::RemoveDesktopEntry(id));
    EXPECT_FALSE(QFileInfo::exists(EntryOf(id)));

    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other %F\n";
    // The foreign entry lies at the very path the program would use, so the path cannot tell the
    // two apart. Removal has to refuse and leave every byte in place.
    WriteAll(EntryOf(id), foreign);
    EXPECT_FALSE(CDesktopIntegration::RemoveDesktopEntry(id));
    EXPECT_EQ(ReadAll(EntryOf(id)), foreign);
}

// The installation options of the program itself, in the sandboxed data folder.
TEST_F(DesktopEntryTest, SystemMenuInstallWritesTheProgramsEntryAndUninstallRemovesIt)
{
    const QString bundle = CDesktopIntegration::DesktopEntryPath(QStringLiteral("TavrinPDF"));
    ASSERT_EQ(bundle, EntryOf(QStringLiteral("TavrinPDF")));

    // There is no background helper here: its steps leave every file as it was.
    const auto files = [this] {
        QStringList names;
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next() + QLatin1Char(' ') + QString::number(QFileInfo(it.filePath()).size());
        names.sort();
        return names;
    };
    CSettingManager::InstallSysMenu();
    const QStringList installed = files();
    CSettingManager::InstallHelper();
    EXPECT_EQ(files(), installed);
    const QByteArray entry = ReadAll(bundle);
    // The entry names the running executable, which here is the test program. The expected line
    // has no quotes, so the test program's own path must hold no character that needs quoting.
    EXPECT_TRUE(entry.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + " %f\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nName=TavrinPDF\n")) << entry.constData();

    CSettingManager::UninstallHelper();
    // Removing the helper must leave the menu entry alone; that is the task of UninstallSysMenu
    // below.
    EXPECT_EQ(files(), installed);
    CSettingManager::UninstallSysMenu();
    EXPECT_FALSE(QFileInfo::exists(bundle));
}

// The desktop is pointed only at an entry that is there: a missing one is installed under the
// bundle id first, one the system has is used as it is, and an id that names no file sets
// nothing.
TEST_F(DesktopEntryTest, DefaultViewerNamesOnlyAnInstalledEntry)
{
    const QString bin = m_dir.path() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString calls = m_dir.path() + QStringLiteral("/xdg-mime.calls");
    WriteAll(bin + QStringLiteral("/xdg-mime"),
             "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(calls) + "'\nexit 0\n");
    QFile::setPermissions(bin + QStringLiteral("/xdg-mime"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    apptest::ScopedEnv path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    const QString system = m_dir.path() + QStringLiteral("/system");
    // Replaces the system data folders, so entries installed on the machine running the test
    // cannot change the result.
    apptest::ScopedEnv dataDirs("XDG_DATA_DIRS", QFile::encodeName(system));
    const QByteArray systemEntry = "[Desktop Entry]\nType=Application\nName=Packaged\nExec=/usr/bin/tavrin %f\n";
    WriteAll(system + QStringLiteral("/applications/org.tavrin.Packaged.desktop"), systemEntry);

    EXPECT_TRUE(CDesktopIntegration::MakeDefaultPdfViewer(QStringLiteral("TavrinPDF"), QStringLiteral("Tavrin PDF"),
                                                          QStringLiteral("/opt/t/TavrinPDF")));
    EXPECT_TRUE(ReadAll(EntryOf(QStringLiteral("TavrinPDF"))).contains("\nExec=/opt/t/TavrinPDF %f\n"));
    EXPECT_EQ(CDesktopIntegration::InstalledEntry(QStringLiteral("TavrinPDF")), EntryOf(QStringLiteral("TavrinPDF")));

    // The packaged entry starts another program than the one passed in, and is still used without
    // being rewritten or copied to the user's folder.
    EXPECT_TRUE(CDesktopIntegration::MakeDefaultPdfViewer(QStringLiteral("org.tavrin.Packaged"), QString(),
                                                          QStringLiteral("/opt/t/TavrinPDF")));
    EXPECT_FALSE(QFileInfo::exists(EntryOf(QStringLiteral("org.tavrin.Packaged")))) << "the system's entry serves";
    EXPECT_EQ(ReadAll(system + QStringLiteral("/applications/org.tavrin.Packaged.desktop")), systemEntry);

    for (const char *id : {"", "../evil", "a b"})
        EXPECT_FALSE(CDesktopIntegration::MakeDefaultPdfViewer(QString::fromLatin1(id), QString(),
                                                               QStringLiteral("/opt/t/TavrinPDF")))
            << id;
    // Two lines in all: the three refused ids never reached xdg-mime.
    EXPECT_EQ(ReadAll(calls), QByteArray("default TavrinPDF.desktop application/pdf\n"
                                         "default org.tavrin.Packaged.desktop application/pdf\n"));
}
