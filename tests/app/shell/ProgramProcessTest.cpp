#include "AppTestSupport.h"
#include "SingleAppControl.h"
#include "base/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QPoint>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <functional>
#include <memory>

// The real program under the test's X server, each run in a sandbox of its own (home, XDG
// folders and cache), so that its single-instance key is its own too.
namespace {

// Generous: a sanitizer build on a loaded machine starts slowly; a working run takes far less.
constexpr int kWaitMs = 20000;

bool WaitUntil(const std::function<bool()> &done, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kWaitMs))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class Sandbox
{
public:
    Sandbox() : m_dir(apptest::SandboxPath() + QStringLiteral("/run-XXXXXX"))
    {
        for (const char *name : {"home", "config", "data", "cache-xdg", "cache"})
            QDir().mkpath(Path(QString::fromLatin1(name)));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache-xdg")));
        m_env.insert(QStringLiteral("TAVRIN_CACHE_DIR"), Path(QStringLiteral("cache")));
        m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The program's prompts (default viewer, review on the last close) answer their first
        // button at once instead of holding a quit in their modal loop.
        m_env.insert(QStringLiteral("TRCORE_TEST_ANSWER"), QStringLiteral("1"));
    }

    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QProcessEnvironment Environment() const { return m_env; }
    void SetEnv(const QString &name, const QString &value) { m_env.insert(name, value); }
    void UnsetEnv(const QString &name) { m_env.remove(name); }
    QString LogPath() const { return Path(QStringLiteral("cache/log/PDF.log")); }

    // The log's messages, without the time and level in front.
    QStringList LogLines() const
    {
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int at = line.indexOf(QStringLiteral(" - "));
            lines << (at < 0 ? line : line.mid(at + 3));
        }
        return lines;
    }

    std::unique_ptr<QProcess> Start(const QStringList &args = {},
                                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setProcessChannelMode(channels);
        process->start(apptest::ProgramPath(), args);
        return process;
    }

    // Runs a start that is to end by itself; its exit code, or -1 when it did not end.
    int RunToEnd(const QStringList &args) const
    {
        std::unique_ptr<QProcess> process = Start(args);
        if (!process->waitForFinished(kWaitMs)) {
            process->kill();
            process->waitForFinished();
            return -1;
        }
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

// The file Qt keeps beside the hand-over semaphore of a sandboxed run while the semaphore
// exists (Qt's own naming: the key's letters, then its SHA-1).
QString SemaphoreFileOf(const Sandbox &sandbox)
{
    const QString bundleId = QFileInfo(apptest::ProgramPath()).absoluteDir().dirName();
    const QString key = [&] {
        apptest::ScopedEnv cache("TAVRIN_CACHE_DIR", QFile::encodeName(sandbox.Path(QStringLiteral("cache"))));
        return SingleAppControl::SemaphoreKey(SingleAppControl::InstanceKey(bundleId));
    }();
    QString name = QStringLiteral("qipc_systemsem_");
    for (const QChar c : key)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            name += c;
    name += QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    return QDir::tempPath() + QLatin1Char('/') + name;
}

QString VisibleWindowOf(qint64 pid)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)})
        .section(QLatin1Char('\n'), 0, 0);
}

// Position of a top-level window in the stacking order as xwininfo lists it, top first;
// -1 when not there.
int StackIndex(const QString &windowId)
{
    bool ok = false;
    const qulonglong id = windowId.toULongLong(&ok);
    if (!ok)
        return -1;
    const QString needle = QStringLiteral("0x") + QString::number(id, 16) + QLatin1Char(' ');
    const QStringList rows = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")})
                                 .split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().startsWith(needle))
            return i;
    }
    return -1;
}

// A first instance with its window up; quit with SIGTERM, which the program takes as the
// application's quit.
class FirstInstance
{
public:
    explicit FirstInstance(const Sandbox &sandbox) : m_process(sandbox.Start())
    {
        m_started = m_process->waitForStarted(kWaitMs) &&
                    WaitUntil([this] { return !VisibleWindowOf(m_process->processId()).isEmpty(); });
    }
    ~FirstInstance()
    {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

    bool Started() const { return m_started; }
    qint64 Pid() const { return m_process->processId(); }
    QString Window() const { return VisibleWindowOf(Pid()); }

    // The exit code of a clean quit, or -1.
    int Quit()
    {
        m_process->terminate();
        if (!m_process->waitForFinished(kWaitMs))
            return -1;
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }
    void Kill()
    {
        m_process->kill();
        m_process->waitForFinished();
    }

private:
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
};

int CountStarts(const QStringList &lines)
{
    return int(lines.filter(QRegularExpression(QStringLiteral("^AppVersion:"))).size());
}

TEST(ProgramProcess, LogsItsStartAndQuitsInOrder)
{
    Sandbox sandbox;
    FirstInstance first(sandbox);
    ASSERT_TRUE(first.Started());
    EXPECT_TRUE(QFileInfo::exists(SemaphoreFileOf(sandbox))) << SemaphoreFileOf(sandbox).toStdString();
    EXPECT_EQ(first.Quit(), 0);
    // Nothing of the guard is left behind, and nothing made anew after it went.
    EXPECT_FALSE(QFileInfo::exists(SemaphoreFileOf(sandbox)));

    const QStringList lines = sandbox.LogLines();
    ASSERT_GE(lines.size(), 7) << lines.join(QLatin1Char('\n')).toStdString();
    const QRegularExpression fromMain(QStringLiteral("^(.*) ##main:(\\d+)##$"));
    const QString programDir = QFileInfo(apptest::ProgramPath()).absolutePath();
    const QStringList starts{QStringLiteral("AppVersion:2.2.0.1"), QStringLiteral("app path:") + programDir,
                             QStringLiteral("sys version:"), QStringLiteral("sys arch:")};
    for (int i = 0; i < starts.size(); ++i) {
        const QRegularExpressionMatch match = fromMain.match(lines.at(i));
        ASSERT_TRUE(match.hasMatch()) << lines.at(i).toStdString();
        EXPECT_TRUE(match.captured(1).startsWith(starts.at(i))) << lines.at(i).toStdString();
    }
    // The teardown: the last three lines, from main, in source order.
    const QStringList ends{QStringLiteral("App Exit"), QStringLiteral("Detach Shared"), QStringLiteral("Release Logger")};
    int lastLine = 0;
    for (int i = 0; i < ends.size(); ++i) {
        const QRegularExpressionMatch match = fromMain.match(lines.at(lines.size() - 3 + i));
        ASSERT_TRUE(match.hasMatch()) << lines.at(lines.size() - 3 + i).toStdString();
        EXPECT_EQ(match.captured(1), ends.at(i));
        EXPECT_GT(match.captured(2).toInt(), lastLine);
        lastLine = match.captured(2).toInt();
    }
    EXPECT_TRUE(lines.at(lines.size() - 4).contains(QRegularExpression(QStringLiteral("^app will quit\\. ##SlotQuitApp:\\d+##$"))))
        << lines.at(lines.size() - 4).toStdString();
}

TEST(ProgramProcess, SecondStartRaisesTheWindowAndLeavesNoLogLine)
{
    Sandbox sandbox;
    FirstInstance first(sandbox);
    ASSERT_TRUE(first.Started());

    // Another window comes up over it.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(0, 0, 1600, 1000);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QString otherId = QString::number(other.winId());
    ASSERT_TRUE(WaitUntil([&] { return StackIndex(otherId) >= 0 && StackIndex(otherId) < StackIndex(first.Window()); }));

    const int linesBefore = sandbox.LogLines().size();
    EXPECT_EQ(sandbox.RunToEnd({}), 0);
    EXPECT_TRUE(WaitUntil([&] { return StackIndex(first.Window()) >= 0 && StackIndex(first.Window()) < StackIndex(otherId); }))
        << "the running window stayed below";
    EXPECT_EQ(sandbox.LogLines().size(), linesBefore);
    EXPECT_EQ(first.Quit(), 0);
    EXPECT_EQ(CountStarts(sandbox.LogLines()), 1);
}

TEST(ProgramProcess, NonAsciiPathCrossesUnchanged)
{
    if (QTextCodec::codecForLocale()->mibEnum() != 106)
        GTEST_SKIP() << "needs a UTF-8 locale to pass the name on the command line";
    Sandbox sandbox;
    const QString name = QStringLiteral("Übersicht – 文档 ½");
    const QString path = sandbox.Path(name + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/form.pdf"), path));

    FirstInstance first(sandbox);
    ASSERT_TRUE(first.Started());
    EXPECT_EQ(sandbox.RunToEnd({path}), 0);
    // The document's tab names the window.
    EXPECT_TRUE(WaitUntil([&] {
        // The window title is the tab's, followed by the application name.
        return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), first.Window()})
            .startsWith(name + QLatin1Char(' '));
    })) << RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), first.Window()}).toStdString();
    EXPECT_EQ(first.Quit(), 0);
}

// Two starts at once: whichever comes second hands over, and the document ends up open in
// the one that stays, even when the hand-over came before that one was listening.
TEST(ProgramProcess, StartsAtOnceEndWithOneInstanceShowingTheFile)
{
    Sandbox sandbox;
    const QString path = sandbox.Path(QStringLiteral("form.pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/form.pdf"), path));
    std::unique_ptr<QProcess> a = sandbox.Start();
    std::unique_ptr<QProcess> b = sandbox.Start({path});
    ASSERT_TRUE(WaitUntil([&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }));
    QProcess *gone = a->state() == QProcess::NotRunning ? a.get() : b.get();
    QProcess *stays = gone == a.get() ? b.get() : a.get();
    EXPECT_EQ(gone->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gone->exitCode(), 0);
    EXPECT_TRUE(WaitUntil([&] {
        const QString window = VisibleWindowOf(stays->processId());
        return !window.isEmpty() &&
               RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
                   .startsWith(QStringLiteral("form "));
    }));
    EXPECT_EQ(CountStarts(sandbox.LogLines()), 1);
    stays->terminate();
    ASSERT_TRUE(stays->waitForFinished(kWaitMs));
    EXPECT_EQ(stays->exitCode(), 0);
}

TEST(ProgramProcess, KilledFirstInstanceDoesNotBlockTheNextStart)
{
    Sandbox sandbox;
    {
        FirstInstance crashed(sandbox);
        ASSERT_TRUE(crashed.Started());
        crashed.Kill();
    }
    FirstInstance next(sandbox);
    ASSERT_TRUE(next.Started()) << "the next start handed over to nobody";
    EXPECT_EQ(CountStarts(sandbox.LogLines()), 2);
    EXPECT_EQ(next.Quit(), 0);
}

TEST(ProgramProcess, InstallOptionsLogAndExit)
{
    const struct
    {
        QStringList args;
        QString line;
    } cases[] = {
        {{QStringLiteral("--install"), QStringLiteral("abc")}, QStringLiteral("install option refused:abc")},
        {{QStringLiteral("--install"), QStringLiteral("3")}, QStringLiteral("install option :3")},
        // Only the installation is carried out when both are given.
        {{QStringLiteral("--install"), QStringLiteral("3"), QStringLiteral("--uninstall")},
         QStringLiteral("install option :3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        Sandbox sandbox;
        EXPECT_EQ(sandbox.RunToEnd(c.args), 0);
        const QStringList lines = sandbox.LogLines();
        // The four start lines, what becomes of usage data, the option's line.
        ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("usage data not sent: "))) << lines.at(4).toStdString();
        EXPECT_TRUE(lines.last().startsWith(c.line + QStringLiteral(" ##ParserCmd:"))) << lines.last().toStdString();
    }
}

// The options reach the desktop: the entry is written for the program, "--install 0" makes
// it the default PDF application of the (sandboxed) desktop, and "--uninstall" removes it.
TEST(ProgramProcess, InstallOptionsReachTheDesktop)
{
    Sandbox sandbox;
    const QString entry = sandbox.Path(QStringLiteral("data/applications/TavrinPDF.desktop"));
    ASSERT_EQ(sandbox.RunToEnd({QStringLiteral("--install"), QStringLiteral("2")}), 0);
    QFile written(entry);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << entry.toStdString();
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(apptest::ProgramPath()));
    written.close();

    ASSERT_EQ(sandbox.RunToEnd({QStringLiteral("--install"), QStringLiteral("0")}), 0);
    QProcess query;
    query.setProcessEnvironment(sandbox.Environment());
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    ASSERT_TRUE(query.waitForFinished(kWaitMs));
    EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), QStringLiteral("TavrinPDF.desktop"));

    ASSERT_EQ(sandbox.RunToEnd({QStringLiteral("--uninstall")}), 0);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(sandbox.LogLines().filter(QRegularExpression(QStringLiteral("^uninstall option ##ParserCmd:\\d+##$"))).size(), 1);
}

} // namespace

QStringList VisibleWindowsOf(qint64 pid)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString WindowName(const QString &window)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

// The window's top-left corner on the screen.
QPoint WindowOrigin(const QString &window)
{
    QPoint origin(-1, -1);
    const QString shell = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                              QStringLiteral("--shell"), window});
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("X=")))
            origin.setX(line.mid(2).toInt());
        else if (line.startsWith(QStringLiteral("Y=")))
            origin.setY(line.mid(2).toInt());
    }
    return origin;
}

QSet<QString> WindowNamesOf(qint64 pid)
{
    QSet<QString> names;
    for (const QString &window : VisibleWindowsOf(pid))
        names << WindowName(window).section(QLatin1Char(' '), 0, 0);
    return names;
}

bool Xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    return process.waitForFinished(kWaitMs) && process.exitCode() == 0;
}

// A window manager on the test's X server, for as long as the test runs.
class WindowManager
{
public:
    WindowManager()
    {
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_running = m_process.waitForStarted(kWaitMs) && WaitUntil([] {
            return RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        });
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool Running() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// The whole path a user takes: a document from the command line, a second one handed over by
// another start, the second tab dragged out of the window with the real mouse onto the bare
// desktop, where it becomes a window of its own, and a clean quit of both windows.
TEST(ProgramProcess, TabDraggedOutBecomesAWindowOfItsOwn)
{
    WindowManager wm;
    ASSERT_TRUE(wm.Running());
    Sandbox sandbox;
    // The desktop's default-viewer queries go to a stand-in that answers "someone else".
    QDir().mkpath(sandbox.Path(QStringLiteral("bin")));
    const QString xdgMime = sandbox.Path(QStringLiteral("bin/xdg-mime"));
    {
        QFile script(xdgMime);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n[ \"$1\" = query ] && echo other.desktop\nexit 0\n");
    }
    QFile::setPermissions(xdgMime, QFile::permissions(xdgMime) | QFileDevice::ExeOwner);
    sandbox.SetEnv(QStringLiteral("PATH"), sandbox.Path(QStringLiteral("bin")) + QLatin1Char(':') +
                                               sandbox.Environment().value(QStringLiteral("PATH")));
    for (const char *name : {"alpha.pdf", "beta.pdf"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/form.pdf"), sandbox.Path(QString::fromLatin1(name))));

    std::unique_ptr<QProcess> program = sandbox.Start({sandbox.Path(QStringLiteral("alpha.pdf"))});
    ASSERT_TRUE(program->waitForStarted(kWaitMs));
    const qint64 pid = program->processId();
    ASSERT_TRUE(WaitUntil([&] { return WindowNamesOf(pid) == QSet<QString>{QStringLiteral("alpha")}; }));
    EXPECT_EQ(sandbox.RunToEnd({sandbox.Path(QStringLiteral("beta.pdf"))}), 0);
    ASSERT_TRUE(WaitUntil([&] { return WindowNamesOf(pid) == QSet<QString>{QStringLiteral("beta")}; }));
    const QStringList windows = VisibleWindowsOf(pid);
    ASSERT_EQ(windows.size(), 1);

    // The second tab sits right of the home button and the first tab (both tabs at their
    // widest while the window is wide).
    const QPoint origin = WindowOrigin(windows.first());
    ASSERT_GE(origin.x(), 0);
    const QPoint tab = origin + QPoint(10 + 36 + 8 + 200 + 8 + 60, 22);
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(tab.x()), QString::number(tab.y())}));
    QTest::qWait(300);
    ASSERT_TRUE(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int step = 1; step <= 12; ++step) {
        QTest::qWait(60);
        Xdotool({QStringLiteral("mousemove"), QString::number(tab.x() + step * 5), QString::number(tab.y() + step * 25)});
    }
    QTest::qWait(300);
    ASSERT_TRUE(Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));

    EXPECT_TRUE(WaitUntil([&] {
        return WindowNamesOf(pid) == QSet<QString>{QStringLiteral("alpha"), QStringLiteral("beta")};
    })) << QStringList(WindowNamesOf(pid).values()).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(VisibleWindowsOf(pid).size(), 2);

    program->terminate();
    ASSERT_TRUE(program->waitForFinished(kWaitMs));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(CountStarts(sandbox.LogLines()), 1);
}

// Every file below the folder with its bytes.
QMap<QString, QByteArray> FilesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files.insert(it.filePath().mid(folder.size()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

// A quit by signal comes when nobody may be there to answer: it shows no prompt (the program
// runs without prompts that answer themselves here), drops the unsaved new document and the
// question which tabs to close, skips the review request of the last window, and leaves every
// file as it was. A prompt already up when the signal comes is dismissed: the offer to become
// the default viewer, or the save question of the image's document.
TEST(ProgramProcess, QuitBySignalAsksNothingAndLeavesTheFilesAsTheyWere)
{
    enum Prompt
    {
        None,
        DefaultViewer,
        SaveQuestion,
    };
    const struct
    {
        int signal;
        Prompt up;
    } cases[] = {{SIGTERM, None}, {SIGINT, None}, {SIGHUP, None}, {SIGTERM, DefaultViewer}, {SIGTERM, SaveQuestion}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << ", prompt " << c.up);
        Sandbox sandbox;
        sandbox.UnsetEnv(QStringLiteral("TRCORE_TEST_ANSWER"));
        if (c.up != DefaultViewer) {
            // The offer to become the default viewer was turned down for good before.
            ASSERT_TRUE(QDir().mkpath(sandbox.Path(QStringLiteral("cache/setting"))));
            QFile marks(sandbox.Path(QStringLiteral("cache/setting/marks.json")));
            ASSERT_TRUE(marks.open(QIODevice::WriteOnly));
            marks.write(R"({"pdf_Launcher": true})");
        }
        const QString docs = sandbox.Path(QStringLiteral("docs"));
        ASSERT_TRUE(QDir().mkpath(docs));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/form.pdf"), docs + QStringLiteral("/form.pdf")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/images/rgb16.png"), docs + QStringLiteral("/picture.png")));
        const QMap<QString, QByteArray> before = FilesBelow(docs);

        // The save question comes for the image's document alone in its window, when the
        // window's close button is clicked; otherwise the window has the form's tab too.
        const QString first = c.up == SaveQuestion ? QStringLiteral("picture") : QStringLiteral("form");
        std::unique_ptr<QProcess> program =
            sandbox.Start({docs + (c.up == SaveQuestion ? QStringLiteral("/picture.png") : QStringLiteral("/form.pdf"))});
        ASSERT_TRUE(program->waitForStarted(kWaitMs));
        const qint64 pid = program->processId();
        QString main;
        ASSERT_TRUE(WaitUntil([&] {
            for (const QString &id : VisibleWindowsOf(pid))
                if (WindowName(id).startsWith(first))
                    main = id;
            return !main.isEmpty();
        }));
        if (c.up == DefaultViewer) {
            ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(pid).size() == 2; })) << "no offer";
        } else if (c.up == None) {
            // Two tabs in one window; the current one is the image's new document, never saved.
            EXPECT_EQ(sandbox.RunToEnd({docs + QStringLiteral("/picture.png")}), 0);
            ASSERT_TRUE(WaitUntil([&] { return WindowName(main).startsWith(QStringLiteral("picture")); }))
                << WindowName(main).toStdString();
            EXPECT_EQ(VisibleWindowsOf(pid).size(), 1);
        } else {
            // The title bar's close button: 28 pixels square, 10 from the right edge.
            const QPoint origin = WindowOrigin(main);
            const int width = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                  QStringLiteral("--shell"), main})
                                  .section(QStringLiteral("WIDTH="), 1)
                                  .section(QLatin1Char('\n'), 0, 0)
                                  .toInt();
            ASSERT_GT(width, 100);
            ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(origin.x() + width - 24),
                                 QString::number(origin.y() + 22), QStringLiteral("click"), QStringLiteral("1")}));
            ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(pid).size() == 2; })) << "no save question";
        }

        ASSERT_EQ(::kill(pid_t(pid), c.signal), 0);
        const bool ended = program->waitForFinished(kWaitMs);
        if (!ended) {
            program->kill();
            program->waitForFinished();
        }
        ASSERT_TRUE(ended) << "the quit waits on a prompt";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_EQ(FilesBelow(docs), before);
        const QStringList lines = sandbox.LogLines();
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^quit requested by signal "))).size(), 1);
        EXPECT_TRUE(lines.value(lines.size() - 1).startsWith(QStringLiteral("Release Logger ")));
    }
}

// The desktop's default-viewer queries go to a stand-in that answers "someone else".
void AnswerDefaultViewerQueries(Sandbox &sandbox)
{
    QDir().mkpath(sandbox.Path(QStringLiteral("bin")));
    const QString xdgMime = sandbox.Path(QStringLiteral("bin/xdg-mime"));
    QFile script(xdgMime);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n[ \"$1\" = query ] && echo other.desktop\nexit 0\n");
    script.close();
    QFile::setPermissions(xdgMime, QFile::permissions(xdgMime) | QFileDevice::ExeOwner);
    sandbox.SetEnv(QStringLiteral("PATH"), sandbox.Path(QStringLiteral("bin")) + QLatin1Char(':') +
                                               sandbox.Environment().value(QStringLiteral("PATH")));
}

// With a window manager, as on a desktop, and prompts that really run their modal loop: a
// quit by signal ends the prompt that is up (its caller holds it on the stack, as a child of
// the window) before any window goes, and the process ends cleanly with the files as they were.
TEST(ProgramProcess, QuitBySignalEndsTheRunningPromptBeforeItsWindow)
{
    WindowManager wm;
    ASSERT_TRUE(wm.Running());
    enum Prompt
    {
        DefaultViewer,
        Password,
        Review,
    };
    for (const Prompt up : {DefaultViewer, Password, Review}) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << "prompt " << up << ", signal " << signal);
            Sandbox sandbox;
            sandbox.UnsetEnv(QStringLiteral("TRCORE_TEST_ANSWER"));
            AnswerDefaultViewerQueries(sandbox);
            if (up == Password) {
                ASSERT_TRUE(QDir().mkpath(sandbox.Path(QStringLiteral("cache/setting"))));
                QFile marks(sandbox.Path(QStringLiteral("cache/setting/marks.json")));
                ASSERT_TRUE(marks.open(QIODevice::WriteOnly));
                marks.write(R"({"pdf_Launcher": true})");
            }
            // The review request comes with a fresh profile, when the last window closes.
            const QString docs = sandbox.Path(QStringLiteral("docs"));
            ASSERT_TRUE(QDir().mkpath(docs));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/form.pdf"), docs + QStringLiteral("/form.pdf")));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/encrypted-aes256-user-owner.pdf"),
                                    docs + QStringLiteral("/locked.pdf")));
            const QMap<QString, QByteArray> before = FilesBelow(docs);

            QStringList args;
            if (up == DefaultViewer)
                args << docs + QStringLiteral("/form.pdf");
            else if (up == Password)
                args << docs + QStringLiteral("/locked.pdf");
            std::unique_ptr<QProcess> program = sandbox.Start(args, QProcess::SeparateChannels);
            ASSERT_TRUE(program->waitForStarted(kWaitMs));
            const qint64 pid = program->processId();
            ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(pid).size() == 1; }));
            if (up == Review) {
                // The title bar's close button: 28 pixels square, 10 from the right edge.
                const QString main = VisibleWindowsOf(pid).first();
                const QPoint origin = WindowOrigin(main);
                const int width = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                      QStringLiteral("--shell"), main})
                                      .section(QStringLiteral("WIDTH="), 1)
                                      .section(QLatin1Char('\n'), 0, 0)
                                      .toInt();
                ASSERT_GT(width, 100);
                ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(origin.x() + width - 24),
                                     QString::number(origin.y() + 22), QStringLiteral("click"), QStringLiteral("1")}));
            }
            ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(pid).size() == 2; })) << "no prompt";
            // The prompt has been up for a moment, as it is when somebody looks at it.
            QTest::qWait(300);

            ASSERT_EQ(::kill(pid_t(pid), signal), 0);
            const bool ended = program->waitForFinished(kWaitMs);
            if (!ended) {
                program->kill();
                program->waitForFinished();
            }
            const QString errors = QString::fromLocal8Bit(program->readAllStandardError());
            ASSERT_TRUE(ended) << "the quit waits on a prompt";
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
            for (const char *report : {"Sanitizer", "runtime error", "double free", "free(): "})
                EXPECT_FALSE(errors.contains(QLatin1String(report))) << errors.toStdString();
            // The hand-over thread had ended before the guard let its semaphore go: nothing
            // opened a new one while the process took Qt down.
            EXPECT_FALSE(QFileInfo::exists(SemaphoreFileOf(sandbox))) << "a thread still ran at the exit";
            EXPECT_EQ(FilesBelow(docs), before);
            const QStringList lines = sandbox.LogLines();
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^quit requested by signal "))).size(), 1);
            EXPECT_TRUE(lines.value(lines.size() - 1).startsWith(QStringLiteral("Release Logger ")));
            // A request that nobody answered counts as not shown: it comes again next time.
            QFile marks(sandbox.Path(QStringLiteral("cache/setting/marks.json")));
            if (up == Review && marks.open(QIODevice::ReadOnly))
                EXPECT_FALSE(marks.readAll().contains("app_review"));
        }
    }
}

// Usage data leaves the machine only for a deployment of our own: the built-in placeholders,
// and a deployment that names a server but keeps the placeholder identities, send nothing;
// one that names the server and its own identities sends the launch events there; the General
// setting turns that off again. The start's log line says which it is.
TEST(ProgramProcess, UsageDataGoesOnlyWhereTheDeploymentSendsIt)
{
    enum Deployment
    {
        None,
        AddressesOnly,
        Complete,
    };
    const struct
    {
        Deployment deployment;
        bool settingOn;
        QString logLine;
    } cases[] = {
        {None, true, QStringLiteral("usage data not sent: the built-in placeholder services are in force")},
        {AddressesOnly, true, QStringLiteral("usage data not sent: the built-in placeholder services are in force")},
        {Complete, true, QStringLiteral("usage data: analytics to 127.0.0.1; usage log to 127.0.0.1")},
        {Complete, false, QStringLiteral("usage data not sent: turned off in the settings")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "deployment " << c.deployment << ", setting " << c.settingOn);
        trbase_test::LoopbackHttpServer server;
        ASSERT_TRUE(server.start());
        Sandbox sandbox;
        if (c.deployment != None) {
            QJsonObject deployment{{QStringLiteral("GaCollectAddress"), server.origin()},
                                   {QStringLiteral("UsageLogAddress"), server.origin() + QStringLiteral("/log/v1/api/report")}};
            if (c.deployment == Complete) {
                deployment.insert(QStringLiteral("GaMeasurementId"), QStringLiteral("G-LOOPBACK1"));
                deployment.insert(QStringLiteral("GaApiSecret"), QStringLiteral("loopback-secret"));
                deployment.insert(QStringLiteral("UsageLogSignKey"), QStringLiteral("L00pbackL00pbackL00pbackL00pback"));
            }
            ASSERT_TRUE(QDir().mkpath(sandbox.Path(QStringLiteral("config/TavrinPDF"))));
            QFile file(sandbox.Path(QStringLiteral("config/TavrinPDF/deployment.json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(deployment).toJson());
        }
        if (!c.settingOn) {
            ASSERT_TRUE(QDir().mkpath(sandbox.Path(QStringLiteral("cache/setting"))));
            QFile file(sandbox.Path(QStringLiteral("cache/setting/setting.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[General]\nUsage_Data=false\n");
        }

        FirstInstance first(sandbox);
        ASSERT_TRUE(first.Started());
        // The launch report has run once its version marker is there.
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(sandbox.Path(QStringLiteral("cache/version.data"))); }));
        const bool sends = c.deployment == Complete && c.settingOn;
        // Both services are reached (GA may send more than one event first).
        const auto reached = [&](const char* path) {
            for (const trbase_test::HttpRequestRecord &request : server.requests()) {
                if (request.target.startsWith(path))
                    return true;
            }
            return false;
        };
        if (sends) {
            ASSERT_TRUE(WaitUntil([&] { return reached("/mp/collect") && reached("/log/v1/api/report"); }))
                << server.requests().size();
        } else {
            // Whatever would have gone out has had its chance to arrive.
            QTest::qWait(2000);
        }
        EXPECT_EQ(first.Quit(), 0);

        // One line, from the start.
        const QStringList said = sandbox.LogLines().filter(QRegularExpression(QStringLiteral("^usage data")));
        ASSERT_EQ(said.size(), 1) << sandbox.LogLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(said.first().startsWith(c.logLine + QStringLiteral(" ##"))) << said.first().toStdString();
        if (!sends) {
            EXPECT_TRUE(server.requests().isEmpty()) << server.requests().first().target.toStdString();
            continue;
        }
        QStringList targets;
        for (const trbase_test::HttpRequestRecord &request : server.requests())
            targets << QString::fromLatin1(request.target.left(request.target.indexOf('?')));
        EXPECT_TRUE(targets.contains(QStringLiteral("/mp/collect"))) << targets.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(targets.contains(QStringLiteral("/log/v1/api/report"))) << targets.join(QLatin1Char(',')).toStdString();
        for (const trbase_test::HttpRequestRecord &request : server.requests()) {
            if (request.target.startsWith("/mp/collect"))
                EXPECT_TRUE(request.target.contains("measurement_id=G-LOOPBACK1")) << request.target.toStdString();
            else
                EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("action")).toString(),
                          QStringLiteral("mf_show"));
        }
    }
}
