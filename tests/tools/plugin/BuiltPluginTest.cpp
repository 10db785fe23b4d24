// The plugin built with the program: its digest is the program's default setting, the plugin
// page installs its archive from a loopback TLS server, and jobs built by the tools' own
// command lines run through it on corpus files.
#include "CServiceSettings.h"
#include "CommonPDFItem.h"
#include "CPathEdit.h"
#include "CommonPDFTool.h"
#include "ToolListWidget.h"
#include "TRPromptDialog.h"
#include "PluginCommand.h"
#include "PluginFixture.h"
#include "PluginJob.h"
#include "PluginPage.h"
#include "base/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using TRBase::CServiceSettings;
using namespace tooltest;

namespace {

// Runs qpdf's own check on a file and hands back its exit code, so the tests judge a plugin result
// with a tool independent of the plugin. qpdf ends with 0 for a sound file, 2 for errors and 3 for
// warnings alone, so comparing with 0 also refuses a file that merely draws warnings.
int QpdfCheck(const QString &path, const QString &password = QString())
{
    QStringList args{QStringLiteral("--check"), path};
    if (!password.isEmpty())
        args.prepend(QStringLiteral("--password=") + password);
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), args);
    qpdf.waitForFinished(60000);
    // exitCode() means nothing after a crash, so a crash becomes -1, a value that matches none of
    // qpdf's own codes.
    return qpdf.exitStatus() == QProcess::NormalExit ? qpdf.exitCode() : -1;
}

// Asks qpdf for the number of pages. The password option is passed even when it is empty, which an
// unencrypted file accepts. Output that is no number gives 0 through toInt().
int PageCount(const QString &path, const QString &password = QString())
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password, QStringLiteral("--show-npages"), path});
    qpdf.waitForFinished(60000);
    return QString::fromLatin1(qpdf.readAllStandardOutput()).trimmed().toInt();
}

// Gives each test a fresh loopback TLS server that hands out the built archive, and an empty
// plugin folder. SetUp points the download address at the server but leaves the digest setting
// alone, so installing works only if the digest built into the program matches the archive.
class BuiltPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs. The checks before
        // the server is created therefore leave m_server null, which TearDown looks at.
        ASSERT_TRUE(QFile::exists(QStringLiteral(TAVRIN_PLUGIN_ARCHIVE)))
            << "the conversion plugin was not built (openjdk-17-jdk-headless missing)";
        m_archive = ReadAll(QStringLiteral(TAVRIN_PLUGIN_ARCHIVE));
        ASSERT_FALSE(m_archive.isEmpty());
        m_pkiDir = std::make_unique<QTemporaryDir>();
        m_pki = trbase_test::makeTestPki(m_pkiDir->path(), QStringLiteral("IP:127.0.0.1"));
        ASSERT_TRUE(m_pki.ok);
        m_saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = m_saved;
        trusting.addCaCertificates({m_pki.ca});
        // The default configuration is process-wide. The page under test opens its own connections
        // and is given no certificate here, so this is how it comes to accept the test CA.
        QSslConfiguration::setDefaultConfiguration(trusting);
        // Whatever path is asked for, the answer is the archive. The lambda reads m_archive
        // through this, so the array has to be filled before and outlive the server.
        m_server = std::make_unique<trbase_test::LoopbackHttpServer>(
            [this](const trbase_test::HttpRequestRecord &) { return trbase_test::HttpAnswer(200, m_archive); });
        m_server->setTls(m_pki.server, m_pki.serverKey);
        ASSERT_TRUE(m_server->start());
        CServiceSettings::SetValue(CServiceSettings::PluginDownloadAddress, m_server->origin());
        RemovePluginFolder();
    }

    void TearDown() override
    {
        // Without a server, SetUp stopped before it replaced the TLS default. m_saved is then
        // still an empty configuration, and putting it back would overwrite the real one.
        if (!m_server)
            return;
        m_server.reset();
        QSslConfiguration::setDefaultConfiguration(m_saved);
        CServiceSettings::SetValue(CServiceSettings::PluginDownloadAddress, QString());
        RemovePluginFolder();
    }

    // Runs one job as a tool row does and returns whether it succeeded.
    bool Run(const PluginCommand &command, const QString &output, PluginJob::OutputKind kind)
    {
        PluginJob job;
        // The spy is connected before Start, so a job that finishes at once is not missed.
        QSignalSpy finished(&job, &PluginJob::SignalFinished);
        job.Start(command, output, kind);
        if (!WaitUntil([&] { return finished.count() == 1; }))
            return false;
        // The first at(0) picks the emission, the second its first argument, which is the success
        // flag. A job that does not finish in time was already reported as failed above.
        return finished.at(0).at(0).toBool();
    }

    // Installs the archive by pressing the page's button, as a user would. The page goes away with
    // this method, while the plugin stays on disk for the jobs that follow until TearDown removes
    // it.
    void Install()
    {
        PluginPage page;
        page.SetCheckResult(PluginPage::CheckPlugin());
        QSignalSpy installed(&page, &PluginPage::SignalPluginInstallFinished);
        page.Ui().installButton->click();
        ASSERT_TRUE(WaitUntil([&] { return installed.count() == 1; }));
        ASSERT_EQ(PluginPage::CheckPlugin(), 0);
    }

    QByteArray m_archive;
    std::unique_ptr<QTemporaryDir> m_pkiDir;
    trbase_test::TestPki m_pki;
    QSslConfiguration m_saved;
    // Declared last and so destroyed first, while the archive its handler reads still exists.
    std::unique_ptr<trbase_test::LoopbackHttpServer> m_server;
};

TEST_F(BuiltPluginTest, InstallsFromTheDefaultDigestAndRunsJobs)
{
    EXPECT_EQ(CServiceSettings::DefaultValue(CServiceSettings::PluginSha256), Sha256(m_archive))
        << "the build writes the archive's digest into the default setting";
    // The value in force equals the default as well, so no digest set elsewhere hides the built-in
    // one during the installation below.
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::PluginSha256), Sha256(m_archive));

    PluginPage page;
    page.SetCheckResult(PluginPage::CheckPlugin());
    // 1 stands for missing archives: SetUp removed the folder. After the installation the same
    // check must give 0.
    EXPECT_EQ(page.m_checkResult, 1);
    QSignalSpy installed(&page, &PluginPage::SignalPluginInstallFinished);
    page.Ui().installButton->click();
    ASSERT_TRUE(WaitUntil([&] { return installed.count() == 1; }));
    ASSERT_EQ(PluginPage::CheckPlugin(), 0);
    // Unpacking has to bring back the execute bit of the bundled runtime, since that is the
    // program a job starts.
    EXPECT_TRUE(QFileInfo(PluginPage::GetJavaPath()).isExecutable());

    QTemporaryDir work;
    const QString dir = work.path();
    const QString corpus = QStringLiteral(TAVRIN_TEST_DATA "/corpus/");
    // The space and the umlaut are deliberate: they have to survive the trip through the command
    // line into the plugin and back into a file name.
    const QString makeindex = dir + QStringLiteral("/make index ü.pdf");
    const QString encrypted = dir + QStringLiteral("/locked.pdf");
    ASSERT_TRUE(QFile::copy(corpus + QStringLiteral("makeindex.pdf"), makeindex));
    ASSERT_TRUE(QFile::copy(corpus + QStringLiteral("encrypted-aes256-user-owner.pdf"), encrypted));

    {
        SCOPED_TRACE("merge, the second file with its password");
        PluginCommand c;
        c.AddInput(makeindex);
        // The options after an input belong to that input. An empty password leaves the field
        // empty, giving "psw=", while the second file gets "psw=@stdin" and its password travels
        // over standard input.
        c.AddArguments({QStringLiteral("-options"), QStringLiteral("psw=") + c.PasswordField(QString())});
        c.AddInput(encrypted);
        c.AddArguments({QStringLiteral("-options"), QStringLiteral("psw=") + c.PasswordField(QStringLiteral("user"))});
        c.AddArguments({QStringLiteral("-operate"), QStringLiteral("merge")});
        const QString out = dir + QStringLiteral("/merged.pdf");
        ASSERT_TRUE(Run(c, out, PluginJob::kOutputFile));
        EXPECT_EQ(QpdfCheck(out), 0);
        // The sum shows that both inputs went in whole. The encrypted one can be counted only with
        // its password.
        EXPECT_EQ(PageCount(out), PageCount(makeindex) + PageCount(encrypted, QStringLiteral("user")));
    }
    {
        SCOPED_TRACE("compress keeps the password");
        PluginCommand c;
        c.AddInput(encrypted);
        c.AddArguments({QStringLiteral("-operate"), QStringLiteral("compress"), QStringLiteral("-options"),
                        QStringLiteral("level=low;psw=") + c.PasswordField(QStringLiteral("user"))});
        const QString out = dir + QStringLiteral("/locked_Compressed.pdf");
        ASSERT_TRUE(Run(c, out, PluginJob::kOutputFile));
        EXPECT_EQ(QpdfCheck(out, QStringLiteral("user")), 0);
        // The same file checked without the password must fail. Together with the line above, this
        // shows that compressing neither dropped nor changed the protection.
        EXPECT_NE(QpdfCheck(out), 0) << "still needs its password";
    }
    {
        SCOPED_TRACE("split into a folder");
        PluginCommand c;
        c.AddInput(makeindex);
        c.AddArguments({QStringLiteral("-operate"), QStringLiteral("split"), QStringLiteral("-options"),
                        QStringLiteral("method=2;pages=1-2,3-4;psw=")});
        // For a split, the output names a folder that receives the parts. The two ranges 1-2 and
        // 3-4 have to give two files in it.
        const QString out = dir + QStringLiteral("/make index ü_Splitted");
        ASSERT_TRUE(Run(c, out, PluginJob::kOutputFolder));
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
    }
    {
        SCOPED_TRACE("a wrong password fails and leaves nothing");
        PluginCommand c;
        c.AddInput(encrypted);
        c.AddArguments({QStringLiteral("-convert"), QStringLiteral("pdf2image"), QStringLiteral("-options"),
                        QStringLiteral("format=png;pages=;method=0;dpi=72;psw=") + c.PasswordField(QStringLiteral("no"))});
        const QString out = dir + QStringLiteral("/locked.png");
        EXPECT_FALSE(Run(c, out, PluginJob::kOutputFile));
        // A failed job must not leave an empty or half-written image under the requested name.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Every tool page against the real plugin, as a user runs it: one job that succeeds and one
// that fails, read from the row's status column.
TEST_F(BuiltPluginTest, ToolPagesShowEveryOutcomeOfTheRealPlugin)
{
    Install();
    // Prompts are answered with this value instead of waiting for a user. The answer is shared by
    // the whole process, so the end of the test replaces it.
    TRPromptDialog::SetTestAnswer(3);
    QTemporaryDir work;
    const QString dir = work.path();
    const QString corpus = QStringLiteral(TAVRIN_TEST_DATA "/corpus/");
    // Reads the label that the row's stack shows at the moment. A missing row, a missing stack or
    // a current widget that is no label gives an empty string, so the comparison fails instead of
    // crashing.
    const auto status = [](BasePDFItem *row) {
        auto *stack = row ? row->findChild<QStackedWidget *>() : nullptr;
        auto *label = stack ? qobject_cast<QLabel *>(stack->currentWidget()) : nullptr;
        return label ? label->text() : QString();
    };
    // Finds the label in the same way but reads its tooltip, from which the failure messages are
    // compared.
    const auto statusTip = [](BasePDFItem *row) {
        auto *stack = row ? row->findChild<QStackedWidget *>() : nullptr;
        auto *label = stack ? qobject_cast<QLabel *>(stack->currentWidget()) : nullptr;
        return label ? label->toolTip() : QString();
    };
    // Starts the page and waits up to 300000 ms, five minutes, for the whole run. The jobs are
    // real conversions, one Java program run after another.
    const auto run = [&](CommonPDFTool &page) {
        QSignalSpy finished(&page, &BasePDFTool::SignalProcessFinished);
        page.SlotClickedStart();
        return WaitUntil([&] { return finished.count() >= 1; }, 300000);
    };
    // The order matters: PDF2Word has to come before Office2PDF, because the document it writes is
    // the input of the latter.
    const BasePDFTool::ToolID tools[] = {BasePDFTool::kTool_PDF2Word,    BasePDFTool::kTool_PDF2Image,
                                         BasePDFTool::kTool_CompressPDF, BasePDFTool::kTool_SplitPDF,
                                         BasePDFTool::kTool_MergePDF,    BasePDFTool::kTool_Office2PDF,
                                         BasePDFTool::kTool_PDF2Excel,   BasePDFTool::kTool_PDF2PPT};
    QString wordFile;
    for (BasePDFTool::ToolID tool : tools) {
        SCOPED_TRACE(int(tool));
        // Each tool works in its own folder, so outputs with equal names do not meet and deleting
        // one tool's sources leaves the others' files alone.
        const QString folder = dir + QStringLiteral("/tool%1").arg(int(tool));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList files;
        if (tool == BasePDFTool::kTool_Office2PDF) {
            ASSERT_FALSE(wordFile.isEmpty());
            files << folder + QStringLiteral("/letter.docx");
            ASSERT_TRUE(QFile::copy(wordFile, files.last()));
        } else {
            // A one-page file is its own split, without a job: Split gets two longer ones.
            const bool split = tool == BasePDFTool::kTool_SplitPDF;
            for (const char *name : {split ? "tug2003-slides.pdf" : "pic.pdf", "makeindex.pdf"}) {
                files << folder + QLatin1Char('/') + QLatin1String(name);
                ASSERT_TRUE(QFile::copy(corpus + QLatin1String(name), files.last()));
            }
        }
        CommonPDFTool page(tool);
        page.resize(900, 600);
        page.AddFiles(files);
        // A file the page refused would shorten the list, and the loops over the rows below would
        // then pass without looking at it.
        ASSERT_EQ(page.Ui().list->count(), files.size());
        if (tool != BasePDFTool::kTool_MergePDF) {
            page.Ui().outputCustom->setChecked(true);
            page.Ui().outputFolder->setText(folder);
        }
        ASSERT_TRUE(run(page));
        for (int i = 0; i < page.Ui().list->count(); ++i) {
            BasePDFItem *row = page.RowAt(i);
            EXPECT_EQ(status(row), QStringLiteral("Done")) << qPrintable(status(row));
            EXPECT_TRUE(QFileInfo::exists(row->OutputPath())) << row->OutputPath().toStdString();
        }
        // Kept for the Office2PDF pass. It lies in this tool's folder as an output, so the removal
        // of the sources below does not touch it.
        if (tool == BasePDFTool::kTool_PDF2Word)
            wordFile = page.RowAt(0)->OutputPath();

        // The sources gone: every row says so, the page is usable again. (A success unchecks
        // its row with a 100 ms click: checked again after it.)
        QTest::qWait(300);
        for (int i = 0; i < page.Ui().list->count(); ++i)
            page.RowAt(i)->setItemChecked(true);
        for (const QString &file : files)
            QFile::remove(file);
        // The finished signal has to come even when no row can succeed. Without it the page would
        // stay busy and this wait would run out.
        ASSERT_TRUE(run(page));
        for (int i = 0; i < page.Ui().list->count(); ++i) {
            const QString text = statusTip(page.RowAt(i));
            // A merge stops at its first missing input: that row says why, the others name it.
            if (tool == BasePDFTool::kTool_MergePDF && i > 0)
                EXPECT_EQ(text, QStringLiteral("Failed: Not merged: \"pic.pdf\" could not be used.")) << qPrintable(text);
            else
                EXPECT_TRUE(text.startsWith(QStringLiteral("Failed: The source file is missing"))) << qPrintable(text);
        }
        EXPECT_FALSE(page.IsProcessing());
    }
    TRPromptDialog::SetTestAnswer(-1);
}

} // namespace
