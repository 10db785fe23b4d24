/*
 * Drives a tab bar with hand-made mouse, wheel, menu and drop events and checks its layout,
 * selection, reordering, signals and painted pixels; the drag data, the tab list and a scrolling
 * strip are tested beside it. Hand-made events are delivered directly, so the handler has finished
 * when a helper returns, while timers, queued calls and window changes need the event loop to run.
 * The bar reports closing and dragging out by signal and leaves the tab in place, so the tests
 * expect unchanged tabs after those. The pages are owned by the tests.
 */
#include "BubbleTipWidget.h"
#include "CTabBar.h"
#include "CScrollWidget.h"
#include "CTabDragData.h"

#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QContextMenuEvent>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QPushButton>
#include <QMimeData>

#include <cstring>

#include <memory>
#include <vector>

namespace {

// Delivers one mouse event straight to the widget, without moving the real pointer. As in Qt's own
// events, button is the one that changed and buttons the set held afterwards; press, dragTo,
// release and hover differ only in these and the type.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *w, const QPoint &p)
{
    sendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}

void dragTo(QWidget *w, const QPoint &p)
{
    sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

void release(QWidget *w, const QPoint &p)
{
    sendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void hover(QWidget *w, const QPoint &p)
{
    sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

// A bar of a given width holding `count` tabs "t0".."tN" with one page widget each.
struct Bar
{
    explicit Bar(int count, int width = 1000)
    {
        // The width is set before any tab is added, so each AddTab lays out against the final
        // width.
        bar.resize(width, 40);
        for (int i = 0; i < count; ++i) {
            pages.push_back(std::make_unique<QWidget>());
            // With false as the last argument the tab is not selected: a fresh Bar has current
            // index -1.
            bar.AddTab(QStringLiteral("t%1").arg(i), false, pages.back().get(), false);
        }
    }

    // The bar is const in here, which picks the tabText() overload that gives the plain label
    // without the unsaved mark.
    QStringList labels() const
    {
        QStringList out;
        for (int i = 0; i < bar.count(); ++i)
            out << bar.tabText(i);
        return out;
    }

    QPoint centre(int i) const { return bar.tabRect(i).center(); }

    // Members are destroyed in reverse order, so bar goes first; swapping the two declarations
    // would leave it with dangling pages for a moment.
    std::vector<std::unique_ptr<QWidget>> pages; // outlive the bar: it never owns them
    CTabBar bar;
};

QString outputDir()
{
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Tabs share the width evenly, but get no less than 80 and no more than 200 pixels each.
TEST(TabBar, LayoutOfAThousandPixelBar)
{
    struct Case
    {
        int tabs;
        int width;
    };
    // The numbers fit (1000 - 40 - 8 * tabs) / tabs: five tabs get 920 / 5 = 184 and ten get 880 /
    // 10 = 88. Four would get 232 and are held at 200; twenty would get 40 and are raised to 80.
    for (const Case c : {Case{1, 200}, Case{2, 200}, Case{3, 200}, Case{4, 200}, Case{5, 184}, Case{10, 88},
                         Case{20, 80}, Case{30, 80}}) {
        SCOPED_TRACE(c.tabs);
        Bar b(0);
        // The spy is set before the first tab, as each AddTab has to report once, even while the
        // width stays at 200.
        QSignalSpy widthChanged(&b.bar, &CTabBar::SignalItemWidthChanged);
        for (int i = 0; i < c.tabs; ++i) {
            b.pages.push_back(std::make_unique<QWidget>());
            b.bar.AddTab(QStringLiteral("t"), false, b.pages.back().get(), false);
        }
        EXPECT_EQ(b.bar.tabWidth(), c.width);
        // Tabs start at 8 with gaps of 8 and fill rows 6 to 39, the bar's last. With five tabs the
        // fifth runs from 192 * 4 + 8 = 776 to 959.
        for (int i = 0; i < c.tabs; ++i)
            EXPECT_EQ(b.bar.tabRect(i), QRect((c.width + 8) * i + 8, 6, c.width, 34));
        ASSERT_EQ(widthChanged.count(), c.tabs);
        const int lastRight = b.bar.tabRect(c.tabs - 1).right();
        EXPECT_EQ(widthChanged.last().at(0).toPoint(), QPoint(lastRight, 0));
        EXPECT_EQ(lastRight >= 1000, c.tabs >= 20); // at the least width the later tabs run past the edge
    }
}

// However many tabs, none is drawn or hit in the room the new-tab button and the scroll
// arrows take at the right.
TEST(TabBar, ManyTabsLeaveTheNewTabButtonItsRoom)
{
    // Twelve tabs of at least 80 already need 12 * 88 = 1056 pixels, so each count overflows the
    // bar.
    for (const int count : {12, 14, 30}) {
        SCOPED_TRACE(count);
        Bar b(count);
        const QRect area = b.bar.tabArea();
        // 39 pixels belong to the new-tab button and 40 to the arrows, which leaves columns 0 to
        // 920 for tabs; the arrows' room ends at column 960.
        EXPECT_EQ(area, QRect(0, 0, 1000 - 39 - 40, 40));
        EXPECT_EQ(b.bar.tabRoomRight(), 1000 - 39 - 1);
        ASSERT_GT(b.bar.tabRect(count - 1).right(), area.right()) << "the last tab runs into the room";
        // Column 930 lies within the eleventh tab, which spans 888 to 967, yet the hit test must
        // not find it there.
        EXPECT_EQ(b.bar.tabAt({area.right() + 10, 20}), -1);
        const QImage shot = b.bar.grab().toImage();
        // Row 2 is above the tabs, so it holds plain background; each column right of the arrows
        // must match it over the tab rows.
        for (int x = b.bar.tabRoomRight() + 1; x < shot.width(); ++x)
            for (int y = 6; y < 40; ++y)
                ASSERT_EQ(shot.pixel(x, y), shot.pixel(x, 2)) << x << "," << y;
    }
}

// More tabs than fit keep their least width and scroll: arrows and the wheel move the strip by
// whole tabs, and the current tab is always scrolled into view.
TEST(TabBar, TabsThatDoNotFitScrollAndTheCurrentOneShows)
{
    Bar few(5);
    EXPECT_FALSE(few.bar.IsScrollable());
    Bar b(20);
    b.bar.show();
    ASSERT_TRUE(b.bar.IsScrollable());
    EXPECT_EQ(b.bar.tabWidth(), 80);
    auto *left = b.bar.findChild<QPushButton *>(QStringLiteral("tab_scroll_left"));
    auto *right = b.bar.findChild<QPushButton *>(QStringLiteral("tab_scroll_right"));
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->isVisible() && right->isVisible());
    EXPECT_FALSE(left->isEnabled());
    // tabRect() is already shifted by the scroll offset, so it can be compared with the visible
    // area directly.
    const auto shownWhole = [&](int i) {
        const QRect area = b.bar.tabArea();
        return b.bar.tabRect(i).left() >= area.left() && b.bar.tabRect(i).right() <= area.right();
    };
    EXPECT_FALSE(shownWhole(19));

    b.bar.SetCurrentIndex(19);
    EXPECT_TRUE(shownWhole(19));
    EXPECT_FALSE(right->isEnabled()) << "at the end";
    EXPECT_TRUE(left->isEnabled());
    const int end = b.bar.ScrollOffset();

    left->click();
    // One step is a tab of 80 and its gap of 8.
    EXPECT_EQ(b.bar.ScrollOffset(), end - 88);
    // An angle delta of 120 is one wheel notch; turned up, it scrolls back towards the first tab.
    QWheelEvent up(QPointF(100, 20), QPointF(b.bar.mapToGlobal(QPoint(100, 20))), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&b.bar, &up);
    EXPECT_EQ(b.bar.ScrollOffset(), end - 2 * 88);
    // A click hits the tab drawn under it.
    const int shown = b.bar.tabAt(QPoint(50, 20));
    ASSERT_GE(shown, 0);
    EXPECT_TRUE(b.bar.tabRect(shown).contains(QPoint(50, 20)));

    b.bar.SetCurrentIndex(0);
    EXPECT_EQ(b.bar.ScrollOffset(), 0);
    EXPECT_TRUE(shownWhole(0));
    // Fewer tabs again: no arrows, no offset.
    while (b.bar.count() > 3)
        b.bar.RemoveTab(b.bar.count() - 1);
    EXPECT_FALSE(b.bar.IsScrollable());
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(b.bar.ScrollOffset(), 0);
}

// A narrow tab still has to show part of its name, and hovering gives the full one as tool tip.
TEST(TabBar, CrowdedTabsKeepSomeOfTheirLabelAndTipTheWholeOne)
{
    const QString label = QStringLiteral("Quarterly report 2026");
    for (const int count : {12, 20, 25, 40}) {
        SCOPED_TRACE(count);
        Bar b(0);
        QFont font = b.bar.font();
        font.setPixelSize(12); // the skins' size
        b.bar.setFont(font);
        for (int i = 0; i < count; ++i) {
            b.pages.push_back(std::make_unique<QWidget>());
            b.bar.AddTab(label, i == 1, b.pages.back().get(), false);
        }
        for (int i = 0; i < count; ++i) {
            QString shown = b.bar.shownText(i);
            // remove() changes shown in place, so the message asks the bar for the text again; the
            // ellipsis does not count towards the three letters.
            EXPECT_GE(shown.remove(QChar(0x2026)).trimmed().size(), 3) << i << " " << b.bar.shownText(i).toStdString();
        }
        b.bar.show();
        hover(&b.bar, b.centre(1));
        EXPECT_EQ(b.bar.toolTip(), label); // the plain label, without the unsaved mark
        // A rename under a resting pointer must refresh the tip without a further mouse move.
        b.bar.SetCurrentIndexText(1, QStringLiteral("Renamed"));
        EXPECT_EQ(b.bar.toolTip(), QStringLiteral("Renamed"));
        hover(&b.bar, b.centre(0));
        EXPECT_EQ(b.bar.toolTip(), label);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&b.bar, &leave);
        EXPECT_TRUE(b.bar.toolTip().isEmpty());
    }
}

TEST(TabBar, ResizeRelaysTheTabsAndAnEmptyBarStaysSilent)
{
    Bar b(0);
    QSignalSpy widthChanged(&b.bar, &CTabBar::SignalItemWidthChanged);
    b.bar.resize(600, 40);
    EXPECT_EQ(widthChanged.count(), 0);

    Bar five(5);
    five.bar.show(); // a hidden widget gets its resize event only when shown
    five.bar.resize(500, 40);
    QApplication::processEvents();
    // 40 is the five gaps of 8 and 39 the new-tab button: 420 / 5 = 84.
    EXPECT_EQ(five.bar.tabWidth(), (500 - 1 - 40 - 39) / 5);
    EXPECT_EQ(five.bar.tabRect(4).left(), (84 + 8) * 4 + 8);
}

// Covers which tab is selected after a removal and which selection signals that sends.
TEST(TabBar, RemovalKeepsOrMovesTheSelection)
{
    struct Case
    {
        int tabs, current, removed;
        int currentAfter;
        // Indices the signal must carry, in order of sending; an empty list means that no signal
        // may come.
        QList<int> selectSignals;
    };
    const Case cases[] = {
        {3, 0, 0, 0, {0}},  // the selected first tab: the new first tab
        {3, 2, 2, 1, {1}},  // the selected last tab: its left neighbour
        {3, 1, 1, 0, {0}},
        {3, 2, 0, 1, {1}},  // left of the selection: same tab, new index
        {3, 1, 2, 1, {}},   // right of the selection: nothing changes
        {1, 0, 0, -1, {}},  // the last remaining tab: nothing selected, no signal
        {3, -1, 1, -1, {}}, // start page shown: stays so
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, current " << c.current << ", remove " << c.removed);
        Bar b(c.tabs);
        b.bar.SetCurrentIndex(c.current);
        // Set only when a tab other than the selected one goes. The selected page must then stay
        // selected though its index may shift: removing tab 0 of three moves the selection from 2
        // to 1 on the same page.
        QWidget *const keptPage = c.currentAfter >= 0 && c.removed != c.current ? b.bar.tabinfoByIndex(c.current).widget
                                                                               : nullptr;
        // Attached after SetCurrentIndex(), so only signals of the removal are counted.
        QSignalSpy select(&b.bar, &CTabBar::SignalSelectChanged);
        QSignalSpy countChanged(&b.bar, &CTabBar::SignalItemCountChanged);
        b.bar.RemoveTab(c.removed);
        EXPECT_EQ(b.bar.count(), c.tabs - 1);
        EXPECT_EQ(b.bar.currentIndex(), c.currentAfter);
        QList<int> seen;
        for (const auto &args : select)
            seen << args.at(0).toInt();
        EXPECT_EQ(seen, c.selectSignals);
        EXPECT_EQ(countChanged.count(), 1);
        if (keptPage) {
            EXPECT_EQ(b.bar.tabinfoByIndex(b.bar.currentIndex()).widget, keptPage);
        }
    }
}

// A wrong index must change nothing, send nothing and give empty answers.
TEST(TabBar, InvalidIndicesAreIgnoredOrAnsweredEmpty)
{
    Bar b(2);
    b.bar.SetCurrentIndexDirty(1, true);
    QSignalSpy select(&b.bar, &CTabBar::SignalSelectChanged);
    QSignalSpy countChanged(&b.bar, &CTabBar::SignalItemCountChanged);
    for (int bad : {-1, 2, 99}) {
        b.bar.RemoveTab(bad);
        b.bar.SetCurrentIndex(bad);
        b.bar.SetCurrentIndexText(bad, QStringLiteral("x"));
        b.bar.SetCurrentIndexDirty(bad, true);
        EXPECT_FALSE(b.bar.IsTabDirty(bad));
        EXPECT_TRUE(b.bar.tabText(bad).isEmpty());
        EXPECT_TRUE(std::as_const(b.bar).tabText(bad).isEmpty());
        EXPECT_TRUE(b.bar.tabRect(bad).isNull());
        const CTabBar::STab none = b.bar.tabinfoByIndex(bad);
        EXPECT_TRUE(none.text.isEmpty() && !none.dirty && none.rect.isNull() && !none.widget);
    }
    EXPECT_EQ(select.count(), 0);
    EXPECT_EQ(countChanged.count(), 0);
    EXPECT_EQ(b.bar.tabText(1), "t1[*]"); // the window-title form
    EXPECT_EQ(std::as_const(b.bar).tabText(1), "t1"); // the plain label
    EXPECT_EQ(b.bar.GetDirtyCount(), 1);
    b.bar.SetCurrentIndex(1);
    EXPECT_TRUE(b.bar.IsCurrentTabDirty());
    b.bar.ClearSelect();
    EXPECT_EQ(b.bar.currentIndex(), -1);
    EXPECT_FALSE(b.bar.IsCurrentTabDirty());
    EXPECT_EQ(select.count(), 1); // ClearSelect reports nothing
}

TEST(TabBar, HitTestsAndDropSlots)
{
    Bar b(3); // w = 200: tabs at 8..207, 216..415, 424..623
    // Both edges belong to a tab: columns 8 to 207 and rows 6 to 39.
    EXPECT_EQ(b.bar.tabAt({8, 6}), 0);
    EXPECT_EQ(b.bar.tabAt({207, 39}), 0);
    EXPECT_EQ(b.bar.tabAt({210, 20}), -1); // gap
    EXPECT_EQ(b.bar.tabAt({100, 5}), -1);  // above the tabs
    EXPECT_EQ(b.bar.tabAt({700, 20}), -1);
    // Drop slots start at 16 and step by w + 7; a point in no slot gives the last one.
    struct Case
    {
        QPoint pos;
        int slot;
    };
    // Slot 0 covers 16 to 215, slot 1 starts at 16 + 207 = 223 and slot 2 at 430. Column 216 falls
    // between two slots and gives 2, the last; so does (300, 40), which is in slot 1's columns but
    // one row below the tabs.
    for (const Case c : {Case{{16, 20}, 0}, Case{{215, 20}, 0}, Case{{216, 20}, 2}, Case{{223, 20}, 1},
                         Case{{430, 39}, 2}, Case{{10, 20}, 2}, Case{{900, 20}, 2}, Case{{300, 40}, 2}}) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        EXPECT_EQ(b.bar.indexAtPos(c.pos), c.slot);
    }
}

TEST(TabBar, PressSelectsOnlyWithTheLeftButtonOnATab)
{
    Bar b(3);
    QSignalSpy select(&b.bar, &CTabBar::SignalSelectChanged);
    QSignalSpy dragOut(&b.bar, &CTabBar::SignalItemDragOut);
    // A press on empty space must neither select nor arm a drag, even when the pointer then leaves
    // the bar.
    press(&b.bar, {800, 20}); // empty space
    dragTo(&b.bar, {800, 80});
    release(&b.bar, {800, 80});
    // The left button is in the held set but the right one changed, so a bar that looks at the
    // held set alone fails here.
    sendMouse(&b.bar, QEvent::MouseButtonPress, b.centre(1), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(select.count(), 0);
    EXPECT_EQ(b.bar.currentIndex(), -1);

    press(&b.bar, b.centre(2));
    // The selection changes on the press, before the release.
    EXPECT_EQ(b.bar.currentIndex(), 2);
    ASSERT_EQ(select.count(), 1);
    EXPECT_EQ(select.at(0).at(0).toInt(), 2);
    release(&b.bar, b.centre(2));
    EXPECT_EQ(dragOut.count(), 0);
}

// A dropped tab lands in the slot under the mouse, and the selection stays with its page.
TEST(TabBar, MovingATabReordersTheBar)
{
    const int nudge = QApplication::startDragDistance();
    struct Case
    {
        int from;
        int toX; // the mouse's x at release
        QStringList order;
        int current;
    };
    // With four tabs the slots start at 16, 223, 430 and 637. In the first case x is 530, inside
    // slot 2, so t0 ends up third; in the last x is 220, between slots 0 and 1, and t1 goes to the
    // end.
    const Case cases[] = {
        {0, 16 + 2 * 207 + 100, {"t1", "t2", "t0", "t3"}, 2},
        {3, 30, {"t3", "t0", "t1", "t2"}, 0},
        {1, 16 + 207 + 50, {"t0", "t1", "t2", "t3"}, 1},           // its own slot
        {1, 16 + 207 - 3, {"t0", "t2", "t3", "t1"}, 3},            // a gap: the last slot
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        Bar b(4, 1000);
        // Selected beforehand and outside the spies, so the press that follows has no selection
        // change to report.
        b.bar.SetCurrentIndex(c.from);
        QSignalSpy select(&b.bar, &CTabBar::SignalSelectChanged);
        QSignalSpy count(&b.bar, &CTabBar::SignalItemCountChanged);
        QSignalSpy dragOut(&b.bar, &CTabBar::SignalItemDragOut);
        QWidget *const page = b.pages[size_t(c.from)].get();
        const QPoint start = b.centre(c.from);
        press(&b.bar, start);
        // A move begins only once the mouse is the start distance away from the press, so this
        // step goes exactly that far, towards the target.
        dragTo(&b.bar, start + QPoint(c.toX > start.x() ? nudge : -nudge, 0));
        dragTo(&b.bar, {c.toX, 20});
        release(&b.bar, {c.toX, 20});
        EXPECT_EQ(b.labels(), c.order);
        EXPECT_EQ(b.bar.currentIndex(), c.current);
        EXPECT_EQ(b.bar.indexOfTabWidget(page), c.current);
        // Once dropped, the tabs have to be back on the regular grid of 208 pixels a step, with no
        // shift left from the move.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.bar.tabRect(i), QRect(208 * i + 8, 6, 200, 34)) << i;
        // Counts cannot be negative, so a sum of 0 shows that none of the three signals was sent.
        EXPECT_EQ(select.count() + count.count() + dragOut.count(), 0);
    }
}

TEST(TabBar, AShortMoveChangesNothing)
{
    Bar b(3);
    b.bar.SetCurrentIndex(0);
    const QPoint start = b.centre(0);
    const int nudge = QApplication::startDragDistance();
    press(&b.bar, start);
    // One pixel short of the start distance from the press, so the tab must not leave its place.
    dragTo(&b.bar, start + QPoint(nudge - 1, 0));
    EXPECT_EQ(b.bar.tabRect(0), QRect(8, 6, 200, 34));
    dragTo(&b.bar, start + QPoint(nudge - 1, 0));
    release(&b.bar, start + QPoint(nudge - 1, 0));
    EXPECT_EQ(b.labels(), QStringList({"t0", "t1", "t2"}));
}

// The bar sits right of the home button, so its place in the title bar is not its own
// coordinate system: a moved tab must stop at the bar's own right edge.
TEST(TabBar, AMovedTabStaysInsideTheBar)
{
    QWidget title;
    title.resize(1200, 40);
    auto *bar = new CTabBar(&title);
    // The bar is 1000 wide at x 60 in a title of 1200, so limits taken from the title would come
    // out differently.
    bar->setGeometry(60, 0, 1000, 40);
    QWidget pages[3];
    for (QWidget &page : pages)
        bar->AddTab(QStringLiteral("t"), false, &page, false);
    bar->SetCurrentIndex(1);
    const QPoint start = bar->tabRect(1).center();
    press(bar, start);
    dragTo(bar, {start.x() + 600, 20});
    dragTo(bar, {start.x() + 680, 20}); // still inside the 1000-px bar
    // Following the mouse freely, the tab's right edge would be at 415 + 680 = 1095; it is stopped
    // at 990.
    EXPECT_EQ(bar->tabRect(1).right(), 999 - 9);
    dragTo(bar, {1, 20});
    EXPECT_EQ(bar->tabRect(1).left(), 8);
    release(bar, {1, 20});
}

// A move interrupted by a lost release is dropped, not completed.
TEST(TabBar, APressWhoseReleaseWentElsewhereEndsAtTheNextPlainMove)
{
    Bar b(3);
    b.bar.show();
    b.bar.SetCurrentIndex(0);
    press(&b.bar, b.centre(0));
    dragTo(&b.bar, {500, 20}); // moving: the others close up around slot 2
    ASSERT_NE(b.bar.tabRect(2), QRect(424, 6, 200, 34));
    // A move with no button held is the only sign the bar gets that the press is over. It must put
    // the tabs back in their old order and not drop t0 into slot 2, where it was.
    hover(&b.bar, {500, 20}); // the button is up, yet no release came
    EXPECT_EQ(b.labels(), QStringList({"t0", "t1", "t2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.bar.tabRect(i), QRect(208 * i + 8, 6, 200, 34)) << i;
    EXPECT_TRUE(b.bar.findChild<QPushButton *>(QStringLiteral("tab_close"))->isVisible()); // hovering again
}

TEST(TabBar, DraggingOutReportsTheLastPlaceInsideOnce)
{
    Bar b(3);
    b.bar.SetCurrentIndex(0);
    QSignalSpy dragOut(&b.bar, &CTabBar::SignalItemDragOut);
    press(&b.bar, b.centre(1));
    dragTo(&b.bar, {330, 25});
    dragTo(&b.bar, {340, 30});
    // Two points outside and a release follow, yet a single signal is expected, and it carries
    // (340, 30), the last point inside, not the place of leaving.
    dragTo(&b.bar, {340, -5}); // up out of the bar
    dragTo(&b.bar, {350, -20});
    release(&b.bar, {350, -20});
    ASSERT_EQ(dragOut.count(), 1);
    EXPECT_EQ(dragOut.at(0).at(0).toInt(), 1);
    EXPECT_EQ(dragOut.at(0).at(1).toPoint(), QPoint(340, 30));
    EXPECT_EQ(b.labels(), QStringList({"t0", "t1", "t2"})); // the main window removes it
}

// Follows a hover through its stages: the close button comes at once, the bubble after a delay,
// and a click, a press or leaving hides the button again.
TEST(TabBar, HoverArmsTheCloseButtonAndTheBubble)
{
    QWidget window;
    window.resize(1000, 200);
    auto *bar = new CTabBar(&window);
    bar->setGeometry(0, 0, 1000, 40);
    QWidget page0, page1;
    bar->AddTab(QStringLiteral("plain"), false, &page0, false);
    bar->AddTab(QStringLiteral("changed"), true, &page1, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *close = bar->findChild<QPushButton *>(QStringLiteral("tab_close"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());

    hover(bar, bar->tabRect(1).center());
    EXPECT_TRUE(close->isVisible());
    // The button is 16 x 16 and starts 20 pixels left of the tab's right edge: with the edge at
    // 415 it covers columns 395 to 410.
    EXPECT_EQ(close->geometry(), QRect(bar->tabRect(1).right() - 20, 12, 16, 16));
    // The bubble is searched from the window, since it is a child of that and not of the bar.
    auto *bubble = window.findChild<BubbleTipWidget *>();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());
    // After a second of rest the bubble must still be hidden; the wait that follows allows 30
    // seconds so that a slow machine does not fail it.
    QTest::qWait(1000);
    EXPECT_FALSE(bubble->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 30000));
    EXPECT_EQ(bubble->findChild<QLabel *>(QStringLiteral("label_text"))->text(), "changed[*]");

    QSignalSpy closeTab(bar, &CTabBar::SignalCloseTab);
    close->click();
    ASSERT_EQ(closeTab.count(), 1);
    EXPECT_EQ(closeTab.at(0).at(0).toInt(), 1);
    EXPECT_EQ(bar->count(), 2); // the main window removes it
    EXPECT_FALSE(close->isVisible());
    EXPECT_FALSE(bubble->isVisible());

    hover(bar, bar->tabRect(0).center());
    EXPECT_TRUE(close->isVisible());
    press(bar, bar->tabRect(0).center());
    EXPECT_FALSE(close->isVisible());
    release(bar, bar->tabRect(0).center());

    hover(bar, bar->tabRect(1).center());
    // Leaving must also cancel a bubble that is still pending, which is why the test waits again
    // before it looks.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_FALSE(close->isVisible());
    QTest::qWait(1700);
    EXPECT_FALSE(bubble->isVisible());
}

// A removal made elsewhere (a menu, a closed document) must not leave the close button armed
// over whichever tab now carries the hovered index.
TEST(TabBar, RemovalDisarmsTheCloseButton)
{
    Bar b(3);
    b.bar.show();
    auto *close = b.bar.findChild<QPushButton *>(QStringLiteral("tab_close"));
    hover(&b.bar, b.centre(2));
    ASSERT_TRUE(close->isVisible());
    b.bar.RemoveTab(2);
    EXPECT_FALSE(close->isVisible());
    QSignalSpy closeTab(&b.bar, &CTabBar::SignalCloseTab);
    // The slot is called directly, since a user cannot click the hidden button; with no tab armed
    // it must send nothing.
    b.bar.SlotClickedClose();
    EXPECT_EQ(closeTab.count(), 0);
}

// A request over a tab selects it and is passed on; one over empty space does nothing.
TEST(TabBar, ContextMenuSelectsTheTabAndReportsTheGlobalPoint)
{
    Bar b(2);
    QSignalSpy menu(&b.bar, &CTabBar::SignalContextMenu);
    // The global point does not match the local one: the signal must carry the point from the
    // event, not one worked out from the bar's position.
    QContextMenuEvent onTab(QContextMenuEvent::Mouse, b.centre(1), QPoint(1234, 567));
    QApplication::sendEvent(&b.bar, &onTab);
    QContextMenuEvent offTab(QContextMenuEvent::Mouse, QPoint(900, 20), QPoint(1, 1));
    QApplication::sendEvent(&b.bar, &offTab);
    EXPECT_EQ(b.bar.currentIndex(), 1);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), QPoint(1234, 567));
}

TEST(TabBar, BothSkinsStyleTheBar)
{
    struct Case
    {
        const char *skin;
        QColor hover, pressed, normalText, hoverText, separator;
    };
    const Case cases[] = {
        {"Light", QColor("#D9DBE0"), QColor("#FFFFFF"), QColor("#4E515C"), QColor("#1A1B1F"), QColor(0, 0, 0, 30)},
        {"Dark", QColor(255, 255, 255, 25), QColor("#28292E"), QColor(255, 255, 255, 197), QColor(255, 255, 255, 245),
         QColor(255, 255, 255, 25)},
    };
    const QString before = TRApplication::CurrentSkin();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skin);
        TRApplication::SetCurrentSkin(QString::fromLatin1(c.skin));
        CTabBar bar;
        // Polishing applies the skin to a bar that has not been shown.
        bar.ensurePolished();
        EXPECT_EQ(bar.hoverColor(), c.hover);
        EXPECT_EQ(bar.pressedColor(), c.pressed);
        EXPECT_EQ(bar.normalTextColor(), c.normalText);
        EXPECT_EQ(bar.hoverTextColor(), c.hoverText);
        EXPECT_EQ(bar.separatorColor(), c.separator);
        EXPECT_EQ(bar.font().pixelSize(), 12);
        QString icon = bar.closeIcon();
        ASSERT_TRUE(icon.startsWith("url(") && icon.endsWith(")")) << icon.toStdString();
        // Cuts off the four characters of "url(" and the closing bracket: "url(:/x.png)" has 12
        // characters, and the 7 from index 4 are ":/x.png". A path that does not load gives a null
        // pixmap.
        EXPECT_FALSE(QPixmap(icon.mid(4, icon.size() - 5)).isNull()) << icon.toStdString();
    }
    TRApplication::SetCurrentSkin(before);
}

namespace {

// Paints a bar with plain opaque colours so that pixels tell shapes and separators apart.
QImage paintBar(Bar &b)
{
    b.bar.ensurePolished(); // the skin's colours first, then ours
    b.bar.setHoverColor(Qt::green);
    b.bar.setPressedColor(Qt::white);
    b.bar.setSeparatorColor(Qt::red);
    b.bar.setAutoFillBackground(true);
    QPalette palette = b.bar.palette();
    palette.setColor(QPalette::Window, Qt::black);
    b.bar.setPalette(palette);
    return b.bar.grab().toImage();
}

} // namespace

TEST(TabBar, SeparatorsAndShapes)
{
    struct Case
    {
        int current;
        bool leftSeparator;
        QList<bool> rightSeparators; // after tabs 0, 1, 2
    };
    // The selected tab has no separator at either side: with tab 1 selected, those after tabs 0
    // and 1 are missing and the one after tab 2 stays.
    for (const Case &c : {Case{-1, false, {true, true, true}}, Case{0, false, {false, true, true}},
                         Case{1, true, {false, false, true}}, Case{2, true, {true, false, false}}}) {
        SCOPED_TRACE(c.current);
        Bar b(3);
        b.bar.SetCurrentIndex(c.current);
        const QImage image = paintBar(b);
        EXPECT_EQ(image.pixelColor(4, 20) == Qt::red, c.leftSeparator);
        for (int i = 0; i < 3; ++i) {
            // The selected tab paints its own right separator underneath itself.
            const bool expected = c.rightSeparators.at(i);
            // Four pixels past a tab's right edge is the middle of the 8-pixel gap, where the
            // separator runs.
            EXPECT_EQ(image.pixelColor(b.bar.tabRect(i).right() + 4, 20) == Qt::red, expected) << i;
        }
        // The selected shape spreads past its rectangle at the bottom, so column left - 3 is white
        // in row 39, while its rounded top leaves the corner pixel black.
        if (c.current >= 0) {
            const QRect r = b.bar.tabRect(c.current);
            EXPECT_EQ(image.pixelColor(r.left() + 3, 36), Qt::white); // body
            EXPECT_EQ(image.pixelColor(r.left() - 3, 39), Qt::white); // left foot
            EXPECT_EQ(image.pixelColor(r.left(), 6), Qt::black);      // rounded corner
        }
    }
}

TEST(TabBar, HoveredTabIsFilledShortOfTheBottom)
{
    Bar b(3);
    b.bar.SetCurrentIndex(0);
    hover(&b.bar, b.centre(2));
    const QImage image = paintBar(b);
    const QRect r = b.bar.tabRect(2);
    EXPECT_EQ(image.pixelColor(r.left() + 30, 30), Qt::green);
    EXPECT_EQ(image.pixelColor(r.left() + 30, 36), Qt::black); // rows below B - 6 stay open
    EXPECT_NE(image.pixelColor(b.bar.tabRect(1).left() + 30, 30), Qt::green);
}

// Writes pictures of a bar with 1, 5 and 20 tabs for viewing by eye; the look itself is not
// compared with anything.
TEST(TabBar, Screenshots)
{
    for (int tabs : {1, 5, 20}) {
        QWidget title;
        title.setObjectName(QStringLiteral("title_bar_shot"));
        title.setAutoFillBackground(true);
        QPalette palette = title.palette();
        palette.setColor(QPalette::Window, QColor("#F5F5F5"));
        title.setPalette(palette);
        title.resize(1000, 80);
        auto *bar = new CTabBar(&title);
        bar->setGeometry(0, 0, 1000, 40);
        auto *page = new QWidget(&title); // the page area under the bar, as in a window
        page->setAutoFillBackground(true);
        QPalette white = page->palette();
        white.setColor(QPalette::Window, Qt::white);
        page->setPalette(white);
        page->setGeometry(0, 40, 1000, 40);
        std::vector<std::unique_ptr<QWidget>> pages;
        for (int i = 0; i < tabs; ++i) {
            pages.push_back(std::make_unique<QWidget>());
            bar->AddTab(i == 1 ? QStringLiteral("A rather long document name for the second tab.pdf")
                               : QStringLiteral("Document %1.pdf").arg(i + 1),
                        i % 3 == 2, pages.back().get(), false);
        }
        bar->SetCurrentIndex(tabs > 1 ? 1 : 0);
        title.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
        if (tabs > 3)
            hover(bar, bar->tabRect(3).center());
        QApplication::processEvents();
        const QImage shot = title.grab().toImage();
        EXPECT_TRUE(shot.save(outputDir() + QStringLiteral("/tab-bar-%1.png").arg(tabs)));
    }
}

// The pointer really moves here, so Qt's own enter and leave events decide.
TEST(TabBar, TheCloseButtonIsPartOfTheBar)
{
    QWidget window;
    window.setGeometry(50, 50, 1000, 120);
    auto *bar = new CTabBar(&window);
    bar->setGeometry(0, 0, 1000, 40);
    QWidget page0, page1;
    bar->AddTab(QStringLiteral("a"), false, &page0, true);
    bar->AddTab(QStringLiteral("b"), false, &page1, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *close = bar->findChild<QPushButton *>(QStringLiteral("tab_close"));
    QSignalSpy closeTab(bar, &CTabBar::SignalCloseTab);

    QCursor::setPos(bar->mapToGlobal(bar->tabRect(1).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 30000));
    // The pointer passes from the bar onto its child button, which must not count as leaving the
    // bar.
    QCursor::setPos(close->mapToGlobal(close->rect().center()));
    QTest::qWait(100);
    EXPECT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_EQ(closeTab.count(), 1);
    EXPECT_EQ(closeTab.at(0).at(0).toInt(), 1);

    QCursor::setPos(bar->mapToGlobal(bar->tabRect(0).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 30000));
    QCursor::setPos(window.mapToGlobal(QPoint(500, 100))); // below the bar, inside the window
    EXPECT_TRUE(QTest::qWaitFor([&] { return !close->isVisible(); }, 30000));
}

// The bubble is a child of the window while the bar sits deeper in it (inside the title bar,
// right of the home button): its tip must land under the tab in window coordinates.
TEST(TabBar, BubblePointsAtTheTabFromInsideATitleBar)
{
    QWidget window;
    window.resize(1100, 200);
    auto *title = new QWidget(&window);
    title->setGeometry(0, 30, 1100, 40);
    auto *bar = new CTabBar(title);
    bar->setGeometry(60, 0, 1000, 40);
    QWidget page;
    bar->AddTab(QStringLiteral("name"), false, &page, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    hover(bar, bar->tabRect(0).center());
    auto *bubble = window.findChild<BubbleTipWidget *>();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->parentWidget(), &window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 30000));
    const QRect tab = bar->tabRect(0);
    // mapTo() adds both offsets: the tab's middle is 107, plus 60 for the bar gives 167, and 45
    // plus 30 for the title gives 75.
    const QPoint tip = bar->mapTo(&window, QPoint((tab.left() + tab.right()) / 2, 45));
    // Pointer up, 90 px along the top edge, triangle 16 x 8, content offset (12, 20).
    EXPECT_EQ(bubble->pos(), QPoint(tip.x() - 90 - 8 - 12, tip.y() + 8 - 20));
    EXPECT_EQ(bar->IndexOfScreen(), 0);
    EXPECT_TRUE(window.grab().save(outputDir() + QStringLiteral("/tab-bubble.png")));
}

// --- drag data -------------------------------------------------------------------------

TEST(TabDragData, WritesTheFourFormatsByteExact)
{
    QWidget page;
    struct Case
    {
        QString text;
        bool dirty;
        QByteArray mark;
    };
    for (const Case &c : {Case{QStringLiteral("Straße ✓.pdf"), true, QByteArray(1, '\x01')},
                          Case{QString(), false, QByteArray(1, '\x00')}}) {
        std::unique_ptr<QMimeData> mime(CTabDragData(c.text, c.dirty, &page).CreateMimeData());
        EXPECT_EQ(mime->formats(), QStringList({"com_tavrin_tab_drag", "application/x-qwidget-bool", "text/plain",
                                                "application/x-qwidget-pointer"}));
        EXPECT_EQ(mime->data("com_tavrin_tab_drag"), QByteArray("tavrin"));
        EXPECT_EQ(mime->data("application/x-qwidget-bool"), c.mark);
        EXPECT_EQ(mime->data("text/plain"), c.text.toUtf8());
        const QByteArray pointer = mime->data("application/x-qwidget-pointer");
        // The address travels as its eight raw bytes; memcpy() reads them back without needing the
        // buffer to be aligned.
        ASSERT_EQ(pointer.size(), 8);
        QWidget *value = nullptr;
        std::memcpy(&value, pointer.constData(), 8);
        EXPECT_EQ(value, &page);

        CTabDragData back;
        ASSERT_TRUE(CTabDragData::Read(mime.get(), &back));
        EXPECT_EQ(back.text, c.text);
        EXPECT_EQ(back.dirty, c.dirty);
        EXPECT_EQ(back.widget, &page);
    }
}

namespace {

// Gives the address itself as bytes, not what it points to. At most 8 bytes are read from p; a
// larger size, such as 9, leaves zeros at the end.
QByteArray pointerBytes(const void *p, int size = 8)
{
    QByteArray bytes(size, '\0');
    std::memcpy(bytes.data(), &p, size_t(std::min(size, 8)));
    return bytes;
}

} // namespace

// Data without the brand, or without a non-null address of exactly eight bytes, is refused.
TEST(TabDragData, RefusesIncompleteOrForeignData)
{
    QWidget page;
    struct Case
    {
        const char *what;
        bool brand;
        QByteArray pointer; // null: format absent
        bool taken;
    };
    const Case cases[] = {
        {"complete", true, pointerBytes(&page), true},
        {"no brand", false, pointerBytes(&page), false},
        {"no pointer", true, QByteArray(), false},
        {"empty pointer", true, QByteArray(""), false},
        {"seven bytes", true, pointerBytes(&page).left(7), false},
        {"nine bytes", true, pointerBytes(&page, 9), false},
        {"null pointer", true, pointerBytes(nullptr), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        if (c.brand)
            mime.setData("com_tavrin_tab_drag", "tavrin");
        // A null array leaves the format out, while QByteArray("") is empty but not null and is
        // set, so absent and empty are tested apart.
        if (!c.pointer.isNull())
            mime.setData("application/x-qwidget-pointer", c.pointer);
        CTabDragData data(QStringLiteral("kept"), true, nullptr);
        EXPECT_EQ(CTabDragData::Read(&mime, &data), c.taken);
        if (c.taken) {
            // Mark and label are optional: absent, they read as false and empty.
            EXPECT_FALSE(data.dirty);
            EXPECT_TRUE(data.text.isEmpty());
        } else {
            EXPECT_EQ(data.text, "kept"); // a refusal leaves the output alone
        }
    }

    QMimeData withNul;
    CTabDragData(QStringLiteral("x"), false, &page).Write(&withNul);
    // The length 9 is given because the array would otherwise end at the zero byte; reading has to
    // stop there, so the tail is lost.
    withNul.setData("text/plain", QByteArray("name\0tail", 9));
    withNul.setData("application/x-qwidget-bool", QByteArray());
    CTabDragData data;
    ASSERT_TRUE(CTabDragData::Read(&withNul, &data));
    EXPECT_EQ(data.text, "name");
    EXPECT_FALSE(data.dirty);
}

// --- drops ---------------------------------------------------------------------------

namespace {

struct DropResult
{
    bool entered = false;
    bool taken = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Sends a drag-enter and then a drop to the middle of the bar. The drop is sent even when entering
// was refused, so that its own check is tested too.
DropResult sendDrop(CTabBar *bar, const QMimeData *mime)
{
    DropResult result;
    const QPoint at = bar->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &enter);
    result.entered = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &drop);
    result.taken = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

std::unique_ptr<QMimeData> tabData(QWidget *widget, const QString &text = QStringLiteral("Moved.pdf"),
                                   bool dirty = true)
{
    return std::unique_ptr<QMimeData>(CTabDragData(text, dirty, widget).CreateMimeData());
}

} // namespace

// The page travels as a raw address: a drop may hand it on only when it names a live page
// of this process that no bar holds at that moment.
TEST(TabBarDrop, TakesOnlyLoosePagesOfThisProcess)
{
    QWidget window;
    window.resize(1000, 100);
    auto *bar = new CTabBar(&window);
    bar->setGeometry(0, 0, 1000, 40);
    auto *other = new CTabBar(&window);
    other->setGeometry(0, 50, 1000, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QWidget loose, held, stranger;
    bar->AddTab(QStringLiteral("Loose.pdf"), true, &loose, true);
    bar->RemoveTab(0); // as the dragging window does before the drag starts
    other->AddTab(QStringLiteral("Held.pdf"), false, &held, true);
    // The address is kept as a number, since the widget is destroyed at the end of the block.
    quintptr goneAddress = 0;
    {
        QWidget gone;
        other->AddTab(QStringLiteral("Gone.pdf"), false, &gone, false);
        // Index 1, as the held page is tab 0 of this bar. Removing it first makes the page a loose
        // one, so that only its destruction sets it apart.
        other->RemoveTab(1);
        goneAddress = reinterpret_cast<quintptr>(&gone);
    }
    EXPECT_TRUE(CTabBar::IsLiveTabPage(&loose));
    EXPECT_FALSE(CTabBar::IsLiveTabPage(&stranger));

    QSignalSpy dragIn(bar, &CTabBar::SignalItemDragIn);

    // From another process: Qt reports no source, so nothing is taken even with good data.
    const auto good = tabData(&loose);
    const DropResult foreign = sendDrop(bar, good.get());
    EXPECT_FALSE(foreign.entered);
    EXPECT_FALSE(foreign.taken);
    EXPECT_EQ(dragIn.count(), 0);

    struct Case
    {
        const char *what;
        std::unique_ptr<QMimeData> mime;
        bool entered;
        bool taken;
    };
    // The three middle cases are let in and then refused: within the process the brand is enough
    // to enter, and the page is judged at the drop.
    std::vector<Case> cases;
    cases.push_back({"loose page", tabData(&loose), true, true});
    cases.push_back({"page still in a bar", tabData(&held), true, false});
    cases.push_back({"widget never a tab", tabData(&stranger), true, false});
    cases.push_back({"destroyed page", tabData(reinterpret_cast<QWidget *>(goneAddress)), true, false});
    auto unbranded = tabData(&loose);
    unbranded->removeFormat(QStringLiteral("com_tavrin_tab_drag"));
    cases.push_back({"no brand", std::move(unbranded), false, false});

    std::vector<DropResult> results;
    // This drag exists to give the events a source in this process; its own data is empty and the
    // cases are sent by hand.
    QDrag drag(&window);
    drag.setMimeData(new QMimeData);
    // exec() blocks in an event loop of its own, so the cases are run from a timer that fires in
    // there; cancel() then ends the drag.
    QTimer::singleShot(0, &window, [&]() {
        for (const Case &c : cases)
            results.push_back(sendDrop(bar, c.mime.get()));
        QDrag::cancel();
    });
    QTimer::singleShot(5000, &window, [] { QDrag::cancel(); }); // never hang on a stuck drag
    drag.exec(Qt::MoveAction);

    // Fails here if the timer did not run, before the loop reads past the end of results.
    ASSERT_EQ(results.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(results[i].entered, cases[i].entered);
        EXPECT_EQ(results[i].taken, cases[i].taken);
        if (cases[i].taken) {
            EXPECT_EQ(results[i].action, Qt::MoveAction);
        }
    }
    ASSERT_EQ(dragIn.count(), 1);
    EXPECT_EQ(dragIn.at(0).at(0).toString(), "Moved.pdf");
    EXPECT_TRUE(dragIn.at(0).at(1).toBool());
    EXPECT_EQ(dragIn.at(0).at(2).value<QWidget *>(), &loose);
    EXPECT_EQ(bar->count(), 0); // the main window adds the page
}

// --- the tab list the bar owns -------------------------------------------------------

#include "CTabListWidget.h"

#include <QListView>
#include <QScreen>

namespace {

QStringList listLabels(CTabBar &bar)
{
    QStringList out;
    auto *view = bar.findChild<QListView *>(QStringLiteral("list_view"));
    // A missing list gives a text that matches no label, so it cannot pass for an empty list.
    if (!view || !view->model())
        return {QStringLiteral("<no list>")};
    for (int row = 0; row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data(Qt::UserRole + 1).toString();
    return out;
}

} // namespace

TEST(TabBarList, KeepsInStepWithTheTabs)
{
    Bar b(4);
    b.bar.SetCurrentIndex(0);
    EXPECT_EQ(listLabels(b.bar), b.labels());
    b.bar.SetCurrentIndexText(1, QStringLiteral("renamed"));
    EXPECT_EQ(listLabels(b.bar), b.labels());

    press(&b.bar, b.centre(0));
    dragTo(&b.bar, b.centre(0) + QPoint(QApplication::startDragDistance(), 0));
    dragTo(&b.bar, {16 + 2 * 207 + 100, 20});
    release(&b.bar, {16 + 2 * 207 + 100, 20});
    ASSERT_EQ(b.labels(), QStringList({"renamed", "t2", "t0", "t3"}));
    EXPECT_EQ(listLabels(b.bar), b.labels());

    b.bar.RemoveTab(1);
    EXPECT_EQ(listLabels(b.bar), b.labels());

    // An unsaved document is marked in the list as on its tab.
    const QString name = b.labels().value(1);
    b.bar.SetCurrentIndexDirty(1, true);
    // The list writes the mark as " *", unlike the "[*]" of the bar's window-title form.
    EXPECT_EQ(listLabels(b.bar).value(1), name + QStringLiteral(" *"));
    b.bar.SetCurrentIndexText(1, QStringLiteral("named"));
    EXPECT_EQ(listLabels(b.bar).value(1), QStringLiteral("named *"));
    b.bar.SetCurrentIndexDirty(1, false);
    EXPECT_EQ(listLabels(b.bar).value(1), QStringLiteral("named"));
    b.pages.push_back(std::make_unique<QWidget>());
    b.bar.AddTab(QStringLiteral("new"), true, b.pages.back().get(), false);
    EXPECT_EQ(listLabels(b.bar).last(), QStringLiteral("new *"));
}

TEST(TabBarList, RowChoicesReachTheBarQueued)
{
    Bar b(3);
    auto *list = b.bar.findChild<CTabListWidget *>();
    ASSERT_NE(list, nullptr);
    QSignalSpy select(&b.bar, &CTabBar::SignalSelectChanged);
    QSignalSpy closeTab(&b.bar, &CTabBar::SignalCloseTab);
    // The list's signals are sent directly, in place of clicks on its rows.
    emit list->SignalCurrentChanged(2);
    emit list->SignalCloseCurrent(1);
    EXPECT_EQ(select.count() + closeTab.count(), 0); // after the list's own handling
    QApplication::processEvents();
    EXPECT_EQ(b.bar.currentIndex(), 2);
    ASSERT_EQ(closeTab.count(), 1);
    EXPECT_EQ(closeTab.at(0).at(0).toInt(), 1);
    EXPECT_EQ(b.bar.count(), 3); // the main window closes the tab
}

TEST(TabBarList, OpensUnderTheCountButtonInsideTheScreens)
{
    QWidget window;
    window.setGeometry(100, 100, 1000, 200);
    auto *bar = new CTabBar(&window);
    bar->setGeometry(0, 0, 900, 40);
    auto *button = new QPushButton(QStringLiteral("3"), &window);
    button->setObjectName(QStringLiteral("tab_num"));
    button->setGeometry(920, 8, 40, 24);
    QObject::connect(button, &QPushButton::clicked, bar, &CTabBar::SlotClickedNum);
    QWidget pages[3];
    for (QWidget &page : pages)
        bar->AddTab(QStringLiteral("t"), false, &page, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *list = bar->findChild<CTabListWidget *>();
    ASSERT_NE(list, nullptr);

    button->click();
    ASSERT_TRUE(list->isVisible());
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    // The button is 24 high, so 26 below its top leaves 2 pixels between button and list.
    QPoint expected = button->mapToGlobal(QPoint(0, 26));
    expected.setX(std::min(expected.x(), screens.right() - list->width()));
    EXPECT_EQ(list->pos(), expected);
    list->hide();

    // The button is then about 60 pixels from the right edge and 52 from the bottom.
    window.move(screens.right() - 980, screens.bottom() - 60); // the list would run off the screen
    QApplication::processEvents();
    button->click();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->geometry().right(), screens.right());
    EXPECT_LE(list->geometry().bottom(), screens.bottom());
    list->hide();
}

// The arrows show up when the strip gets too narrow and scroll it by 20 pixels a click.
TEST(ScrollWidget, ArrowsOnlyWhenTheStripIsTooWide)
{
    CScrollWidget strip;
    strip.resize(2000, 60);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // Only direct children are taken, so that buttons inside the scroll area do not count.
    const auto buttons = strip.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(buttons[0]->isVisible() || buttons[1]->isVisible());

    strip.resize(300, 60);
    QApplication::processEvents();
    EXPECT_TRUE(buttons[0]->isVisible() && buttons[1]->isVisible());
    QScrollBar *scroll = strip.findChild<QScrollArea *>()->horizontalScrollBar();
    buttons[1]->click();
    EXPECT_EQ(scroll->value(), 20);
    // From 20 the first click reaches 0, and the second must not go below it.
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_EQ(scroll->value(), 0);
}
