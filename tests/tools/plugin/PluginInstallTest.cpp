// The plugin check, and downloads from a loopback TLS server that install the plugin or keep
// the installed one.
#include "CServiceSettings.h"
#include "PluginFixture.h"
#include "PluginInstaller.h"
#include "PluginPage.h"
#include "TRApplication.h"
#include "base/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStackedWidget>

#include <functional>
#include <memory>

using TRBase::CServiceSettings;
using namespace tooltest;

namespace {

// The plugin folder is real state on disk that outlasts a test, so it is removed on both sides:
// before, against what others left, and after, for those that follow.
class PluginCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { RemovePluginFolder(); }
    void TearDown() override { RemovePluginFolder(); }
};

// The list is taken by value, so the caller's full list of defaults stays intact for the other
// cases.
QStringList Without(QStringList names, const QString &name)
{
    names.removeAll(name);
    return names;
}

TEST_F(PluginCheckTest, ResultByVersionAndArchives)
{
    const QStringList defaults = PluginLayout::DefaultLibraries();
    // One name more than the limit. All of them are put in the folder, so a result of 1 can come
    // only from the list being dropped and the defaults being looked for.
    QStringList many;
    for (int i = 0; i < PluginLayout::kMaxLibraries + 1; ++i)
        many << QStringLiteral("m%1.jar").arg(i);
    // The separator closes one string and opens the next, as in m0.jar", "m1.jar, and the text
    // around the join supplies the outermost quotes.
    const QByteArray manyJson = "{\"version\": \"1.0.0.0\", \"libraries\": [\"" + many.join("\", \"").toUtf8() + "\"]}";
    struct Case
    {
        const char *what;
        QByteArray json; // null: no plugin.json
        QStringList present;
        bool java;
        int expected;
    };
    // The fallback rows show which list was used by what lies in the folder. With "../x" declared
    // and the defaults present, 0 means the declared name was not looked for. With "a/b.jar"
    // declared and present, 1 means the defaults were looked for instead.
    const Case cases[] = {
        {"the accepted version", R"({"version": "1.0.0.0"})", defaults, true, 0},
        {"no runtime is not looked at", R"({"version": "1.0.0.0"})", defaults, false, 0},
        {"a missing last segment", R"({"version": "1.0.0"})", defaults, true, 2},
        {"a higher last segment", R"({"version": "1.0.0.1"})", defaults, true, 2},
        {"a fifth segment", R"({"version": "1.0.0.0.0"})", defaults, true, 2},
        {"a text tail", R"({"version": "1.0.0.0-beta"})", defaults, true, 0},
        {"a number", R"({"version": 1})", defaults, true, 2},
        {"no version file", QByteArray(), defaults, true, 2},
        {"a version file that is no JSON", "version=1.0.0.0", defaults, true, 2},
        {"a missing default archive", R"({"version": "1.0.0.0"})", Without(defaults, "commons-cli-1.6.0.jar"), true, 1},
        {"missing archives outrank the version", R"({"version": "0.1"})", Without(defaults, defaults.first()), true, 1},
        {"declared archives", R"({"version": "1.0.0.0", "libraries": ["core.jar", "cli.jar"]})",
         {"core.jar", "cli.jar"}, true, 0},
        {"a missing declared archive", R"({"version": "1.0.0.0", "libraries": ["core.jar", "cli.jar"]})",
         {"core.jar"}, true, 1},
        {"a climbing name falls back to the defaults", R"({"version": "1.0.0.0", "libraries": ["../x"]})", defaults,
         true, 0},
        {"a path falls back to the defaults", R"({"version": "1.0.0.0", "libraries": ["a/b.jar"]})", {"a/b.jar"},
         true, 1},
        {"an empty list falls back to the defaults", R"({"version": "1.0.0.0", "libraries": []})", defaults, true, 0},
        {"too many names fall back to the defaults", manyJson, many, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Archives left by the case before could make an incomplete plugin look complete.
        RemovePluginFolder();
        QVector<PluginFile> files = PluginFiles(c.json, c.present);
        // PluginFiles puts the runtime first, so dropping the first entry gives a plugin without
        // Java. The check still says 0 for it.
        if (!c.java)
            files.removeFirst();
        WritePlugin(files);
        EXPECT_EQ(PluginPage::CheckPlugin(), c.expected);
    }
    RemovePluginFolder();
    EXPECT_EQ(PluginPage::CheckPlugin(), 1) << "no folder at all";
}

// Drives the page through its setter and its progress slot alone, so texts and bar are checked
// without a server or a download.
TEST(PluginPageView, TextsFollowTheCheckResultAndTheProgress)
{
    PluginPage page;
    const UIPluginPage &ui = page.Ui();
    EXPECT_TRUE(ui.installText->text().isEmpty());
    EXPECT_EQ(ui.installButton->text(), QStringLiteral("Install Plugin"));
    EXPECT_EQ(ui.stack->currentIndex(), 0);
    // 2 turns the button into an update and adds a text about the new version. Going back to 1
    // afterwards must restore the install wording.
    page.SetCheckResult(2);
    EXPECT_EQ(ui.installButton->text(), QStringLiteral("Update Plugin"));
    EXPECT_TRUE(ui.installText->text().contains(QStringLiteral("new version")));
    page.SetCheckResult(1);
    EXPECT_EQ(ui.installButton->text(), QStringLiteral("Install Plugin"));
    EXPECT_EQ(page.m_checkResult, 1);

    // Translated in the same context as the page's text, so the comparison does not depend on the
    // language in use.
    const QString wait = QCoreApplication::translate("QObject", "Downloading the plugin, please wait...");
    page.SlotUpdateProgress(42, 100, QString());
    EXPECT_EQ(ui.downloadText->text(), wait + QStringLiteral("42%"));
    EXPECT_EQ(ui.progress->value(), 42);
    // Qt reports a total of -1 when the size is not known. No share can be worked out from that,
    // so the bar has to fall back to 0.
    page.SlotUpdateProgress(500, -1, QString());
    EXPECT_EQ(ui.progress->value(), 0) << "an unknown total";
    page.SlotUpdateProgress(0, 100, QString());
    EXPECT_EQ(ui.downloadText->text(), wait + QStringLiteral("0%"));
}

// A plugin download server on 127.0.0.1 with a certificate of a test CA that the network
// layer trusts for the test; the plugin address and digest settings point at it.
class PluginDownloadTest : public ::testing::Test
{
protected:
    // One set of certificates serves the whole suite. gtest offers no usual way to assert on it
    // here, so each SetUp checks that making it worked.
    static void SetUpTestSuite()
    {
        s_pkiDir = std::make_unique<QTemporaryDir>();
        s_pki = trbase_test::makeTestPki(s_pkiDir->path(), QStringLiteral("IP:127.0.0.1"));
    }
    // Removes the folder when the suite ends instead of leaving it to the destruction of statics
    // after main.
    static void TearDownTestSuite() { s_pkiDir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_pki.ok);
        m_saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = m_saved;
        trusting.addCaCertificates({s_pki.ca});
        QSslConfiguration::setDefaultConfiguration(trusting);

        // The server asks answer() for each request, so a test can set or change m_handler after
        // the server has started.
        m_server = std::make_unique<trbase_test::LoopbackHttpServer>(
            [this](const trbase_test::HttpRequestRecord &request) { return answer(request); });
        m_server->setTls(s_pki.server, s_pki.serverKey);
        ASSERT_TRUE(m_server->start());
        CServiceSettings::SetValue(CServiceSettings::PluginDownloadAddress, m_server->origin());

        m_archive = PluginZip(PluginFiles());
        // The digest must describe exactly the bytes the server hands out. A test that serves
        // other bytes decides through this setting whether they pass the digest check.
        CServiceSettings::SetValue(CServiceSettings::PluginSha256, Sha256(m_archive));
        RemovePluginFolder();
        // The installed plugin, outdated, with a mark to find it by.
        WritePlugin(PluginFiles(R"({"version": "0.9.0.0"})") + QVector<PluginFile>{{"old.mark", "old"}});
        // 2 means complete but outdated. The tests rely on that start: an update is due, and there
        // is an installed plugin that a failure could damage.
        ASSERT_EQ(PluginPage::CheckPlugin(), 2);
    }

    void TearDown() override
    {
        // The server goes first, so no request can reach answer() while the settings are being put
        // back.
        m_server.reset();
        QSslConfiguration::setDefaultConfiguration(m_saved);
        CServiceSettings::SetValue(CServiceSettings::PluginDownloadAddress, QString());
        CServiceSettings::SetValue(CServiceSettings::PluginSha256, QString());
        RemovePluginFolder();
    }

    // Counts the request before calling the handler, so the handler sees 1 for the first one.
    // Without a handler the good archive is served.
    trbase_test::HttpAnswer answer(const trbase_test::HttpRequestRecord &request)
    {
        ++m_requests;
        if (m_handler)
            return m_handler(m_requests, request);
        return trbase_test::HttpAnswer(200, m_archive);
    }

    // Looks for both the mark and the old version: the mark would be lost if the folder were
    // replaced, the version if a new plugin.json were written over it.
    bool OldPluginKept() const
    {
        return ReadAll(PluginPage::GetPdfToolDir() + QStringLiteral("old.mark")) == "old"
               && PluginLayout::ReadVersion(PluginPage::GetPdfToolDir()) == QStringLiteral("0.9.0.0");
    }

    // Nothing but the plugin folder and whole archives beside it: no staging folder, no
    // partial download.
    QStringList Leftovers() const
    {
        // cleanPath removes the trailing slash. With the slash, path() would give the plugin
        // folder itself and not its parent.
        const QDir tools(QFileInfo(QDir::cleanPath(PluginPage::GetPdfToolDir())).path());
        // Hidden entries are listed too, so a staging folder or partial file whose name starts
        // with a dot is noticed.
        QStringList names = tools.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("pdf_tool"));
        names.removeAll(QStringLiteral("pdf-linux-x64_v1.0.0.zip"));
        return names;
    }

    // Waits for a page of the stack to show. A failed download has no signal of its own in these
    // tests, so the failed view tells that all attempts are over.
    static bool WaitForView(const PluginPage &page, int view)
    {
        return WaitUntil([&] { return page.Ui().stack->currentIndex() == view; });
    }

    static std::unique_ptr<QTemporaryDir> s_pkiDir;
    static trbase_test::TestPki s_pki;

    QSslConfiguration m_saved;
    std::unique_ptr<trbase_test::LoopbackHttpServer> m_server;
    // Chooses the answer by the number of the request. Left empty, it means the good archive.
    std::function<trbase_test::HttpAnswer(int, const trbase_test::HttpRequestRecord &)> m_handler;
    QByteArray m_archive;
    int m_requests = 0;
};

std::unique_ptr<QTemporaryDir> PluginDownloadTest::s_pkiDir;
trbase_test::TestPki PluginDownloadTest::s_pki;

TEST_F(PluginDownloadTest, ThreeFailuresAreRetriedAndTheFourthAttemptInstalls)
{
    // The third failure comes after part of the archive, so the bar has moved once.
    m_handler = [this](int n, const trbase_test::HttpRequestRecord &) {
        // Half the archive plus 16 stray bytes comes with status 200, so the status tells nothing
        // about the damage and the digest cannot match.
        if (n == 3)
            return trbase_test::rawAnswer("HTTP/1.1 200 OK\r\nContent-Type: application/zip",
                                          m_archive.left(m_archive.size() / 2) + QByteArray(16, 'x'));
        // Requests 1 and 2 get 503, request 3 the damaged body from above, and request 4 the whole
        // archive.
        return n < 4 ? trbase_test::HttpAnswer(503, "busy") : trbase_test::HttpAnswer(200, m_archive);
    };
    PluginPage page;
    page.SetCheckResult(2);
    QSignalSpy installed(&page, &PluginPage::SignalPluginInstallFinished);
    QList<int> values;
    // Records each change of the bar across all attempts. The partial third attempt moves it,
    // which is what could make the fourth start lower.
    QObject::connect(page.Ui().progress, &QProgressBar::valueChanged, [&](int v) { values << v; });

    page.Ui().installButton->click();
    EXPECT_TRUE(page.IsDownloading());
    ASSERT_TRUE(WaitUntil([&] { return installed.count() == 1; }));
    // One first attempt and three retries. The next line shows that a success sets the retry count
    // back.
    EXPECT_EQ(m_requests, 4);
    EXPECT_EQ(page.RetryCount(), 0);
    EXPECT_EQ(page.Ui().stack->currentIndex(), 0);
    EXPECT_FALSE(page.IsDownloading());
    for (int i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]) << "the bar moved back at " << i;
    EXPECT_EQ(page.m_checkResult, 2) << "an installation leaves the check result";

    EXPECT_EQ(PluginPage::CheckPlugin(), 0);
    // The mark is not in the new archive, so its absence shows that the old folder was replaced
    // and not merely written over.
    EXPECT_FALSE(QFile::exists(PluginPage::GetPdfToolDir() + QStringLiteral("old.mark")));
    // Qt keeps the rights of the current user in a group of bits of their own, beside those of the
    // owner. The mask 0x7077 leaves them out and keeps owner, group and others, which must come to
    // 0755.
    EXPECT_EQ(QFile::permissions(PluginPage::GetJavaPath()) & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The runtime inside may carry rights for group and others, but the folder around it grants
    // them nothing, so they cannot get in.
    const QFileDevice::Permissions folder = QFileInfo(QDir::cleanPath(PluginPage::GetPdfToolDir())).permissions();
    EXPECT_EQ(folder & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions()) << "the plugin folder is the user's alone";
    EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(PluginDownloadTest, FourFailuresShowTheFailedPageAndRetryStartsAtZero)
{
    m_handler = [](int, const trbase_test::HttpRequestRecord &) { return trbase_test::HttpAnswer(503, "busy"); };
    PluginPage page;
    page.SetCheckResult(1);
    page.Ui().installButton->click();
    ASSERT_TRUE(WaitForView(page, UIPluginPage::kFailed));
    EXPECT_EQ(m_requests, 4);
    // Giving up also clears the count, so a retry by hand has the full number of attempts again.
    EXPECT_EQ(page.RetryCount(), 0);
    EXPECT_TRUE(OldPluginKept());

    // Moves the bar to 70 by hand. The 503 answers brought no archive data, so without this the
    // reset to 0 below would prove little.
    page.SlotUpdateProgress(70, 100, QString());
    m_handler = nullptr;
    QSignalSpy installed(&page, &PluginPage::SignalPluginInstallFinished);
    page.Ui().retryButton->click();
    EXPECT_EQ(page.Ui().progress->value(), 0) << "a new cycle starts at 0";
    EXPECT_EQ(page.Ui().stack->currentIndex(), int(UIPluginPage::kDownloading));
    ASSERT_TRUE(WaitUntil([&] { return installed.count() == 1; }));
    // Four requests of the failed cycle and one of the retry, which succeeds at once because the
    // handler was taken away.
    EXPECT_EQ(m_requests, 5);
}

TEST_F(PluginDownloadTest, RefusedArchivesKeepTheInstalledPlugin)
{
    QVector<PluginFile> climbing = PluginFiles();
    // Unpacked as named, this entry would land beside the plugin folder instead of in it.
    climbing.append({QStringLiteral("../escaped.jar"), "x"});
    QVector<PluginFile> noProgram = PluginFiles();
    // The second entry of PluginFiles is the plugin's program, so this archive unpacks well but
    // has nothing to run.
    noProgram.removeAt(1);
    const QByteArray climbingZip = PluginZip(climbing);
    const QByteArray noProgramZip = PluginZip(noProgram);
    const QByteArray outdatedZip = PluginZip(PluginFiles(R"({"version": "2.0.0.0"})"));

    struct Case
    {
        const char *what;
        // Takes the server's address because the redirect has to name it, and the port is known
        // only while the test runs.
        std::function<trbase_test::HttpAnswer(const QUrl &)> serve;
        // An archive with bad contents needs its own digest here. Otherwise it would be refused
        // for the digest, and the check of its contents would not be reached.
        QByteArray digestOf; // null: the good archive's
        int server; // 0 the trusted TLS server, 1 plain http, 2 TLS with a certificate of an unknown CA
        // 4 where the download or the digest fails and is retried, 1 where the digest matches but
        // the contents are refused, since the same bytes would fail again, and 0 where no request
        // may get through to a handler.
        int attempts; // requests the server sees
    };
    // Each redirect points back at the same counting server, so following it would raise the count
    // above 4.
    const Case cases[] = {
        {"a redirect",
         [](const QUrl &origin) {
             return trbase_test::rawAnswer("HTTP/1.1 302 Found\r\nLocation: " + origin.toString().toUtf8() + "/other.zip",
                                           QByteArray());
         },
         QByteArray(), 0, 4},
        {"an HTML page",
         [](const QUrl &) {
             return trbase_test::rawAnswer("HTTP/1.1 200 OK\r\nContent-Type: text/html", "<html><body>Sorry</body></html>");
         },
         QByteArray(), 0, 4},
        {"another archive than the expected one", [this](const QUrl &) { return trbase_test::HttpAnswer(200, m_archive); },
         "something else", 0, 4},
        {"an entry that climbs out", [&](const QUrl &) { return trbase_test::HttpAnswer(200, climbingZip); }, climbingZip,
         0, 1},
        {"no plugin program", [&](const QUrl &) { return trbase_test::HttpAnswer(200, noProgramZip); }, noProgramZip,
         0, 1},
        {"a version out of range", [&](const QUrl &) { return trbase_test::HttpAnswer(200, outdatedZip); }, outdatedZip,
         0, 1},
        {"a plain http address", [this](const QUrl &) { return trbase_test::HttpAnswer(200, m_archive); }, QByteArray(),
         1, 0},
        {"an unknown certificate", [this](const QUrl &) { return trbase_test::HttpAnswer(200, m_archive); }, QByteArray(),
         2, 0},
    };
    // Adds to the same counter as the main server, so an expected count of 0 shows that the page
    // sent it no request. It has no certificate and therefore speaks plain http.
    trbase_test::LoopbackHttpServer plain([this](const trbase_test::HttpRequestRecord &) {
        ++m_requests;
        return trbase_test::HttpAnswer(200, m_archive);
    });
    ASSERT_TRUE(plain.start());
    QTemporaryDir otherDir;
    // A second CA made in the same way but not added to the default configuration. The certificate
    // fits the address, so only its issuer can be the ground for refusing it.
    const trbase_test::TestPki other = trbase_test::makeTestPki(otherDir.path(), QStringLiteral("IP:127.0.0.1"));
    ASSERT_TRUE(other.ok);
    trbase_test::LoopbackHttpServer untrusted([this](const trbase_test::HttpRequestRecord &) {
        ++m_requests;
        return trbase_test::HttpAnswer(200, m_archive);
    });
    untrusted.setTls(other.server, other.serverKey);
    ASSERT_TRUE(untrusted.start());
    // The order matches the numbers in Case::server, which index this array.
    const QString origins[] = {m_server->origin(), plain.origin(), untrusted.origin()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_requests = 0;
        const QUrl origin(m_server->origin());
        // The handler refers to this pass's case and address, so each pass sets its own before it
        // presses the button.
        m_handler = [&](int, const trbase_test::HttpRequestRecord &) { return c.serve(origin); };
        CServiceSettings::SetValue(CServiceSettings::PluginSha256,
                                   Sha256(c.digestOf.isNull() ? m_archive : c.digestOf));
        CServiceSettings::SetValue(CServiceSettings::PluginDownloadAddress, origins[c.server]);
        PluginPage page;
        page.SetCheckResult(2);
        QSignalSpy installed(&page, &PluginPage::SignalPluginInstallFinished);
        page.Ui().installButton->click();
        ASSERT_TRUE(WaitForView(page, UIPluginPage::kFailed));
        EXPECT_EQ(m_requests, c.attempts);
        EXPECT_EQ(installed.count(), 0);
        EXPECT_TRUE(OldPluginKept());
        // Still 2: the outdated plugin is complete, and no part of the refused archive got into
        // it.
        EXPECT_EQ(PluginPage::CheckPlugin(), 2);
        EXPECT_EQ(Leftovers(), QStringList());
        EXPECT_FALSE(QFile::exists(QFileInfo(QDir::cleanPath(PluginPage::GetPdfToolDir())).path()
                                   + QStringLiteral("/escaped.jar")));
    }
}

TEST_F(PluginDownloadTest, CancelledDownloadLeavesNoPartialArchive)
{
    // The body has no end, so the download is certain to be still running when it is cancelled.
    m_handler = [](int, const trbase_test::HttpRequestRecord &) {
        return trbase_test::endlessChunked(QByteArray(1024, 'z'), 20);
    };
    PluginPage page;
    page.SetCheckResult(2);
    page.Ui().installButton->click();
    ASSERT_TRUE(WaitUntil([&] { return page.Ui().progress->value() >= 0 && m_requests == 1; }));
    // Lets some chunks arrive after the request was seen, so there is a partial download to clean
    // up.
    QTest::qWait(200);
    ASSERT_TRUE(page.IsDownloading());
    page.CancelDownload();
    EXPECT_FALSE(page.IsDownloading());
    // Time for a retry to show itself, if the cancelling were taken for a failed attempt.
    QTest::qWait(300);
    EXPECT_EQ(m_requests, 1) << "a cancelled download is not retried";
    EXPECT_TRUE(OldPluginKept());
    const QDir tools(QFileInfo(QDir::cleanPath(PluginPage::GetPdfToolDir())).path());
    // Stricter than Leftovers(), which lets a whole archive pass: after a cancelled download even
    // a file with the archive's final name is wrong.
    EXPECT_EQ(tools.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"pdf_tool"});
}

// The program shipped beside the application replaces the plugin's copy once per run, and
// again whenever forced (after an installation).
TEST_F(PluginCheckTest, ShippedProgramIsCopiedOncePerRunUnlessForced)
{
    const QString shippedDir = TRApplication::AppDirPath() + QStringLiteral("/tools/pdf_tool");
    // The test creates this folder and deletes it whole at the end, so it must not start with one
    // that something else put there.
    ASSERT_FALSE(QFileInfo::exists(shippedDir)) << "left from elsewhere";
    const QString shipped = shippedDir + QStringLiteral("/pdf_tool.jar");
    ASSERT_TRUE(WriteAll(shipped, "shipped"));
    WritePlugin(PluginFiles());
    EXPECT_EQ(PluginPage::CheckPlugin(), 0);
    // Different contents in the plugin's copy make it visible whether a later call replaced it.
    ASSERT_TRUE(WriteAll(PluginPage::GetJarPath(), "own"));
    EXPECT_EQ(PluginPage::CheckPlugin(), 0);
    PluginPage::CopyPdfToolJar(false);
    EXPECT_EQ(ReadAll(PluginPage::GetJarPath()), "own") << "copied already in this run";
    PluginPage::CopyPdfToolJar(true);
    EXPECT_EQ(ReadAll(PluginPage::GetJarPath()), "shipped");
    // The folder lies beside the test program, not in a temporary one. Left there, its jar could
    // replace the program of a plugin that a later test installs.
    QDir(shippedDir).removeRecursively();
}

TEST(PluginInstallerTest, SharedFoldersAreRefusedWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray zip = PluginZip(PluginFiles());
    const QString archive = dir.path() + QStringLiteral("/p.zip");
    ASSERT_TRUE(WriteAll(archive, zip));
    const QString parent = dir.path() + QStringLiteral("/tools");
    const QString plugin = parent + QStringLiteral("/pdf_tool/");
    ASSERT_TRUE(QDir().mkpath(plugin));
    // Whoever may write to the parent can exchange the plugin folder inside it, even without any
    // rights to the plugin folder itself.
    QFile::setPermissions(parent, QFile::permissions(parent) | QFileDevice::WriteOther);
    // The last argument asks for the check of the folders. The same archive, digest and folder are
    // refused with true and installed with false, so the shared parent alone makes the difference.
    EXPECT_EQ(PluginInstaller::Install(archive, Sha256(zip), plugin, true), PluginInstaller::UnsafeFolder);
    EXPECT_EQ(PluginInstaller::Install(archive, Sha256(zip), plugin, false), PluginInstaller::Installed);
    // "12" is too short for a SHA-256 digest. The refusal must leave the plugin installed by the
    // line before complete, which the last line checks.
    EXPECT_EQ(PluginInstaller::Install(archive, QStringLiteral("12"), plugin, false), PluginInstaller::BadDigest);
    EXPECT_TRUE(PluginLayout::IsComplete(plugin));
}

} // namespace
