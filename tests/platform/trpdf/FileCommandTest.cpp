/*
 * Tests the file commands of a document tab: save, save as, print, properties, encrypt, and the
 * tools and button that start them. A test opens or creates a MainBox, triggers a command by name
 * and lets helpers answer the modal dialogs from a timer, since the command blocks until its
 * dialog closes. Results are read from the box and its signals, and also from the written file
 * through pdfinfo, pdftoppm and qpdf, so the engine is not judged by its own output alone. The
 * answers and the notice test mode are static state, to be set before a command and cleared
 * afterwards.
 */
#include "TrpdfTestSupport.h"

#include <CDocPropertyBox.h>
#include <CEncryptBox.h>
#include <CNoticeBox.h>
#include <CPdfView.h>
#include <CSavePromptBox.h>
#include <FolvaneEngine.h>
#include <MainBox.h>
#include <PswBox.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <memory>

using namespace trpdftest;

namespace {

// Gives null when the box could not be created; the status is dropped, so callers assert on the
// pointer. The result must be declared after its parent widget, so that it is destroyed before the
// parent deletes its children.
std::unique_ptr<MainBox> OpenBox(QWidget *parent, const QString &path, const QString &password = QString(),
                                 const QVariantMap &options = QVariantMap())
{
    int status = -1;
    return std::unique_ptr<MainBox>(MainBox::CreatePdfBox(parent, path, password, options, status));
}

// Creates a document of 300 x 400 pages with no saved file of its own. The box reports tempPath as
// its path until the first successful save.
std::unique_ptr<MainBox> BlankBox(QWidget *parent, const QString &tempPath, int pages = 2)
{
    int status = -1;
    const QVariantMap blank{{"pageSize", QSizeF(300, 400)}, {"pageCount", pages}, {"tempPath", tempPath}};
    return std::unique_ptr<MainBox>(MainBox::CreateBlankPdfBox(parent, blank, status));
}

// Answers the next file dialog with a path typed into it (an empty path cancels it), and
// counts the dialogs answered.
class FileDialogAnswer : public QObject
{
public:
    // The answer must exist before the command is triggered. The command then blocks in the
    // dialog's own event loop, where this timer keeps firing.
    explicit FileDialogAnswer(const QString &path)
        : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Until a file dialog with a name field is the active modal widget, the timer just
            // tries again 50 ms later. The field is looked up by the name it has in Qt's own
            // dialog.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            // One object answers one dialog; a further dialog needs a further object.
            m_timer.stop();
            ++answered;
            if (m_path.isEmpty()) {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            name->setText(m_path);
            // Queued, so the dialog closes from its event loop after this slot has returned.
            // Calling by name also reaches accept(), which QFileDialog declares protected.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        m_timer.start(50);
    }
    int answered = 0;

private:
    QString m_path;
    QTimer m_timer;
};

// An unreadable file gives an empty array, just as an empty file does.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts notices into test mode for one scope, with their texts read through TestTexts(). The
// destructor ends the mode even when an ASSERT returns early. The texts add up within a scope, so
// tests count 1, then 2, then 3.
struct NoticeCatcher
{
    NoticeCatcher() { CNoticeBox::SetTestMode(true); }
    ~NoticeCatcher() { CNoticeBox::SetTestMode(false); }
};

// Options go before the path. The exit code is ignored: after a failure the output simply lacks
// the fields the callers look for.
QString Info(const QString &path, const QStringList &extra = {})
{
    QString output;
    RunProgram(QStringLiteral("pdfinfo"), extra + QStringList{path}, &output);
    return output;
}

// Gives -1 when pdfinfo names no page count, for instance because the file is missing, so that a
// failure cannot pass for a real count.
int Pages(const QString &path)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info(path));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// One page of a file through poppler, as a picture.
QImage Poppler(const QString &pdf, int page, const QString &outBase)
{
    const QString number = QString::number(page);
    // With -singlefile the output is exactly outBase plus .png, without a page number. At 30 dpi a
    // page 612 points wide becomes 255 pixels. A later call with the same base overwrites the
    // picture, which has been loaded by then.
    if (RunProgram(QStringLiteral("pdftoppm"), {"-r", "30", "-f", number, "-l", number, "-singlefile", "-png", pdf, outBase}) != 0)
        return QImage();
    return QImage(outBase + QStringLiteral(".png"));
}

double MeanDifference(const QImage &a, const QImage &b)
{
    // Two null images have equal sizes, hence the second test. The huge value fails any upper
    // bound and keeps the division below away from zero.
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    // Text pages differ in their layout, not in the grey of their lines: compared coarsely,
    // resampling weighs little and a shifted or wrong page much.
    const QSize coarse(a.width() / 6, a.height() / 6);
    // A picture of 255 x 330 shrinks to 42 x 55, each pixel blending a block of about six by six.
    // RGB32 lets the rows be read as QRgb whatever format the file had.
    const QImage x = a.convertToFormat(QImage::Format_RGB32).scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qGray(p[col]) - qGray(q[col]));
    }
    // The mean difference in grey per coarse pixel, from 0 for equal pictures to 255 for black
    // against white.
    return double(sum) / (x.width() * x.height());
}

// Share of pixels clearly darker than paper.
double InkShare(const QImage &image)
{
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        // The comparison adds 1 for a pixel whose grey is below 160 of 255, and 0 otherwise.
        for (int col = 0; col < x.width(); ++col)
            ink += qGray(p[col]) < 160;
    }
    // A null image has no pixels to divide by and counts as having no ink.
    return x.isNull() ? 0.0 : double(ink) / (x.width() * x.height());
}

} // namespace

TEST(MainBoxFileTest, SaveOfANewDocumentAsksForAPathAndTheTabFollowsIt)
{
    QWidget window;
    QTemporaryDir dir;
    std::unique_ptr<MainBox> box = BlankBox(&window, dir.filePath("Untitled_1.pdf"));
    ASSERT_TRUE(box);
    // The spies are attached before the command, as the signals are emitted while it runs.
    QSignalSpy savedAs(box.get(), &MainBox::SignalDocumentSaveAs);
    QSignalSpy changed(box.get(), &MainBox::SignalDocumentChanged);

    // The name is typed without its suffix: the file written is the .pdf one.
    FileDialogAnswer answer(dir.filePath("report"));
    // Returns only after the dialog has been answered and the file written, so the checks can
    // follow without waiting.
    box->OnMainMenuTrigger(QStringLiteral("save"));
    EXPECT_EQ(answer.answered, 1);
    const QString target = dir.filePath("report.pdf");
    EXPECT_EQ(box->GetDocumentFilePath(), target);
    EXPECT_FALSE(box->isTempDoc());
    ASSERT_EQ(savedAs.count(), 1);
    EXPECT_EQ(savedAs.at(0).at(1).toString(), target);
    ASSERT_GE(changed.count(), 1);
    // The last change signal must carry false: after the save nothing is left unsaved.
    EXPECT_FALSE(changed.last().at(0).toBool());
    EXPECT_EQ(Pages(target), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("report")));

    // A Save of a document with its own file asks nothing and writes over it.
    const FOLVANE_SIZE_s extra{200, 200};
    // Adds one page at the front through the engine, so the next save has something to write: two
    // pages become three.
    ASSERT_TRUE(box->Engine()->AddPages(&extra, 1, 0));
    ASSERT_EQ(box->Engine()->GetPageCount(), 3);
    // This answer would cancel a dialog; here its counter shows that none came up. The braces
    // matter: with parentheses the line would declare a function.
    FileDialogAnswer none{QString()};
    box->OnMainMenuTrigger(QStringLiteral("save"));
    QTest::qWait(200);
    EXPECT_EQ(none.answered, 0);
    EXPECT_EQ(savedAs.count(), 1);
    EXPECT_EQ(Pages(target), 3);
    QString output;
    // qpdf reads the structure of the file on its own, so a file that only the engine could read
    // would fail here.
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), target}, &output), 0) << output.toStdString();
}

// Looking at a document is no change: after every page was drawn (links without appearances
// among them, in a signed file), Save leaves the file as it was, bytes and time.
TEST(MainBoxFileTest, SaveOfADocumentNobodyChangedLeavesItsFileAlone)
{
    QWidget window;
    window.resize(700, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("signed.pdf"));
    // The test works on a copy, because a Save that did write would otherwise change the shared
    // corpus file.
    ASSERT_TRUE(QFile::copy(Corpus(QStringLiteral("byrne-signed.pdf")), path));
    const QByteArray before = ReadAll(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    // Puts some time between the recorded stamp and the Save, so that a rewrite would show as a
    // later modification time.
    QTest::qWait(20);

    std::unique_ptr<MainBox> box = OpenBox(&window, path);
    ASSERT_TRUE(box);
    box->resize(window.size());
    box->show();
    CPdfView *view = box->View();
    // Each page has to be brought into view and awaited, since drawing is what might mark the
    // document as changed.
    for (int page = 0; page < view->PageCount(); ++page) {
        view->GoToPage(page);
        ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(page); }, 60000)) << page;
    }
    EXPECT_FALSE(box->Engine()->IsDocDirty());
    box->OnMainMenuTrigger(QStringLiteral("save"));
    QTest::qWait(50);
    // Comparing inside EXPECT_TRUE keeps the bytes of two whole files out of a failure message.
    EXPECT_TRUE(ReadAll(path) == before) << "the file was written";
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

// A file this tab has just written holds everything: Save after a Save As, and after a new
// document's first save, writes nothing (bytes and time stay); a change after it is written.
TEST(MainBoxFileTest, SaveRightAfterASaveAsWritesNothing)
{
    QWidget window;
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own.pdf"));
    ASSERT_TRUE(QFile::copy(Corpus(QStringLiteral("pic.pdf")), own));
    std::unique_ptr<MainBox> opened = OpenBox(&window, own);
    ASSERT_TRUE(opened);
    std::unique_ptr<MainBox> blank = BlankBox(&window, dir.filePath(QStringLiteral("Untitled_1.pdf")));
    ASSERT_TRUE(blank);
    // Two ways to a freshly written file: Save As from an opened document, and the first Save of a
    // new one, which also asks for a path.
    const struct
    {
        MainBox *box;
        const char *command;
        const char *name;
    } cases[] = {{opened.get(), "save_as", "copy"}, {blank.get(), "save", "first"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogAnswer answer(dir.filePath(QString::fromLatin1(c.name)));
        c.box->OnMainMenuTrigger(QString::fromLatin1(c.command));
        ASSERT_EQ(answer.answered, 1);
        const QString target = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        ASSERT_EQ(c.box->GetDocumentFilePath(), target);
        EXPECT_FALSE(c.box->Engine()->IsDocDirty());
        // Content and time are taken after the first save, so that any difference found below
        // comes from the second.
        const QByteArray before = ReadAll(target);
        const QDateTime stamped = QFileInfo(target).lastModified();
        // Long enough for a write to move the time.
        QTest::qWait(20);
        c.box->OnMainMenuTrigger(QStringLiteral("save"));
        QTest::qWait(50);
        EXPECT_TRUE(ReadAll(target) == before) << "the file was written";
        EXPECT_EQ(QFileInfo(target).lastModified(), stamped);

        // A change after the save is saved.
        const FOLVANE_SIZE_s extra{200, 200};
        // Taken before the page is added, so the file must hold exactly one page more after the
        // save.
        const int pages = c.box->Engine()->GetPageCount();
        ASSERT_TRUE(c.box->Engine()->AddPages(&extra, 1, 0));
        c.box->OnMainMenuTrigger(QStringLiteral("save"));
        QTest::qWait(50);
        EXPECT_EQ(Pages(target), pages + 1);
    }
}

// A failed save says what is wrong with the place it was to go to.
TEST(MainBoxFileTest, AFailedSaveSaysWhy)
{
    QTemporaryDir dir;
    // A folder bearing the name of the target makes the second case fail for a reason of its own.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.pdf")));
    const struct
    {
        QString path;
        // The text keeps a literal %1 where the document's name goes. In the first case %1 is
        // therefore replaced by itself, while %2 becomes the missing folder.
        QString says;
    } cases[] = {
        {dir.filePath(QStringLiteral("gone/out.pdf")),
         QStringLiteral("\"%1\" could not be saved: the folder \"%2\" does not exist.").arg(QStringLiteral("%1"), dir.filePath(QStringLiteral("gone")))},
        {dir.filePath(QStringLiteral("taken.pdf")),
         QStringLiteral("\"%1\" could not be saved: a folder of that name is in the way.")},
        {dir.filePath(QStringLiteral("fine.pdf")),
         QStringLiteral("\"%1\" could not be saved: the document could not be written, it may be damaged.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(MainBox::SaveFailureText(c.path), c.says);
    }
}

// Takes two failures, a Save As into a missing folder and a Save whose target has become a folder.
// Each must add one notice and leave path and state alone, and a failed save on closing must keep
// the tab open.
TEST(MainBoxFileTest, AFailedSaveIsShownAndChangesNothing)
{
    QWidget window;
    QTemporaryDir dir;
    NoticeCatcher notices;
    std::unique_ptr<MainBox> box = BlankBox(&window, dir.filePath("Untitled_1.pdf"));
    ASSERT_TRUE(box);
    QSignalSpy savedAs(box.get(), &MainBox::SignalDocumentSaveAs);

    // Save As into a folder that does not exist.
    FileDialogAnswer answer(dir.filePath("missing/folder/out.pdf"));
    box->OnMainMenuTrigger(QStringLiteral("save_as"));
    QTest::qWait(50);
    EXPECT_EQ(savedAs.count(), 0);
    EXPECT_TRUE(box->isTempDoc());
    EXPECT_EQ(box->GetDocumentFilePath(), dir.filePath("Untitled_1.pdf"));
    const QStringList texts = CNoticeBox::TestTexts();
    ASSERT_EQ(texts.size(), 1) << "a failure is shown, never passed over";
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("out.pdf"))) << texts.at(0).toStdString();

    // A document whose own file went away: Save fails loudly, and closing stays open.
    const QString own = dir.filePath("own.pdf");
    ASSERT_TRUE(QFile::copy(Corpus(QStringLiteral("pic.pdf")), own));
    std::unique_ptr<MainBox> opened = OpenBox(&window, own);
    ASSERT_TRUE(opened);
    // Without this mark the Save would find nothing to write and could not fail.
    opened->Engine()->SetDocDirty();
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocker"));
    // The file has to go first, because the folder is then renamed to its path.
    QFile::remove(own);
    // A folder where the file was: nothing can be renamed over it.
    ASSERT_TRUE(QDir(dir.path()).rename("blocker", "own.pdf"));
    opened->OnMainMenuTrigger(QStringLiteral("save"));
    EXPECT_EQ(CNoticeBox::TestTexts().size(), 2);
    EXPECT_TRUE(QFileInfo(own).isDir());
    // Answering "Save" on closing, when the save fails, keeps the tab open.
    CSavePromptBox::SetTestAnswer(CSavePromptBox::Save);
    // Closing asks, is told to save, and the save fails on the same folder. close() then reports
    // false and a third notice is added.
    EXPECT_FALSE(opened->close());
    EXPECT_EQ(CNoticeBox::TestTexts().size(), 3);
    CSavePromptBox::ClearTestAnswer();
    // The document is still unsaved and the prepared answer is gone, so the changes are given up
    // before the box is destroyed.
    opened->DropChangesOnClose();
}

// Prints to a PDF file and has poppler draw both the output and the source. The page count shows
// whether the range was kept, and the picture comparison whether the right pages were printed.
TEST(MainBoxFileTest, PrintsThePageRangeAtThePrinterResolution)
{
    QWidget window;
    QTemporaryDir dir;
    const QString source = Corpus(QStringLiteral("makeindex.pdf"));
    std::unique_ptr<MainBox> box = OpenBox(&window, source);
    ASSERT_TRUE(box);
    const FOLVANE_SIZE_s size = box->Engine()->GetPageSize(1);

    struct Case
    {
        const char *name;
        QPrinter::PrintRange range;
        // Counted from 1 with both ends included, as QPrinter::setFromTo takes them; unused when
        // all pages are printed.
        int from;
        int to;
        QList<int> pages; // 1-based pages of the source, in order
    };
    // The source has eight pages, so a range from 7 to 40 must end at 8 and print two pages.
    const Case cases[] = {
        {"range", QPrinter::PageRange, 2, 3, {2, 3}},
        {"range past the end", QPrinter::PageRange, 7, 40, {7, 8}},
        {"all", QPrinter::AllPages, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // Replaces the resolution that HighResolution has chosen, so the output is made at a known
        // 100 dpi.
        printer.setResolution(100);
        printer.setFullPage(true);
        // The paper has the size of a source page and no margins. Both files then come out of
        // poppler at the same pixel size, which MeanDifference needs.
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(size.width, size.height), QPageSize::Point),
                                          QPageLayout::Portrait, QMarginsF()));
        printer.setPrintRange(c.range);
        if (c.range == QPrinter::PageRange)
            printer.setFromTo(c.from, c.to);
        ASSERT_TRUE(box->PrintTo(printer));
        ASSERT_EQ(Pages(out), c.pages.size());
        // Each printed page looks like its own source page, and less like its neighbour, to an
        // independent reader.
        for (int i : {0, int(c.pages.size()) - 1}) {
            // Index i is a position in the output, page the number in the source. For the range 7
            // to 40, i = 1 compares printed page 2 with source page 8.
            const int page = c.pages.at(i);
            const QImage printed = Poppler(out, i + 1, dir.filePath("printed"));
            const QImage original = Poppler(source, page, dir.filePath("original"));
            // The last page has no successor, so page 8 is held against page 7.
            const QImage neighbour = Poppler(source, page == 8 ? 7 : page + 1, dir.filePath("neighbour"));
            ASSERT_FALSE(printed.isNull());
            // At least half a percent of dark pixels, so that a blank page cannot pass as a close
            // match to a sparse one.
            EXPECT_GT(InkShare(printed), 0.005);
            const double own = MeanDifference(printed, original);
            const double other = MeanDifference(printed, neighbour);
            EXPECT_LT(own, 4.0) << "page " << page;
            // A bound alone could be met by two similar pages, so the right page must also be
            // clearly closer: with a difference of 2.0 the neighbour's has to exceed 3.0.
            EXPECT_LT(own * 1.5, other) << "page " << page;
        }
    }
}

TEST(MainBoxFileTest, PrintingNeedsAPrinterAndThePermission)
{
    QWidget window;
    QTemporaryDir dir;
    std::unique_ptr<MainBox> box = OpenBox(&window, Corpus(QStringLiteral("pic.pdf")));
    ASSERT_TRUE(box);
    // A printer that cannot start (its file cannot be written) prints nothing and says so.
    QPrinter printer;
    // With PDF output the printer must open its file to begin, so a missing folder is enough to
    // make it fail.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("no/such/folder/out.pdf"));
    EXPECT_FALSE(box->PrintTo(printer));

    // A document that forbids printing to whoever opened it with the user password.
    const QString locked = dir.filePath("noprint.pdf");
    // qpdf takes the user password, the owner password and the key length in this order; the lone
    // -- ends the encryption options.
    ASSERT_EQ(RunProgram(QStringLiteral("qpdf"), {"--encrypt", "user", "owner", "256", "--print=none", "--",
                                                   Corpus(QStringLiteral("pic.pdf")), locked}),
              0);
    NoticeCatcher notices;
    // The user password opens the document with its restrictions in force, while the owner
    // password used further down lifts them.
    std::unique_ptr<MainBox> restricted = OpenBox(&window, locked, QStringLiteral("user"));
    ASSERT_TRUE(restricted);
    restricted->OnMainMenuTrigger(QStringLiteral("print"));
    ASSERT_EQ(CNoticeBox::TestTexts().size(), 1);
    EXPECT_TRUE(CNoticeBox::TestTexts().at(0).contains(QStringLiteral("printing")));

    // Nor may its restrictions be replaced by new passwords without the owner's.
    const QString copy = dir.filePath("unlocked.pdf");
    // Refused by the method itself and not only by the menu; the check below makes sure no file
    // was left behind.
    EXPECT_FALSE(restricted->EncryptDocumentAs(copy, FOLVANE_ENCRYPT_AES_256, CEncryptBox::AllowPrint, "mine", "u"));
    EXPECT_FALSE(QFileInfo::exists(copy));
    restricted->OnMainMenuTrigger(QStringLiteral("encrypt"));
    ASSERT_EQ(CNoticeBox::TestTexts().size(), 2);
    EXPECT_TRUE(CNoticeBox::TestTexts().at(1).contains(QStringLiteral("owner password")));
    // With the owner password both are there.
    std::unique_ptr<MainBox> owned = OpenBox(&window, locked, QStringLiteral("owner"));
    ASSERT_TRUE(owned);
    EXPECT_TRUE(owned->EncryptDocumentAs(copy, FOLVANE_ENCRYPT_AES_256, CEncryptBox::AllowPrint, "mine", "u"));
}

TEST(MainBoxFileTest, PropertiesComeFromTheDocument)
{
    QWidget window;
    const QString path = Corpus(QStringLiteral("makeindex.pdf"));
    std::unique_ptr<MainBox> box = OpenBox(&window, path);
    ASSERT_TRUE(box);
    const CDocPropertyBox dialog(box->DocumentProperties());
    const QString info = Info(path);
    // The multiline option lets ^ match at the start of any line, so "Pages:" followed by blanks
    // and 8 gives "8". A field pdfinfo does not print gives an empty string.
    const auto field = [&info](const char *name) {
        return QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(name)), QRegularExpression::MultilineOption)
            .match(info)
            .captured(1)
            .trimmed();
    };
    EXPECT_EQ(dialog.ValueOf("Title"), field("Title"));
    EXPECT_EQ(dialog.ValueOf("Creator"), field("Creator"));
    EXPECT_EQ(dialog.ValueOf("Producer"), field("Producer"));
    EXPECT_EQ(dialog.ValueOf("Pages"), field("Pages"));
    EXPECT_EQ(dialog.ValueOf("PDF version"), field("PDF version"));
    EXPECT_EQ(dialog.ValueOf("Encrypted"), "No");
    // The size is formatted with the same default locale, so the digit grouping agrees wherever
    // the test runs.
    EXPECT_TRUE(dialog.ValueOf("File size").contains(QLocale().toString(QFileInfo(path).size())));
    EXPECT_TRUE(dialog.ValueOf("Page size").contains(QStringLiteral("pt")));
    EXPECT_FALSE(dialog.ValueOf("Created").isEmpty());
    EXPECT_EQ(dialog.ValueOf("Location"), QFileInfo(path).absoluteFilePath());

    std::unique_ptr<MainBox> locked = OpenBox(&window, Corpus(QStringLiteral("encrypted-aes256-user-owner.pdf")),
                                              QStringLiteral("user"));
    ASSERT_TRUE(locked);
    EXPECT_EQ(CDocPropertyBox(locked->DocumentProperties()).ValueOf("Encrypted"), "Yes");

    QTemporaryDir dir;
    std::unique_ptr<MainBox> blank = BlankBox(&window, dir.filePath("Untitled_1.pdf"), 3);
    ASSERT_TRUE(blank);
    const CDocPropertyBox fresh(blank->DocumentProperties());
    EXPECT_EQ(fresh.ValueOf("Pages"), "3");
    // The document has no file yet, so there is no size to show; the page count and page size
    // still come from the document itself.
    EXPECT_EQ(fresh.ValueOf("File size"), "Not saved yet");
    EXPECT_TRUE(fresh.ValueOf("Page size").contains(QStringLiteral("300 x 400 pt")));
}

// First checks that bad requests write nothing, then encrypts to a new path. Save As rules apply
// to the tab: it follows the new file and keeps a password for it. qpdf and pdfinfo confirm the
// protection from outside.
TEST(MainBoxFileTest, EncryptWritesAProtectedFileTheTabThenHolds)
{
    QWidget window;
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(QFile::copy(Corpus(QStringLiteral("makeindex.pdf")), plain));
    std::unique_ptr<MainBox> box = OpenBox(&window, plain);
    ASSERT_TRUE(box);
    QSignalSpy savedAs(box.get(), &MainBox::SignalDocumentSaveAs);

    // Refused before anything is written.
    const QString target = dir.filePath("locked.pdf");
    // Three refusals: no password at all, a method that encrypts nothing, and an unknown method
    // number.
    EXPECT_FALSE(box->EncryptDocumentAs(target, FOLVANE_ENCRYPT_AES_256, CEncryptBox::AllowPrint, "", ""));
    EXPECT_FALSE(box->EncryptDocumentAs(target, FOLVANE_ENCRYPT_NONE, CEncryptBox::AllowPrint, "o", "u"));
    EXPECT_FALSE(box->EncryptDocumentAs(target, 99, CEncryptBox::AllowPrint, "o", "u"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(savedAs.count(), 0);

    const int permissions = CEncryptBox::AllowPrint | CEncryptBox::AlwaysAllowed;
    ASSERT_TRUE(box->EncryptDocumentAs(target, FOLVANE_ENCRYPT_AES_256, permissions, "s3cret-owner", "s3cret-user"));
    EXPECT_EQ(box->GetDocumentFilePath(), target);
    // Of the two passwords the tab keeps the user's, the one that opens the new file.
    EXPECT_EQ(box->GetDocumentFilePsw(), "s3cret-user");
    EXPECT_EQ(savedAs.count(), 1);
    EXPECT_GT(box->Engine()->GetPageCount(), 0);

    QString output;
    EXPECT_EQ(RunProgram("qpdf", {"--check", "--password=s3cret-user", target}, &output), 0) << output.toStdString();
    // The counterpart to the check before it: without a password qpdf must fail, or the file would
    // not be protected.
    EXPECT_NE(RunProgram("qpdf", {"--check", target}, &output), 0) << "opens without a password";
    RunProgram("qpdf", {"--show-encryption", "--password=s3cret-user", target}, &output);
    EXPECT_TRUE(output.contains(QRegularExpression("print high resolution: allowed"))) << output.toStdString();
    // Printing was the one optional right granted, so changing and extracting must be listed as
    // refused.
    EXPECT_TRUE(output.contains(QRegularExpression("modify other: not allowed"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QRegularExpression("extract for any purpose: not allowed"))) << output.toStdString();
    EXPECT_TRUE(output.contains("AESv3")) << output.toStdString();
    // The original stays as it was.
    EXPECT_EQ(ReadAll(plain), ReadAll(Corpus(QStringLiteral("makeindex.pdf"))));
    EXPECT_TRUE(Info(target, {"-upw", "s3cret-user"}).contains(QRegularExpression("Pages:\\s+8")));
}

TEST(CEncryptBoxTest, TakesOnlyMatchingPasswords)
{
    struct Case
    {
        const char *name;
        const char *user;
        const char *userConfirm;
        const char *owner;
        const char *ownerConfirm;
        bool accepted;
    };
    // A confirmation has to match its password, at least one password is needed, and the two must
    // differ from each other. One password alone is enough, whichever it is.
    const Case cases[] = {
        {"no password", "", "", "", "", false},
        {"user confirmation differs", "a", "b", "", "", false},
        {"owner confirmation differs", "", "", "a", "ab", false},
        {"both the same", "same", "same", "same", "same", false},
        {"user only", "u", "u", "", "", true},
        {"owner only", "", "", "o", "o", true},
        {"both", "u", "u", "o", "o", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CEncryptBox box;
        box.findChild<QLineEdit *>("edit_user_psw")->setText(c.user);
        box.findChild<QLineEdit *>("edit_user_psw_confirm")->setText(c.userConfirm);
        box.findChild<QLineEdit *>("edit_owner_psw")->setText(c.owner);
        box.findChild<QLineEdit *>("edit_owner_psw_confirm")->setText(c.ownerConfirm);
        // Shown without exec(), so no modal loop blocks the test and click() has run the check by
        // the time it returns.
        box.show();
        // Sets a known starting result, so that Accepted can only come from the click.
        box.setResult(QDialog::Rejected);
        box.findChild<QPushButton *>("button_ok")->click();
        EXPECT_EQ(box.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(box.ErrorText().isEmpty(), c.accepted);
        EXPECT_EQ(box.isVisible(), !c.accepted) << "a refused answer keeps the box open";
    }

    CEncryptBox box;
    for (const char *name : {"check_print", "check_copy", "check_modify", "check_comment"})
        box.findChild<QCheckBox *>(name)->setChecked(false);
    // With every box cleared the basic rights remain; a ticked box adds its own flag to them.
    EXPECT_EQ(box.Permissions(), int(CEncryptBox::AlwaysAllowed));
    box.findChild<QCheckBox *>("check_print")->setChecked(true);
    EXPECT_EQ(box.Permissions(), CEncryptBox::AlwaysAllowed | CEncryptBox::AllowPrint);
    EXPECT_EQ(box.Method(), int(FOLVANE_ENCRYPT_AES_256));
}

TEST(MainBoxFileTest, StartPageToolsStartTheirCommand)
{
    QWidget window;
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.pdf");
    ASSERT_TRUE(QFile::copy(Corpus(QStringLiteral("pic.pdf")), path));

    // Print (2), given with the open options: the print dialog comes up once the tab is there.
    bool printDialog = false;
    QTimer closer;
    // The timer goes on firing inside the print dialog's modal loop, which is what lets the test
    // notice the dialog and close it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            printDialog = true;
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    });
    closer.start(50);
    std::unique_ptr<MainBox> box = OpenBox(&window, path, QString(), {{"toolID", 2}});
    ASSERT_TRUE(box);
    // The tool is started later from the event loop, so the caller already holds the box when the
    // dialog blocks.
    EXPECT_FALSE(printDialog) << "not before the factory returned";
    EXPECT_TRUE(WaitFor([&] { return printDialog; }, 20000));
    // Stopped here, as it captures locals of this test and is not meant for the dialogs that
    // follow.
    closer.stop();

    // Encrypt (4) on an open document: the password box, then where to write.
    CEncryptBox::TestAnswer answer;
    answer.userPassword = QStringLiteral("pw-user");
    answer.ownerPassword = QStringLiteral("pw-owner");
    CEncryptBox::SetTestAnswer(answer);
    const QString target = dir.filePath("doc-locked.pdf");
    // Has to exist before the tool starts, since the file dialog follows directly on the prepared
    // passwords.
    FileDialogAnswer where(target);
    box->HandleToolID(4);
    // Both conditions are awaited: the dialog is answered before the encrypted file is written and
    // the tab has moved to it.
    EXPECT_TRUE(WaitFor([&] { return where.answered == 1 && box->GetDocumentFilePath() == target; }, 20000));
    CEncryptBox::ClearTestAnswer();
    QString output;
    EXPECT_EQ(RunProgram("qpdf", {"--check", "--password=pw-user", target}, &output), 0) << output.toStdString();
    EXPECT_NE(RunProgram("qpdf", {"--check", target}, &output), 0);

    // Tools the tab has no module for start nothing, and the start page does not offer them.
    for (int tool : {0, 3, -1, 7}) {
        box->HandleToolID(tool);
        // Gives a command that starts late the time to open its dialog, which the next check would
        // then find.
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << tool;
        EXPECT_FALSE(MainBox::IsToolAvailable(tool)) << tool;
    }
    EXPECT_TRUE(MainBox::IsToolAvailable(2));
    EXPECT_TRUE(MainBox::IsToolAvailable(4));
}

TEST(MainBoxFileTest, TheFileButtonAsksForTheFileMenu)
{
    QWidget window;
    window.resize(800, 600);
    std::unique_ptr<MainBox> box = OpenBox(&window, Corpus(QStringLiteral("pic.pdf")));
    ASSERT_TRUE(box);
    // No layout manages the box within the window, so it is given the window's size by hand.
    box->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton *button = box->FileButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    QSignalSpy spy(box.get(), &MainBox::SignalClickedFileButton);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the button's top left corner in screen coordinates, so a receiver can
    // place the menu without knowing the button.
    EXPECT_EQ(spy.at(0).at(0).toPoint(), button->mapToGlobal(QPoint(0, 0)));
}
