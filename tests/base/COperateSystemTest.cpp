/*
 * These tests cover what the library learns from a Linux desktop: dark or light theme, default PDF
 * application, machine id and the identifier taken from the program's folder. The theme tests
 * replace the gsettings tool with a script, give each run its own configuration folder, and read
 * the debug messages to see which probe decided. The launcher tests run the real xdg-mime against
 * sandboxed folders. The identifier depends on where a program runs from, so it is tested by
 * copying a probe program into different folders and reading its output.
 */
#include "CAssocUtils.h"
#include "COperateSystem.h"
#include "CSystemUtils.h"

#include "TestSandbox.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

using TRBase::CAssocUtils;
using TRBase::COperateSystem;
using namespace trbase_test;

namespace {

// Collects the debug lines the theme chain writes.
QStringList* g_messages = nullptr;
// qInstallMessageHandler takes a plain function pointer, so the target list has to be a global. It
// is null outside a theme test, and messages are then dropped.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_messages && type == QtDebugMsg)
        g_messages->append(text);
}

// One desktop setup for ThemeChainTest::run. The dark and detectedVia members are the expected
// results; run() does not read them, the calling test compares them.
struct ThemeCase {
    const char* name;
    QMap<QString, QByteArray> gsettings;  // "schema key" -> printed answer
    QMap<QString, QByteArray> files;      // path under the config folder -> content
    QMap<QByteArray, QByteArray> env;
    bool dark;
    const char* detectedVia;  // nullptr: nothing tells
};

// A fake gsettings first on PATH answers from files, and a fresh configuration folder per
// case holds the desktop files.
class ThemeChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        mBin = mRoot.path() + QStringLiteral("/bin");
        mAnswers = mRoot.path() + QStringLiteral("/answers");
        QDir().mkpath(mAnswers);
        const QByteArray answers = QFile::encodeName(mAnswers);
        // Each call is first logged with its arguments. Then "get SCHEMA KEY" prints the file
        // named "SCHEMA KEY" in the answers folder, so an answer for "org.ukui.style theme-mode"
        // is a file with that name, including the blank. Without such a file the script fails with
        // exit code 1, like a desktop that lacks the schema.
        writeScript(mBin + QStringLiteral("/gsettings"),
                    "echo \"$*\" >> \"" + answers + "/calls.log\"\n"
                    "f=\"" + answers + "/$2 $3\"\n"
                    "if [ \"$1\" = get ] && [ -f \"$f\" ]; then cat \"$f\"; exit 0; fi\n"
                    "echo \"No such schema\" >&2\nexit 1\n");
        // The fake comes first so that it hides an installed gsettings. The system folders stay on
        // the path because the script needs cat.
        mPath = std::make_unique<ScopedEnv>("PATH", QFile::encodeName(mBin) + ":/usr/bin:/bin");
        // Set before the handler is installed, so that the first message already has a place to
        // go.
        g_messages = &mMessages;
        mPrevious = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        // The handler is put back before the pointer is cleared, the reverse of SetUp.
        qInstallMessageHandler(mPrevious);
        g_messages = nullptr;
    }

    // Builds the desktop described by the case, then asks for the theme. Afterwards detected() and
    // calls() describe this run alone, because the messages and the call log are emptied first.
    bool run(const ThemeCase& c, int index)
    {
        // The index must differ between runs of one test; with a repeated index the files of the
        // earlier case would still lie in the folder.
        const QString config = mRoot.path() + QStringLiteral("/config%1").arg(index);
        QDir().mkpath(config);
        for (auto it = c.files.begin(); it != c.files.end(); ++it)
            writeFile(config + it.key(), it.value());
        // This also deletes calls.log, which lives in the same folder as the answers.
        QDir(mAnswers).removeRecursively();
        QDir().mkpath(mAnswers);
        for (auto it = c.gsettings.begin(); it != c.gsettings.end(); ++it)
            writeFile(mAnswers + QLatin1Char('/') + it.key(), it.value());
        // This object and the vector below are locals, so the case's environment is in force
        // through the IsDarkTheme call in the return statement.
        ScopedEnv configHome("XDG_CONFIG_HOME", QFile::encodeName(config));
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (auto it = c.env.begin(); it != c.env.end(); ++it)
            env.push_back(std::make_unique<ScopedEnv>(it.key().constData(), it.value()));
        // Cleared last, so that nothing logged while the case was being set up can pass for a
        // probe's message.
        mMessages.clear();
        return COperateSystem::IsDarkTheme();
    }
    QStringList calls() const
    {
        QStringList lines = QString::fromUtf8(readFile(mAnswers + QStringLiteral("/calls.log"))).split(QLatin1Char('\n'));
        // The log ends with a newline, which would otherwise give an empty last entry and break
        // exact list comparisons.
        lines.removeAll(QString());
        return lines;
    }
    QString detected() const
    {
        for (const QString& m : mMessages)
            if (m.startsWith(QLatin1String("Detected via ")))
                return m;
        // The null string compares equal to an empty one, so tests can check for "nothing
        // detected" with QString().
        return QString();
    }

    QTemporaryDir mRoot;
    QString mBin;
    QString mAnswers;
    std::unique_ptr<ScopedEnv> mPath;
    QStringList mMessages;
    QtMessageHandler mPrevious = nullptr;
};

// Schema and key are joined by one blank because the script builds the name of its answer file the
// same way.
const QString kGtk = QStringLiteral("org.gnome.desktop.interface gtk-theme");
const QString kScheme = QStringLiteral("org.gnome.desktop.interface color-scheme");

} // namespace

TEST_F(ThemeChainTest, FirstProbeThatAnswersDecides)
{
    // Theme names are searched for the words dark and light in either letter case, and dark wins
    // when both occur, as in 'Light-Dark-Mix'. A probe that finds neither word passes on:
    // 'Adwaita' with scheme 'default' leaves the decision to kdeglobals. The same happens inside a
    // probe: kdeglobals with Name=Breeze tells nothing, so plasmarc is read and "breeze-light"
    // decides; a gtk-3.0 file with just an icon theme leads on to gtk-4.0.
    const ThemeCase cases[] = {
        {"gnome dark theme", {{kGtk, "'Adwaita-dark'\n"}}, {}, {}, true, "GNOME GSettings"},
        {"gnome light theme", {{kGtk, "'Yaru-light'"}}, {}, {}, false, "GNOME GSettings"},
        {"both words: dark first", {{kGtk, "'Light-Dark-Mix'"}}, {}, {}, true, "GNOME GSettings"},
        {"gnome prefer-dark", {{kGtk, "'Adwaita'"}, {kScheme, "'prefer-dark'"}}, {}, {}, true, "GNOME GSettings"},
        {"prefer-dark is case-sensitive",
         {{kGtk, "'Adwaita'"}, {kScheme, "'Prefer-Dark'"}},
         {},
         {{"GTK_THEME", "Adwaita:dark"}},
         true,
         "environment"},
        {"gnome default scheme goes on to KDE",
         {{kGtk, "'Adwaita'"}, {kScheme, "'default'"}},
         {{QStringLiteral("/kdeglobals"), "[General]\nColorScheme=BreezeDark\n\n[KDE]\nwidgetStyle=Breeze\n"}},
         {},
         true,
         "KDE settings"},
        {"plasma theme name",
         {},
         {{QStringLiteral("/kdeglobals"), "[General]\nName=Breeze\n"}, {QStringLiteral("/plasmarc"), "[Theme]\nname=breeze-light\n"}},
         {},
         false,
         "KDE settings"},
        {"gtk 4 settings",
         {},
         {{QStringLiteral("/gtk-3.0/settings.ini"), "[Settings]\ngtk-icon-theme-name=Adwaita\n"},
          {QStringLiteral("/gtk-4.0/settings.ini"), "[Settings]\ngtk-theme-name=Materia-dark\n"}},
         {},
         true,
         "GTK settings"},
        {"GTK_THEME", {}, {}, {{"GTK_THEME", "Adwaita:dark"}}, true, "environment"},
        {"QT_STYLE_OVERRIDE light", {}, {}, {{"QT_STYLE_OVERRIDE", "kvantum-light"}}, false, "environment"},
        {"ukui style-name", {{QStringLiteral("org.ukui.style style-name"), "'ukui-dark'"}}, {}, {}, true, "UKUI GSettings"},
        {"ukui theme-mode light",
         {{QStringLiteral("org.ukui.style style-name"), "'ukui-default'"}, {QStringLiteral("org.ukui.style theme-mode"), "'light'"}},
         {},
         {},
         false,
         "UKUI GSettings"},
        {"kylin file",
         {},
         {{QStringLiteral("/kylin/theme.conf"), "[General]\nstyle=kylin-dark\n"}},
         {},
         true,
         "Kylin config files"},
        {"mate", {{QStringLiteral("org.mate.interface gtk-theme"), "'BlackMATE-dark'"}}, {}, {}, true, "MATE settings"},
        {"qt style file", {}, {{QStringLiteral("/QtProject.conf"), "style=fusion-dark\n"}}, {}, true, "Qt-Kylin settings"},
        {"qt5ct", {}, {{QStringLiteral("/kylin-qt5/qt5ct.conf"), "[Appearance]\nstyle=ukui-light\n"}}, {}, false, "Qt-Kylin settings"},
        {"session name tells nothing", {}, {}, {{"DESKTOP_SESSION", "plasma"}}, false, nullptr},
    };
    int index = 0;
    for (const ThemeCase& c : cases) {
        // False means either a light theme or no answer at all, so the deciding probe is checked
        // separately through detected().
        EXPECT_EQ(run(c, index++), c.dark) << c.name;
        EXPECT_EQ(detected(), c.detectedVia ? QStringLiteral("Detected via ") + QLatin1String(c.detectedVia) : QString())
            << c.name;
    }
}

TEST_F(ThemeChainTest, NothingToldAnswersLightAfterTheListedToolRuns)
{
    EXPECT_FALSE(run({"nothing", {}, {}, {}, false, nullptr}, 0));
    EXPECT_EQ(detected(), QString());
    // The whole list is compared, so an added, dropped or reordered query fails here. No answer
    // files exist in this run, so each query exits with 1 and the chain moves on to the next.
    EXPECT_EQ(calls(), QStringList({QStringLiteral("get org.gnome.desktop.interface gtk-theme"),
                                    QStringLiteral("get org.gnome.desktop.interface color-scheme"),
                                    QStringLiteral("get org.ukui.style style-name"),
                                    QStringLiteral("get org.ukui.style theme-mode"),
                                    QStringLiteral("get org.ukui.control-center.personalise theme"),
                                    QStringLiteral("get org.mate.interface gtk-theme")}));
}

TEST_F(ThemeChainTest, UkuiAutoStopsBeforeTheControlCenter)
{
    // The style name has neither word, so theme-mode is asked, and 'auto' ends the UKUI probe. The
    // control center entry would answer 'dark'; it is there so that going on to it would turn the
    // result around.
    const ThemeCase c{"ukui auto",
                      {{QStringLiteral("org.ukui.style style-name"), "'ukui-default'"},
                       {QStringLiteral("org.ukui.style theme-mode"), "'auto'"},
                       {QStringLiteral("org.ukui.control-center.personalise theme"), "'dark'"}},
                      {},
                      {},
                      false,
                      nullptr};
    EXPECT_FALSE(run(c, 0));
    EXPECT_FALSE(calls().contains(QStringLiteral("get org.ukui.control-center.personalise theme")));
    // The single quotes printed by gsettings have been stripped by now; the double quotes are
    // those qDebug puts round a QString.
    EXPECT_TRUE(mMessages.contains(QStringLiteral("UKUI theme-mode: \"auto\"")));
}

TEST_F(ThemeChainTest, KylinAutoEndsTheFileScan)
{
    // Both the second key of the first file and the second file say dark, so reading past
    // theme=auto would make the result true.
    const ThemeCase c{"kylin auto",
                      {},
                      {{QStringLiteral("/ukui/ukui-style.conf"), "theme=auto\nstyle=dark\n"},
                       {QStringLiteral("/kylin/theme.conf"), "theme=dark\n"}},
                      {},
                      false,
                      nullptr};
    EXPECT_FALSE(run(c, 0));
    // Only the first key of the first file was read; the chain went on to MATE.
    EXPECT_EQ(mMessages.filter(QStringLiteral("Config ")).size(), 1);
    EXPECT_TRUE(calls().contains(QStringLiteral("get org.mate.interface gtk-theme")));
}

TEST_F(ThemeChainTest, WithoutGsettingsTheFilesStillAnswer)
{
    QFile::remove(mBin + QStringLiteral("/gsettings"));
    // Deleting the fake is not enough, since a real gsettings may be installed in /usr/bin. The
    // path is narrowed to the now empty bin folder so that no such tool can be found.
    ScopedEnv path("PATH", QFile::encodeName(mBin));
    // 2 stands for no answer, as opposed to the 0 that GnomeProbe expects for a light scheme.
    EXPECT_EQ(TRBase::getGnomeTheme(), 2);
    // The file probes do not need the tool, so the GTK settings still decide. The second run uses
    // index 1 to get a folder without this file.
    EXPECT_TRUE(run({"gtk only", {}, {{QStringLiteral("/gtk-3.0/settings.ini"), "[Settings]\ngtk-theme-name=Adwaita-dark\n"}}, {}, true, "GTK settings"}, 0));
    EXPECT_FALSE(run({"nothing", {}, {}, {}, false, nullptr}, 1));
}

TEST(COperateSystem, GnomeProbe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 'Adwaita' contains neither word, so the result has to come from the color-scheme key.
    writeScript(dir.path() + QStringLiteral("/gsettings"),
                "case \"$3\" in gtk-theme) echo \"'Adwaita'\";; color-scheme) echo \"'prefer-light'\";; esac\n");
    ScopedEnv path("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");
    EXPECT_EQ(TRBase::getGnomeTheme(), 0);
}

namespace {

// xdg-mime reads and writes the sandboxed XDG folders that main() set up.
class DefaultLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body, so machines without xdg-utils report these
        // tests as skipped and not as failed.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
        ASSERT_TRUE(mDir.isValid());
        // The defaults list is kept under the config folder and the desktop entries under the data
        // folder. Both must point into the sandbox, or the test would read and change the defaults
        // of the user running it.
        mConfig = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/config")));
        mData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/data")));
        QDir().mkpath(mDir.path() + QStringLiteral("/config"));
        // "com.tavrin.pdf" is a prefix of "com.tavrin.pdfeditor", which lets the test catch a
        // comparison that accepts partial ids.
        for (const char* id : {"com.tavrin.pdf", "com.tavrin.pdfeditor", "org.other.viewer"})
            writeFile(mDir.path() + QStringLiteral("/data/applications/") + QLatin1String(id) + QStringLiteral(".desktop"),
                      "[Desktop Entry]\nType=Application\nName=Test\nExec=/bin/true %f\nMimeType=application/pdf;\n");
    }

    QTemporaryDir mDir;
    std::unique_ptr<ScopedEnv> mConfig;
    std::unique_ptr<ScopedEnv> mData;
};

} // namespace

TEST_F(DefaultLauncherTest, SetThenQueryWithTheRealXdgMime)
{
    const QString id = QStringLiteral("com.tavrin.pdf");
    // Starts with another application as the default, so that the later success must come from
    // SetPdfLauncher.
    writeFile(mDir.path() + QStringLiteral("/config/mimeapps.list"),
              "[Default Applications]\napplication/pdf=org.other.viewer.desktop\n");
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(id));
    EXPECT_TRUE(CAssocUtils::IsPdfLauncher(QStringLiteral("org.other.viewer")));
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(QString())) << "an empty id is nobody's default";

    // The display name and the flag do not affect the outcome here: this call passes a name and
    // true, the later one an empty name and false, and both succeed.
    EXPECT_TRUE(CAssocUtils::SetPdfLauncher(id, QStringLiteral("Any Name"), true));
    EXPECT_TRUE(readFile(mDir.path() + QStringLiteral("/config/mimeapps.list")).contains("application/pdf=com.tavrin.pdf.desktop"));
    EXPECT_TRUE(CAssocUtils::IsPdfLauncher(id));
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(QStringLiteral("com.tavrin"))) << "a part of another id is not a match";
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(QStringLiteral("com.tavrin.pdfeditor")));
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(QString()));
    // The default belongs to one MIME type; being the PDF default says nothing about images.
    EXPECT_FALSE(COperateSystem::IsDefaultLauncher(id, QStringLiteral("image/png")));

    EXPECT_TRUE(CAssocUtils::SetPdfLauncher(QStringLiteral("org.other.viewer"), QString(), false));
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(id));
    EXPECT_TRUE(CAssocUtils::IsPdfLauncher(QStringLiteral("org.other.viewer")));

    // Reset changes nothing on this platform.
    EXPECT_TRUE(CAssocUtils::ResetPdfLauncher(QStringLiteral("org.other.viewer")));
    EXPECT_TRUE(CAssocUtils::IsPdfLauncher(QStringLiteral("org.other.viewer")));
}

TEST_F(DefaultLauncherTest, SetReportsAFailedCommand)
{
    // An empty id is refused while xdg-mime can still be found, so this failure is separate from
    // the missing tool tested next.
    EXPECT_FALSE(CAssocUtils::SetPdfLauncher(QString(), QString(), false));
    // The folder is not created, so xdg-mime cannot be found. Setting then reports failure, and
    // the query answers false instead of an error.
    ScopedEnv path("PATH", QFile::encodeName(mDir.path() + QStringLiteral("/empty-bin")));
    EXPECT_FALSE(CAssocUtils::SetPdfLauncher(QStringLiteral("com.tavrin.pdf"), QString(), false));
    EXPECT_FALSE(CAssocUtils::IsPdfLauncher(QStringLiteral("com.tavrin.pdf")));
}

// Qt's id wins; without one the machine-id file of a sandboxed root is read and trimmed.
TEST(COperateSystem, SystemUdidFallsBackToTheTrimmedMachineIdFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.path() + QStringLiteral("/etc/machine-id");
    // The two ids with zero bytes pass an explicit length, because a QByteArray built from a plain
    // C string would stop at the zero. An id that is just a zero byte is cut to nothing and
    // therefore falls back to the file. Trimming touches the ends alone: the blank inside
    // "e3b0c442 98fc1c14" stays.
    const struct {
        const char* name;
        QByteArray qtId;
        const char* content;  // nullptr: no file
        const char* id;
    } cases[] = {
        {"qt id wins", "0123abcd", "ffff0000\n", "0123abcd"},
        {"qt id up to its first zero byte", QByteArray("ab\0cd", 5), "ffff0000\n", "ab"},
        {"file with its newline", "", "4c4c4544004d3510\n", "4c4c4544004d3510"},
        {"blanks and lines around", "", " \t\r\n e3b0c442 98fc1c14 \r\n\n", "e3b0c442 98fc1c14"},
        {"qt id of a zero byte only", QByteArray("\0", 1), "9a7b\n", "9a7b"},
        {"utf-8 content", "", "\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9"},
        {"blank file", "", " \n\n", ""},
        {"empty file", "", "", ""},
        {"no file", "", nullptr, ""},
    };
    for (const auto& c : cases) {
        // The file of the previous case has to go, or the "no file" case would read it. A null
        // content means no file, an empty string an empty file.
        QFile::remove(file);
        if (c.content)
            writeFile(file, QByteArray(c.content));
        EXPECT_EQ(TRBase::systemUdidFrom(c.qtId, root.path()), std::string(c.id)) << c.name;
    }
    // A folder standing at the file's place reads as no id.
    QFile::remove(file);
    // mkpath makes a directory named machine-id, something that exists but cannot be read as a
    // file.
    QDir().mkpath(file);
    EXPECT_EQ(TRBase::systemUdidFrom(QByteArray(), root.path()), std::string());
}

namespace {

// Runs a copy of the probe program from the given folder and returns what it prints.
QString bundleIdFrom(const QString& folder)
{
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("/probe");
    // QFile::copy does not overwrite, so an old copy would make it fail.
    QFile::remove(copy);
    if (!QFile::copy(QStringLiteral(TRBASE_PROBE), copy))
        return QStringLiteral("<copy failed>");
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copy lies away from the build tree, so the loader is told where the library is.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(TRBASE_LIB_DIR));
    probe.setProcessEnvironment(env);
    probe.start(copy, QStringList());
    // A failure is returned as text in angle brackets. It matches no expected id, so the
    // comparison fails and the probe's error output appears in the test message.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QStringLiteral("<probe failed: %1>").arg(QString::fromLocal8Bit(probe.readAllStandardError()));
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(COperateSystem, BundleIdentifierSkipsOneFilesFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // If the program's folder name contains "files" in any letter case, the parent's name is
    // taken, so "/pdfapp/myfiles2" gives "pdfapp". This happens once: "/outer/files/files" gives
    // "files", not "outer". A "files" folder higher up does not matter, and dots are kept, so
    // "com.tavrin.pdf" is not cut like a file suffix.
    const struct {
        const char* folder;
        const char* id;
    } cases[] = {
        {"/pdfapp/files", "pdfapp"},
        {"/pdfapp/FILES", "pdfapp"},
        {"/pdfapp/myfiles2", "pdfapp"},
        {"/files/bin", "bin"},
        {"/outer/files/files", "files"},
        {"/com.tavrin.pdf", "com.tavrin.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundleIdFrom(root + QLatin1String(c.folder)), QLatin1String(c.id)) << c.folder;
    // The test program asks about itself here. The plain folder name is right as long as the
    // test's own build folder does not contain "files".
    EXPECT_EQ(TRBase::CSystemUtils::GetBundleIdentifier(), QFileInfo(QCoreApplication::applicationDirPath()).fileName());
}
