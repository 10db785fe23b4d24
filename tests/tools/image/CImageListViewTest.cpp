// The image grid: drop targets, the context menu and tile actions, the style properties, and
// the conversion runs against the plugin double.
#include "CImageListView.h"

#include "CImageDelegate.h"
#include "CImageListModel.h"
#include "PluginCommand.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QImage>
#include <QSignalSpy>

using namespace tooltest;

namespace tooltest {
// The grid is driven through the steps a user takes: pointing at tiles, dropping, choosing menu
// actions, and starting runs with a map of options. Dragging is split into setting a drop target
// and finishing, so no real drag is needed. A run works through the images in the background with
// one plugin process each, or a single process for a merge, and reports its end by a signal. Tests
// therefore start it, wait for that signal, then read states and output paths from the model and
// look at the files on disk. The plugin double decides how each process ends and records how it
// was called.
extern QString g_logPath;
}

namespace {

// Makes the two slots callable from the tests and replaces the usage reporting by a list.
class View : public CImageListView
{
public:
    using CImageListView::CImageListView;
    using CImageListView::SlotClickedToolButton;
    using CImageListView::SlotContextMenuTriggered;
    // The reported keys in the order they came, so tests can check both which events occur and how
    // often.
    QStringList events;

protected:
    void SendUsageEvent(const QString &key) override { events << key; }
};

class ImageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.setModel(&m_model);
        m_view.resize(900, 500);
    }
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Creates missing folders first. The content is PNG whatever the extension says, so photo.jpg
    // is a PNG file too.
    QString Add(const QString &name)
    {
        QImage image(QSize(6, 4), QImage::Format_RGB32);
        image.fill(Qt::green);
        QDir().mkpath(QFileInfo(Path(name)).path());
        EXPECT_TRUE(image.save(Path(name), "PNG"));
        m_model.AddImageItem(Path(name));
        return Path(name);
    }
    // The assertion returns only from this helper; a caller carries on even when the window never
    // appeared.
    void Show()
    {
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < m_model.rowCount(); ++row)
            names << m_model.index(row, 0).data(CImageListModel::FileNameRole).toString();
        return names;
    }
    QList<int> States() const
    {
        QList<int> states;
        for (int row = 0; row < m_model.rowCount(); ++row)
            states << m_model.index(row, 0).data(CImageListModel::StateRole).toInt();
        return states;
    }
    QString Output(int row) const { return m_model.index(row, 0).data(CImageListModel::OutputPathRole).toString(); }
    // Method 0 makes one PDF for each image and method 1 merges all into one. An empty folder puts
    // the output beside the image; the name is used by the merge.
    static QVariantMap Options(int method, const QString &folder = QString(), const QString &name = QString())
    {
        return {{QStringLiteral("method"), method},
                {QStringLiteral("outputPath"), folder},
                {QStringLiteral("fileName"), name},
                {QStringLiteral("width"), 210},
                {QStringLiteral("height"), 297}};
    }
    // The decoded values of one run's "-i" and "-o".
    static QStringList Inputs(const JavaDouble &java, int run)
    {
        const QStringList args = java.Args(run);
        const QStringList decoded = java.Decoded(run);
        QStringList inputs;
        for (int i = 1; i < args.size(); ++i)
            if (args.at(i - 1) == QLatin1String("-i"))
                inputs << decoded.at(i);
        return inputs;
    }
    static QString OutputArg(const JavaDouble &java, int run)
    {
        const QStringList args = java.Args(run);
        const int at = args.indexOf(QStringLiteral("-o"));
        return at >= 0 && at + 1 < args.size() ? java.Decoded(run).at(at + 1) : QString();
    }
    // Counts over the whole log, which may already hold lines from earlier work. Take a count
    // before the action and compare the difference.
    static int LogCount(const char *text) { return ReadAll(g_logPath).count(text); }

    QTemporaryDir m_dir;
    CImageListModel m_model;
    View m_view;
};

TEST_F(ImageViewTest, DropTargetsFollowThePointer)
{
    for (int i = 0; i < 5; ++i)
        Add(QStringLiteral("%1.png").arg(i));
    Show();
    // Valid only once the view is shown and laid out, which is why the cases are built after
    // Show().
    const auto rect = [&](int row) { return m_view.visualRect(m_model.index(row, 0)); };
    const struct
    {
        int from;
        QPoint at;
        QStringList order;
    } cases[] = {
        {0, rect(3).topLeft() + QPoint(5, 20), {"1.png", "2.png", "0.png", "3.png", "4.png"}},
        {0, rect(3).topRight() + QPoint(-5, 20), {"1.png", "2.png", "3.png", "0.png", "4.png"}},
        {4, rect(1).topLeft() + QPoint(5, 20), {"0.png", "4.png", "1.png", "2.png", "3.png"}},
        // Beyond the last tile: after it.
        {1, rect(4).bottomRight() + QPoint(40, -20), {"0.png", "2.png", "3.png", "4.png", "1.png"}},
        {1, QPoint(rect(0).left() + 5, rect(4).bottom() + 30), {"0.png", "2.png", "3.png", "4.png", "1.png"}},
        // Its own halves and its neighbours' near halves keep the order.
        {2, rect(2).topLeft() + QPoint(5, 20), {"0.png", "1.png", "2.png", "3.png", "4.png"}},
        {2, rect(3).topLeft() + QPoint(5, 20), {"0.png", "1.png", "2.png", "3.png", "4.png"}},
        {2, rect(1).topRight() + QPoint(-5, 20), {"0.png", "1.png", "2.png", "3.png", "4.png"}},
    };
    for (const auto &c : cases) {
        // Restores the starting order, since the names 0 to 4 sort back into it. The rectangles
        // stay usable because they belong to rows, not to images.
        m_model.SortImageItemsByName(Qt::AscendingOrder);
        m_view.UpdateDropTarget(c.at);
        m_view.FinishDrag(c.from, Qt::MoveAction);
        EXPECT_EQ(Names(), c.order) << c.from << " " << c.at.x() << "," << c.at.y();
        // The target has to be cleared after each drag, including those that moved nothing.
        EXPECT_EQ(m_view.DropRow(), -1);
    }
    // Drags from elsewhere (files from the desktop, and anything without this view as its
    // source) are left to the window.
    for (const QString &format : {QStringLiteral("text/uri-list"), CImageListView::PageMimeType()}) {
        QMimeData mime;
        mime.setData(format, QByteArray("file:///tmp/x.png"));
        // An event sent by hand has no drag source, so even the view's own page format counts as
        // foreign here: the format alone is not enough to be accepted.
        QDragEnterEvent enter(rect(0).center(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // In a scroll area drag events arrive at the viewport, not at the view itself.
        QCoreApplication::sendEvent(m_view.viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted()) << format.toStdString();
        EXPECT_FALSE(m_view.IsDragging());
    }

    // A refused drop moves nothing.
    m_model.SortImageItemsByName(Qt::AscendingOrder);
    m_view.UpdateDropTarget(rect(3).topLeft() + QPoint(5, 20));
    m_view.FinishDrag(0, Qt::IgnoreAction);
    EXPECT_EQ(Names().first(), QStringLiteral("0.png"));
}

TEST_F(ImageViewTest, ContextMenuActsOnThePointedTileOnly)
{
    Add(QStringLiteral("a.png"));
    Add(QStringLiteral("b.png"));
    Show();
    const QList<QAction *> actions = {m_view.OpenFileAction(), m_view.OpenFolderAction(), m_view.RemoveAction(),
                                      m_view.MoveUpAction(), m_view.MoveDownAction()};
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Open File"));
    // Row 0 is made current first, so the disabled actions below show that the empty spot under
    // the pointer counts, not the current tile.
    m_view.setCurrentIndex(m_model.index(0, 0));
    m_view.PrepareContextMenu(QPoint(880, 480));
    for (QAction *action : actions)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    // Pointing at a tile enables all five actions and also makes it current, which is how the
    // chosen action later knows its row. Moving down is enabled even though this is the last row.
    m_view.PrepareContextMenu(m_view.visualRect(m_model.index(1, 0)).center());
    for (QAction *action : actions)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(m_view.currentIndex().row(), 1);

    // "Open File" on a completed tile asks the program for the output PDF.
    QSignalSpy open(&m_view, &CImageListView::SignalOpenPdf);
    // No such PDF is written, so the request to open it is passed on without depending on the file
    // being there.
    m_model.setData(m_model.index(1, 0), Path("b.pdf"), CImageListModel::OutputPathRole);
    m_model.setData(m_model.index(1, 0), ImageCompleted, CImageListModel::StateRole);
    // The menu action and the tile button are two ways to the same request, hence two signals in
    // all.
    m_view.SlotContextMenuTriggered(m_view.OpenFileAction());
    m_view.SlotClickedToolButton(m_model.index(1, 0), CImageDelegate::FileButton);
    ASSERT_EQ(open.count(), 2);
    EXPECT_EQ(open.at(0).at(0).toString(), Path("b.pdf"));
    EXPECT_TRUE(open.at(0).at(1).toString().isEmpty());

    // Acts on the current tile, still row 1, so b.png moves above a.png.
    m_view.SlotContextMenuTriggered(m_view.MoveUpAction());
    EXPECT_EQ(Names(), (QStringList{"b.png", "a.png"}));
    m_view.setCurrentIndex(m_model.index(1, 0));
    m_view.SlotClickedToolButton(m_model.index(1, 0), CImageDelegate::DeleteButton);
    EXPECT_EQ(Names(), (QStringList{"b.png"}));
}

TEST_F(ImageViewTest, StylePropertiesGoToTheDelegate)
{
    auto *delegate = qobject_cast<CImageDelegate *>(m_view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Set by property name, the way a style sheet reaches them, so this also checks that the names
    // are declared as properties.
    m_view.setProperty("textColor", QColor(1, 2, 3));
    m_view.setProperty("borderColor", QColor(4, 5, 6));
    m_view.setProperty("iconPath", QStringLiteral(":/missing/"));
    EXPECT_EQ(delegate->textColor, QColor(1, 2, 3));
    EXPECT_EQ(m_view.property("borderColor").value<QColor>(), QColor(4, 5, 6));
    EXPECT_EQ(delegate->iconPath, QStringLiteral(":/missing/"));
    // A path without icon files leaves null icons, which is no error.
    EXPECT_TRUE(delegate->pdfIcon.isNull());
    EXPECT_EQ(CImageListView::PageMimeType(), QStringLiteral("image/x-image"));

    View plain;
    // The view does not take ownership of a delegate, so the parent given here is what frees it.
    // With a delegate of another type the getters return empty values and the setters do nothing.
    auto *other = new QStyledItemDelegate(&plain);
    plain.setItemDelegate(other);
    EXPECT_FALSE(plain.getTextColor().isValid());
    plain.setTextColor(Qt::red);
    EXPECT_TRUE(plain.getIconPath().isEmpty());
}

class ImageRunTest : public ImageViewTest
{
protected:
    // The count is the total since the spy was created, not the number of new signals: a test
    // waiting for its second run has to pass 2.
    bool WaitFinished(QSignalSpy &finished, int count = 1)
    {
        return WaitUntil([&] { return finished.count() >= count; });
    }
    // Plays the plugin's process. Set() chooses how coming runs behave; Runs(), Args() and
    // Decoded() tell afterwards what was started and with which arguments.
    JavaDouble m_java;
};

TEST_F(ImageRunTest, AFailedImageDoesNotStopTheRun)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        Add(QLatin1String(name));
    // Only the second process fails, so the images on both sides show that the run went on after
    // it.
    m_java.Set("JAVA_DOUBLE_EXIT_2", "1");
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    const int failedLines = LogCount("convert image to pdf failed.");
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    EXPECT_FALSE(m_view.StartProcess(Options(0))) << "one run at a time";
    ASSERT_TRUE(WaitFinished(finished));
    QTest::qWait(700); // any late report would land here
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(States(), (QList<int>{ImageCompleted, ImageFailed, ImageCompleted}));
    // One start event for the whole run and one failure event, although three processes were
    // started.
    EXPECT_EQ(m_view.events, (QStringList{"Image_to_PDF", "Image_to_PDF_Failed"}));
    EXPECT_EQ(LogCount("convert image to pdf failed."), failedLines + 1);
    EXPECT_EQ(m_java.Runs(), 3);
    for (int run : {1, 2, 3}) {
        // Each process gets exactly one image, and the page size from the options travels as a
        // single argument.
        EXPECT_EQ(Inputs(m_java, run).size(), 1);
        EXPECT_TRUE(m_java.Args(run).contains(QStringLiteral("width=210;height=297")));
        EXPECT_TRUE(m_java.Args(run).contains(QStringLiteral("image2pdf")));
    }
    EXPECT_EQ(OutputArg(m_java, 1), Path("a.pdf"));
    EXPECT_TRUE(QFile::exists(Path("a.pdf")));
    EXPECT_FALSE(QFile::exists(Path("b.pdf")));
    EXPECT_EQ(m_model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("a.pdf"));
}

TEST_F(ImageRunTest, TakenNamesAreNumberedAndAFolderIsHonoured)
{
    Add(QStringLiteral("photo.jpg"));
    // Occupies the natural output name before the run, so the result has to move to photo(1).pdf
    // and the content checked below must stay as it was.
    MakeFile(Path("photo.pdf"));
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    ASSERT_TRUE(WaitFinished(finished));
    EXPECT_EQ(Output(0), Path("photo(1).pdf"));
    EXPECT_EQ(ReadAll(Path("photo.pdf")), QByteArray(16, 'x'));

    // A second run keeps the first run's file, even when it fails.
    m_java.Set("JAVA_DOUBLE_EXIT", "1");
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    ASSERT_TRUE(WaitFinished(finished, 2));
    EXPECT_EQ(States(), (QList<int>{ImageFailed}));
    EXPECT_TRUE(QFile::exists(Path("photo(1).pdf")));
    EXPECT_FALSE(QFile::exists(Path("photo(2).pdf")));

    // Without this the failure set above would also apply to the next run.
    m_java.ClearOutcome();
    QDir().mkpath(Path("out"));
    ASSERT_TRUE(m_view.StartProcess(Options(0, Path("out"))));
    ASSERT_TRUE(WaitFinished(finished, 3));
    // Numbering looks only at the target folder: out is empty, so the plain name is free there.
    EXPECT_EQ(Output(0), Path("out/photo.pdf"));
    EXPECT_EQ(States(), (QList<int>{ImageCompleted}));

    // Exit 0 with an empty file is no PDF.
    m_java.Set("JAVA_DOUBLE_WRITE", "empty");
    ASSERT_TRUE(m_view.StartProcess(Options(0, Path("out"))));
    ASSERT_TRUE(WaitFinished(finished, 4));
    EXPECT_EQ(States(), (QList<int>{ImageFailed}));
    EXPECT_FALSE(QFile::exists(Path("out/photo(1).pdf")));
    EXPECT_TRUE(QFile::exists(Path("out/photo.pdf")));
}

TEST_F(ImageRunTest, AStopEndsTheRunAfterTheCurrentImage)
{
    for (int i = 1; i <= 5; ++i)
        Add(QStringLiteral("%1.png").arg(i));
    // The first image ends at once; from the second on the plugin waits.
    QObject::connect(&m_model, &QAbstractItemModel::dataChanged, [this](const QModelIndex &index) {
        if (index.row() == 0 && index.data(CImageListModel::StateRole).toInt() == ImageCompleted)
            m_java.Set("JAVA_DOUBLE_HANG", "1");
    });
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    // Waits until the second process really runs, so the stop hits a conversion in progress and
    // not the gap between two.
    ASSERT_TRUE(m_java.WaitStarted(2));
    m_view.StopProcess();
    ASSERT_TRUE(WaitFinished(finished));
    QTest::qWait(700);
    EXPECT_EQ(finished.count(), 1);
    // The interrupted image counts as failed, while those not yet begun stay ready. The finished
    // one keeps its result.
    EXPECT_EQ(States(), (QList<int>{ImageCompleted, ImageFailed, ImageReady, ImageReady, ImageReady}));
    EXPECT_EQ(m_java.Runs(), 2);
    EXPECT_FALSE(QFile::exists(Path("2.pdf"))) << "the stopped image's partial output is removed";
    EXPECT_TRUE(QFile::exists(Path("1.pdf")));
}

TEST_F(ImageRunTest, ACrashIsRecordedOnceAndTheNextImageIsNotBlamed)
{
    Add(QStringLiteral("a.png"));
    Add(QStringLiteral("b.png"));
    m_java.Set("JAVA_DOUBLE_SIGNAL", "SEGV");
    // Once the first image is marked failed, the crash is turned off and the second process made
    // to wait. It is then still running when a late report about the first one could arrive.
    QObject::connect(&m_model, &QAbstractItemModel::dataChanged, [this](const QModelIndex &index) {
        if (index.row() == 0 && index.data(CImageListModel::StateRole).toInt() == ImageFailed) {
            m_java.Set("JAVA_DOUBLE_SIGNAL", QByteArray());
            m_java.Set("JAVA_DOUBLE_HANG", "1");
        }
    });
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    // Created before the start, so it also records the reset at the beginning of the run.
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    ASSERT_TRUE(m_java.WaitStarted(2));
    // Past the crash's late error report: the second image still runs.
    QTest::qWait(900);
    // Qt reports a crash both as an error and as a finished process. Neither may end the run or
    // mark the second image while it is still working.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(States(), (QList<int>{ImageFailed, ImageReady}));
    m_java.Release();
    ASSERT_TRUE(WaitFinished(finished));
    QTest::qWait(700);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(States(), (QList<int>{ImageFailed, ImageCompleted}));
    EXPECT_FALSE(QFile::exists(Path("a.pdf")));
    EXPECT_TRUE(QFile::exists(Path("b.pdf")));
    // Looks at the first row of each change. The reset covers both rows but starts at 0 and counts
    // once, the failure adds one, and the second image's change starts at row 1 and is left out. A
    // failure recorded twice would give 3.
    int failedMarks = 0;
    for (const QList<QVariant> &args : changed)
        failedMarks += args.at(0).toModelIndex().row() == 0 ? 1 : 0;
    EXPECT_EQ(failedMarks, 2) << "reset and one failure";
}

TEST_F(ImageRunTest, MergeTakesTheListOrderAfterADragReorder)
{
    Add(QStringLiteral("a.png"));
    Add(QStringLiteral("b.png"));
    Add(QStringLiteral("c.png"));
    Show();
    // The left half of row 0 means before the first tile, so dragging row 2 there gives c, a, b.
    m_view.UpdateDropTarget(m_view.visualRect(m_model.index(0, 0)).topLeft() + QPoint(5, 20));
    m_view.FinishDrag(2, Qt::MoveAction);
    ASSERT_EQ(Names(), (QStringList{"c.png", "a.png", "b.png"}));

    QDir().mkpath(Path("out"));
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    QSignalSpy open(&m_view, &CImageListView::SignalOpenPdf);
    // The signal returns a value: the connected receiver answers whether the result should be
    // opened. With true, exactly one open request follows, for the merged file.
    QObject::connect(&m_view, &CImageListView::SignalNeedAutoOpenPdf, [] { return true; });
    ASSERT_TRUE(m_view.StartProcess(Options(1, Path("out"), QStringLiteral("album"))));
    ASSERT_TRUE(WaitFinished(finished));
    EXPECT_EQ(m_java.Runs(), 1);
    // A single process gets all inputs, in the order shown on screen and not in the order of
    // adding.
    EXPECT_EQ(Inputs(m_java, 1), (QStringList{Path("c.png"), Path("a.png"), Path("b.png")}));
    EXPECT_EQ(OutputArg(m_java, 1), Path("out/album.pdf"));
    EXPECT_EQ(States(), (QList<int>{ImageCompleted, ImageCompleted, ImageCompleted}));
    for (int row : {0, 1, 2})
        EXPECT_EQ(Output(row), Path("out/album.pdf"));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), Path("out/album.pdf"));

    // A name the plugin cannot be given fails the run without touching the earlier file.
    ASSERT_TRUE(m_view.StartProcess(Options(1, Path("out"), QStringLiteral("a/b"))));
    ASSERT_TRUE(WaitFinished(finished, 2));
    EXPECT_EQ(m_java.Runs(), 1);
    EXPECT_EQ(States(), (QList<int>{ImageFailed, ImageFailed, ImageFailed}));
    EXPECT_TRUE(QFile::exists(Path("out/album.pdf")));
    EXPECT_EQ(m_view.events.count(QStringLiteral("Image_to_PDF_Failed")), 1);

    // A failed merge removes its own partial file.
    m_java.Set("JAVA_DOUBLE_EXIT", "1");
    ASSERT_TRUE(m_view.StartProcess(Options(1, Path("out"), QStringLiteral("album"))));
    ASSERT_TRUE(WaitFinished(finished, 3));
    // The refused run started no process, so this is only the second one. The name album.pdf is
    // taken, which gives album(1).pdf.
    EXPECT_EQ(OutputArg(m_java, 2), Path("out/album(1).pdf"));
    EXPECT_FALSE(QFile::exists(Path("out/album(1).pdf")));
    EXPECT_TRUE(QFile::exists(Path("out/album.pdf")));
}

// A failed tile tells why in its tool tip; a merge that one image spoiled names that image.
TEST_F(ImageRunTest, FailedTilesCarryTheirReason)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        Add(QLatin1String(name));
    m_java.Set("JAVA_DOUBLE_EXIT_2", "6");
    // The message applies to every process, yet only the failed tile may show it, as the check on
    // the completed row confirms.
    m_java.Set("JAVA_DOUBLE_MESSAGE", "image unreadable");
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    ASSERT_TRUE(WaitFinished(finished));
    EXPECT_EQ(States(), (QList<int>{ImageCompleted, ImageFailed, ImageCompleted}));
    EXPECT_EQ(m_model.index(1, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("b.png\nThe conversion failed (image unreadable)."));
    EXPECT_TRUE(m_model.index(0, 0).data(CImageListModel::FailureRole).toString().isEmpty());

    m_java.ClearOutcome();
    m_java.Set("JAVA_DOUBLE_EXIT", "6");
    m_java.Set("JAVA_DOUBLE_WRITE", "none");
    // The plugin counts its inputs from 1, so input 2 is row 1, b.png. That tile carries the
    // plugin's message; the other tiles say which image spoiled the merge.
    m_java.Set("JAVA_DOUBLE_MESSAGE", "input 2: image unreadable");
    QDir().mkpath(Path("out"));
    ASSERT_TRUE(m_view.StartProcess(Options(1, Path("out"), QStringLiteral("album"))));
    ASSERT_TRUE(WaitFinished(finished, 2));
    EXPECT_EQ(States(), (QList<int>{ImageFailed, ImageFailed, ImageFailed}));
    EXPECT_EQ(m_model.index(1, 0).data(CImageListModel::FailureRole).toString(),
              QStringLiteral("The conversion failed (input 2: image unreadable)."));
    EXPECT_EQ(m_model.index(0, 0).data(CImageListModel::FailureRole).toString(),
              QStringLiteral("Not converted: \"b.png\" could not be converted."));

    // A new run starts with clean tiles.
    m_java.ClearOutcome();
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    // Checked before waiting: the old reasons must be gone as soon as the run has started, not
    // only when each image gets its new result.
    EXPECT_TRUE(m_model.index(1, 0).data(CImageListModel::FailureRole).toString().isEmpty());
    ASSERT_TRUE(WaitFinished(finished, 3));
}

TEST_F(ImageRunTest, AMissingRuntimeEndsTheRunAtTheFirstImage)
{
    Add(QStringLiteral("a.png"));
    Add(QStringLiteral("b.png"));
    // Without the runtime the following images would fail the same way, so the run ends after the
    // first one and leaves the second ready.
    m_java.Uninstall();
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    ASSERT_TRUE(WaitFinished(finished));
    QTest::qWait(700);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(States(), (QList<int>{ImageFailed, ImageReady}));

    // Nothing to convert: the start is refused and no usage event is sent. The model is declared
    // before the view, so it outlives it.
    CImageListModel empty;
    View idle;
    idle.setModel(&empty);
    EXPECT_FALSE(idle.StartProcess(Options(0)));
    EXPECT_TRUE(idle.events.isEmpty());
}

TEST_F(ImageRunTest, ACancelWhileStartingStillEndsTheImage)
{
    Add(QStringLiteral("a.png"));
    Add(QStringLiteral("b.png"));
    m_java.Set("JAVA_DOUBLE_HANG", "1");
    QSignalSpy finished(&m_view, &CImageListView::SignalProcessFinished);
    ASSERT_TRUE(m_view.StartProcess(Options(0)));
    // Stops without giving the event loop a turn, so the process may not be up yet. The run must
    // still end with a signal, or the view would stay busy for good.
    m_view.StopProcess();
    ASSERT_TRUE(WaitFinished(finished));
    EXPECT_EQ(States(), (QList<int>{ImageFailed, ImageReady}));
    // Zero or one, depending on whether the process got far enough to record itself before it was
    // ended.
    EXPECT_LE(m_java.Runs(), 1);
}

} // namespace
