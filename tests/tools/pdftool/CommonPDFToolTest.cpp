// The PDF tool page: its widgets per tool, adding files (with passwords), the list commands,
// the option map, and the batch and merge runs against the plugin double.
#include "CommonPDFTool.h"

#include "CClearEdit.h"
#include "CErrorWidget.h"
#include "CImageButton.h"
#include "CPathEdit.h"
#include "CProcessBox.h"
#include "CommonPDFItem.h"
#include "PdfPasswordPrompt.h"
#include "PluginJob.h"
#include "PswBoxPrompt.h"
#include "SplitPDFItem.h"
#include "TRApplication.h"
#include "TRMessageBox.h"
#include "ToolListWidget.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>

using namespace tooltest;

namespace tooltest {
// Defined outside this file. The batch tests read the file it names before and after a run and
// compare the difference, because lines of earlier runs may already be in it.
extern QString g_logPath;
}

namespace {

// The page with its two modal outlets recorded instead of shown.
class Page : public CommonPDFTool
{
public:
    using CommonPDFTool::CommonPDFTool;

    // One entry per dialog, holding the names shown in it. So size() counts the dialogs and at(0)
    // gives the names of the first. It grows until a test clears it.
    QList<QStringList> failedDialogs;
    // The usage keys in the order they were sent. A batch with failures is expected to leave two:
    // the tool's key, then the same key with "_Failed".
    QStringList events;

protected:
    void ShowFailedFiles(const QStringList &names) override { failedDialogs << names; }
    void SendUsageEvent(const QString &key) override { events << key; }
};

// The four arguments that come first in the plugin's command line. MergeCancelAndPasswords skips
// the same four with mid(4, 8) to reach the first "-i", so a change in their number has to be made
// there too.
QStringList Prefix()
{
    return {QStringLiteral("-Djava.awt.headless=true"), QStringLiteral("-Dfile.encoding=UTF-8"), QStringLiteral("-jar"),
            PluginPage::GetJarPath()};
}

// Builds the list to compare with States() when each row should have ended alike: Repeated(3,
// kState_Faild) is three failed rows. A count of zero or less gives an empty list.
QList<BasePDFItem::ItemState> Repeated(int n, BasePDFItem::ItemState state)
{
    QList<BasePDFItem::ItemState> states;
    for (int i = 0; i < n; ++i)
        states << state;
    return states;
}

// The output folder a new page starts with: the desktop, where a home has one.
QString DesktopIfThere()
{
    // writableLocation() names the desktop folder even when it does not exist, hence the isDir()
    // check. The disk is asked at every call, so the result follows
    // FreshHomeTakesTheFirstFilesFolder when that test removes the folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QString();
}

// Used on the log as a difference, count after minus count before, so that a check for one new
// line holds whatever the log already contained.
int Count(const QByteArray &text, const char *what)
{
    return text.count(what);
}

// googletest builds a new fixture for every TEST_F, so each test gets an empty folder of its own.
// The canned answers and the password prompt are process-wide instead, and have to be reset by
// hand.
class PageTest : public ::testing::Test
{
protected:
    // With -1 no canned answer is set and a prompt runs for real.
    // TheCancelQuestionGoesWhenTheBatchEnds depends on this; a test that expects a prompt to be
    // answered at once sets its own number first.
    void SetUp() override { TRPromptDialog::SetTestAnswer(-1); }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT has left the test body early, so an answer set
        // halfway through a test cannot reach the next one.
        TRPromptDialog::SetTestAnswer(-1);
        PswBox::ClearTestAnswers();
        // The prompts installed by the tests can capture local variables by reference. Left
        // installed after the test body, such a prompt would write to variables that no longer
        // exist.
        PdfPasswordPrompt::Install(nullptr);
    }

    // Joins names only, so the file need not exist: tests also use it for missing files and for
    // outputs expected later. The name may hold subfolders, as in "folder/sub/deep.pdf".
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // A corpus file under a name of the test's own.
    QString Copy(const char *corpusName, const QString &name)
    {
        // The parent folder is made first, for names such as "in/a.pdf". An existing target is
        // removed because QFile::copy() refuses to overwrite, and ThreeRows() copies to the same
        // three names again when a test calls it in a loop.
        const QString target = Path(name);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/") + QLatin1String(corpusName), target))
            << corpusName;
        return target;
    }
    // The page is sized but not shown. A test that needs real geometry or visible widgets calls
    // show() itself and waits for the window; the height also leaves the context menu test an
    // empty spot under its three rows.
    std::unique_ptr<Page> MakePage(BasePDFTool::ToolID tool)
    {
        auto page = std::make_unique<Page>(tool);
        page->resize(900, 600);
        return page;
    }
    // Reads the rows from top to bottom, so comparing the result with a list checks the order as
    // well as the content.
    static QStringList Names(CommonPDFTool &page)
    {
        QStringList names;
        for (int i = 0; i < page.Ui().list->count(); ++i)
            names << page.RowAt(i)->FileName();
        return names;
    }
    // Takes the second recorded text as the heading; tests that check the body read the third.
    // With fewer than two texts it gives an empty string, so a prompt that never came fails the
    // comparison instead of indexing past the end.
    static QString LastHeading()
    {
        const QStringList texts = TRPromptDialog::LastPromptTexts();
        return texts.size() > 1 ? texts.at(1) : QString();
    }

    // Destroyed with the fixture, after the test body has ended, so the pages local to a test are
    // gone before the folder their rows point into is deleted.
    QTemporaryDir m_dir;
};

// Gives the label's text whether or not the error widget is visible, and an empty string when
// there is no widget or label. CheckFileNameAndTheErrorLine relies on this: the old text can still
// be read while a second error is dropped.
QString ErrorText(CommonPDFTool &page)
{
    if (!page.ErrorWidget())
        return QString();
    auto *label = page.ErrorWidget()->findChild<QLabel *>(QStringLiteral("label_message"));
    return label ? label->text() : QString();
}

} // namespace

TEST_F(PageTest, BuildsDefaultsAndShowsOnlyItsToolsWidgets)
{
    // One row per tool; each flag says whether that widget must be present on the page. Merge is
    // the one tool that has the name field, and Office to PDF the one that has the drop hint.
    const struct
    {
        BasePDFTool::ToolID tool;
        bool hint, opened, size, range, compress, word, image, merge;
    } cases[] = {
        {BasePDFTool::kTool_PDF2Word, false, true, false, true, false, true, false, false},
        {BasePDFTool::kTool_PDF2Excel, false, true, false, true, false, false, false, false},
        {BasePDFTool::kTool_PDF2PPT, false, true, false, true, false, false, false, false},
        {BasePDFTool::kTool_PDF2Image, false, true, false, true, false, false, true, false},
        {BasePDFTool::kTool_Office2PDF, true, false, false, false, false, false, false, false},
        {BasePDFTool::kTool_CompressPDF, false, true, true, false, true, false, false, false},
        {BasePDFTool::kTool_MergePDF, false, true, false, false, false, false, false, true},
        {BasePDFTool::kTool_SplitPDF, false, true, false, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tool));
        auto page = MakePage(c.tool);
        UICommonPDFTool &ui = page->Ui();
        EXPECT_EQ(page->type(), c.tool);
        EXPECT_EQ(ui.stack->currentIndex(), 0);
        // The page is never shown here, so isVisible() would be false for every widget. isHidden()
        // tells whether the widget itself was hidden, which is what differs between tools. An
        // action has no parent to wait for, so isVisible() works for it on the next line.
        EXPECT_EQ(!ui.dropHint->isHidden(), c.hint);
        EXPECT_EQ(ui.addOpenedAction->isVisible(), c.opened);
        EXPECT_EQ(!ui.sizeHead->isHidden(), c.size);
        EXPECT_EQ(!ui.rangeHead->isHidden(), c.range);
        EXPECT_EQ(!ui.compressMedium->isHidden(), c.compress);
        EXPECT_EQ(!ui.compressLabel->isHidden(), c.compress);
        EXPECT_EQ(!ui.wordDocx->isHidden(), c.word);
        EXPECT_EQ(!ui.imageQualityCombo->isHidden(), c.image);
        EXPECT_EQ(!ui.mergeNameEdit->isHidden(), c.merge);
        // Merge has no "same folder" choice: it starts with the custom folder checked and its
        // field enabled. The other tools start with the field disabled until the custom choice is
        // made, so one flag serves all three checks.
        EXPECT_EQ(ui.outputSame->isHidden(), c.merge);
        EXPECT_EQ(ui.outputCustom->isChecked(), c.merge);
        EXPECT_EQ(ui.outputFolder->isEnabled(), c.merge);
        EXPECT_FALSE(ui.nameHead->isHidden());
        EXPECT_FALSE(ui.statusHead->isHidden());

        // From here on the defaults hold for every tool, including those that hide the widget,
        // because the controls exist on each page. The quality is read from the item's data, a DPI
        // number, not from its text.
        EXPECT_TRUE(ui.compressMedium->isChecked());
        EXPECT_TRUE(ui.wordDocx->isChecked());
        EXPECT_EQ(ui.imageFormatCombo->currentIndex(), 0);
        EXPECT_EQ(ui.imageMethodCombo->currentIndex(), 1);
        EXPECT_EQ(ui.imageQualityCombo->currentData().toInt(), 96);
        EXPECT_EQ(ui.outputFolder->text(), DesktopIfThere());
        EXPECT_TRUE(ui.outputFolder->isReadOnly());
        EXPECT_TRUE(ui.cancelButton->isHidden());
        EXPECT_FALSE(ui.startButton->isHidden());
        EXPECT_FALSE(page->IsProcessing());
        // The page's own texts, not the builder's.
        EXPECT_EQ(ui.sizeHead->text(), QStringLiteral("Size (Before | After)"));
        EXPECT_EQ(ui.imageMethodCombo->itemText(0), QStringLiteral("All Pages as One Image"));
        EXPECT_EQ(ui.imageQualityCombo->itemText(0), QStringLiteral("Compressed (72 DPI)"));
        EXPECT_EQ(ui.sortAscending->text(), QStringLiteral("First Added First"));
    }
}

TEST_F(PageTest, AddingFiles)
{
    const QString a = Copy("pic.pdf", QStringLiteral("a.pdf"));
    const QString link = Path(QStringLiteral("link.pdf"));
    // Fatal on purpose: without the link, the later duplicate checks would run on a missing path
    // and report a wrong cause.
    ASSERT_TRUE(QFile::link(a, link));
    const QString zero = Path(QStringLiteral("zero.pdf"));
    // A catalog whose page tree has no kids and a count of 0: a file that is there and has PDF
    // structure but holds no page. It must be refused like a missing file.
    WriteAll(zero, "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                   "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");

    auto page = MakePage(BasePDFTool::kTool_CompressPDF);
    page->AddFiles({a});
    ASSERT_EQ(Names(*page), QStringList{"a.pdf"});
    // Page 1 of the stack is expected once the list has a row, page 0 while it is empty. Other
    // tests use the same index to see that the list was emptied.
    EXPECT_EQ(page->Ui().stack->currentIndex(), 1);
    EXPECT_TRUE(page->failedDialogs.isEmpty());

    // The same file under another name: nothing added, nothing failed.
    page->AddFiles({link, a, QString()});
    EXPECT_EQ(Names(*page), QStringList{"a.pdf"});
    EXPECT_TRUE(page->failedDialogs.isEmpty());
    // The return value means "did not fail", not "a row was added": a file already in the list
    // gives true. Callers that look for the new row in last place must not pass a duplicate.
    EXPECT_TRUE(page->AddFile(link, QString(), true));

    // Missing and page-less files fail by name, all in one dialog.
    page->AddFiles({Path(QStringLiteral("gone.pdf")), zero});
    // The two failures come from one AddFiles() call and share one dialog, with the names in the
    // order they were passed.
    ASSERT_EQ(page->failedDialogs.size(), 1);
    EXPECT_EQ(page->failedDialogs.at(0), QStringList({"gone.pdf", "zero.pdf"}));
    EXPECT_EQ(page->Ui().list->count(), 1);

    // A folder: the PDFs directly in it become rows, the other files are named once,
    // subfolders are not looked at.
    const QString folder = Path(QStringLiteral("folder"));
    Copy("makeindex.pdf", QStringLiteral("folder/m.pdf"));
    Copy("form.pdf", QStringLiteral("folder/f.pdf"));
    MakeFile(folder + QStringLiteral("/notes.txt"));
    Copy("texdraw.pdf", QStringLiteral("folder/sub/deep.pdf"));
    // The record keeps earlier dialogs, so it is cleared to make at(0) below the dialog of the
    // folder.
    page->failedDialogs.clear();
    page->AddFolder(folder);
    // a.pdf from before plus m.pdf and f.pdf. A fourth row would mean that sub/deep.pdf had been
    // picked up. The two new names are looked for with contains(), so their order is left open.
    EXPECT_EQ(page->Ui().list->count(), 3);
    EXPECT_TRUE(Names(*page).contains(QStringLiteral("m.pdf")));
    EXPECT_TRUE(Names(*page).contains(QStringLiteral("f.pdf")));
    ASSERT_EQ(page->failedDialogs.size(), 1);
    EXPECT_EQ(page->failedDialogs.at(0), QStringList{"notes.txt"});

    // Office to PDF takes Office suffixes in any case and refuses PDFs.
    auto office = MakePage(BasePDFTool::kTool_Office2PDF);
    const QString docx = MakeFile(Path(QStringLiteral("Report.DOCX")));
    office->AddFiles({a, docx});
    EXPECT_EQ(Names(*office), QStringList{"Report.DOCX"});
    ASSERT_EQ(office->failedDialogs.size(), 1);
    EXPECT_EQ(office->failedDialogs.at(0), QStringList{"a.pdf"});
}

TEST_F(PageTest, MergeNameIsFilledFromTheFirstFileWhileEmpty)
{
    auto page = MakePage(BasePDFTool::kTool_MergePDF);
    CClearEdit *name = page->Ui().mergeNameEdit;
    // The name is the first file's base name plus "_Merged". The second file leaves it alone,
    // since the field is no longer empty. A field with nothing but spaces counts as empty, so the
    // third file fills it again.
    page->AddFile(Copy("pic.pdf", QStringLiteral("report.pdf")), QString(), true);
    EXPECT_EQ(name->text(), QStringLiteral("report_Merged"));
    page->AddFile(Copy("form.pdf", QStringLiteral("other.pdf")), QString(), true);
    EXPECT_EQ(name->text(), QStringLiteral("report_Merged"));
    name->setText(QStringLiteral("  "));
    page->AddFile(Copy("makeindex.pdf", QStringLiteral("third.pdf")), QString(), true);
    EXPECT_EQ(name->text(), QStringLiteral("third_Merged"));
}

// Every PDF of the corpus that opens gets the page count an independent reader finds.
TEST_F(PageTest, PageCountsOfTheCorpusMatchPdfinfo)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo not installed";
    // Passwords for the corpus files that need one to open. For other names value() gives an empty
    // string, which is also what the row is expected to hold.
    const QMap<QString, QString> passwords{{"encrypted-aes256-user-owner.pdf", "user"},
                                           {"encrypted-rc4-40.pdf", "user2"}};
    auto page = MakePage(BasePDFTool::kTool_PDF2Word);
    const QDir corpus(QStringLiteral(TAVRIN_TEST_DATA "/corpus"));
    int checked = 0;
    for (const QString &name : corpus.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpus.absoluteFilePath(name);
        QProcess info;
        QStringList args;
        if (passwords.contains(name))
            args << QStringLiteral("-upw") << passwords.value(name);
        info.start(pdfinfo, args << path);
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo prints a line such as "Pages:          8"; the group captures the 8. A file it
        // cannot read has no such line and is skipped before the page sees it.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
        if (!m.hasMatch())
            continue;
        ASSERT_TRUE(page->AddFile(path, passwords.value(name), true));
        // A new row is appended, so the last one belongs to the file just added. This holds
        // because each corpus file is added once; a duplicate would return true without a row and
        // leave the previous file's row in last place.
        auto *row = qobject_cast<CommonPDFItem *>(page->RowAt(page->Ui().list->count() - 1));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->PageCount(), m.captured(1).toInt());
        EXPECT_EQ(row->Password(), passwords.value(name));
        ++checked;
    }
    // Files may be skipped above, so this keeps the test from passing with next to nothing
    // compared.
    EXPECT_GE(checked, 15);
}

TEST_F(PageTest, PasswordPrompt)
{
    const QString locked = Copy("encrypted-aes256-user-owner.pdf", QStringLiteral("locked file.pdf"));
    const QString empty = Copy("encrypted-aes128-empty-user.pdf", QStringLiteral("empty-user.pdf"));

    // The prompt loop: wrong passwords keep it open, the right one closes it and stays with the row.
    QStringList tries;
    QString shownName;
    // The page hands over a quoted file name and a function that tries one password and says
    // whether it opened the file. The prompt returns 1 when a password was accepted and 0 when it
    // gave up. It writes to tries and shownName by reference.
    PdfPasswordPrompt::Install([&](QWidget *, const QString &quoted, const PdfPasswordPrompt::TryPassword &tryIt) {
        shownName = quoted;
        for (const char *psw : {"wrong", "also wrong", "user"}) {
            tries << QLatin1String(psw);
            if (tryIt(QLatin1String(psw)))
                return 1;
        }
        return 0;
    });
    auto page = MakePage(BasePDFTool::kTool_SplitPDF);
    page->AddFiles({locked});
    EXPECT_EQ(shownName, QStringLiteral("\"locked file.pdf\""));
    EXPECT_EQ(tries, QStringList({"wrong", "also wrong", "user"}));
    ASSERT_EQ(page->Ui().list->count(), 1);
    auto *split = qobject_cast<SplitPDFItem *>(page->RowAt(0));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->Password(), QStringLiteral("user"));
    EXPECT_EQ(split->PageCount(), 8);
    EXPECT_EQ(page->Ui().list->item(0)->sizeHint(), QSize(500, 68));

    // An empty user password opens without asking; a wrong password handed in is not asked again.
    tries.clear();
    // The recording prompt from above is still installed, so any question asked for these two
    // files would show up in tries.
    auto compress = MakePage(BasePDFTool::kTool_CompressPDF);
    EXPECT_TRUE(compress->AddFile(empty, QString(), true));
    EXPECT_FALSE(compress->AddFile(locked, QStringLiteral("bad"), true));
    EXPECT_TRUE(tries.isEmpty());
    EXPECT_EQ(compress->Ui().list->count(), 1);

    // The real box: two wrong answers and a cancel fail the file; the right one adds it.
    PswBoxPrompt::Install();
    // One answer is used per question: two wrong ones, then the cancel. The second set is fresh
    // and needs just two. That the file can be added afterwards also shows that a refused file
    // does not count as already in the list.
    PswBox::SetTestAnswers({QStringLiteral("x"), QStringLiteral("y"), PswBox::CancelAnswer()});
    compress->AddFiles({locked});
    ASSERT_EQ(compress->failedDialogs.size(), 1);
    EXPECT_EQ(compress->failedDialogs.at(0), QStringList{"locked file.pdf"});
    PswBox::SetTestAnswers({QStringLiteral("x"), QStringLiteral("user")});
    compress->AddFiles({locked});
    // Still the one dialog from the cancelled try: a wrong answer followed by the right one is not
    // a failure.
    EXPECT_EQ(compress->failedDialogs.size(), 1);
    ASSERT_EQ(compress->Ui().list->count(), 2);
    EXPECT_EQ(qobject_cast<CommonPDFItem *>(compress->RowAt(1))->Password(), QStringLiteral("user"));

    // No prompt installed: nobody can answer, the file fails.
    PdfPasswordPrompt::Install(nullptr);
    // A new page, because the file is already a row of the compress page and would be accepted
    // there as a duplicate without a question.
    auto word = MakePage(BasePDFTool::kTool_PDF2Word);
    EXPECT_FALSE(word->AddFile(locked, QString(), true));
}

TEST_F(PageTest, OpenedDocumentsAreAddedWithTheirPasswords)
{
    const QString locked = Copy("encrypted-aes256-user-owner.pdf", QStringLiteral("locked.pdf"));
    // The passwords come along with the opened documents, so being asked for one is already a
    // failure, whatever the answer does later.
    PdfPasswordPrompt::Install([](QWidget *, const QString &, const PdfPasswordPrompt::TryPassword &) {
        ADD_FAILURE() << "asked for a password";
        return 0;
    });
    auto page = MakePage(BasePDFTool::kTool_MergePDF);
    // Nobody answers: nothing happens.
    page->SlotAddOpened();
    EXPECT_EQ(page->Ui().stack->currentIndex(), 0);

    // The signal has a return value, and the page uses what the connected slot returns. That needs
    // a direct connection: a queued slot would run later and the emit would give an empty list.
    // Each entry is a map with "path" and "psw".
    QObject::connect(page.get(), &BasePDFTool::SignalGetOpenedFiles, page.get(), [&] {
        return QVariantList{QVariantMap{{"path", locked}, {"psw", "user"}},
                            QVariantMap{{"path", Path("gone.pdf")}, {"psw", ""}}};
    }, Qt::DirectConnection);
    page->SlotAddOpened();
    EXPECT_EQ(Names(*page), QStringList{"locked.pdf"});
    EXPECT_EQ(qobject_cast<CommonPDFItem *>(page->RowAt(0))->Password(), QStringLiteral("user"));
    // A document that is open but whose file is gone is reported like any other file that could
    // not be added, and does not hold back the others.
    ASSERT_EQ(page->failedDialogs.size(), 1);
    EXPECT_EQ(page->failedDialogs.at(0), QStringList{"gone.pdf"});
    EXPECT_EQ(page->Ui().stack->currentIndex(), 1);
}

TEST_F(PageTest, CheckBoxesClearingAndRemoval)
{
    auto page = MakePage(BasePDFTool::kTool_PDF2Excel);
    page->AddFiles({Copy("pic.pdf", QStringLiteral("a.pdf")), Copy("form.pdf", QStringLiteral("b.pdf")),
                    Copy("makeindex.pdf", QStringLiteral("c.pdf"))});
    UICommonPDFTool &ui = page->Ui();
    // Added rows start out checked, so the header box is checked too. With one of three unchecked
    // it must show the partial state, and the count must be 2.
    EXPECT_EQ(ui.checkAll->checkState(), Qt::Checked);
    page->RowAt(1)->setItemChecked(false);
    page->SlotItemClickedCheckBox();
    EXPECT_EQ(ui.checkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page->GetCheckedItemCount(), 2);
    // A click on a partly checked box checks every row; on a checked one unchecks them.
    ui.checkAll->click();
    EXPECT_EQ(ui.checkAll->checkState(), Qt::Checked);
    EXPECT_EQ(page->GetCheckedItemCount(), 3);
    ui.checkAll->click();
    EXPECT_EQ(ui.checkAll->checkState(), Qt::Unchecked);
    EXPECT_EQ(page->GetCheckedItemCount(), 0);

    // Clearing asks first; only the confirmation removes, and only checked rows.
    page->RowAt(0)->setItemChecked(true);
    page->RowAt(2)->setItemChecked(true);
    // What a number means depends on the prompt. In this question 1 keeps the files and 3 removes
    // them; in the cancel question of a running batch 1 cancels and 3 goes on.
    TRPromptDialog::SetTestAnswer(1);
    page->SlotClickedClear();
    EXPECT_EQ(LastHeading(), QStringLiteral("Are you sure to clear the selected files?"));
    EXPECT_EQ(ui.list->count(), 3);
    TRPromptDialog::SetTestAnswer(3);
    page->SlotClickedClear();
    // Rows 0 and 2 were checked, so b.pdf alone stays. It is unchecked, and the header box has to
    // follow the rows that are left.
    EXPECT_EQ(Names(*page), QStringList{"b.pdf"});
    EXPECT_EQ(ui.checkAll->checkState(), Qt::Unchecked);

    // The delete button of a row removes that row, wherever the list has put it.
    page->AddFiles({Copy("texdraw.pdf", QStringLiteral("d.pdf")), Copy("dvipdfmx.pdf", QStringLiteral("e.pdf"))});
    // The rows are b, d, e; moving the third up gives b, e, d. Deleting through row 1 must then
    // remove e, so the page has to look up where the row is now and not use the position it was
    // added at.
    page->OnMoveItemUp(ui.list->item(2));
    ASSERT_EQ(Names(*page), QStringList({"b.pdf", "e.pdf", "d.pdf"}));
    emit page->RowAt(1)->SignalClickedDelete();
    EXPECT_EQ(Names(*page), QStringList({"b.pdf", "d.pdf"}));
    // Removes item 0 twice: after the first call d.pdf has moved up to index 0. The list is then
    // empty and the stack goes back to page 0. The null item further down must be ignored.
    page->OnRemoveItem(ui.list->item(0));
    page->OnRemoveItem(ui.list->item(0));
    EXPECT_EQ(ui.stack->currentIndex(), 0);
    page->OnRemoveItem(nullptr);
}

TEST_F(PageTest, SortMenuAndContextMenu)
{
    auto page = MakePage(BasePDFTool::kTool_CompressPDF);
    UICommonPDFTool &ui = page->Ui();
    const QString big = Copy("dvipdfmx.pdf", QStringLiteral("Big.pdf"));
    const QString small = Copy("pic.pdf", QStringLiteral("small.pdf"));
    const QString mid = Copy("makeindex.pdf", QStringLiteral("mid.pdf"));
    // The size sort has a known answer only while these sizes differ in this order, so a changed
    // corpus stops the test here and not at a puzzling sort result.
    ASSERT_GT(QFileInfo(big).size(), QFileInfo(mid).size());
    ASSERT_GT(QFileInfo(mid).size(), QFileInfo(small).size());
    page->AddFiles({mid, big, small});
    EXPECT_EQ(Names(*page), QStringList({"mid.pdf", "Big.pdf", "small.pdf"}));

    // Each sort key renames the two direction entries. The default key comes last, so the loop
    // ends back in the order of adding.
    const struct
    {
        QAction *key;
        const char *first;
        const char *second;
    } texts[] = {{ui.sortModify, "Newest First", "Oldest First"},
                 {ui.sortName, "A to Z", "Z to A"},
                 {ui.sortSize, "Smallest First", "Largest First"},
                 {ui.sortDefault, "First Added First", "Last Added First"}};
    for (const auto &t : texts) {
        t.key->trigger();
        EXPECT_EQ(ui.sortAscending->text(), QLatin1String(t.first));
        EXPECT_EQ(ui.sortDescending->text(), QLatin1String(t.second));
    }
    ui.sortName->trigger();
    EXPECT_EQ(Names(*page), QStringList({"Big.pdf", "mid.pdf", "small.pdf"}));
    // The direction outlives a change of key. Descending by name gives small, mid, Big; switching
    // to size keeps "descending" and must turn that into Big, mid, small.
    ui.sortDescending->trigger();
    ui.sortSize->trigger();
    EXPECT_TRUE(ui.sortDescending->isChecked());
    EXPECT_EQ(ui.sortDescending->text(), QStringLiteral("Largest First"));
    EXPECT_EQ(Names(*page), QStringList({"Big.pdf", "mid.pdf", "small.pdf"}));
    ui.sortAscending->trigger();
    EXPECT_EQ(Names(*page), QStringList({"small.pdf", "mid.pdf", "Big.pdf"}));

    // The context menu opens only over a row and only while no batch runs.
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const QPoint overRow = ui.list->visualItemRect(ui.list->item(0)).center();
    // Two pixels above the bottom of the viewport, in the empty space under the three rows, where
    // no item is hit.
    const QPoint below(10, ui.list->viewport()->height() - 2);
    page->SlotShowContextMenu(below);
    EXPECT_FALSE(ui.listMenu->isVisible());
    page->SlotShowContextMenu(overRow);
    EXPECT_TRUE(ui.listMenu->isVisible());
    ui.listMenu->hide();
    // Stands in for a running batch, which hides the start button: the page must refuse the menu
    // while the button is hidden. It is shown again at once, so the rest of the test sees an idle
    // page.
    ui.startButton->hide();
    page->SlotShowContextMenu(overRow);
    EXPECT_FALSE(ui.listMenu->isVisible());
    ui.startButton->show();

    // "Open File" asks for the row's source with its password; "Move Down" moves the current row.
    QSignalSpy opened(page.get(), &BasePDFTool::SignalOpenPdf);
    // After the last sort the rows are small, mid, Big, so both actions work on small.pdf: it is
    // the file to open, and moving it down gives mid, small, Big.
    ui.list->setCurrentRow(0);
    ui.openFileAction->trigger();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QFileInfo(small).absoluteFilePath());
    ui.moveDownAction->trigger();
    EXPECT_EQ(Names(*page), QStringList({"mid.pdf", "small.pdf", "Big.pdf"}));
}

TEST_F(PageTest, RowButtonsOpenTheResult)
{
    auto page = MakePage(BasePDFTool::kTool_CompressPDF);
    page->AddFile(Copy("encrypted-aes256-user-owner.pdf", QStringLiteral("locked.pdf")), QStringLiteral("user"), true);
    BasePDFItem *row = page->RowAt(0);
    QSignalSpy opened(page.get(), &BasePDFTool::SignalOpenPdf);

    emit row->SignalClickedOpenFile(); // no result yet
    // A result that has since been deleted. The page must notice this itself and report it,
    // without emitting SignalOpenPdf; the canned answer keeps the message from waiting for a
    // click.
    row->SetOutputPath(Path(QStringLiteral("gone_Compressed.pdf")));
    TRPromptDialog::SetTestAnswer(3);
    emit row->SignalClickedOpenFile();
    EXPECT_EQ(LastHeading(), QStringLiteral("Failed to Open"));
    EXPECT_EQ(opened.count(), 0);

    // The file need not be a real PDF: the page only asks for it to be opened through a signal,
    // and here the spy is watching that signal.
    const QString result = MakeFile(Path(QStringLiteral("locked_Compressed.pdf")));
    row->SetOutputPath(result);
    emit row->SignalClickedOpenFile();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), result);
    EXPECT_EQ(opened.at(0).at(1).toString(), QStringLiteral("user"));

    // Other tools open a PDF result without the source's password.
    auto excel = MakePage(BasePDFTool::kTool_PDF2Excel);
    QSignalSpy excelOpened(excel.get(), &BasePDFTool::SignalOpenPdf);
    excel->AddFile(Copy("encrypted-aes256-user-owner.pdf", QStringLiteral("l2.pdf")), QStringLiteral("user"), true);
    excel->RowAt(0)->SetOutputPath(result);
    emit excel->RowAt(0)->SignalClickedOpenFile();
    ASSERT_EQ(excelOpened.count(), 1);
    EXPECT_TRUE(excelOpened.at(0).at(1).toString().isEmpty());
}

TEST_F(PageTest, CheckFileNameAndTheErrorLine)
{
    auto word = MakePage(BasePDFTool::kTool_PDF2Word);
    // The slash would be refused on a merge page. Here it must not matter, or a hidden field could
    // block a tool that never uses it.
    word->Ui().mergeNameEdit->setText(QStringLiteral("a/b"));
    EXPECT_TRUE(word->CheckFileName()); // the field is not shown there

    auto page = MakePage(BasePDFTool::kTool_MergePDF);
    CClearEdit *name = page->Ui().mergeNameEdit;
    name->setText(QStringLiteral("  "));
    EXPECT_FALSE(page->CheckFileName());
    EXPECT_EQ(ErrorText(*page), QStringLiteral("The file name cannot be empty"));
    EXPECT_TRUE(name->property("error").toBool());

    // A second error while the first shows is dropped; the field is still marked.
    name->setText(QStringLiteral("a/b"));
    // The mark is taken off by hand so that the check below proves the second failing call has set
    // it again, although the first error's text stays.
    name->setProperty("error", false);
    EXPECT_FALSE(page->CheckFileName());
    EXPECT_EQ(ErrorText(*page), QStringLiteral("The file name cannot be empty"));
    EXPECT_TRUE(name->property("error").toBool());

    // Hiding the widget ends the first error. The name is still "a/b", so the next check can now
    // show its own message.
    page->ErrorWidget()->hide();
    EXPECT_FALSE(page->CheckFileName());
    EXPECT_EQ(ErrorText(*page), QStringLiteral("Invalid file name"));
    EXPECT_EQ(page->ErrorWidget()->y(), 20);

    // Letters outside ASCII and a space are accepted, and a valid name also takes the error mark
    // off the field.
    name->setText(QStringLiteral("Bericht März"));
    EXPECT_TRUE(page->CheckFileName());
    EXPECT_FALSE(name->property("error").toBool());
}

TEST_F(PageTest, ProcessOptionsPerTool)
{
    // Builds a page, applies the given changes to its controls and returns the option map by
    // value. The page is gone when the call returns, so no case can influence the next.
    const auto options = [this](BasePDFTool::ToolID tool, const std::function<void(UICommonPDFTool &)> &set) {
        auto page = MakePage(tool);
        set(page->Ui());
        return page->GetProcessOption();
    };
    const auto nothing = [](UICommonPDFTool &) {};
    using Map = QMap<QString, QVariant>;
    // outputPath is empty unless the custom folder is chosen; then it is the text of the folder
    // field, which starts as this value. Merge has the custom choice from the start, so it gets
    // the folder without any setting.
    const QString folder = DesktopIfThere();
    const struct
    {
        const char *name;
        QMap<QString, QVariant> got;
        QMap<QString, QVariant> expected;
    } cases[] = {
        {"compress default", options(BasePDFTool::kTool_CompressPDF, nothing),
         Map{{"level", "medium"}, {"fileName", ""}, {"outputPath", ""}}},
        {"compress high", options(BasePDFTool::kTool_CompressPDF, [](UICommonPDFTool &ui) { ui.compressHigh->setChecked(true); }),
         Map{{"level", "high"}, {"fileName", ""}, {"outputPath", ""}}},
        {"compress low, custom folder",
         options(BasePDFTool::kTool_CompressPDF,
                 [](UICommonPDFTool &ui) {
                     // Choosing the custom folder is what brings the path into the map; the folder
                     // field itself is left at its start value.
                     ui.compressLow->setChecked(true);
                     ui.outputCustom->setChecked(true);
                 }),
         Map{{"level", "low"}, {"fileName", ""}, {"outputPath", folder}}},
        {"word default", options(BasePDFTool::kTool_PDF2Word, nothing),
         Map{{"format", "docx"}, {"fileName", ""}, {"outputPath", ""}}},
        {"word doc", options(BasePDFTool::kTool_PDF2Word, [](UICommonPDFTool &ui) { ui.wordDoc->setChecked(true); }),
         Map{{"format", "doc"}, {"fileName", ""}, {"outputPath", ""}}},
        {"word rtf", options(BasePDFTool::kTool_PDF2Word, [](UICommonPDFTool &ui) { ui.wordRtf->setChecked(true); }),
         Map{{"format", "rtf"}, {"fileName", ""}, {"outputPath", ""}}},
        {"image default", options(BasePDFTool::kTool_PDF2Image, nothing),
         Map{{"format", "png"}, {"method", 1}, {"dpi", 96}, {"fileName", ""}, {"outputPath", ""}}},
        {"image tiff", options(BasePDFTool::kTool_PDF2Image,
                               [](UICommonPDFTool &ui) {
                                   // The indexes stand for list positions: format 3 gives "tiff"
                                   // and quality 5 gives 1200. Method is passed on as the index
                                   // itself, so choosing entry 0 gives 0.
                                   ui.imageFormatCombo->setCurrentIndex(3);
                                   ui.imageMethodCombo->setCurrentIndex(0);
                                   ui.imageQualityCombo->setCurrentIndex(5);
                               }),
         Map{{"format", "tiff"}, {"method", 0}, {"dpi", 1200}, {"fileName", ""}, {"outputPath", ""}}},
        {"image jpg", options(BasePDFTool::kTool_PDF2Image, [](UICommonPDFTool &ui) { ui.imageFormatCombo->setCurrentIndex(1); }),
         Map{{"format", "jpg"}, {"method", 1}, {"dpi", 96}, {"fileName", ""}, {"outputPath", ""}}},
        {"merge", options(BasePDFTool::kTool_MergePDF, [](UICommonPDFTool &ui) { ui.mergeNameEdit->setText(" all "); }),
         Map{{"fileName", " all "}, {"outputPath", folder}}},
        {"split", options(BasePDFTool::kTool_SplitPDF, [](UICommonPDFTool &ui) { ui.mergeNameEdit->setText("x"); }),
         Map{{"fileName", ""}, {"outputPath", ""}}},
    };
    // The maps were already filled while the table was built; this loop only compares. Map
    // equality covers the keys as well, so an option that does not belong to a tool fails its
    // case. The merge name is expected with its spaces, exactly as typed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// ---- Batches against the plugin double -------------------------------------------------------

namespace {

class BatchTest : public PageTest
{
protected:
    // Starts and waits for the batch's end; false when it never ends.
    ::testing::AssertionResult RunToEnd(Page &page, QSignalSpy &finished)
    {
        // The spy must be new for each run, since it counts from its creation: one that already
        // holds an earlier end would stop the wait at once. That is why second runs in the tests
        // use a spy of their own.
        page.SlotClickedStart();
        if (!WaitUntil([&] { return finished.count() >= 1; }))
            return ::testing::AssertionFailure() << "the batch did not end";
        // A late error report of a crashed job would come within this.
        QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
        // One end per batch is the rule. The extra wait above gives a wrongly repeated signal time
        // to arrive, and the count then tells the caller how many there were.
        if (finished.count() != 1)
            return ::testing::AssertionFailure() << finished.count() << " ends";
        return ::testing::AssertionSuccess();
    }
    static QList<BasePDFItem::ItemState> States(CommonPDFTool &page)
    {
        QList<BasePDFItem::ItemState> states;
        for (int i = 0; i < page.Ui().list->count(); ++i)
            states << page.RowAt(i)->currentState();
        return states;
    }
    // Rows a, b and c in this order, all checked as they come in. The files lie in the test's own
    // folder under fixed names, so a test can work out output paths with Path(). Further calls
    // replace the files.
    std::unique_ptr<Page> ThreeRows(BasePDFTool::ToolID tool)
    {
        auto page = MakePage(tool);
        page->AddFiles({Copy("pic.pdf", QStringLiteral("a.pdf")), Copy("form.pdf", QStringLiteral("b.pdf")),
                        Copy("makeindex.pdf", QStringLiteral("c.pdf"))});
        EXPECT_EQ(page->Ui().list->count(), 3);
        return page;
    }

    // One double per test, so its run count starts at 0. As a member of the derived class it is
    // destroyed before the temporary folder. Set() steers what the started program does.
    JavaDouble m_java;
};

} // namespace

TEST_F(BatchTest, AFailedRowDoesNotStopTheBatch)
{
    // The variable ending in _2 concerns the second run, which here belongs to b.pdf; the other
    // two runs succeed.
    m_java.Set("JAVA_DOUBLE_EXIT_2", "1");
    auto page = ThreeRows(BasePDFTool::kTool_CompressPDF);
    QSignalSpy started(page.get(), &BasePDFTool::SignalProcessStarted);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    const int failedLines = Count(ReadAll(g_logPath), "convert tool failed:7.");
    page->SlotClickedStart();
    // Checked right after the call, before the event loop has run again, so the page must lock
    // itself inside SlotClickedStart(). The first row is already being worked on, hence mid(1) for
    // the waiting ones.
    EXPECT_TRUE(page->IsProcessing());
    EXPECT_TRUE(page->Ui().startButton->isHidden());
    EXPECT_FALSE(page->Ui().cancelButton->isHidden());
    EXPECT_FALSE(page->Ui().addButton->isEnabled());
    EXPECT_FALSE(page->Ui().list->dragEnabled());
    EXPECT_EQ(States(*page).mid(1), QList<BasePDFItem::ItemState>({BasePDFItem::kState_Waiting, BasePDFItem::kState_Waiting}));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() >= 1; }));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(started.count(), 1);
    // Three runs for three rows: each file is a process of its own, and the failure of the second
    // did not keep the third from starting.
    EXPECT_EQ(m_java.Runs(), 3);
    EXPECT_EQ(States(*page), QList<BasePDFItem::ItemState>({BasePDFItem::kState_Success, BasePDFItem::kState_Faild,
                                                          BasePDFItem::kState_Success}));
    EXPECT_EQ(page->events, QStringList({"Compress_PDF", "Compress_PDF_Failed"}));
    EXPECT_EQ(Count(ReadAll(g_logPath), "convert tool failed:7.") - failedLines, 1);
    EXPECT_FALSE(page->IsProcessing());
    EXPECT_TRUE(page->Ui().addButton->isEnabled());
    // Ending the batch must bring back the state from before, not enable everything: the custom
    // folder is not chosen here, so its field stays disabled.
    EXPECT_FALSE(page->Ui().outputFolder->isEnabled());
    EXPECT_TRUE(page->Ui().list->dragEnabled());
    // Options reached the rows: the compress level of the page.
    EXPECT_TRUE(m_java.Decoded(1).contains(QStringLiteral("level=medium;psw=")));
}

TEST_F(BatchTest, CancelFailsTheWaitingRowsUnstarted)
{
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    auto page = ThreeRows(BasePDFTool::kTool_PDF2Word);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    page->SlotClickedStart();
    // Waits until the first run is really under way, so that the cancel hits a live process and
    // not one still to be started.
    ASSERT_TRUE(m_java.WaitStarted(1));

    // "Continue" changes nothing.
    TRPromptDialog::SetTestAnswer(3);
    page->SlotClickedCancel();
    EXPECT_EQ(LastHeading(), QStringLiteral("Task in Progress"));
    EXPECT_TRUE(TRPromptDialog::LastPromptTexts().contains(QStringLiteral("Cancel Process")));
    // Time for an unwanted cancel to take effect; without it the checks below would pass before
    // anything could have happened.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(States(*page), QList<BasePDFItem::ItemState>({BasePDFItem::kState_Processing, BasePDFItem::kState_Waiting,
                                                          BasePDFItem::kState_Waiting}));

    TRPromptDialog::SetTestAnswer(1);
    page->SlotClickedCancel();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() >= 1; }));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    EXPECT_EQ(finished.count(), 1);
    // Still the one hanging run: the two waiting rows were failed without a process being started
    // for them.
    EXPECT_EQ(m_java.Runs(), 1);
    EXPECT_EQ(States(*page), Repeated(3, BasePDFItem::kState_Faild));
    EXPECT_EQ(page->events, QStringList({"PDF_to_Word", "PDF_to_Word_Failed"}));
    EXPECT_FALSE(page->IsProcessing());
    // Reported as what it was: a cancel, not a failure of the files.
    EXPECT_EQ(LastHeading(), QStringLiteral("The conversion was cancelled"));
    EXPECT_TRUE(TRPromptDialog::LastPromptTexts().contains(QStringLiteral("0 of 3 files were converted before the cancel.")));
    EXPECT_EQ(page->RowAt(0)->FailureReason(), QStringLiteral("Cancelled"));
}

// The cancel question is about a running batch: when the batch ends while it is up, it goes,
// and the answer cancels nothing.
TEST_F(BatchTest, TheCancelQuestionGoesWhenTheBatchEnds)
{
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    auto page = ThreeRows(BasePDFTool::kTool_PDF2Word);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    page->SlotClickedStart();
    ASSERT_TRUE(m_java.WaitStarted(1));
    bool questionUp = false;
    // SlotClickedCancel() blocks in the question's own event loop, and this timer fires inside
    // that loop. It notes that the question is up and then lets the hanging run go on, which in
    // time ends the batch.
    QTimer::singleShot(0, page.get(), [&] {
        questionUp = QApplication::activeModalWidget() != nullptr;
        m_java.Release();
    });
    // Runs the question for real, in its own loop, until the batch's end dismisses it.
    page->SlotClickedCancel();
    EXPECT_TRUE(questionUp);
    // The end has already arrived when the slot returns, because the end is what closed the
    // question. All three rows succeed, so the remaining two runs took place while it was still
    // open.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(States(*page), Repeated(3, BasePDFItem::kState_Success));
    EXPECT_EQ(m_java.Runs(), 3);
}

TEST_F(BatchTest, NothingToRun)
{
    auto empty = MakePage(BasePDFTool::kTool_PDF2PPT);
    TRPromptDialog::SetTestAnswer(3);
    empty->SlotClickedStart();
    EXPECT_TRUE(TRPromptDialog::LastPromptTexts().isEmpty() || LastHeading() != QStringLiteral("Please select at least a file."));

    auto page = ThreeRows(BasePDFTool::kTool_PDF2PPT);
    QSignalSpy started(page.get(), &BasePDFTool::SignalProcessStarted);
    // All rows are checked after adding, so one click unchecks all three. The start must then stop
    // at the message, before the page goes into its busy state.
    page->Ui().checkAll->click();
    page->SlotClickedStart();
    EXPECT_EQ(LastHeading(), QStringLiteral("Please select at least a file."));
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(page->IsProcessing());
    EXPECT_TRUE(page->Ui().addButton->isEnabled());
    EXPECT_EQ(m_java.Runs(), 0);
}

TEST_F(BatchTest, CompressOpensEachResultWithTheSourcePassword)
{
    auto page = MakePage(BasePDFTool::kTool_CompressPDF);
    page->AddFile(Copy("encrypted-aes256-user-owner.pdf", QStringLiteral("locked.pdf")), QStringLiteral("user"), true);
    page->AddFile(Copy("pic.pdf", QStringLiteral("plain.pdf")), QString(), true);
    // The page asks through this signal whether to open results, and the slot's return value is
    // the answer. A direct connection is needed for that value to reach the page.
    QObject::connect(page.get(), &BasePDFTool::SignalNeedAutoOpenPdf, page.get(), [] { return true; }, Qt::DirectConnection);
    QSignalSpy opened(page.get(), &BasePDFTool::SignalOpenPdf);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    // The results open once the batch has ended, not over it while it runs.
    QList<bool> runningAtOpen;
    // Stores the busy state at the moment of each request. Two entries of false mean two requests,
    // both made after the page had left its busy state.
    QObject::connect(page.get(), &BasePDFTool::SignalOpenPdf, page.get(),
                     [&] { runningAtOpen << page->IsProcessing(); });
    ASSERT_TRUE(RunToEnd(*page, finished));
    EXPECT_EQ(runningAtOpen, QList<bool>({false, false}));
    ASSERT_EQ(opened.count(), 2);
    // No folder was chosen, so each result lies beside its source, with "_Compressed" added to the
    // base name.
    EXPECT_EQ(opened.at(0).at(0).toString(), Path(QStringLiteral("locked_Compressed.pdf")));
    EXPECT_EQ(opened.at(0).at(1).toString(), QStringLiteral("user"));
    EXPECT_EQ(opened.at(1).at(0).toString(), Path(QStringLiteral("plain_Compressed.pdf")));
    EXPECT_TRUE(opened.at(1).at(1).toString().isEmpty());

    // PDF to Word opens nothing by itself.
    auto word = ThreeRows(BasePDFTool::kTool_PDF2Word);
    QObject::connect(word.get(), &BasePDFTool::SignalNeedAutoOpenPdf, word.get(), [] { return true; }, Qt::DirectConnection);
    QSignalSpy wordOpened(word.get(), &BasePDFTool::SignalOpenPdf);
    QSignalSpy wordFinished(word.get(), &BasePDFTool::SignalProcessFinished);
    ASSERT_TRUE(RunToEnd(*word, wordFinished));
    EXPECT_EQ(wordOpened.count(), 0);
}

TEST_F(BatchTest, MergePassesTheCheckedRowsInListOrder)
{
    auto page = ThreeRows(BasePDFTool::kTool_MergePDF);
    UICommonPDFTool &ui = page->Ui();
    ui.outputFolder->setText(m_dir.path());
    ui.mergeNameEdit->setText(QStringLiteral("report"));
    // The wanted name is already taken. The merge must not overwrite it and goes to report(1).pdf;
    // the second merge below then finds both and takes report(2).pdf.
    MakeFile(Path(QStringLiteral("report.pdf")));
    page->RowAt(1)->setItemChecked(false);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);

    page->SlotClickedStart();
    EXPECT_TRUE(page->IsProcessing());
    EXPECT_FALSE(ui.mergeNameEdit->isEnabled());
    ASSERT_NE(page->ProcessBox(), nullptr);
    EXPECT_FALSE(page->ProcessBox()->isHidden());
    ASSERT_TRUE(WaitUntil([&] { return finished.count() >= 1; }));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(page->ProcessBox()->isHidden());
    EXPECT_FALSE(page->IsProcessing());

    const QString output = Path(QStringLiteral("report(1).pdf"));
    // The expected command after the fixed start: an "-i" and "-options" group for each checked
    // row, then the operation and the output. b.pdf is unchecked and must not appear.
    QStringList job = Prefix();
    job << "-i" << Path("a.pdf") << "-options" << "psw=" << "-i" << Path("c.pdf") << "-options" << "psw="
        << "-operate" << "merge" << "-o" << output << "-sign";
    const QStringList decoded = m_java.Decoded(1);
    // The last argument, the value after "-sign", is left out of the comparison.
    EXPECT_EQ(decoded.mid(0, decoded.size() - 1), job);
    EXPECT_GT(QFileInfo(output).size(), 0);
    EXPECT_EQ(States(*page), QList<BasePDFItem::ItemState>({BasePDFItem::kState_Success, BasePDFItem::kState_Unknown,
                                                          BasePDFItem::kState_Success}));
    // All inputs share one result, so a row's output path is the merged file and not one named
    // after its source.
    EXPECT_EQ(page->RowAt(0)->OutputPath(), output);
    EXPECT_EQ(page->events, QStringList{"Merge_PDF"});

    // C moved above A, then another file added: C, A, then the new one.
    ASSERT_TRUE(WaitUntil([&] { return page->GetCheckedItemCount() == 0; })); // finished rows uncheck themselves
    // From a, b, c the first move gives a, c, b and the second c, a, b. The added file goes to the
    // end, giving c, a, b, d; b stays unchecked.
    page->OnMoveItemUp(ui.list->item(2));
    page->OnMoveItemUp(ui.list->item(1));
    page->AddFile(Copy("texdraw.pdf", QStringLiteral("d.pdf")), QString(), true);
    ASSERT_EQ(Names(*page), QStringList({"c.pdf", "a.pdf", "b.pdf", "d.pdf"}));
    page->RowAt(0)->setItemChecked(true);
    page->RowAt(1)->setItemChecked(true);
    page->RowAt(3)->setItemChecked(true);
    QSignalSpy again(page.get(), &BasePDFTool::SignalProcessFinished);
    ASSERT_TRUE(RunToEnd(*page, again));
    const QStringList second = m_java.Decoded(2);
    QStringList inputs;
    // Stops one short of the end so that at(i + 1) exists for every "-i" found. The names
    // collected this way show the order of the inputs without comparing the rest of the command.
    for (int i = 0; i + 1 < second.size(); ++i) {
        if (second.at(i) == QLatin1String("-i"))
            inputs << QFileInfo(second.at(i + 1)).fileName();
    }
    EXPECT_EQ(inputs, QStringList({"c.pdf", "a.pdf", "d.pdf"}));
    EXPECT_TRUE(second.contains(Path(QStringLiteral("report(2).pdf"))));
}

TEST_F(BatchTest, MergeNeedsTwoCheckedRows)
{
    auto page = ThreeRows(BasePDFTool::kTool_MergePDF);
    // A folder that exists, so the start is stopped by the number of files and not by the check of
    // the output folder.
    page->Ui().outputFolder->setText(m_dir.path());
    page->RowAt(0)->setItemChecked(false);
    page->RowAt(1)->setItemChecked(false);
    // The one checked row carries an old failure. The refused start must still reset it to
    // unknown, though nothing runs.
    page->RowAt(2)->setCurrentState(BasePDFItem::kState_Faild);
    QSignalSpy started(page.get(), &BasePDFTool::SignalProcessStarted);
    TRPromptDialog::SetTestAnswer(3);
    page->SlotClickedStart();
    EXPECT_EQ(LastHeading(), QStringLiteral("Please select at least 2 files to continue."));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(page->RowAt(2)->currentState(), BasePDFItem::kState_Unknown);
    EXPECT_FALSE(page->IsProcessing());
    EXPECT_FALSE(page->Ui().startButton->isHidden());
    // The process box may not have been created yet if no merge was ever started, so a null
    // pointer is as good as a hidden box.
    EXPECT_TRUE(page->ProcessBox() == nullptr || page->ProcessBox()->isHidden());
    EXPECT_EQ(m_java.Runs(), 0);
}

// A merge that fails, also by a crash, ends once, fails every checked row and removes only
// its own partial output.
// Every failure is on its row and, at the end of the batch, in one notice.
TEST_F(BatchTest, FailuresAreNamedOnTheirRowsAndInANotice)
{
    // The second run fails with this code and message. The page turns the message into a reason
    // for the user, one that names the package to install, and puts it on b.pdf alone.
    m_java.Set("JAVA_DOUBLE_EXIT_2", "8");
    m_java.Set("JAVA_DOUBLE_MESSAGE", "qpdf is not installed");
    auto page = ThreeRows(BasePDFTool::kTool_CompressPDF);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    TRPromptDialog::SetTestAnswer(3);
    ASSERT_TRUE(RunToEnd(*page, finished));
    EXPECT_EQ(States(*page), QList<BasePDFItem::ItemState>({BasePDFItem::kState_Success, BasePDFItem::kState_Faild,
                                                          BasePDFItem::kState_Success}));
    EXPECT_TRUE(page->RowAt(1)->FailureReason().contains(QLatin1String("Install the package \"qpdf\"")));
    EXPECT_TRUE(page->RowAt(0)->FailureReason().isEmpty());
    EXPECT_EQ(LastHeading(), QStringLiteral("1 of the files could not be converted"));
    const QStringList texts = TRPromptDialog::LastPromptTexts();
    ASSERT_GE(texts.size(), 3);
    EXPECT_TRUE(texts.at(2).startsWith(QStringLiteral("b.pdf: The converter qpdf is not installed.")))
        << texts.at(2).toStdString();

    // Rows a failed start stops are failed with their own reason.
    m_java.Uninstall();
    // Finished rows uncheck themselves, so they have to be checked again or the second run would
    // find nothing to do.
    for (int i = 0; i < 3; ++i)
        page->RowAt(i)->setItemChecked(true);
    QSignalSpy again(page.get(), &BasePDFTool::SignalProcessFinished);
    ASSERT_TRUE(RunToEnd(*page, again));
    EXPECT_EQ(States(*page), Repeated(3, BasePDFItem::kState_Faild));
    // With the plugin gone the first row fails at its start and carries that cause. The batch then
    // stops, and the remaining rows must say that they were not started instead of repeating a
    // failure they never had.
    EXPECT_TRUE(page->RowAt(0)->FailureReason().contains(QLatin1String("plugin could not be started")));
    EXPECT_TRUE(page->RowAt(2)->FailureReason().startsWith(QStringLiteral("Not started")));
    EXPECT_EQ(LastHeading(), QStringLiteral("3 of the files could not be converted"));
}

// No run starts into a folder that is not there: the page says so and offers Browse.
TEST_F(BatchTest, MissingOutputFolderStopsTheStart)
{
    // Three ways for the folder to be unusable: removed, a file instead of a folder, and empty.
    // a.pdf comes into being when ThreeRows() runs, which is before the start is clicked.
    const struct
    {
        const char *name;
        BasePDFTool::ToolID tool;
        QString folder;
    } cases[] = {
        {"merge into a removed folder", BasePDFTool::kTool_MergePDF, Path(QStringLiteral("gone"))},
        {"custom folder that is a file", BasePDFTool::kTool_PDF2Word, Path(QStringLiteral("a.pdf"))},
        {"no folder at all", BasePDFTool::kTool_CompressPDF, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = ThreeRows(c.tool);
        // Makes the folder field count for the tools that would otherwise write beside the source;
        // merge has this choice already.
        page->Ui().outputCustom->setChecked(true);
        page->Ui().outputFolder->setText(c.folder);
        QSignalSpy started(page.get(), &BasePDFTool::SignalProcessStarted);
        TRPromptDialog::SetTestAnswer(3); // "Cancel"
        page->SlotClickedStart();
        EXPECT_EQ(LastHeading(), QStringLiteral("The output folder does not exist."));
        EXPECT_TRUE(TRPromptDialog::LastPromptTexts().contains(QStringLiteral("Browse")));
        EXPECT_TRUE(page->Ui().outputFolder->property("error").toBool());
        EXPECT_EQ(started.count(), 0);
        EXPECT_FALSE(page->IsProcessing());
        EXPECT_EQ(m_java.Runs(), 0);
        // The rows stay unknown, neither waiting nor failed: the folder is checked before any row
        // is touched.
        EXPECT_EQ(States(*page), Repeated(3, BasePDFItem::kState_Unknown));
    }

    // A folder that is there starts the run.
    auto page = ThreeRows(BasePDFTool::kTool_MergePDF);
    page->Ui().outputFolder->setText(m_dir.path());
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    TRPromptDialog::SetTestAnswer(-1);
    ASSERT_TRUE(RunToEnd(*page, finished));
    EXPECT_EQ(m_java.Runs(), 1);
    EXPECT_FALSE(page->Ui().outputFolder->property("error").toBool());
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then the three are
// weighted by how bright they look. The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The WCAG contrast ratio. The lighter colour goes on top whatever the order of the arguments, so
// the result is at least 1. Black on white gives 1.05 / 0.05 = 21, and two equal colours give 1.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Both skins as the user sees them: the drop zone's texts readable on it, the Add Files
// button readable, and the output folder's browse button drawn.
TEST_F(PageTest, SkinsDrawAReadableDropZoneAndTheBrowseButton)
{
    // The style sheet belongs to the whole application, so it is kept here and put back at the end
    // for the tests that follow.
    const QString saved = qApp->styleSheet();
    for (const char *skin : {"light", "dark"}) {
        SCOPED_TRACE(skin);
        qApp->setStyleSheet(TRApplication::SkinStyleSheet(QLatin1String(skin)));
        auto page = MakePage(BasePDFTool::kTool_MergePDF);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        UICommonPDFTool &ui = page->Ui();
        const QImage zone = ui.dropArea->grab().toImage();
        // A point in the middle near the top edge, taken as the zone's background colour.
        const QRgb ground = zone.pixel(zone.width() / 2, 4);
        for (QLabel *label : {ui.dropText, ui.dropHint}) {
            // The text colour is read from the palette and not from the image, where smoothed
            // letters mix with the background. 4.5 is the WCAG AA minimum for text of normal size.
            const QRgb ink = label->palette().color(label->foregroundRole()).rgb();
            EXPECT_GE(Contrast(ink, ground), 4.5) << qPrintable(label->text());
        }
        const QImage add = ui.dropAddButton->grab().toImage();
        // Near the left edge at half height, taken as the button's own colour. It is compared
        // twice: with the text on it, and with the zone around it.
        const QRgb face = add.pixel(6, add.height() / 2);
        const QRgb ink = ui.dropAddButton->palette().color(ui.dropAddButton->foregroundRole()).rgb();
        EXPECT_GE(Contrast(ink, face), 4.5);
        EXPECT_GE(Contrast(face, ground), 1.5) << "the button stands out of the zone";

        page->AddFiles({Copy("pic.pdf", QStringLiteral("a.pdf"))});
        QApplication::processEvents();
        auto *browse = ui.outputFolder->findChild<QPushButton *>(QStringLiteral("button_browse"));
        ASSERT_NE(browse, nullptr);
        // True only when the button and all its ancestors are shown, so the page has to be on
        // screen by now.
        EXPECT_TRUE(browse->isVisible());
        const QImage icon = browse->grab().toImage();
        const QRgb field = ui.outputFolder->grab().toImage().pixel(3, 3);
        // Counts the pixels that stand out from the field's colour. An icon that failed to load
        // leaves next to none; the limit of 10 is low enough for a thin drawing.
        int inked = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                inked += Contrast(icon.pixel(x, y), field) > 1.5 ? 1 : 0;
        EXPECT_GT(inked, 10) << "the browse icon is drawn";
    }
    qApp->setStyleSheet(saved);
}

TEST_F(PageTest, FreshHomeTakesTheFirstFilesFolder)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Guards the removal that follows: QDir takes an empty path as the current directory, and that
    // would then be deleted with everything in it.
    ASSERT_FALSE(desktop.isEmpty());
    // Really deletes the desktop folder of the current home, so this test must run with a home of
    // its own.
    QDir(desktop).removeRecursively();
    auto page = MakePage(BasePDFTool::kTool_MergePDF);
    EXPECT_TRUE(page->Ui().outputFolder->text().isEmpty());
    page->AddFiles({Copy("pic.pdf", QStringLiteral("in/a.pdf"))});
    // With no desktop the folder field starts empty and takes the folder of the first file. The
    // second file comes from elsewhere and must not change it.
    EXPECT_EQ(page->Ui().outputFolder->text(), Path(QStringLiteral("in")));
    page->AddFiles({Copy("form.pdf", QStringLiteral("other/b.pdf"))});
    EXPECT_EQ(page->Ui().outputFolder->text(), Path(QStringLiteral("in")));

    // With the desktop there again, a new page starts with it, and adding a file must leave it in
    // place.
    ASSERT_TRUE(QDir().mkpath(desktop));
    auto withDesktop = MakePage(BasePDFTool::kTool_MergePDF);
    withDesktop->AddFiles({Copy("pic.pdf", QStringLiteral("in/a.pdf"))});
    EXPECT_EQ(withDesktop->Ui().outputFolder->text(), desktop);
    QDir(desktop).removeRecursively();
}

TEST_F(BatchTest, FailedMerge)
{
    const struct
    {
        const char *name;
        const char *variable;
        const char *value;
    } cases[] = {{"exit code", "JAVA_DOUBLE_EXIT", "1"},
                 {"crash", "JAVA_DOUBLE_SIGNAL", "SEGV"},
                 {"empty output", "JAVA_DOUBLE_WRITE", "empty"}};
    // The double is shared by the three cases and ClearOutcome() does not reset its run count, so
    // the expected number grows with each case.
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the settings of the case before; otherwise the exit code would still be in force
        // when the crash is tested.
        m_java.ClearOutcome();
        m_java.Set(c.variable, c.value);
        auto page = ThreeRows(BasePDFTool::kTool_MergePDF);
        page->Ui().outputFolder->setText(m_dir.path());
        page->Ui().mergeNameEdit->setText(QStringLiteral("merged"));
        // An earlier result of a row stays.
        const QString earlier = MakeFile(Path(QStringLiteral("a_Compressed.pdf")));
        // Gives the row a result from an earlier tool. Cleaning up after the failed merge must
        // remove merged.pdf and not whatever the row's output path pointed to.
        page->RowAt(0)->SetOutputPath(earlier);
        const QByteArray logBefore = ReadAll(g_logPath);
        QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
        ASSERT_TRUE(RunToEnd(*page, finished));
        ++run;
        EXPECT_EQ(m_java.Runs(), run);
        // In the third case no exit code or signal is set, yet the merge counts as failed: an
        // empty output file is not a result, and it is removed as well.
        EXPECT_EQ(States(*page), Repeated(3, BasePDFItem::kState_Faild));
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("merged.pdf"))));
        EXPECT_TRUE(QFile::exists(earlier));
        EXPECT_EQ(page->events, QStringList({"Merge_PDF", "Merge_PDF_Failed"}));
        const QByteArray log = ReadAll(g_logPath);
        EXPECT_EQ(Count(log, "merge pdf failed.") - Count(logBefore, "merge pdf failed."), 1);
        EXPECT_FALSE(page->IsProcessing());
        EXPECT_FALSE(page->Ui().startButton->isHidden());
        EXPECT_TRUE(page->Ui().cancelButton->isHidden());
        EXPECT_TRUE(page->ProcessBox()->isHidden());
    }
}

// The merge stops at the first input it cannot use: that row says why, the others that they
// were not merged because of it, and the notice names the file. A failure naming no input
// stays on every row.
TEST_F(BatchTest, AFailedMergeNamesTheInputThatFailed)
{
    // The message counts inputs from 1 and the row index from 0, so "input 2" belongs to row 1,
    // b.pdf.
    const struct
    {
        const char *message;
        int row; // -1: no input named
        const char *reason;
    } cases[] = {{"input 2: the password is wrong", 1, "The password is wrong."},
                 {"input 3: input is not a readable PDF", 2, "The source file is not a readable PDF."},
                 {"input 1: input missing or unreadable", 0, "The source file is missing or cannot be read."},
                 {"qpdf is not installed", -1, "The converter qpdf is not installed. Install the package \"qpdf\"."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        m_java.ClearOutcome();
        m_java.Set("JAVA_DOUBLE_EXIT", c.row < 0 ? "8" : "4");
        m_java.Set("JAVA_DOUBLE_MESSAGE", c.message);
        m_java.Set("JAVA_DOUBLE_WRITE", "none");
        auto page = ThreeRows(BasePDFTool::kTool_MergePDF);
        page->Ui().outputFolder->setText(m_dir.path());
        page->Ui().mergeNameEdit->setText(QStringLiteral("merged"));
        QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
        // The notice answers at once, and so records its texts.
        TRPromptDialog::SetTestAnswer(3);
        ASSERT_TRUE(RunToEnd(*page, finished));
        TRPromptDialog::SetTestAnswer(-1);
        EXPECT_EQ(States(*page), Repeated(3, BasePDFItem::kState_Faild));
        const QString reason = QString::fromUtf8(c.reason);
        // Left empty when no input is named; the branches that would use it are not reached then.
        const QString failedName = c.row < 0 ? QString() : page->RowAt(c.row)->FileName();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // For "input 2", row 1 gets "The password is wrong." and rows 0 and 2 get: Not merged:
            // "b.pdf" could not be used. With -1 all three rows carry the same reason.
            if (c.row < 0 || i == c.row)
                EXPECT_EQ(page->RowAt(i)->FailureReason(), reason);
            else
                EXPECT_EQ(page->RowAt(i)->FailureReason(),
                          QStringLiteral("Not merged: \"%1\" could not be used.").arg(failedName));
        }
        EXPECT_EQ(LastHeading(), QStringLiteral("The files could not be merged"));
        const QStringList texts = TRPromptDialog::LastPromptTexts();
        ASSERT_GE(texts.size(), 3);
        // The notice has one line for the whole merge, "b.pdf: The password is wrong." in the
        // first case. Without a named input it is the bare reason.
        EXPECT_EQ(texts.at(2), c.row < 0 ? reason : failedName + QStringLiteral(": ") + reason);
    }
}

TEST_F(BatchTest, MergeCancelAndPasswords)
{
    // Keeps the first merge running until the cancel. The arguments and the standard input of that
    // run are checked afterwards.
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    auto page = MakePage(BasePDFTool::kTool_MergePDF);
    page->Ui().outputFolder->setText(m_dir.path());
    page->AddFile(Copy("pic.pdf", QStringLiteral("a.pdf")), QString(), true);
    page->AddFile(Copy("encrypted-aes256-user-owner.pdf", QStringLiteral("locked.pdf")), QStringLiteral("user"), true);
    QSignalSpy finished(page.get(), &BasePDFTool::SignalProcessFinished);
    page->SlotClickedStart();
    ASSERT_TRUE(m_java.WaitStarted(1));
    EXPECT_TRUE(page->IsProcessing());
    TRPromptDialog::SetTestAnswer(1);
    page->SlotClickedCancel();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() >= 1; }));
    QTest::qWait(PluginJob::kErrorReportDelayMs * 2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(States(*page), Repeated(2, BasePDFItem::kState_Faild));
    EXPECT_FALSE(page->IsProcessing());

    // The password reaches the plugin on its standard input only.
    const QStringList decoded = m_java.Decoded(1);
    // Skips the four fixed arguments and takes two inputs of four arguments each. The file without
    // a password has an empty "psw="; the other has "@stdin" in its place, which says where the
    // real one is delivered.
    EXPECT_EQ(decoded.mid(4, 8), QStringList({"-i", Path("a.pdf"), "-options", "psw=", "-i", Path("locked.pdf"),
                                              "-options", "psw=@stdin"}));
    // The password travels as Base64 followed by a newline, one line for the one input that has a
    // password.
    EXPECT_EQ(m_java.Stdin(1), QByteArray("user").toBase64() + '\n');
    EXPECT_FALSE(ReadAll(m_java.File(1, "args")).contains("user"));

    // A merge that succeeds opens with the last checked row's password.
    m_java.ClearOutcome();
    m_java.Release();
    page->RowAt(0)->setItemChecked(true);
    page->RowAt(1)->setItemChecked(true);
    QObject::connect(page.get(), &BasePDFTool::SignalNeedAutoOpenPdf, page.get(), [] { return true; }, Qt::DirectConnection);
    QSignalSpy opened(page.get(), &BasePDFTool::SignalOpenPdf);
    QSignalSpy again(page.get(), &BasePDFTool::SignalProcessFinished);
    ASSERT_TRUE(RunToEnd(*page, again));
    ASSERT_EQ(opened.count(), 1);
    // The name comes from the first file added. It has no number in brackets, so the cancelled
    // merge left no file in the way.
    EXPECT_EQ(opened.at(0).at(0).toString(), Path(QStringLiteral("a_Merged.pdf")));
    EXPECT_EQ(opened.at(0).at(1).toString(), QStringLiteral("user"));
}
