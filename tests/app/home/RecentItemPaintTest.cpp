/*
 * Checks how a file list delegate measures, paints and answers the mouse, without showing a
 * window. The fixture puts entries in a plain standard item model, takes the delegate from a real
 * list view and calls sizeHint(), paint() and editorEvent() on it directly. Painting goes to a
 * white image whose pixels are then counted by colour. The view still matters: its mode picks the
 * row or the card layout, and its cursor is what hovering changes. The last test leaves the
 * fixture aside and checks a view's colours and pictures under two skins.
 */
#include "CFileListDelegate.h"
#include "CFileListModel.h"
#include "CFileListView.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// One entry in a plain model, painted by the delegate of a real view (for its mode).
class ItemPaint : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes gtest skip the test body, so the tests use m_delegate
    // without checking it again.
    void SetUp() override
    {
        // Style sheet rules can select a widget by object name, so the name has to be in place
        // before ensurePolished() applies the style. The colours below are set after that, so this
        // polishing does not overwrite them.
        m_view.setObjectName(QStringLiteral("list_view"));
        m_view.ensurePolished();
        m_view.setModel(&m_model);
        m_delegate = m_view.fileDelegate();
        ASSERT_NE(m_delegate, nullptr);
        // Plain opaque colours, so that pixels tell the parts apart.
        m_delegate->setBackColor(Qt::blue);
        m_delegate->setBorderColor(Qt::green);
        m_delegate->setDeepColor(Qt::black);
        m_delegate->setLightColor(Qt::magenta);
        m_delegate->setHoverColor(Qt::cyan);
        m_delegate->setPressedColor(Qt::darkCyan);
    }

    // Replaces the whole model by one row, so row 0 is the entry under test. clear() invalidates
    // indexes taken earlier; take them again after each call. The model owns the appended item.
    void SetEntry(const QVariantMap &map)
    {
        m_model.clear();
        auto *item = new QStandardItem;
        item->setData(map, CFileListModel::DataRole);
        m_model.appendRow(item);
    }

    QStyleOptionViewItem Option(const QRect &rect, QStyle::State state = QStyle::State_Enabled) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&m_view);
        option.widget = &m_view;
        // initFrom() copies rectangle and state from the view itself, so both have to be set after
        // it.
        option.rect = rect;
        option.state = state;
        return option;
    }

    // Paints row 0 into an image that starts at the origin and extends 19 pixels past the
    // rectangle, so that drawing beyond the edges lands in it too. A row 460 wide at x = 10 has
    // right() 469 and gets an image 489 wide.
    QImage Paint(const QRect &rect, QStyle::State state = QStyle::State_Enabled)
    {
        QImage image(rect.right() + 20, rect.bottom() + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_delegate->paint(&painter, Option(rect, state), m_model.index(0, 0));
        // The painter would be destroyed only after the return value is made, so it is ended by
        // hand first.
        painter.end();
        return image;
    }

    // Both edges of the area count, since right() and bottom() are the last pixels inside it. Only
    // exact matches are counted, not the blended pixels at the edges of text.
    static int CountColour(const QImage &image, const QRect &area, const QColor &colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }

    // Anything painted over the white fill counts, whatever its colour. The area must lie inside
    // the image: a pixel outside reads as an invalid colour and would pass for painted.
    static int CountNotWhite(const QImage &image, const QRect &area)
    {
        return area.width() * area.height() - CountColour(image, area, Qt::white);
    }

    CFileListView m_view;
    QStandardItemModel m_model;
    CFileListDelegate *m_delegate = nullptr;
};

// The rectangle passed is empty, so the sizes cannot come from the space on offer. An invalid
// index gives QSize(-1, -1), the value of a default QSize.
TEST_F(ItemPaint, SizeFollowsTheViewMode)
{
    SetEntry({{"fileName", "a"}});
    const QModelIndex index = m_model.index(0, 0);
    EXPECT_EQ(m_delegate->sizeHint(Option(QRect()), index), QSize(100, 56));
    m_view.setViewMode(QListView::IconMode);
    EXPECT_EQ(m_delegate->sizeHint(Option(QRect()), index), QSize(148, 184));
    EXPECT_EQ(m_delegate->sizeHint(Option(QRect()), QModelIndex()), QSize(-1, -1));
}

TEST_F(ItemPaint, WideRowsShowTimeAndSize)
{
    const struct
    {
        int width;
        bool wide;
        // One pixel separates the layouts: at 460 the name gets 460 - 187 = 273 pixels, at 461
        // time and size need room and it drops to 461 - 453 = 8.
        int nameWidth;
    } cases[] = {{460, false, 460 - 187}, {461, true, 461 - 453}, {800, true, 800 - 453}};
    SetEntry({{"fileName", "a"}, {"timeString", "MMMMMMMM"}, {"fileSize", "MMMMMM"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QRect row(10, 4, c.width, 56);
        EXPECT_EQ(CFileListDelegate::IsWideRow(row), c.wide);
        EXPECT_EQ(CFileListDelegate::ListNameRect(row).width(), c.nameWidth);
        // Right of the short name and left of the buttons only time and size can paint.
        const QImage image = Paint(row);
        // Leaves out 120 pixels on the left and 80 on the right: the row of width 460 runs from x
        // = 10 to 469, this area from 130 to 389.
        const QRect between(row.left() + 120, row.top(), row.width() - 200, row.height());
        // How many pixels come out unblended depends on the font, so a wide row only has to show
        // more than 20 of them.
        const int light = CountColour(image, between, Qt::magenta);
        if (c.wide)
            EXPECT_GT(light, 20);
        else
            EXPECT_EQ(CountNotWhite(image, between), 0);
    }
}

TEST_F(ItemPaint, ThumbnailLockAndEmptyBox)
{
    QImage red(60, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QRect row(0, 0, 400, 56);
    const QRect card(0, 0, 148, 184);
    // This box covers x 12 to 51 and y 8 to 47, the card's box 12 to 135 both ways; the single
    // pixels checked below follow from these edges.
    const QRect listBox(12, 8, 40, 40);
    const QRect gridBox(12, 12, 124, 124);

    // A protected entry shows the lock picture in place of its thumbnail, framed.
    SetEntry({{"fileName", "a"}, {"thumbnail", red}, {"hasPassword", true}});
    QImage image = Paint(row);
    EXPECT_EQ(CountColour(image, listBox, Qt::red), 0);
    EXPECT_EQ(image.pixelColor(12, 20), QColor(Qt::green)) << "frame of the scaled lock picture";
    // Two pixels are trimmed from each side to leave the frame out, so this count stands for the
    // picture itself.
    EXPECT_GT(CountNotWhite(image, listBox.adjusted(2, 2, -2, -2)), 0);

    // A thumbnail is fitted into the box keeping its shape: 30 x 40 centred in 40 x 40.
    SetEntry({{"fileName", "a"}, {"thumbnail", red}});
    image = Paint(row);
    // 60 x 80 becomes 30 x 40, which leaves 5 pixels on either side: columns 17 to 46. The frame
    // is one pixel wide and lies on the picture's own edge, so 28 x 38 red pixels remain.
    EXPECT_EQ(CountColour(image, listBox, Qt::red), 28 * 38);
    EXPECT_EQ(image.pixelColor(17, 20), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(46, 20), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(14, 20), QColor(Qt::white)) << "outside the picture";

    m_view.setViewMode(QListView::IconMode);
    image = Paint(card);
    // In the box of 124 x 124 the same picture fits as 93 x 124, so the back colour shows in
    // strips beside it. The frame follows the box here, whereas in a row it follows the picture.
    EXPECT_GT(CountColour(image, gridBox, Qt::blue), 0) << "the grid box is filled around the picture";
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::green)) << "the frame runs along the whole box";
    EXPECT_EQ(image.pixelColor(135, 135), QColor(Qt::green));

    // No thumbnail: an empty area in a row, no box at all on a card.
    SetEntry({{"fileName", "a"}});
    image = Paint(card);
    EXPECT_EQ(CountNotWhite(image, gridBox), 0);
    m_view.setViewMode(QListView::ListMode);
    image = Paint(row);
    EXPECT_EQ(CountNotWhite(image, listBox), 0);
}

TEST_F(ItemPaint, ButtonsAndPinnedMarker)
{
    const QRect row(0, 0, 400, 56);
    const QRect pinArea = CFileListDelegate::PinButtonRect(row);
    const QRect moreArea = CFileListDelegate::MoreButtonRect(row, false);
    // A plain row shows the pin only for a pinned entry; hovering or selecting brings out both
    // buttons, for an unpinned entry too.
    const struct
    {
        bool pinned;
        QStyle::State state;
        bool pin, more;
    } cases[] = {
        {false, QStyle::State_Enabled, false, false},
        {true, QStyle::State_Enabled, true, false},
        {false, QStyle::State_Enabled | QStyle::State_MouseOver, true, true},
        {false, QStyle::State_Enabled | QStyle::State_Selected, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pinned << " " << int(c.state));
        SetEntry({{"fileName", "a"}, {"pin", c.pinned}});
        const QImage image = Paint(row, c.state);
        // The row's background can depend on its state, so its colour is sampled just left of the
        // pin area instead of being assumed. An area filled wholly with that colour has no button
        // on it.
        const QColor panel = image.pixelColor(pinArea.left() - 2, pinArea.top());
        EXPECT_EQ(CountColour(image, pinArea, panel) < pinArea.width() * pinArea.height(), c.pin);
        EXPECT_EQ(CountColour(image, moreArea, panel) < moreArea.width() * moreArea.height(), c.more);
    }

    // A card shows the pinned marker in every state.
    m_view.setViewMode(QListView::IconMode);
    const QRect card(0, 0, 148, 184);
    for (bool pinned : {false, true}) {
        SetEntry({{"fileName", "a"}, {"pin", pinned}});
        const QImage image = Paint(card);
        // Columns and rows 6 to 11 lie outside the picture box, which starts at 12, so paint found
        // here is the marker.
        EXPECT_EQ(CountNotWhite(image, QRect(6, 6, 6, 6)) > 0, pinned);
    }
}

TEST_F(ItemPaint, ClicksOnButtonsAndOnTheEntry)
{
    SetEntry({{"fileName", "a"}});
    const QModelIndex index = m_model.index(0, 0);
    QSignalSpy more(m_delegate, &CFileListDelegate::SignalClickedMore);
    QSignalSpy pin(m_delegate, &CFileListDelegate::SignalClickedPin);
    QSignalSpy left(m_delegate, &CFileListDelegate::SignalLeftButtonClicked);
    // QAbstractItemDelegate declares editorEvent() public, so the call through the base reaches
    // the override whatever access the derived class gives it.
    QAbstractItemDelegate *base = m_delegate;
    // The row starts at y = 60, so hit areas that ignored its offset would miss the points
    // clicked.
    const QRect row(0, 60, 400, 56);
    auto send = [&](QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(type, pos, button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        base->editorEvent(&event, &m_model, Option(row), index);
    };
    auto click = [&](const QPoint &pos, Qt::MouseButton button = Qt::LeftButton) {
        send(QEvent::MouseButtonPress, pos, button);
        send(QEvent::MouseButtonRelease, pos, button);
    };

    click(CFileListDelegate::PinButtonRect(row).center());
    EXPECT_EQ(pin.count(), 1);
    // The pointer is still over the button, yet the state after a click is kReleased, not
    // kHovered.
    EXPECT_EQ(m_delegate->pinState(), CFileListDelegate::kReleased);
    EXPECT_EQ(m_delegate->trackedRow(), 0);
    click(CFileListDelegate::MoreButtonRect(row, false).center());
    EXPECT_EQ(more.count(), 1);
    EXPECT_EQ(m_delegate->pinState(), CFileListDelegate::kNormal) << "leaving a button resets it";
    EXPECT_EQ(left.count(), 0) << "a button click does not open the entry";

    // Corners of the hit areas are inclusive.
    click(QPoint(row.right() - 17, row.top() + 41));
    EXPECT_EQ(more.count(), 2);
    click(QPoint(row.right() - 16, row.top() + 41));
    EXPECT_EQ(more.count(), 2);
    EXPECT_EQ(left.count(), 1) << "just outside the button is the entry";

    send(QEvent::MouseMove, QPoint(100, row.top() + 28));
    EXPECT_EQ(m_delegate->moreState(), CFileListDelegate::kNormal);
    click(QPoint(100, row.top() + 28));
    EXPECT_EQ(left.count(), 2) << "a click on the name opens the entry";
    click(QPoint(100, row.top() + 28), Qt::RightButton);
    EXPECT_EQ(left.count(), 2);
    click(CFileListDelegate::MoreButtonRect(row, false).center(), Qt::RightButton);
    EXPECT_EQ(more.count(), 2) << "only the left button clicks a button";

    // Moving and pressing change only the state. pin.count() is still 1 at the end, because no
    // release on the pin button follows.
    send(QEvent::MouseMove, CFileListDelegate::PinButtonRect(row).center());
    EXPECT_EQ(m_delegate->pinState(), CFileListDelegate::kHovered);
    send(QEvent::MouseButtonPress, CFileListDelegate::PinButtonRect(row).center());
    EXPECT_EQ(m_delegate->pinState(), CFileListDelegate::kPressed);

    // A card has no pin button: the pin area of a row is plain card there.
    m_view.setViewMode(QListView::IconMode);
    const QRect card(0, 0, 148, 184);
    // Only a release is sent, with no press on this button before it, and that alone takes more
    // from 2 to 3.
    QMouseEvent press(QEvent::MouseButtonRelease, CFileListDelegate::MoreButtonRect(card, true).center(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    base->editorEvent(&press, &m_model, Option(card), index);
    EXPECT_EQ(more.count(), 3);
    EXPECT_EQ(pin.count(), 1);
}

// Rows are painted one by one, so a plain row painted after the hovered one must not reset the
// cursor. This works only if the delegate remembers which row set the hand: row 0 leaves it alone,
// row 1 gives it back.
TEST_F(ItemPaint, OnlyTheHoveredRowSetsTheHand)
{
    m_model.clear();
    for (const char *name : {"a", "b", "c"}) {
        auto *item = new QStandardItem;
        item->setData(QVariantMap{{"fileName", name}}, CFileListModel::DataRole);
        m_model.appendRow(item);
    }
    // The pixels are not read, only the cursor is, so the image is left unfilled.
    QImage image(400, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    auto paintRow = [&](int row, bool hovered) {
        const QStyle::State state = hovered ? QStyle::State_Enabled | QStyle::State_MouseOver : QStyle::State_Enabled;
        m_delegate->paint(&painter, Option(QRect(0, row * 56, 400, 56), state), m_model.index(row, 0));
    };
    // One pass paints the hovered row among others, in any order.
    paintRow(0, false);
    paintRow(1, true);
    paintRow(2, false);
    EXPECT_EQ(m_view.cursor().shape(), Qt::PointingHandCursor);
    paintRow(0, false);
    EXPECT_EQ(m_view.cursor().shape(), Qt::PointingHandCursor);
    // The row that set the hand takes it back once it is no longer hovered.
    paintRow(1, false);
    EXPECT_EQ(m_view.cursor().shape(), Qt::ArrowCursor);
}

// Each view is made after its skin is set, so that it is polished under that skin. Colours are
// compared with their alpha, such as black at 15 of 255 for hovering in Light.
TEST(ItemPaintSkin, BothSkinsGiveTheViewItsColoursAndPictures)
{
    struct Case
    {
        const char *skin;
        QColor back, border, deep, light, hover, pressed;
    };
    const Case cases[] = {
        {"Light", QColor("#F5F5F5"), QColor("#E0E0E0"), QColor("#1A1B1F"), QColor("#83858F"), QColor(0, 0, 0, 15),
         QColor(0, 0, 0, 25)},
        {"Dark", QColor("#1E1F24"), QColor("#35363E"), QColor(255, 255, 255, 245), QColor(255, 255, 255, 128),
         QColor(255, 255, 255, 25), QColor(255, 255, 255, 40)},
    };
    // The skin is set by a static call and would carry over into later tests of this process. The
    // checks in the loop are EXPECT, which do not leave the function on failure, so the restoring
    // call at the end is still reached.
    const QString before = TRApplication::CurrentSkin();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skin);
        TRApplication::SetCurrentSkin(QString::fromLatin1(c.skin));
        CFileListView view;
        view.setObjectName(QStringLiteral("list_view"));
        view.ensurePolished();
        EXPECT_EQ(view.backColor(), c.back);
        EXPECT_EQ(view.borderColor(), c.border);
        EXPECT_EQ(view.deepColor(), c.deep);
        EXPECT_EQ(view.lightColor(), c.light);
        EXPECT_EQ(view.hoverColor(), c.hover);
        EXPECT_EQ(view.pressedColor(), c.pressed);
        // A QPixmap whose file cannot be loaded is null, so a picture absent from either skin is
        // reported by name.
        for (const char *name : {"button_unpin.png", "button_pin.png", "button_more.png", "button_triangle.png",
                                 "icon_psw.png", "list_psw.png"})
            EXPECT_FALSE(QPixmap(view.iconPath() + QLatin1String(name)).isNull()) << name;
    }
    TRApplication::SetCurrentSkin(before);
}

} // namespace
