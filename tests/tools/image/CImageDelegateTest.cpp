// The tile painting, checked on a QImage with a fixed font, and the tile buttons' clicks.
#include "CImageDelegate.h"

#include "CImageListModel.h"
#include "CImageListView.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

using namespace tooltest;

namespace {

// Each test puts rows into a real model, lets the view's own delegate act on a hand-built style
// option, and judges the outcome by pixels or emitted signals. Painting goes to an off-screen
// canvas that is scanned for a colour, so positions are asserted as bounding boxes of that colour.
// Clicks are synthetic mouse events handed straight to the delegate with the same kind of option.
// The model's state role decides which icons and buttons a tile has, so tests change it between
// paints. Most cases need no visible window; only the drop bar test shows the view, because it
// needs laid-out tiles.
const QColor kPaper(255, 255, 255);

class ImageDelegateTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp makes the test framework skip the test body, so the tests can use
    // m_delegate without checking it again.
    void SetUp() override
    {
        // Option() copies this font into every style option, so it has to be set before anything
        // is painted.
        m_view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        m_view.setModel(&m_model);
        // No delegate is installed here: the view already has one, and the tests work on that
        // instance.
        m_delegate = qobject_cast<CImageDelegate *>(m_view.itemDelegate());
        ASSERT_NE(m_delegate, nullptr);
        m_delegate->textColor = Qt::black;
    }
    // Writes a one-colour image and appends it as a row. PNG is lossless, so the fill colour can
    // be searched for exactly after painting.
    QString Image(const QString &name, QSize size, QColor color = Qt::blue)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        m_model.AddImageItem(path);
        return path;
    }
    // Builds the option by hand instead of asking the view, so a test picks the tile's rectangle
    // freely and hovering is just a state flag, with no real pointer involved.
    QStyleOptionViewItem Option(const QRect &rect, bool hovered = false) const
    {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.widget = &m_view;
        option.font = m_view.font();
        option.state = QStyle::State_Enabled;
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        return option;
    }
    QImage Paint(int row, const QRect &rect, bool hovered = false, const QColor &paper = kPaper)
    {
        // QRect::right() is the last pixel inside, so 19 pixels stay free beyond the right and
        // bottom edges. Anything drawn outside the tile, such as the drop bar, still lands on the
        // canvas and is noticed.
        QImage canvas(rect.right() + 20, rect.bottom() + 20, QImage::Format_RGB32);
        canvas.fill(paper);
        QPainter painter(&canvas);
        m_delegate->paint(&painter, Option(rect, hovered), m_model.index(row, 0));
        return canvas;
    }
    // The bounding box of the pixels close to the colour.
    static QRect Box(const QImage &image, const QColor &color, int tolerance = 24)
    {
        // The box starts as a null rectangle and grows by one pixel per match. Without a match it
        // stays invalid, which the tests use to prove absence; separate patches of one colour
        // merge into a single box.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance &&
                    qAbs(c.blue() - color.blue()) <= tolerance)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }
    bool Send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, int row, const QRect &rect)
    {
        // A release reports no pressed buttons, because the button is already up by then; a press
        // reports its own button, and a move sent with NoButton reports none.
        QMouseEvent event(type, pos, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        return m_delegate->editorEvent(&event, &m_model, Option(rect), m_model.index(row, 0));
    }

    // Members are destroyed in reverse order: the view goes before the model it shows, and the
    // image files go last.
    QTemporaryDir m_dir;
    CImageListModel m_model;
    CImageListView m_view;
    // Borrowed from the view, which is where SetUp finds it; the fixture must not delete it.
    CImageDelegate *m_delegate = nullptr;
};

// The space for a picture is 142 by 138 pixels, and the tighter side decides the scale. 1000x500
// is limited by width (factor 0.142) and gives 142x71; 50x50 is enlarged to 138x138; 100x400 is
// limited by height, and 34.5 is cut to 34.
TEST_F(ImageDelegateTest, ThumbnailsAreFittedIntoTheTile)
{
    const struct
    {
        QSize image;
        QSize drawn;
    } cases[] = {
        {{1000, 500}, {142, 71}},
        {{50, 50}, {138, 138}},
        {{100, 400}, {34, 138}},
    };
    const QRect tile(10, 10, 158, 174);
    for (const auto &c : cases) {
        // Emptying the model keeps the picture under test at row 0, and the new row reads the
        // rewritten i.png instead of keeping the previous case's thumbnail.
        m_model.RemoveAllItem();
        Image(QStringLiteral("i.png"), c.image);
        const QRect box = Box(Paint(0, tile), QColor(Qt::blue));
        EXPECT_EQ(box.size(), c.drawn) << c.image.width() << "x" << c.image.height();
        // Ties the static geometry helper to what is really painted, so the two cannot drift
        // apart.
        EXPECT_EQ(box, CImageDelegate::ThumbnailRect(tile, c.image));
        // Centred across, 10 pixels above the middle.
        EXPECT_LE(qAbs(box.center().x() - tile.center().x()), 1);
        // The tile spans y 10 to 183, so its middle is 96 and the picture's middle is expected at
        // 86. One pixel of slack covers rounding between odd and even sizes.
        EXPECT_LE(qAbs(box.center().y() - (tile.center().y() - 10)), 1);
    }
    EXPECT_EQ(m_delegate->sizeHint(Option(tile), m_model.index(0, 0)), QSize(158, 174));
    // A default QSize is invalid, which is the expected answer for an index without a row.
    EXPECT_FALSE(m_delegate->sizeHint(Option(tile), QModelIndex()).isValid());
}

TEST_F(ImageDelegateTest, StatesNamesAndButtons)
{
    const QRect tile(0, 0, 158, 174);
    // The picture is white on white paper, so the dark pixels found below come from the name and
    // not from the thumbnail.
    Image(QStringLiteral("a-very-long-file-name-that-never-fits-on-one-tile-of-the-grid.png"), QSize(8, 8), Qt::white);
    // A long name stays inside its 142 pixels, ending in an ellipsis instead of running over.
    const QRect ink = Box(Paint(0, tile), Qt::black, 100);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), tile.x() + 8);
    EXPECT_LE(ink.right(), tile.x() + 149);
    // The lower limit matters too: the shortened name must still use most of the 142 pixels, not
    // be cut to a few letters.
    EXPECT_GT(ink.width(), 120);

    // Ready: buttons only while hovered, on an alpha-40 background.
    const QPoint deleteBox(157 - 28 + 2, 4 + 2);
    const QPoint viewBox(157 - 56 + 2, 4 + 2);
    EXPECT_EQ(Paint(0, tile).pixelColor(deleteBox), kPaper);
    const QColor hovered = Paint(0, tile, true).pixelColor(deleteBox);
    // Black at alpha 40 over white leaves 255 - 40 = 215 in each channel; the 2 allows for
    // blending round-off.
    EXPECT_NEAR(hovered.red(), 255 * (255 - 40) / 255, 2);
    EXPECT_EQ(Paint(0, tile, true).pixelColor(viewBox), hovered);

    // Failed: red status, no buttons; completed: green status, buttons without background.
    m_model.setData(m_model.index(0, 0), ImageFailed, CImageListModel::StateRole);
    // Painted as hovered on purpose: a ready tile would show its buttons here, so their absence
    // comes from the failed state alone.
    QImage failed = Paint(0, tile, true);
    EXPECT_TRUE(Box(failed, QColor(240, 77, 80), 40).isValid());
    EXPECT_EQ(failed.pixelColor(deleteBox), kPaper);
    m_model.setData(m_model.index(0, 0), QStringLiteral("/tmp/out.pdf"), CImageListModel::OutputPathRole);
    m_model.setData(m_model.index(0, 0), ImageCompleted, CImageListModel::StateRole);
    QImage completed = Paint(0, tile);
    EXPECT_TRUE(Box(completed, QColor(63, 192, 0), 40).isValid());
    // The red of the failed state has to vanish once the state changes, so the status colour is
    // not carried over between paints.
    EXPECT_FALSE(Box(completed, QColor(240, 77, 80), 40).isValid());
    EXPECT_EQ(completed.pixelColor(deleteBox), kPaper);
}

// The first half is one continuous sequence in which each event starts from the button state the
// previous one left behind; reordering the steps changes what they prove. The second half runs
// full clicks for each state and position.
TEST_F(ImageDelegateTest, OnlyALeftReleaseInsideAButtonClicks)
{
    const QRect tile(0, 0, 158, 174);
    Image(QStringLiteral("a.png"), QSize(8, 8));
    QSignalSpy clicked(m_delegate, &CImageDelegate::SignalClickedButton);
    const QPoint right(140, 15);   // the right-most button
    const QPoint left(112, 15);    // the one beside it
    const QPoint outside(60, 100);

    Send(QEvent::MouseButtonPress, right, Qt::LeftButton, 0, tile);
    EXPECT_EQ(m_delegate->buttons[CImageDelegate::DeleteButton].state, int(QStyle::State_Sunken));
    // Releasing elsewhere cancels the click and also takes the button out of its sunken state, so
    // it does not stay pressed.
    Send(QEvent::MouseButtonRelease, outside, Qt::LeftButton, 0, tile);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(m_delegate->buttons[CImageDelegate::DeleteButton].state, int(QStyle::State_Enabled));
    // The right mouse button changes the look to raised but emits nothing: the visual state
    // follows the position, the click additionally needs the left button.
    Send(QEvent::MouseButtonRelease, right, Qt::RightButton, 0, tile);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(m_delegate->buttons[CImageDelegate::DeleteButton].state, int(QStyle::State_Raised));
    Send(QEvent::MouseMove, left, Qt::NoButton, 0, tile);
    EXPECT_EQ(m_delegate->buttons[CImageDelegate::ViewButton].state, int(QStyle::State_MouseOver));
    EXPECT_EQ(m_delegate->hoverRow, 0);

    // The same two positions mean delete and view on a ready tile, but folder and file on a
    // completed one. On a failed tile they mean nothing.
    const struct
    {
        int state;
        QPoint at;
        int button; // -1: no click
    } cases[] = {
        {ImageReady, right, CImageDelegate::DeleteButton},
        {ImageReady, left, CImageDelegate::ViewButton},
        {ImageCompleted, right, CImageDelegate::FolderButton},
        {ImageCompleted, left, CImageDelegate::FileButton},
        {ImageFailed, right, -1},
        {ImageFailed, left, -1},
        {ImageReady, QPoint(157 - 4, 15), -1}, // the gap right of the right-most box
    };
    for (const auto &c : cases) {
        // The spy keeps collecting across cases, so without this the counts would include earlier
        // clicks.
        clicked.clear();
        m_model.setData(m_model.index(0, 0), c.state, CImageListModel::StateRole);
        Send(QEvent::MouseButtonPress, c.at, Qt::LeftButton, 0, tile);
        Send(QEvent::MouseButtonRelease, c.at, Qt::LeftButton, 0, tile);
        if (c.button < 0) {
            EXPECT_EQ(clicked.count(), 0) << c.state;
        } else {
            // Fatal, because the next lines read the first recorded signal and need it to exist.
            // Its arguments are the tile's index, then the button.
            ASSERT_EQ(clicked.count(), 1) << c.state;
            EXPECT_EQ(clicked.at(0).at(1).toInt(), c.button);
            EXPECT_EQ(clicked.at(0).at(0).toModelIndex().row(), 0);
        }
    }
}

TEST_F(ImageDelegateTest, DropBarStandsThreePixelsBesideTheTile)
{
    for (int i = 0; i < 4; ++i)
        Image(QStringLiteral("%1.png").arg(i), QSize(8, 8));
    m_view.resize(900, 400);
    // The drop target is worked out from the tiles' visual rectangles, which need a laid-out view.
    m_view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    const QRect r3 = m_view.visualRect(m_model.index(3, 0));
    const QColor bar(83, 132, 126);
    for (bool before : {true, false}) {
        // Five pixels inside the left or right edge is clearly within one half of the tile, and
        // the half decides between before and after.
        m_view.UpdateDropTarget(QPoint(before ? r3.left() + 5 : r3.right() - 5, r3.center().y()));
        ASSERT_TRUE(m_view.IsDragging());
        ASSERT_EQ(m_view.DropRow(), 3);
        ASSERT_EQ(m_view.DropBefore(), before);
        // Deliberately not the rectangle of row 3 in the view: the bar must be placed relative to
        // the rectangle given to paint. Starting at x 20 leaves room for a bar on the left.
        const QRect tile(20, 10, 158, 174);
        const QRect box = Box(Paint(3, tile), bar, 2);
        // The bar is 2 wide with a gap of 3. Before: it covers 15 and 16, leaving 17 to 19 free
        // ahead of the tile at 20. After: the tile ends at 177, 178 to 180 stay free, and the bar
        // starts at 181.
        const int left = before ? tile.x() - 5 : tile.x() + tile.width() + 3;
        EXPECT_EQ(box, QRect(left, tile.y() + 6, 2, tile.height() - 12)) << before;
        // Not on the other rows.
        EXPECT_FALSE(Box(Paint(2, tile), bar, 2).isValid());
    }
    // Ending the drag without an accepted action still has to clear the drop row, or the bar would
    // stay on screen.
    m_view.FinishDrag(3, Qt::IgnoreAction);
    EXPECT_EQ(m_view.DropRow(), -1);
}

TEST_F(ImageDelegateTest, CorpusImagesAndIconsOnTheirTiles)
{
    const QRect tile(6, 4, 158, 174);
    // Grey instead of white, so that white areas of the pictures count as drawn and only real
    // transparency counts as paper.
    const QColor paper(200, 200, 200);
    for (const char *name : {"corpus-photo.jpg", "corpus-figure.png", "corpus-circuit-alpha.png"})
        m_model.AddImageItem(QStringLiteral(TAVRIN_TEST_DATA "/images/") + QLatin1String(name));
    for (int row = 0; row < 3; ++row) {
        const QImage source = m_model.index(row, 0).data(CImageListModel::ThumbnailRole).value<QImage>();
        ASSERT_FALSE(source.isNull()) << row;
        const QRect thumb = CImageDelegate::ThumbnailRect(tile, source.size());
        // At least one side must reach its limit, whatever the picture's proportions are.
        EXPECT_TRUE(thumb.width() == 142 || thumb.height() == 138) << row;
        const QImage canvas = Paint(row, tile, false, paper);
        int drawn = 0;
        int paperInside = 0;
        for (int y = thumb.top(); y <= thumb.bottom(); ++y)
            for (int x = thumb.left(); x <= thumb.right(); ++x) {
                const QColor c = canvas.pixelColor(x, y);
                drawn += c != paper ? 1 : 0;
                paperInside += c == paper ? 1 : 0;
            }
        // For a full 142x138 area this asks for more than 4899 changed pixels on the opaque
        // pictures, but only more than 391 on the transparent one, which is mostly lines.
        EXPECT_GT(drawn, thumb.width() * thumb.height() / (row == 2 ? 50 : 4)) << row;
        // Above the thumbnail nothing is drawn.
        EXPECT_EQ(canvas.pixelColor(thumb.center().x(), tile.y() + 1), paper) << row;
        if (row == 2)
            EXPECT_GT(paperInside, thumb.width() * thumb.height() / 3) << "transparent parts show the tile";
        else
            EXPECT_LT(paperInside, thumb.width() * thumb.height() / 20) << row;
    }

    // The state icons, each a colour of its own, at their places.
    const struct
    {
        const char *file;
        QColor color;
    } icons[] = {{"icon_img.png", QColor(255, 0, 0)},     {"icon_pdf.png", QColor(0, 0, 255)},
                 {"icon_failed.png", QColor(255, 0, 255)}, {"icon_success.png", QColor(0, 255, 255)},
                 {"icon_folder.png", QColor(255, 255, 0)}, {"icon_file.png", QColor(0, 128, 0)}};
    // Every icon file gets a solid colour used by no other, so the colour found on the canvas
    // tells which file was drawn and where.
    for (const auto &icon : icons) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(icon.color);
        ASSERT_TRUE(image.save(m_dir.path() + QLatin1Char('/') + QLatin1String(icon.file)));
    }
    // The files are written before the path is set, so icons that are read during this call are
    // found.
    m_view.setIconPath(m_dir.path() + QLatin1Char('/'));
    const int b = tile.y() + tile.height() - 1;
    const int r = tile.x() + tile.width() - 1;
    // 59 + 40 + 59 = 158, so the large icon is centred across the tile. The source is 16 pixels
    // wide and has to be stretched to fill it.
    const QRect big(tile.x() + 59, tile.y() + 56, 40, 40);
    const QRect small(tile.x() + 8, b - 24, 16, 16);
    m_model.setData(m_model.index(0, 0), ImageFailed, CImageListModel::StateRole);
    // A failed tile shows the image icon in the large place, a completed one the PDF icon; the
    // small status icon keeps its place and changes its file.
    QImage failed = Paint(0, tile, false, paper);
    EXPECT_EQ(Box(failed, QColor(255, 0, 0), 2), big);
    EXPECT_EQ(Box(failed, QColor(255, 0, 255), 2), small);
    m_model.setData(m_model.index(0, 0), QStringLiteral("/tmp/photo.pdf"), CImageListModel::OutputPathRole);
    m_model.setData(m_model.index(0, 0), ImageCompleted, CImageListModel::StateRole);
    QImage completed = Paint(0, tile, false, paper);
    EXPECT_EQ(Box(completed, QColor(0, 0, 255), 2), big);
    EXPECT_EQ(Box(completed, QColor(0, 255, 255), 2), small);
    // With the tile's last column at 163, the icon starts at x 139 and y 12: the box begins 28
    // pixels from that column and the icon sits 4 pixels inside it. The second button is the same,
    // 28 pixels further left.
    EXPECT_EQ(Box(completed, QColor(255, 255, 0), 2), QRect(r - 28 + 4, tile.y() + 8, 16, 16));
    EXPECT_EQ(Box(completed, QColor(0, 128, 0), 2), QRect(r - 56 + 4, tile.y() + 8, 16, 16));
}

} // namespace
