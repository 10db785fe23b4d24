// The Image to PDF page: adding images, the option map, the aspect lock, the name check, and
// a run from Start to its end against the plugin double.
#include "Image2PDFTool.h"

#include "CClearEdit.h"
#include "CErrorWidget.h"
#include "CImageButton.h"
#include "CImageListModel.h"
#include "CImageListView.h"
#include "CPathEdit.h"
#include "CProcessBox.h"
#include "TRPromptDialog.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using namespace tooltest;

namespace {

// Stands in for the tool with one override: names that could not be added are recorded instead of
// shown. Each call appends one list, so the size of failedDialogs is the number of calls and each
// entry holds the names of one call.
class Page : public Image2PDFTool
{
public:
    using Image2PDFTool::Image2PDFTool;
    QList<QStringList> failedDialogs;

protected:
    void ShowFailedFiles(const QStringList &names) override { failedDialogs << names; }
};

class ImagePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompt answer is static and outlives the page, so it is put back before and after
        // each test; otherwise an answer set in one test would still hold in the next.
        TRPromptDialog::SetTestAnswer(-1);
        m_page.resize(900, 640);
    }
    void TearDown() override { TRPromptDialog::SetTestAnswer(-1); }
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Writes a real 8 x 6 image and returns its full path. The format is passed explicitly, so the
    // suffix does not choose it, and the parent folder is created first because save() would fail
    // without it. EXPECT is used since ASSERT cannot return from a function that yields a value.
    QString Image(const QString &name, const char *format = "PNG")
    {
        QImage image(QSize(8, 6), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(Path(name)).path());
        EXPECT_TRUE(image.save(Path(name), format));
        return Path(name);
    }
    int Count() const { return m_page.Model() ? m_page.Model()->rowCount() : 0; }
    // Finds the label by object name and returns its text whether or not the widget is visible;
    // empty until an error widget exists.
    QString ErrorText()
    {
        if (!m_page.ErrorWidget())
            return QString();
        auto *label = m_page.ErrorWidget()->findChild<QLabel *>(QStringLiteral("label_message"));
        return label ? label->text() : QString();
    }

    // Declared before the page, so it is destroyed after it and the images stay on disk for the
    // page's whole life.
    QTemporaryDir m_dir;
    Page m_page;
};

TEST_F(ImagePageTest, StartsEmptyWithItsDefaults)
{
    UIImage2PDFTool &ui = m_page.Ui();
    EXPECT_EQ(m_page.type(), BasePDFTool::kTool_Image2PDF);
    EXPECT_EQ(ui.stack->currentIndex(), 0);
    EXPECT_EQ(ui.clearButton->text(), QStringLiteral("Clear All"));
    EXPECT_EQ(ui.methodCombo->itemText(0), QStringLiteral("Each Image as A PDF"));
    EXPECT_EQ(ui.methodCombo->itemText(1), QStringLiteral("All Images as One PDF"));
    EXPECT_EQ(ui.keepButton->toolTip(), QStringLiteral("Lock aspect ratio"));
    EXPECT_TRUE(ui.outputSame->isChecked());
    EXPECT_FALSE(ui.outputFolder->isEnabled());
    // The page is never shown in this test, so isVisible() would be false for every child widget;
    // isHidden() reports the widget's own state. The action below has a visible flag of its own.
    EXPECT_TRUE(ui.fileNameEdit->isHidden());
    EXPECT_TRUE(ui.widthEdit->isHidden());
    EXPECT_TRUE(ui.cancelButton->isHidden());
    EXPECT_FALSE(ui.addOpenedAction->isVisible());
    EXPECT_TRUE(ui.sortDefault->isChecked());
    EXPECT_EQ(ui.sortAscending->text(), QStringLiteral("First Added First"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(ui.outputFolder->text(), QFileInfo(desktop).isDir() ? desktop : QString());
    EXPECT_FALSE(m_page.IsProcessing());
}

TEST_F(ImagePageTest, AddingImages)
{
    const QString jpg = Image(QStringLiteral("photo.JPG"), "JPEG");
    const QString png = Image(QStringLiteral("holiday.photo.png"));
    MakeFile(Path("notes.pdf"));
    QDir().mkpath(Path("folder.png"));
    // Seven entries, two added: the second jpg and the empty string are dropped silently, while
    // the wrong type, the absent file and the directory are reported in one call, by bare name and
    // in the order given.
    m_page.AddFiles({jpg, png, jpg, Path("notes.pdf"), Path("gone.png"), QString(), Path("folder.png")});
    ASSERT_EQ(m_page.failedDialogs.size(), 1);
    EXPECT_EQ(m_page.failedDialogs.at(0), (QStringList{"notes.pdf", "gone.png", "folder.png"}));
    EXPECT_EQ(Count(), 2);
    // The count and the page switch follow once the event loop has run.
    EXPECT_EQ(m_page.Ui().stack->currentIndex(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_page.Ui().stack->currentIndex(), 1);
    EXPECT_EQ(m_page.Ui().countLabel->text(), QStringLiteral("2 images added"));
    // The name comes from the first image, photo.JPG, without its suffix; the second one does not
    // replace it.
    EXPECT_EQ(m_page.Ui().fileNameEdit->text(), QStringLiteral("photo"));

    // A folder: its own images only.
    Image(QStringLiteral("dir/a.png"));
    Image(QStringLiteral("dir/b.jpeg"), "JPEG");
    Image(QStringLiteral("dir/sub/c.png"));
    MakeFile(Path("dir/readme.txt"));
    m_page.AddFolder(Path("dir"));
    // Two images from dir join the two already listed. The nested c.png and readme.txt are
    // skipped, and unlike files passed directly they are not reported as failed.
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(m_page.failedDialogs.size(), 1);
    m_page.AddFolder(Path("dir/sub/none"));
    EXPECT_EQ(Count(), 4);

    // Clearing asks first; the name stays.
    TRPromptDialog::SetTestAnswer(2);
    m_page.SlotClickedClear();
    EXPECT_EQ(Count(), 4);
    TRPromptDialog::SetTestAnswer(3);
    m_page.SlotClickedClear();
    EXPECT_EQ(Count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_page.Ui().stack->currentIndex(), 0);
    EXPECT_EQ(m_page.Ui().fileNameEdit->text(), QStringLiteral("photo"));
}

TEST_F(ImagePageTest, SortMenuKeepsTheOrderAcrossKeys)
{
    UIImage2PDFTool &ui = m_page.Ui();
    const QString big = Image(QStringLiteral("b-big.png"));
    // Noise does not compress: the largest file.
    QImage large(QSize(64, 64), QImage::Format_RGB32);
    quint32 seed = 7;
    // Each pixel is the next value of the sequence, carried on by the assignment inside the
    // argument. Unsigned arithmetic wraps, and the fixed seed gives the same picture on every run.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            large.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    // Overwrites the small image under the same path before the page is given the file.
    ASSERT_TRUE(large.save(big));
    m_page.AddFiles({Image(QStringLiteral("c-small.png")), big, Image(QStringLiteral("a-mid.jpg"), "JPEG")});
    const auto names = [&] {
        QStringList list;
        for (int row = 0; row < Count(); ++row)
            list << m_page.Model()->index(row, 0).data(CImageListModel::FileNameRole).toString();
        return list;
    };
    ui.sortDescending->trigger();
    EXPECT_EQ(names().first(), QStringLiteral("a-mid.jpg")) << "last added first";
    ui.sortSize->trigger();
    // Changing the key keeps the chosen direction and only rewords the two direction entries.
    EXPECT_TRUE(ui.sortDescending->isChecked());
    EXPECT_EQ(ui.sortDescending->text(), QStringLiteral("Largest First"));
    EXPECT_EQ(names().first(), QStringLiteral("b-big.png"));
    ui.sortName->trigger();
    EXPECT_EQ(ui.sortAscending->text(), QStringLiteral("A to Z"));
    // Still descending, now by name. The order of adding put a-mid.jpg first in this direction, so
    // c-small.png in front shows that the key has changed.
    EXPECT_EQ(names(), (QStringList{"c-small.png", "b-big.png", "a-mid.jpg"}));
    ui.sortAscending->trigger();
    EXPECT_EQ(names(), (QStringList{"a-mid.jpg", "b-big.png", "c-small.png"}));
}

TEST_F(ImagePageTest, OptionMapFollowsTheWidgets)
{
    UIImage2PDFTool &ui = m_page.Ui();
    // Sizes 1 and 2 give fixed portrait and landscape values, and the "1" typed in both edits
    // shows that they are ignored there. Only size 3 reads the edits, where empty or non-numeric
    // text counts as 0.
    const struct
    {
        int method, size;
        QString width, height;
        int wantWidth, wantHeight;
    } cases[] = {
        {0, 0, "210", "297", 0, 0},   {0, 1, "1", "1", 210, 297},  {0, 2, "1", "1", 297, 210},
        {1, 3, "", "297", 0, 297},    {1, 3, "100", "x", 100, 0},  {0, 3, "300", "424", 300, 424},
    };
    ui.fileNameEdit->setText(QStringLiteral(" album "));
    for (const auto &c : cases) {
        ui.methodCombo->setCurrentIndex(c.method);
        ui.sizeCombo->setCurrentIndex(c.size);
        ui.widthEdit->setText(c.width);
        ui.heightEdit->setText(c.height);
        const QVariantMap map = m_page.GetProcessOption();
        EXPECT_EQ(map.value("width").toInt(), c.wantWidth) << c.method << " " << c.size;
        EXPECT_EQ(map.value("height").toInt(), c.wantHeight) << c.method << " " << c.size;
        EXPECT_EQ(map.value("method").toInt(), c.method);
        // The name is passed on with its spaces for method 1. For method 0 an absent key and an
        // empty value look the same here.
        EXPECT_EQ(map.value("fileName").toString(), c.method == 1 ? QStringLiteral(" album ") : QString());
        EXPECT_EQ(ui.widthEdit->isHidden(), c.size != 3);
    }
    ui.methodCombo->setCurrentIndex(0);
    EXPECT_TRUE(m_page.GetProcessOption().value("outputPath").toString().isEmpty());
    ui.outputCustom->setChecked(true);
    EXPECT_EQ(m_page.GetProcessOption().value("outputPath").toString(), ui.outputFolder->text());
    // Put back to "same folder" so that the next check proves method 1 uses the output folder
    // whatever this button says; for method 0 the same setting gave an empty path.
    ui.outputSame->setChecked(true);
    ui.methodCombo->setCurrentIndex(1);
    EXPECT_EQ(ui.outputLabel->text(), QStringLiteral("File Name"));
    EXPECT_EQ(m_page.GetProcessOption().value("outputPath").toString(), ui.outputFolder->text());
    EXPECT_TRUE(ui.outputSame->isHidden());
}

TEST_F(ImagePageTest, AspectLock)
{
    UIImage2PDFTool &ui = m_page.Ui();
    ui.sizeCombo->setCurrentIndex(3);
    ui.keepButton->click();
    EXPECT_EQ(ui.keepButton->toolTip(), QStringLiteral("Unlock aspect ration"));
    EXPECT_DOUBLE_EQ(m_page.AspectRatio(), 210.0 / 297.0);
    ui.widthEdit->setText(QStringLiteral("300"));
    // The ratio is width over height, so 300 * 297 / 210 = 424.3, kept as 424.
    EXPECT_EQ(ui.heightEdit->text(), QStringLiteral("424"));
    ui.heightEdit->setText(QStringLiteral("100"));
    // 100 * 210 / 297 = 70.7 becomes 70: the fraction is cut, not rounded.
    EXPECT_EQ(ui.widthEdit->text(), QStringLiteral("70"));

    // Unlocked: the edits are independent; the ratio stays.
    ui.keepButton->click();
    EXPECT_EQ(ui.keepButton->toolTip(), QStringLiteral("Lock aspect ratio"));
    ui.widthEdit->setText(QStringLiteral("50"));
    // Also shows that writing 70 into the width did not feed back into the height, which would
    // have turned 100 into about 99.
    EXPECT_EQ(ui.heightEdit->text(), QStringLiteral("100"));
    // Locking with an empty edit keeps the ratio it had.
    ui.widthEdit->clear();
    ui.keepButton->click();
    EXPECT_DOUBLE_EQ(m_page.AspectRatio(), 210.0 / 297.0);
    EXPECT_EQ(ui.keepButton->toolTip(), QStringLiteral("Unlock aspect ration"));
}

TEST_F(ImagePageTest, FileNameCheck)
{
    UIImage2PDFTool &ui = m_page.Ui();
    // A child widget is visible only under a visible parent, and whether a second message is
    // dropped depends on the first one still showing.
    m_page.show();
    EXPECT_TRUE(m_page.CheckFileName()) << "method 0 has no name";
    ui.methodCombo->setCurrentIndex(1);
    ui.fileNameEdit->setText(QStringLiteral("  "));
    EXPECT_FALSE(m_page.CheckFileName());
    EXPECT_EQ(ErrorText(), QStringLiteral("The file name cannot be empty"));
    EXPECT_TRUE(ui.fileNameEdit->property("error").toBool());
    ui.fileNameEdit->setText(QStringLiteral("a/b"));
    EXPECT_FALSE(m_page.CheckFileName());
    // Dropped while the first message shows.
    EXPECT_EQ(ErrorText(), QStringLiteral("The file name cannot be empty"));
    // Hiding the first message lets the next one through.
    m_page.ErrorWidget()->hide();
    EXPECT_FALSE(m_page.CheckFileName());
    EXPECT_EQ(ErrorText(), QStringLiteral("Invalid file name"));
    ui.fileNameEdit->setText(QStringLiteral("album"));
    EXPECT_TRUE(m_page.CheckFileName());
    EXPECT_FALSE(ui.fileNameEdit->property("error").toBool());

    // A blank name never starts a run.
    JavaDouble java;
    m_page.AddFile(Image(QStringLiteral("a.png")), QString(), false);
    // Set after the image is added, because adding can fill in the name. Method 1 is still
    // selected from above, so the name is checked.
    ui.fileNameEdit->setText(QStringLiteral("  "));
    QSignalSpy started(&m_page, &BasePDFTool::SignalProcessStarted);
    m_page.SlotClickedStart();
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(m_page.IsProcessing());
    EXPECT_EQ(java.Runs(), 0);
}

TEST_F(ImagePageTest, ARunLocksTheOptionsUntilItsEnd)
{
    JavaDouble java;
    UIImage2PDFTool &ui = m_page.Ui();
    m_page.show();
    m_page.AddFiles({Image(QStringLiteral("a.png")), Image(QStringLiteral("b.png"))});
    QCoreApplication::processEvents();
    // Set before Start, so the first run is still going when the cancel prompts are answered.
    java.Set("JAVA_DOUBLE_HANG", "1");
    QSignalSpy started(&m_page, &BasePDFTool::SignalProcessStarted);
    QSignalSpy finished(&m_page, &BasePDFTool::SignalProcessFinished);
    QSignalSpy open(&m_page, &BasePDFTool::SignalOpenPdf);
    // With a direct connection the emitter receives this return value, so the page is told to open
    // its results.
    QObject::connect(&m_page, &BasePDFTool::SignalNeedAutoOpenPdf, [] { return true; });
    m_page.SlotClickedStart();
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(m_page.IsProcessing());
    EXPECT_TRUE(ui.startButton->isHidden());
    EXPECT_FALSE(ui.cancelButton->isHidden());
    EXPECT_FALSE(ui.outputSame->isEnabled());
    ASSERT_NE(m_page.ProcessBox(), nullptr);
    EXPECT_TRUE(m_page.ProcessBox()->isVisible());

    // Declined, then confirmed: the run ends after the current image.
    ASSERT_TRUE(java.WaitStarted(1));
    TRPromptDialog::SetTestAnswer(2);
    m_page.SlotClickedCancel();
    // Time for a wrongly accepted cancel to show up as a finished signal.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    TRPromptDialog::SetTestAnswer(1);
    m_page.SlotClickedCancel();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(m_page.IsProcessing());
    EXPECT_FALSE(ui.startButton->isHidden());
    EXPECT_FALSE(ui.outputFolder->isEnabled()) << "same folder as the source";
    // The size was never switched to the custom entry, so the end of the run leaves this edit
    // disabled.
    EXPECT_FALSE(ui.widthEdit->isEnabled());
    EXPECT_FALSE(m_page.ProcessBox()->isVisible());
    // Nothing is offered after a cancelled run, although the connected answer is true.
    EXPECT_EQ(open.count(), 0);

    // A second run that succeeds offers each PDF through the page.
    java.ClearOutcome();
    m_page.SlotClickedStart();
    // The spy counts both runs, so 2 means the end of the second.
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 2; }));
    ASSERT_EQ(open.count(), 2);
    // The default method makes one PDF per image, beside its source and in list order.
    EXPECT_EQ(open.at(0).at(0).toString(), Path("a.pdf"));
    EXPECT_EQ(open.at(1).at(0).toString(), Path("b.pdf"));
}

} // namespace
