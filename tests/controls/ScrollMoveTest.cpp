/*
 * Checks the fixed-size marks, the scrolling box and the draggable line frame on real widgets.
 * Child widgets are looked up by object name or type, so a renamed child makes these tests fail.
 * The scroll box settles through the event loop, so its tests wait before they read the buttons.
 * Mouse events for the line frame are sent directly and take effect before the next statement. The
 * drag test is one sequence: a step starts from the position that the step before left.
 */
#include "TestSupport.h"

#include "CHScrollBox.h"
#include "CMoveableFrame.h"
#include "PointMarks.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using testsupport::waitFor;

namespace {

QWidget *content(int width)
{
    // Created without a parent, so the caller has to pass it on to an owner.
    auto *widget = new QWidget;
    widget->setMinimumWidth(width);
    return widget;
}

} // namespace

TEST(PointMarksTest, NamesAndSizes)
{
    QWidget parent;
    struct Case {
        QLabel *label;
        const char *name;
        QSize size;
    };
    const Case cases[] = {
        {CreatePointEx(&parent), "label_point_ex", {16, 16}},
        {CreatePoint(&parent), "label_point", {5, 5}},
        {CreateHPoint(&parent), "label_point", {24, 4}},
        {CreateVPoint(&parent), "label_point", {4, 21}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.label->objectName(), c.name);
        EXPECT_EQ(c.label->minimumSize(), c.size);
        EXPECT_EQ(c.label->maximumSize(), c.size);
        EXPECT_EQ(c.label->parentWidget(), &parent);
    }
}

TEST(CHScrollBoxTest, ButtonsShowOnlyForWideContent)
{
    CHScrollBox box;
    auto *left = box.findChild<QPushButton *>("button_left");
    auto *right = box.findChild<QPushButton *>("button_right");
    auto *area = box.findChild<QScrollArea *>();
    ASSERT_TRUE(left && right && area);
    EXPECT_EQ(left->size(), QSize(28, 28));
    EXPECT_TRUE(area->widgetResizable());
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    box.resize(300, 40);
    box.show();
    QWidget *narrow = content(150);
    box.SetContentWidget(narrow);
    // No change is expected here, so there is no condition to wait for; the pause lets pending
    // resize and layout events run.
    QTest::qWait(20);
    EXPECT_TRUE(left->isHidden());
    EXPECT_TRUE(right->isHidden());

    narrow->setMinimumWidth(900);
    // One pixel wider than before, because setting the same size again would send no resize event.
    box.resize(301, 40);
    ASSERT_TRUE(waitFor([&] { return !left->isHidden() && !right->isHidden(); }, 30000));

    // Scrolling by 20 pixels, clamped at the start.
    QScrollBar *bar = area->horizontalScrollBar();
    // A range above 100 leaves room for both steps to the right, so the 40 below cannot be a value
    // cut off at the end.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 100; }, 30000));
    left->click();
    EXPECT_EQ(bar->value(), 0);
    right->click();
    right->click();
    EXPECT_EQ(bar->value(), 40);
    left->click();
    EXPECT_EQ(bar->value(), 20);
}

TEST(CHScrollBoxTest, NarrowBoxNeverChangesTheButtons)
{
    CHScrollBox box;
    box.resize(90, 40);
    box.show();
    box.SetContentWidget(content(900));
    QTest::qWait(30);
    EXPECT_TRUE(box.findChild<QPushButton *>("button_left")->isHidden());
}

TEST(CMoveableFrameTest, DragStaysInsideTheParent)
{
    QWidget parent;
    parent.resize(400, 300);
    CMoveableFrame frame(CMoveableFrame::Horizontal, &parent);
    EXPECT_EQ(frame.cursor().shape(), Qt::SplitVCursor);
    EXPECT_TRUE(frame.hasMouseTracking());
    frame.setGeometry(50, 100, 200, 10);
    QSignalSpy clicked(&frame, &CMoveableFrame::SignalFrameClicked);
    QSignalSpy released(&frame, &CMoveableFrame::SignalFrameRelease);

    // Subtracts the frame's position at the time of the call, so the points stay in parent
    // coordinates while the frame moves.
    auto send = [&](QEvent::Type type, QPoint inParent, Qt::MouseButton button, Qt::MouseButtons buttons) {
        testsupport::sendMouse(&frame, type, inParent - frame.pos(), button, buttons);
    };
    send(QEvent::MouseButtonPress, {60, 105}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {80, 150}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {80, 150}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(frame.pos(), QPoint(50, 100));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(released.count(), 0);

    // Grabs the frame at its own point (10, 5), so a mouse at (70, 145) puts its corner at (60,
    // 140).
    send(QEvent::MouseButtonPress, {60, 105}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    send(QEvent::MouseMove, {70, 145}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(frame.pos(), QPoint(60, 140));
    send(QEvent::MouseMove, {-100, -100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(frame.pos(), QPoint(0, 0));
    // The corner would go to (990, 995); it is cut to 400 - 200 = 200 and 300 - 10 = 290, the last
    // place where the whole frame fits.
    send(QEvent::MouseMove, {1000, 1000}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(frame.geometry(), QRect(200, 290, 200, 10));
    send(QEvent::MouseButtonRelease, {1000, 1000}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(released.count(), 1);
    send(QEvent::MouseMove, {0, 0}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame.geometry(), QRect(200, 290, 200, 10));
}

TEST(CMoveableFrameTest, DashedGuideLineThroughTheMiddle)
{
    QWidget parent;
    CMoveableFrame horizontal(CMoveableFrame::Horizontal, &parent);
    horizontal.resize(40, 9);
    QImage image = horizontal.grab().toImage();
    // Row 5 of rows 0 to 8. The vertical frame is 9 wide, so the same number serves there as the
    // column.
    const int row = (9 - 1) / 2 + 1;
    EXPECT_EQ(image.pixelColor(1, row), QColor("#07BE8B"));
    EXPECT_NE(image.pixelColor(1, 0), QColor("#07BE8B"));

    CMoveableFrame vertical(CMoveableFrame::Vertical, &parent);
    EXPECT_EQ(vertical.cursor().shape(), Qt::SplitHCursor);
    vertical.resize(9, 40);
    vertical.SetHighlight(true);
    image = vertical.grab().toImage();
    EXPECT_EQ(image.pixelColor(row, 1), QColor("#0A6DE1"));
}
