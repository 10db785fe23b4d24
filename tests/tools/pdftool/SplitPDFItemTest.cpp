// The Split file row: its ranges, its command line and the jobs it answers without a process.
#include "SplitPDFItem.h"

#include "PluginJob.h"
#include "PluginPage.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace tooltest;

namespace {

// GoogleTest builds a new fixture for each test, so the temporary folder and the Java double start
// afresh every time.
class SplitTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Makes the file once per name, so a later call with the same name in one test reuses it. The
    // page count is handed to the row by the caller and has nothing to do with the file's content.
    // A refused SetItemData marks the test as failed but still returns the row.
    std::unique_ptr<SplitPDFItem> Row(const QString &name, int pages, const QString &password = QString())
    {
        const QString file = Path(name);
        if (!QFile::exists(file))
            MakeFile(file);
        auto row = std::make_unique<SplitPDFItem>();
        EXPECT_TRUE(row->SetItemData(file, password, pages));
        row->setCurrentState(BasePDFItem::kState_Unknown);
        return row;
    }
    // Both spin boxes share one object name, so they are told apart by their order among the
    // children: 0 is pages per file, 1 is the number of files.
    QSpinBox *Spin(SplitPDFItem &row, int index) { return row.findChildren<QSpinBox *>(QStringLiteral("spin_box")).at(index); }
    QComboBox *Method(SplitPDFItem &row) { return row.findChild<QComboBox *>(QStringLiteral("combo_box")); }
    QLineEdit *Custom(SplitPDFItem &row) { return row.findChild<QLineEdit *>(QStringLiteral("line_edit")); }

    // Starts the row's job and waits for its one report.
    bool Run(SplitPDFItem &row, const QVariantMap &options, bool *success, bool *abort = nullptr)
    {
        // The listener has to exist before the start, or an early report would be missed.
        Reports reports(&row);
        row.StartProcess(options);
        // A report counted before the wait came from inside StartProcess itself; the row has to
        // report later, from the event loop. When Run returns false it leaves the caller's flags
        // unset, which is why the tests wrap it in ASSERT_TRUE.
        if (reports.Count() != 0 || !reports.WaitFor(1))
            return false;
        // Keeps the event loop going past the delay of an error report, so that a second report
        // would be counted and fail the run.
        QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
        if (reports.Count() != 1)
            return false;
        *success = reports.Success(0);
        if (abort)
            *abort = reports.Abort(0);
        return true;
    }

    QTemporaryDir m_dir;
    JavaDouble m_java;
};

} // namespace

// With n pages, two or more, a file can take 1 to n-1 pages and the number of files runs from 2 to
// n, so that a split always divides something: 10 pages give 1-9 and 2-10. A single page pins both
// boxes to 1.
TEST_F(SplitTest, SpinRangesFollowThePageCount)
{
    const struct
    {
        int pages;
        int perFileMax;
        int filesMin;
        int filesMax;
        int filesValue;
    } cases[] = {{10, 9, 2, 10, 2}, {2, 1, 2, 2, 2}, {1, 1, 1, 1, 1}};
    for (const auto &c : cases) {
        auto row = Row(QStringLiteral("doc.pdf"), c.pages);
        QSpinBox *perFile = Spin(*row, 0);
        QSpinBox *files = Spin(*row, 1);
        EXPECT_EQ(perFile->minimum(), 1) << c.pages;
        EXPECT_EQ(perFile->maximum(), c.perFileMax) << c.pages;
        EXPECT_EQ(perFile->value(), 1) << c.pages;
        EXPECT_EQ(files->minimum(), c.filesMin) << c.pages;
        EXPECT_EQ(files->maximum(), c.filesMax) << c.pages;
        EXPECT_EQ(files->value(), c.filesValue) << c.pages;
    }
    SplitPDFItem row;
    // One row takes all three refusals: no pages, a missing file and an empty path. The check of
    // SourcePath after them shows that none left a path behind.
    EXPECT_FALSE(row.SetItemData(MakeFile(Path(QStringLiteral("none.pdf"))), QString(), 0));
    EXPECT_FALSE(row.SetItemData(Path(QStringLiteral("absent.pdf")), QString(), 4));
    EXPECT_FALSE(row.SetItemData(QString(), QString(), 4));
    EXPECT_TRUE(row.SourcePath().isEmpty());
}

TEST_F(SplitTest, OnePageIsItsOwnSplitWithoutAProcess)
{
    auto row = Row(QStringLiteral("single.pdf"), 1);
    bool success = false;
    // The flags start at the opposite of the expected values, so a pass proves that the report set
    // them.
    bool abort = true;
    ASSERT_TRUE(Run(*row, QVariantMap(), &success, &abort));
    EXPECT_TRUE(success);
    EXPECT_FALSE(abort);
    // The result is the source file itself, not a new folder.
    EXPECT_EQ(row->OutputPath(), Path(QStringLiteral("single.pdf")));
    EXPECT_EQ(m_java.Runs(), 0);
}

TEST_F(SplitTest, StaleAbortDoesNotStopALaterBatch)
{
    auto row = Row(QStringLiteral("single.pdf"), 1);
    // The abort comes while no job is running, so it must not be remembered and applied to the
    // next start. One page keeps the Java double out of the test.
    row->AbortProcess();
    bool success = false;
    bool abort = true;
    ASSERT_TRUE(Run(*row, QVariantMap(), &success, &abort));
    EXPECT_TRUE(success);
    EXPECT_FALSE(abort);
}

TEST_F(SplitTest, EmptyCustomRangeTurnsRedAndFails)
{
    auto row = Row(QStringLiteral("doc.pdf"), 8);
    Method(*row)->setCurrentIndex(2);
    // isHidden is asked rather than isVisible because the row is never shown, and a child of an
    // unshown widget is not visible whatever its own setting.
    EXPECT_FALSE(Custom(*row)->isHidden());
    EXPECT_TRUE(Spin(*row, 0)->isHidden());
    EXPECT_TRUE(Spin(*row, 1)->isHidden());
    bool success = true;
    // The empty range is still answered by a report, so Run passes and only the success flag turns
    // false.
    ASSERT_TRUE(Run(*row, QVariantMap(), &success));
    EXPECT_FALSE(success);
    EXPECT_TRUE(Custom(*row)->property("error").toBool());
    EXPECT_EQ(m_java.Runs(), 0);
    // Another method clears the mark.
    Method(*row)->setCurrentIndex(0);
    EXPECT_FALSE(Custom(*row)->property("error").toBool());
    EXPECT_FALSE(Spin(*row, 0)->isHidden());
    EXPECT_TRUE(Custom(*row)->isHidden());
}

TEST_F(SplitTest, ArgumentsAndTheNewOutputFolder)
{
    // The default folder name is taken beforehand, so the first case must move on to "(1)". That
    // run creates its folder, which pushes the second case to "(2)", so the order of the cases
    // matters. The third writes into "chosen", where the plain name is still free.
    QDir().mkpath(Path(QStringLiteral("report_Splitted")));
    QDir().mkpath(Path(QStringLiteral("chosen")));
    const struct
    {
        const char *name;
        int method;
        // The last case's range goes up to 110 although the row has 50 pages: the text reaches the
        // command line unchanged.
        QString custom;
        QString password;
        QVariantMap options;
        QString field;
        QString output;
    } cases[] = {
        {"number of files", 1, QString(), QString(), QVariantMap(), "method=1;pages=2;psw=",
         Path("report_Splitted(1)")},
        {"pages per file", 0, QString(), QString(), QVariantMap(), "method=0;pages=1;psw=", Path("report_Splitted(2)")},
        {"custom, passed as typed", 2, QStringLiteral("1-2,3-6,21-110"), QStringLiteral("pw"),
         QVariantMap{{QStringLiteral("outputPath"), Path("chosen")}}, "method=2;pages=1-2,3-6,21-110;psw=@stdin",
         Path("chosen/report_Splitted")},
    };
    m_java.Set("JAVA_DOUBLE_WRITE", "folder");
    // Runs of the double are numbered from 1, so the counter is raised before its record is read.
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto row = Row(QStringLiteral("report.pdf"), 50, c.password);
        Method(*row)->setCurrentIndex(c.method);
        Custom(*row)->setText(c.custom);
        bool success = false;
        ASSERT_TRUE(Run(*row, c.options, &success));
        ++run;
        EXPECT_TRUE(success);
        EXPECT_EQ(row->OutputPath(), c.output);
        const QStringList expected = QStringList{"-Djava.awt.headless=true", "-Dfile.encoding=UTF-8", "-jar",
                                                 PluginPage::GetJarPath(), "-i", Path("report.pdf"), "-operate", "split",
                                                 "-options", c.field, "-o", c.output, "-sign"};
        // The last argument, the value after "-sign", is left out of the comparison.
        const QStringList decoded = m_java.Decoded(run);
        EXPECT_EQ(decoded.mid(0, decoded.size() - 1), expected);
        // The password stays off the command line, where "@stdin" takes its place, and arrives as
        // one base64 line: "pw" becomes "cHc=" and a newline. Without a password nothing is
        // written.
        EXPECT_EQ(m_java.Stdin(run), c.password.isEmpty() ? QByteArray() : c.password.toUtf8().toBase64() + '\n');
    }
}

// A folder the plugin left empty is no split.
TEST_F(SplitTest, EmptyOutputFolderIsAFailure)
{
    m_java.Set("JAVA_DOUBLE_WRITE", "none");
    // More than one page is needed here, since a single page would succeed without starting the
    // double.
    auto row = Row(QStringLiteral("report.pdf"), 4);
    bool success = true;
    ASSERT_TRUE(Run(*row, QVariantMap(), &success));
    EXPECT_FALSE(success);
}

TEST_F(SplitTest, BusyStatesLockTheSettings)
{
    auto row = Row(QStringLiteral("doc.pdf"), 4);
    for (const auto state : {BasePDFItem::kState_Waiting, BasePDFItem::kState_Processing, BasePDFItem::kState_Faild,
                             BasePDFItem::kState_Success}) {
        row->setCurrentState(state);
        // A failed or finished row can be changed again; only waiting and processing lock it. The
        // folder and delete buttons appear on success alone.
        const bool busy = state == BasePDFItem::kState_Waiting || state == BasePDFItem::kState_Processing;
        EXPECT_EQ(Method(*row)->isEnabled(), !busy) << state;
        EXPECT_EQ(Spin(*row, 1)->isEnabled(), !busy) << state;
        const bool done = state == BasePDFItem::kState_Success;
        EXPECT_EQ(!row->findChild<QWidget *>(QStringLiteral("button_folder"))->isHidden(), done) << state;
        EXPECT_EQ(!row->findChild<QWidget *>(QStringLiteral("button_delete"))->isHidden(), done) << state;
    }
    // This button must not exist at all, which is stricter than being hidden.
    EXPECT_EQ(row->findChild<QWidget *>(QStringLiteral("button_file")), nullptr);
}
