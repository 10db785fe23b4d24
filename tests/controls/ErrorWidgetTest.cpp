/*
 * Checks the error message widget in three stages: its initial structure, how the message label is
 * sized for short and long texts, and how it fades in and hides itself. Inner labels, animation
 * and timer are found as children of the widget. The sizing test needs the maximum width set
 * before the text, because only then does the text decide between shrinking and wrapping. The last
 * test runs in real time and follows the order fade, countdown, restart, cancel and hide.
 */
#include "TestSupport.h"

#include "CErrorWidget.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using testsupport::waitFor;

namespace {

// Limiting the search to direct children keeps timers owned by nested objects out of the result.
QTimer *hideTimer(CErrorWidget &widget)
{
    return widget.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TEST(CErrorWidgetTest, Structure)
{
    CErrorWidget widget;
    auto *layout = widget.findChild<QHBoxLayout *>("main_layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(8, 8, 8, 8));
    EXPECT_EQ(layout->spacing(), 8);
    EXPECT_EQ(layout->sizeConstraint(), QLayout::SetFixedSize);
    auto *icon = widget.findChild<QLabel *>("label_icon");
    auto *message = widget.findChild<QLabel *>("label_message");
    ASSERT_TRUE(icon && message);
    EXPECT_TRUE(icon->isHidden());
    EXPECT_EQ(icon->size(), QSize(16, 16));
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);

    // Before a maximum width is set the label keeps its wrapping.
    widget.SetErrText("Something went wrong");
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->text(), "Something went wrong");

    // A fixed width goes to the message label, not the outer widget, and also switches the
    // alignment from left to centred.
    widget.SetWidgetFixedWidth(200);
    EXPECT_EQ(message->alignment(), Qt::AlignCenter);
    EXPECT_EQ(message->width(), 200);
    widget.SetErrLabelWrap(false);
    EXPECT_FALSE(message->wordWrap());
}

TEST(CErrorWidgetTest, ShortMessagesShrinkLongOnesWrapAtTheMaximum)
{
    CErrorWidget widget;
    auto *message = widget.findChild<QLabel *>("label_message");
    widget.SetWidgetMaxWidth(480);
    EXPECT_EQ(message->maximumWidth(), 480);

    widget.SetErrText("Short");
    EXPECT_FALSE(message->wordWrap());
    EXPECT_EQ(message->minimumWidth(), 0);
    EXPECT_EQ(message->maximumWidth(), 480);
    widget.show();
    widget.adjustSize();
    const int shortWidth = widget.width();
    EXPECT_LT(shortWidth, 200);

    // 1500 pixels is more than three full lines of 480 (1440), so the wrapped text needs at least
    // four lines. The height check below relies on this.
    QString longText;
    while (QFontMetrics(message->font()).horizontalAdvance(longText) < 1500)
        longText += "word ";
    widget.SetErrText(longText);
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->minimumWidth(), 480);
    EXPECT_EQ(message->maximumWidth(), 480);
    widget.adjustSize();
    // The label's 480 plus the left and right margins of 8 gives 496; the hidden icon adds neither
    // width nor spacing.
    EXPECT_EQ(widget.width(), 480 + 16);
    EXPECT_GT(widget.height(), 3 * QFontMetrics(message->font()).height());
}

TEST(CErrorWidgetTest, AnimatedShowFadesInAndHidesFiveSecondsLater)
{
    CErrorWidget widget;
    widget.ShowAnimation(true);
    EXPECT_TRUE(widget.isVisible());
    auto *animation = widget.findChild<QAbstractAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->totalDuration(), 400);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget.graphicsEffect());
    // No events have run since the fade began, so it cannot have finished yet.
    EXPECT_LT(effect->opacity(), 1.0);
    ASSERT_TRUE(waitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }, 30000));
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);

    QTimer *timer = hideTimer(widget);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_TRUE(timer->isActive());

    // A second show restarts the countdown.
    // (The timer is coarse: its remaining time is accurate to about 5 %.)
    QTest::qWait(1000);
    // After a second of waiting at most about 4000 ms remain, while a restart brings back about
    // 5000. The required gain of 300 stays well below that difference, despite the coarse timer.
    const int before = timer->remainingTime();
    widget.ShowAnimation(true);
    EXPECT_GT(timer->remainingTime(), before + 300);

    // A plain show cancels the pending hide.
    widget.ShowAnimation(false);
    EXPECT_FALSE(timer->isActive());

    widget.ShowAnimation(true);
    // Restarting the widget's own timer with 10 ms keeps its connection to the hiding code and
    // spares the five-second wait.
    timer->start(10);
    ASSERT_TRUE(waitFor([&] { return widget.isHidden(); }, 30000));
}
