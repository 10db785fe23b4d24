// The PDF tool file row: its command lines, output names, outcomes and what it shows.
#include "CommonPDFItem.h"

#include "PluginJob.h"
#include "PluginPage.h"
#include "ToolTestSupport.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <signal.h>

using namespace tooltest;

namespace tooltest {
// Only a declaration: it must stay in namespace tooltest to link to the variable defined there.
// The password test reads the log at this path.
extern QString g_logPath;
}

namespace {

// Gives each test its own folder and Java double. Row makes a row with its source file, Run drives
// one job to its single report, and the double's numbered run files show what was passed to the
// process.
class RowTest : public ::testing::Test
{
protected:
    // Only joins the name to the temporary folder and creates nothing. The name may hold
    // subfolders, as in "sub/deep.pdf".
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Makes a row that is ready to start, and the caller owns it. A refused file is recorded as a
    // failure, but the row is still returned.
    std::unique_ptr<CommonPDFItem> Row(BasePDFTool::ToolID tool, const QString &file, int pages,
                                       const QString &password = QString())
    {
        // A source the test has already made is kept. The 2048 bytes matter to the compress test,
        // which expects them shown as "2.00 KB".
        if (!QFile::exists(file))
            MakeFile(file, 2048);
        auto row = std::make_unique<CommonPDFItem>(tool);
        EXPECT_TRUE(row->SetItemData(file, password, pages)) << file.toStdString();
        // Puts the row into the idle state, so that every test starts from the same one, whatever
        // SetItemData left behind.
        row->setCurrentState(BasePDFItem::kState_Unknown);
        return row;
    }

    // Starts the row's job and waits for its one report.
    ::testing::AssertionResult Run(CommonPDFItem &row, const QVariantMap &options, bool *success = nullptr,
                                   bool *abort = nullptr)
    {
        // Listens before the job starts, so that even a report given during StartProcess would be
        // counted.
        Reports reports(&row);
        if (!row.StartProcess(options))
            return ::testing::AssertionFailure() << "StartProcess gave false";
        if (!reports.WaitFor(1))
            return ::testing::AssertionFailure() << "no report";
        // No second report of the same job, also once a process error would have come.
        QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
        // The result speaks only of the number of reports: a job that failed but reported once
        // still passes. Callers that care how it ended must ask for success or abort.
        if (reports.Count() != 1)
            return ::testing::AssertionFailure() << reports.Count() << " reports";
        // Both outputs are optional and are written only when exactly one report came. On any
        // earlier failure the caller's initial values stay.
        if (success)
            *success = reports.Success(0);
        if (abort)
            *abort = reports.Abort(0);
        return ::testing::AssertionSuccess();
    }

    // Declared before the double, so it is destroyed after it: the folder still exists while the
    // double is torn down.
    QTemporaryDir m_dir;
    // What is set on the double holds for all later runs of the same test until it is changed or
    // cleared. Its runs are numbered from 1.
    JavaDouble m_java;
};

// The four arguments that open every command line, in order. The jar path is asked for at each
// call, so it follows the plugin folder in force at that moment.
QStringList Prefix()
{
    return {QStringLiteral("-Djava.awt.headless=true"), QStringLiteral("-Dfile.encoding=UTF-8"), QStringLiteral("-jar"),
            PluginPage::GetJarPath()};
}

// Builds the options as a page would pass them to StartProcess. If a key is given twice, the later
// value wins, because insert replaces.
QVariantMap Options(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &v : values)
        map.insert(QLatin1String(v.first), v.second);
    return map;
}

} // namespace

// What each tool passes, compared after decoding -i and -o; the double also checks -sign.
TEST_F(RowTest, EveryToolBuildsItsArgumentList)
{
    const QString report = Path(QStringLiteral("report.pdf"));
    const QString twelve = Path(QStringLiteral("twelve.pdf"));
    const struct
    {
        const char *name;
        BasePDFTool::ToolID tool;
        QString source;
        int pages;
        QVariantMap options;
        // What the double leaves at the output path: "file", "folder", "empty" or "none". It has
        // to fit the tool, since a compress job that finds a folder there counts as failed.
        const char *writes;
        // Only the arguments between the jar path and "-o"; the shared start and end are checked
        // separately.
        QStringList job;
        QString output;
    } cases[] = {
        {"word", BasePDFTool::kTool_PDF2Word, report, 3, Options({{"format", "docx"}}), "file",
         {"-i", report, "-convert", "pdf2word", "-options", "format=docx;pages=1-3;psw="}, Path("report.docx")},
        // The second filling of a text without %2 lands in %3.
        {"excel", BasePDFTool::kTool_PDF2Excel, report, 3, QVariantMap(), "file",
         {"-i", report, "-convert", "pdf2office", "-options", "format=excel;pages=1-3;psw="}, Path("report.xlsx")},
        {"ppt", BasePDFTool::kTool_PDF2PPT, report, 3, QVariantMap(), "file",
         {"-i", report, "-convert", "pdf2ppt", "-options", "format=pptx;pages=1-3;psw="}, Path("report.pptx")},
        {"image per page", BasePDFTool::kTool_PDF2Image, twelve, 12,
         Options({{"format", "png"}, {"method", 1}, {"dpi", 96}}), "folder",
         {"-i", twelve, "-convert", "pdf2image", "-options", "format=png;pages=1-12;method=1;dpi=96;psw="},
         Path("twelve")},
        {"one image", BasePDFTool::kTool_PDF2Image, twelve, 12,
         Options({{"format", "jpg"}, {"method", 0}, {"dpi", 300}}), "file",
         {"-i", twelve, "-convert", "pdf2image", "-options", "format=jpg;pages=1-12;method=0;dpi=300;psw="},
         Path("twelve.jpg")},
        {"word document in capitals", BasePDFTool::kTool_Office2PDF, Path("Report.DOCX"), 0, QVariantMap(), "file",
         {"-i", Path("Report.DOCX"), "-convert", "word2pdf"}, Path("Report.pdf")},
        {"slide show", BasePDFTool::kTool_Office2PDF, Path("x.ppsx"), 0, QVariantMap(), "file",
         {"-i", Path("x.ppsx"), "-convert", "ppt2pdf"}, Path("x.pdf")},
        {"sheet", BasePDFTool::kTool_Office2PDF, Path("data.Csv"), 0, QVariantMap(), "file",
         {"-i", Path("data.Csv"), "-convert", "excel2pdf"}, Path("data.pdf")},
        {"compress", BasePDFTool::kTool_CompressPDF, report, 3, Options({{"level", "medium"}}), "file",
         {"-i", report, "-operate", "compress", "-options", "level=medium;psw="}, Path("report_Compressed.pdf")},
        {"non-ASCII path with blanks", BasePDFTool::kTool_PDF2Word, Path("mit Leerzeichen ü/Bericht März 2024.pdf"),
         2, Options({{"format", "rtf"}, {"outputPath", Path("Ausgabe ö")}, {"fileName", "Ergebnis 1"}}), "file",
         {"-i", Path("mit Leerzeichen ü/Bericht März 2024.pdf"), "-convert", "pdf2word", "-options",
          "format=rtf;pages=1-2;psw="},
         Path("Ausgabe ö/Ergebnis 1.rtf")},
    };
    // The folder chosen in the last case. Row creates sources only, so an output folder has to be
    // made here.
    QDir().mkpath(Path("Ausgabe ö"));
    // Counts along with the double, which goes on numbering across the cases because the fixture
    // lives for the whole test.
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_java.Set("JAVA_DOUBLE_WRITE", c.writes);
        auto row = Row(c.tool, c.source, c.pages);
        bool success = false;
        ASSERT_TRUE(Run(*row, c.options, &success));
        ++run;
        // Catches a row that reported without starting the plugin, or that started it twice. It
        // also guarantees that the files read below belong to this case.
        ASSERT_EQ(m_java.Runs(), run);
        // The message prints 1 if the double left a "refused" file, which tells a refused call
        // from other failures.
        EXPECT_TRUE(success) << QFile::exists(m_java.File(run, "refused"));
        EXPECT_EQ(row->OutputPath(), c.output);
        QStringList decoded = m_java.Decoded(run);
        // Four arguments of the prefix and four at the end are the least possible. Stopping here
        // keeps the positions counted from the end below from going negative.
        ASSERT_GE(decoded.size(), 8);
        // -o and -sign come last; the signature is the double's to check.
        EXPECT_EQ(decoded.mid(decoded.size() - 4, 3), QStringList({"-o", c.output, "-sign"}));
        // For "word" the list has 4 + 6 + 4 = 14 entries: the first 10 are compared here, entries
        // 10 to 12 above, and entry 13 is the signature.
        EXPECT_EQ(decoded.mid(0, decoded.size() - 4), Prefix() + c.job);
        // Without a password nothing may be written to standard input, just as "psw=" stays empty
        // in the options.
        EXPECT_TRUE(m_java.Stdin(run).isEmpty());
    }
}

// A password never reaches the command line, which every local user can read.
TEST_F(RowTest, PasswordGoesToStandardInput)
{
    // Chosen to do harm if it were put into the options text: ";psw=x" would read as a further
    // field. The blank and the non-ASCII letter test quoting and encoding as well.
    const QString password = QStringLiteral("gëheim;psw=x 1");
    const struct
    {
        BasePDFTool::ToolID tool;
        QVariantMap options;
        // The whole options argument, since contains() on a list compares complete entries. The
        // image case gives no "method" and so also fixes its default, 0.
        const char *field;
    } cases[] = {
        {BasePDFTool::kTool_PDF2Word, Options({{"format", "doc"}}), "format=doc;pages=1-4;psw=@stdin"},
        {BasePDFTool::kTool_PDF2Excel, QVariantMap(), "format=excel;pages=1-4;psw=@stdin"},
        {BasePDFTool::kTool_PDF2Image, Options({{"format", "bmp"}, {"dpi", 72}}),
         "format=bmp;pages=1-4;method=0;dpi=72;psw=@stdin"},
        {BasePDFTool::kTool_CompressPDF, Options({{"level", "high"}}), "level=high;psw=@stdin"},
    };
    int run = 0;
    for (const auto &c : cases) {
        auto row = Row(c.tool, Path(QStringLiteral("locked.pdf")), 4, password);
        bool success = false;
        ASSERT_TRUE(Run(*row, c.options, &success));
        ++run;
        EXPECT_TRUE(success);
        const QStringList decoded = m_java.Decoded(run);
        EXPECT_TRUE(decoded.contains(QLatin1String(c.field))) << decoded.join(' ').toStdString();
        // One line: the UTF-8 bytes in Base64, then a line feed. Base64 keeps any character of the
        // password, even a line break, from ending the line early.
        EXPECT_EQ(m_java.Stdin(run), password.toUtf8().toBase64() + '\n');
        // Read raw, not through Decoded, so that the checks see exactly what was on the command
        // line. The Base64 form is as revealing as the plain one, so both must be absent.
        const QByteArray cmdline = ReadAll(m_java.File(run, "args"));
        EXPECT_FALSE(cmdline.contains(password.toUtf8()));
        EXPECT_FALSE(cmdline.contains(password.toUtf8().toBase64()));
    }
    // Neither the password nor the signing key is written to the log; the plugin's output is.
    const QByteArray log = ReadAll(g_logPath);
    // These two come first because they prove that the log was written and read. With an empty log
    // the two checks for absent text would pass without meaning anything.
    EXPECT_TRUE(log.contains("Tool Process Finished:0, 0"));
    EXPECT_TRUE(log.contains("plugin run 1"));
    EXPECT_FALSE(log.contains(password.toUtf8()));
    EXPECT_FALSE(log.contains(m_java.Key().toUtf8()));
}

TEST_F(RowTest, OutputNames)
{
    // This and the next file take the first two names for report.pdf, so the search must go on:
    // "report.docx" and "report(1).docx" exist, and "report(2).docx" is the first free one.
    MakeFile(Path(QStringLiteral("report.docx")));
    MakeFile(Path(QStringLiteral("report(1).docx")));
    // Shows where the number goes: after the whole name, as "taken_Compressed(1)", not between
    // "taken" and the suffix.
    MakeFile(Path(QStringLiteral("taken_Compressed.pdf")));
    QDir().mkpath(Path(QStringLiteral("out")));
    // An existing folder takes a name just as a file does, so the images of pages.pdf go to
    // "pages(1)".
    QDir().mkpath(Path(QStringLiteral("pages")));
    // Lies in a subfolder so that "beside the source" and the chosen folder give different paths.
    MakeFile(Path(QStringLiteral("sub/deep.pdf")));
    const struct
    {
        const char *name;
        BasePDFTool::ToolID tool;
        QString source;
        QVariantMap options;
        const char *writes;
        QString output;
    } cases[] = {
        {"numbered past taken names", BasePDFTool::kTool_PDF2Word, Path("report.pdf"), Options({{"format", "docx"}}),
         "file", Path("report(2).docx")},
        {"compressed", BasePDFTool::kTool_CompressPDF, Path("report.pdf"), Options({{"level", "low"}}), "file",
         Path("report_Compressed.pdf")},
        {"compressed, taken", BasePDFTool::kTool_CompressPDF, Path("taken.pdf"), Options({{"level", "low"}}), "file",
         Path("taken_Compressed(1).pdf")},
        {"empty output folder: beside the source", BasePDFTool::kTool_PDF2PPT, Path("sub/deep.pdf"),
         Options({{"outputPath", ""}}), "file", Path("sub/deep.pptx")},
        {"chosen folder", BasePDFTool::kTool_PDF2PPT, Path("sub/deep.pdf"), Options({{"outputPath", Path("out")}}),
         "file", Path("out/deep.pptx")},
        {"page folder taken", BasePDFTool::kTool_PDF2Image, Path("pages.pdf"), Options({{"format", "png"}, {"method", 1}}),
         "folder", Path("pages(1)")},
        // The base names "." and "..": never the folder itself or its parent.
        {"..pdf", BasePDFTool::kTool_PDF2Image, Path("..pdf"), Options({{"format", "png"}, {"method", 1}}), "folder",
         Path(".(1)")},
        {"...pdf", BasePDFTool::kTool_PDF2Image, Path("...pdf"), Options({{"format", "png"}, {"method", 1}}), "folder",
         Path("..(1)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_java.Set("JAVA_DOUBLE_WRITE", c.writes);
        auto row = Row(c.tool, c.source, 5);
        bool success = false;
        ASSERT_TRUE(Run(*row, c.options, &success));
        EXPECT_TRUE(success);
        EXPECT_EQ(row->OutputPath(), c.output);
    }
    // The pages went into the new folders, none into the source's folder or above it.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral(".(1)/1.png"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("..(1)/1.png"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("1.png"))));
    // The base name of "...pdf" is "..", which as a folder name means the parent of the temporary
    // folder. Had it been used as it is, the image would have landed there.
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/../1.png")));
}

TEST_F(RowTest, PartnerEditionNamesCompressedFilesInItsLanguage)
{
    // Switches the edition for the whole process, not for one row, so it has to be switched again
    // before other tests run.
    ASSERT_TRUE(TRApplication::InitProduct(QStringLiteral("pl"), QStringLiteral("test")));
    auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("report.pdf")), 2);
    MakeFile(Path(QStringLiteral("report_已压缩.pdf")));
    // Its plugin folder is beside the program, where no runtime is: only the name counts here.
    ASSERT_TRUE(Run(*row, Options({{"level", "high"}})));
    // Done before the check, so that a failing check cannot skip it. OutputPath must still give
    // the name chosen when the job started under the partner edition.
    TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas"));
    EXPECT_EQ(row->OutputPath(), Path(QStringLiteral("report_已压缩(1).pdf")));
}

// Success needs exit 0, a normal exit and the output; every job is reported once.
TEST_F(RowTest, OutcomesAreReportedOnce)
{
    const struct
    {
        const char *name;
        // The one setting of the double that decides how it ends: an exit code or a signal.
        const char *variable;
        const char *value;
        const char *writes;
        bool success;
    } cases[] = {
        {"exit 0 with a file", "JAVA_DOUBLE_EXIT", "0", "file", true},
        {"exit 3", "JAVA_DOUBLE_EXIT", "3", "file", false},
        {"exit 0 and no output", "JAVA_DOUBLE_EXIT", "0", "none", false},
        {"exit 0 and an empty file", "JAVA_DOUBLE_EXIT", "0", "empty", false},
        // A crash signals an error and a finish: one report.
        {"killed by SIGSEGV", "JAVA_DOUBLE_SIGNAL", "SEGV", "file", false},
        {"exit 0 with a folder", "JAVA_DOUBLE_EXIT", "0", "folder", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings outlive a case: without this, the SIGSEGV of the fifth case would also end the
        // sixth.
        m_java.ClearOutcome();
        m_java.Set(c.variable, c.value);
        m_java.Set("JAVA_DOUBLE_WRITE", c.writes);
        auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("job.pdf")), 1);
        // Both start with the wrong value, the opposite of what is expected, so a report that
        // never filled them in would fail the checks below.
        bool success = !c.success;
        bool abort = true;
        ASSERT_TRUE(Run(*row, Options({{"level", "low"}}), &success, &abort));
        EXPECT_EQ(success, c.success);
        // Abort is kept for jobs that were cancelled or could not be started. A bad exit code, a
        // crash or a missing output is a plain failure.
        EXPECT_FALSE(abort);
        // Once the report is out, the job no longer holds a process.
        EXPECT_EQ(row->Job()->Process(), nullptr);
        // Both calls are needed, because a case may leave a file or a folder: the first removes
        // only a file, the second a folder with its contents. The next case then finds the same
        // name free.
        QFile::remove(row->OutputPath());
        QDir(row->OutputPath()).removeRecursively();
    }
}

// The status column names every outcome, from the plugin's exit code and its last line.
TEST_F(RowTest, StatusColumnSaysWhatHappened)
{
    const struct
    {
        const char *name;
        // Null marks the crash case, which has no exit code and no message and is ended by a
        // signal instead.
        const char *exit;
        // The exit code alone does not settle the text: 8 covers both missing packages, 4 both a
        // wrong password and a damaged PDF, 7 both folder problems. The message tells them apart.
        const char *message;
        const char *writes;
        const char *shown; // part of the status text
    } cases[] = {
        {"done", "0", "done", "file", "Done"},
        {"missing LibreOffice", "8", "soffice is not installed", "none", "Install the package \"libreoffice\""},
        {"missing qpdf", "8", "qpdf is not installed", "none", "Install the package \"qpdf\""},
        {"wrong password", "4", "the password is wrong", "none", "The password is wrong."},
        {"damaged PDF", "4", "input is not a readable PDF", "none", "not a readable PDF"},
        {"folder gone", "7", "output folder missing", "none", "output folder does not exist"},
        {"folder read-only", "7", "output not writable", "none", "output folder cannot be written"},
        {"converter failed", "6", "office conversion failed", "none", "conversion failed (office conversion failed)"},
        {"exit 0, nothing written", "0", "done", "none", "wrote no output"},
        {"crash", nullptr, nullptr, "file", "stopped unexpectedly"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_java.ClearOutcome();
        if (c.exit) {
            m_java.Set("JAVA_DOUBLE_EXIT", c.exit);
            m_java.Set("JAVA_DOUBLE_MESSAGE", c.message);
        } else {
            m_java.Set("JAVA_DOUBLE_SIGNAL", "SEGV");
        }
        m_java.Set("JAVA_DOUBLE_WRITE", c.writes);
        auto row = Row(BasePDFTool::kTool_Office2PDF, Path(QStringLiteral("letter.docx")), 0);
        bool success = false;
        ASSERT_TRUE(Run(*row, Options({}), &success));
        // The page sets the state from the report, as in a batch.
        row->setCurrentState(success ? BasePDFItem::kState_Success : BasePDFItem::kState_Faild);
        // The status column is a stack of widgets, and the state decides which one is current.
        // That is why the state is set before the label is looked up.
        auto *stack = row->findChild<QStackedWidget *>();
        ASSERT_NE(stack, nullptr);
        auto *shown = qobject_cast<QLabel *>(stack->currentWidget());
        ASSERT_NE(shown, nullptr);
        if (success) {
            EXPECT_TRUE(shown->text().contains(QLatin1String(c.shown))) << shown->text().toStdString();
        } else {
            // The column shows the reason (cut only past two lines); its tip says that the row
            // failed, and why.
            EXPECT_TRUE(row->FailureReason().contains(QLatin1String(c.shown))) << row->FailureReason().toStdString();
            EXPECT_EQ(shown->toolTip(), QStringLiteral("Failed: ") + row->FailureReason());
            // The label may hold a shortened reason that ends in an ellipsis. With that character
            // cut off, the rest must be the beginning of the full reason.
            QString text = shown->text();
            if (text.endsWith(QChar(0x2026)))
                text.chop(1);
            // Needed because every string starts with an empty one: a blank column would pass the
            // next check.
            EXPECT_FALSE(text.isEmpty());
            EXPECT_TRUE(row->FailureReason().startsWith(text)) << text.toStdString();
            // Two lines of the column at most: nothing of it is lost below the row.
            const QFontMetrics metrics = shown->fontMetrics();
            // Measures the text wrapped at the column's width, in a rectangle so high that it sets
            // no limit. Two lines take one line spacing plus one height: with a height of 15 and a
            // leading of 2, that is 17 + 15 = 32.
            EXPECT_LE(metrics.boundingRect(QRect(0, 0, stack->width(), 1 << 20), Qt::TextWordWrap, shown->text()).height(),
                      metrics.lineSpacing() + metrics.height())
                << shown->text().toStdString();
        }
        QFile::remove(row->OutputPath());
    }

    // A failed start names the plugin, not a converter.
    m_java.Uninstall();
    auto row = Row(BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf")), 1);
    ASSERT_TRUE(Run(*row, Options({{"format", "docx"}})));
    // The reason is already there although no state was set on the row: it comes from the job's
    // end, not from the change to failed.
    EXPECT_TRUE(row->FailureReason().contains(QLatin1String("plugin could not be started")));
}

TEST_F(RowTest, MissingRuntimeReportsOnceAfterTheErrorDelay)
{
    m_java.Uninstall();
    auto row = Row(BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf")), 1);
    // Uses Reports directly instead of Run, because the moment between the start and the report is
    // what is checked.
    Reports reports(row.get());
    row->StartProcess(Options({{"format", "docx"}}));
    // The failed start must not report from inside StartProcess. The caller gets control back
    // first, and the report follows from the event loop.
    EXPECT_EQ(reports.Count(), 0);
    ASSERT_TRUE(reports.WaitFor(1));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_FALSE(reports.Success(0));
    // A start that failed carries the abort flag, unlike a plugin that ran and ended badly.
    EXPECT_TRUE(reports.Abort(0));
}

TEST_F(RowTest, AbortWithoutJobDoesNothing)
{
    auto row = Row(BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf")), 1);
    Reports reports(row.get());
    // With no job there is nothing left to stop, so the answer is true.
    EXPECT_TRUE(row->AbortProcess());
    // A wrong report could come late, so the count is read only after the error delay has passed.
    QTest::qWait(PluginJob::kErrorReportDelayMs);
    EXPECT_EQ(reports.Count(), 0);
    EXPECT_EQ(row->currentState(), BasePDFItem::kState_Unknown);
}

// A plugin that ignores the polite request is killed later; the report says aborted.
TEST_F(RowTest, AbortKillsAJobThatIgnoresTerminate)
{
    // The double keeps running by itself, and the next setting makes it note the terminate signal
    // without ending. Only a kill can then finish the job.
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    m_java.Set("JAVA_DOUBLE_IGNORE_TERM", "1");
    auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("a.pdf")), 1);
    Reports reports(row.get());
    row->StartProcess(Options({{"level", "low"}}));
    // The process has to be up before the cancel. Otherwise this would take the path of a cancel
    // while starting, and there would be no pid to read.
    ASSERT_TRUE(m_java.WaitStarted(1));
    const qint64 pid = ReadAll(m_java.File(1, "pid")).trimmed().toLongLong();
    // True means that the request was made, not that the process has ended: it is still running
    // when the call returns.
    EXPECT_TRUE(row->AbortProcess());
    // It outlives the request: the request reached it and was ignored.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(m_java.File(1, "signals")); }));
    // The report waits for the real end of the process. An earlier one would tell the page that
    // the job was over while the plugin could still write.
    EXPECT_EQ(reports.Count(), 0);
    ASSERT_TRUE(reports.WaitFor(1));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_FALSE(reports.Success(0));
    EXPECT_TRUE(reports.Abort(0));
    // Exactly one polite request. The kill leaves no entry, because SIGKILL cannot be caught.
    EXPECT_EQ(ReadAll(m_java.File(1, "signals")), "TERM\n");
    // Signal 0 sends nothing and only asks whether the process exists. A dead child that was not
    // yet waited for would still count as existing, so this also shows that it was collected.
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
}

// A confirmed Cancel is not lost while the process is still starting.
TEST_F(RowTest, AbortWhileStartingEndsTheJobOnceStarted)
{
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("a.pdf")), 1);
    Reports reports(row.get());
    row->StartProcess(Options({{"level", "low"}}));
    ASSERT_NE(row->Job()->Process(), nullptr);
    // Holds only because nothing since StartProcess has run the event loop, which moves QProcess
    // from Starting to Running. A wait put in between would make this a different test.
    EXPECT_EQ(row->Job()->Process()->state(), QProcess::Starting);
    EXPECT_TRUE(row->AbortProcess());
    // The double hangs, so this job cannot end by itself: a report here means that the early
    // cancel was carried out.
    ASSERT_TRUE(reports.WaitFor(1));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_FALSE(reports.Success(0));
    EXPECT_TRUE(reports.Abort(0));
}

// The kill after a Cancel acts only on the process asked to end, never on the next job.
TEST_F(RowTest, NextJobOutlivesTheKillOfTheCancelledOne)
{
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("a.pdf")), 1);
    // One collector for both jobs: index 0 is the cancelled job, index 1 the next one.
    Reports reports(row.get());
    row->StartProcess(Options({{"level", "low"}}));
    ASSERT_TRUE(m_java.WaitStarted(1));
    // The double does not ignore the request here, so the first job ends well before its kill is
    // due. That leaves time to start the second job within the delay.
    row->AbortProcess();
    ASSERT_TRUE(reports.WaitFor(1));
    EXPECT_TRUE(reports.Abort(0));

    // The hang is still set, so the second job is sure to be running when the first one's kill
    // would come.
    row->StartProcess(Options({{"level", "low"}}));
    ASSERT_TRUE(m_java.WaitStarted(2));
    // Past the moment the first job's kill was due.
    QTest::qWait(PluginJob::kKillDelayMs + 1000);
    ASSERT_NE(row->Job()->Process(), nullptr);
    EXPECT_EQ(row->Job()->Process()->state(), QProcess::Running);
    // Still only the report of the cancelled job; the second must not have ended in any way.
    EXPECT_EQ(reports.Count(), 1);
    // Lets the hanging double finish normally, so the second job can end as a success.
    m_java.Release();
    ASSERT_TRUE(reports.WaitFor(2));
    EXPECT_TRUE(reports.Success(1));
    EXPECT_FALSE(reports.Abort(1)) << "the stop flag of the cancelled job carried over";
}

TEST_F(RowTest, FailedStateRemovesOnlyThisJobsFailedFile)
{
    {
        SCOPED_TRACE("a failed job's partial file goes");
        m_java.Set("JAVA_DOUBLE_EXIT", "3");
        auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("partial.pdf")), 1);
        ASSERT_TRUE(Run(*row, Options({{"level", "low"}})));
        // The end of the job leaves the partial file in place. Only the change to the failed
        // state, two lines on, removes it.
        ASSERT_TRUE(QFile::exists(row->OutputPath()));
        row->setCurrentState(BasePDFItem::kState_Faild);
        EXPECT_FALSE(QFile::exists(row->OutputPath()));
    }
    {
        SCOPED_TRACE("a file at a name another job took stays");
        // The difference from the block above is the exit code: after 7 the file at the output
        // path is not taken to be this job's, and the failed state must leave it alone.
        m_java.Set("JAVA_DOUBLE_EXIT", "7");
        auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("taken.pdf")), 1);
        ASSERT_TRUE(Run(*row, Options({{"level", "low"}})));
        ASSERT_TRUE(QFile::exists(row->OutputPath()));
        row->setCurrentState(BasePDFItem::kState_Faild);
        EXPECT_TRUE(QFile::exists(row->OutputPath()));
        QFile::remove(row->OutputPath());
    }
    {
        SCOPED_TRACE("a folder of page images stays");
        m_java.Set("JAVA_DOUBLE_WRITE", "folder");
        auto row = Row(BasePDFTool::kTool_PDF2Image, Path(QStringLiteral("pages.pdf")), 1);
        ASSERT_TRUE(Run(*row, Options({{"format", "png"}, {"method", 1}})));
        row->setCurrentState(BasePDFItem::kState_Faild);
        EXPECT_TRUE(QFile::exists(row->OutputPath() + QStringLiteral("/1.png")));
    }
    {
        SCOPED_TRACE("an earlier success's output stays when the waiting row is marked failed");
        // The exit code and the folder output set above would otherwise make this job fail as
        // well.
        m_java.ClearOutcome();
        auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("good.pdf")), 1);
        bool success = false;
        ASSERT_TRUE(Run(*row, Options({{"level", "low"}}), &success));
        ASSERT_TRUE(success);
        row->setCurrentState(BasePDFItem::kState_Success);
        // Waiting and then failed, with no new job in between: OutputPath still names the file of
        // the earlier success, so deleting by path alone would destroy a good result.
        row->setCurrentState(BasePDFItem::kState_Waiting);
        row->setCurrentState(BasePDFItem::kState_Faild);
        EXPECT_TRUE(QFile::exists(row->OutputPath()));
        EXPECT_EQ(row->OutputPath(), Path(QStringLiteral("good_Compressed.pdf")));
    }
}

TEST_F(RowTest, SetItemDataRefusesWhatItCannotShow)
{
    CommonPDFItem office(BasePDFTool::kTool_Office2PDF);
    QLabel *name = office.findChild<QLabel *>(QStringLiteral("label_normal"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(office.SetItemData(QString(), QString(), 0));
    EXPECT_FALSE(office.SetItemData(Path(QStringLiteral("absent.docx")), QString(), 0));
    // The file exists but is of the wrong kind: a row that converts office documents takes no PDF.
    EXPECT_FALSE(office.SetItemData(MakeFile(Path(QStringLiteral("a.pdf"))), QString(), 0));
    // A folder exists as well, so a mere check for existence would let it through.
    EXPECT_FALSE(office.SetItemData(m_dir.path(), QString(), 0));
    // The four refusals must leave nothing behind, neither a path nor a size, and the same row
    // must still accept a good file afterwards.
    EXPECT_TRUE(office.SourcePath().isEmpty());
    EXPECT_EQ(office.FileSize(), 0);
    EXPECT_TRUE(office.SetItemData(MakeFile(Path(QStringLiteral("Report.DOCX")), 1536), QString(), 0));
    EXPECT_EQ(office.FileName(), QStringLiteral("Report.DOCX"));
    EXPECT_EQ(office.FileSize(), 1536);
    EXPECT_TRUE(office.AddedTime().isValid());

    CommonPDFItem word(BasePDFTool::kTool_PDF2Word);
    ASSERT_TRUE(word.SetItemData(MakeFile(Path(QStringLiteral("twelve.pdf"))), QString(), 12));
    // The range starts out as the whole document, from 1 to the page count given.
    EXPECT_EQ(word.findChild<QLineEdit *>(QStringLiteral("line_edit"))->text(), QStringLiteral("1-12"));
    bool shown = false;
    // Several labels share this object name, so the one with the page total can only be found by
    // its text.
    for (QLabel *label : word.findChildren<QLabel *>(QStringLiteral("label_normal")))
        shown = shown || label->text() == QStringLiteral(" / 12");
    EXPECT_TRUE(shown);
}

// A page range that holds more than digits, commas and hyphens never reaches the plugin.
TEST_F(RowTest, UncheckedOptionValuesFailWithoutAProcess)
{
    // The options are one text of fields parted by semicolons. Unchecked, the first range would
    // give "pages=1-3;psw=x;psw=" and so slip in a field of its own.
    const struct
    {
        const char *name;
        QString range;
        QVariantMap options;
    } cases[] = {
        {"range with a field", QStringLiteral("1-3;psw=x"), Options({{"format", "docx"}})},
        {"format with a field", QStringLiteral("1-3"), Options({{"format", "docx;pages=9"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto row = Row(BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf")), 3);
        // setText puts in the text even if a validator would refuse it as typed input, so the
        // row's own check at the start is what counts.
        row->findChild<QLineEdit *>(QStringLiteral("line_edit"))->setText(c.range);
        bool success = true;
        ASSERT_TRUE(Run(*row, c.options, &success));
        EXPECT_FALSE(success);
    }
    // The row itself must refuse the values. A failure reported by the plugin would look the same
    // above but would count as a run.
    EXPECT_EQ(m_java.Runs(), 0);
}

TEST_F(RowTest, StatesSetTheControls)
{
    auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("a.pdf")), 1);
    auto *check = row->findChild<QCheckBox *>(QStringLiteral("chk_box"));
    auto *file = row->findChild<QPushButton *>(QStringLiteral("button_file"));
    auto *remove = row->findChild<QPushButton *>(QStringLiteral("button_delete"));
    const struct
    {
        BasePDFItem::ItemState state;
        bool enabled;
        bool buttons;
    } cases[] = {
        {BasePDFItem::kState_Waiting, false, false},
        {BasePDFItem::kState_Processing, false, false},
        {BasePDFItem::kState_Faild, true, false},
        {BasePDFItem::kState_Success, true, true},
        // Idle leaves the buttons as they were.
        {BasePDFItem::kState_Unknown, true, true},
    };
    // One row goes through all the states, so the order of the table matters: idle comes after
    // success to show that it leaves the buttons visible.
    for (const auto &c : cases) {
        row->setCurrentState(c.state);
        EXPECT_EQ(row->currentState(), c.state);
        EXPECT_EQ(check->isEnabled(), c.enabled) << c.state;
        // The row is never shown on screen, so isVisible would be false for every child. isHidden
        // tells whether the button itself was hidden.
        EXPECT_EQ(!file->isHidden(), c.buttons) << c.state;
        EXPECT_EQ(!remove->isHidden(), c.buttons) << c.state;
    }
}

TEST_F(RowTest, SuccessUnchecksTheRowThroughItsCheckBox)
{
    auto row = Row(BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf")), 1);
    // Attached after Row has set the row up, so it counts only what the change to success sets
    // off.
    QSignalSpy clicked(row.get(), &BasePDFItem::SignalClickedCheckBox);
    ASSERT_TRUE(row->isItemChecked());
    row->setCurrentState(BasePDFItem::kState_Success);
    // Waits because the box may be unchecked only once the event loop runs, not inside
    // setCurrentState.
    ASSERT_TRUE(WaitUntil([&] { return !row->isItemChecked(); }));
    // The page hears of the change by the same signal as for a user's click, and exactly once.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(RowTest, DeleteButtonShowsUnderThePointerOnlyWhenTheRowIsFree)
{
    auto row = Row(BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf")), 1);
    auto *remove = row->findChild<QPushButton *>(QStringLiteral("button_delete"));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // The pointer is not involved: the events go straight to the row, so the result does not
    // depend on the screen or the window system.
    QCoreApplication::sendEvent(row.get(), &enter);
    EXPECT_FALSE(remove->isHidden());
    QCoreApplication::sendEvent(row.get(), &leave);
    EXPECT_TRUE(remove->isHidden());

    // From here on the state outweighs the pointer: while the job runs, entering the row must not
    // bring up the button.
    row->setCurrentState(BasePDFItem::kState_Processing);
    QCoreApplication::sendEvent(row.get(), &enter);
    EXPECT_TRUE(remove->isHidden());

    row->setCurrentState(BasePDFItem::kState_Success);
    // After a success the button stays for good, so leaving the row must not hide it as it did in
    // the idle state.
    QCoreApplication::sendEvent(row.get(), &leave);
    EXPECT_FALSE(remove->isHidden());
}

TEST_F(RowTest, CompressRowShowsSizesBeforeAndAfter)
{
    auto row = Row(BasePDFTool::kTool_CompressPDF, Path(QStringLiteral("big.pdf")), 1);
    // The labels share an object name, so the size is recognised by its unit. This works only
    // while the source size is shown in KB, as it is for 2048 bytes.
    QLabel *size = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>(QStringLiteral("label_normal")))
        if (label->text().endsWith(QStringLiteral(" KB")))
            size = label;
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("2.00 KB"));
    bool success = false;
    ASSERT_TRUE(Run(*row, Options({{"level", "low"}}), &success));
    ASSERT_TRUE(success);
    row->setCurrentState(BasePDFItem::kState_Success);
    // The source size, then the size of the double's 7-byte output. Sizes this small are shown in
    // whole bytes, without decimals.
    EXPECT_EQ(size->text(), QStringLiteral("2.00 KB | 7 B"));
    // Back in idle, the result's size has to go, or it would look as if it belonged to the next
    // job.
    row->setCurrentState(BasePDFItem::kState_Unknown);
    EXPECT_EQ(size->text(), QStringLiteral("2.00 KB"));
    // The result vanished before the report: the source size alone.
    QFile::remove(row->OutputPath());
    // The result's size is read from the disk when the state changes. With the file gone there is
    // nothing to show after the bar, so the bar is left out too.
    row->setCurrentState(BasePDFItem::kState_Success);
    EXPECT_EQ(size->text(), QStringLiteral("2.00 KB"));
}
