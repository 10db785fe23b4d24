/*
 * Checks where bubbles and popups appear, what they paint and when they close. Most tests build a
 * widget, set its properties, send it enter, leave or deactivate events directly and read the
 * resulting state, so the real mouse is not needed. The bubble tests come first, since the
 * button's tip is placed by the same arithmetic. The popup tests run the event loop where a timer
 * or a late signal matters.
 */
#include "TestSupport.h"

#include "BubbleTip.h"
#include "BubbleWidget.h"
#include "CBubbleButton.h"
#include "CPopupBox.h"
#include "CPopupWidget.h"
#include "CShadowWidget.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

using testsupport::sendEnter;
using testsupport::sendLeave;
using testsupport::waitFor;

TEST(BubbleWidgetTest, MyMovePutsTheTipOnThePoint)
{
    QWidget parent;
    parent.resize(800, 600);
    BubbleWidget bubble(true, &parent);
    auto *content = new QWidget;
    // Right and Bottom subtract the content's width or height, so the size has to be known.
    content->setFixedSize(100, 60);
    bubble.SetContentWidget(content, QPoint(12, 20));
    EXPECT_EQ(content->parentWidget(), &bubble);

    // Defaults: start 48, triangle 16 x 8.
    struct Case {
        BubbleWidget::Derection direction;
        QPoint expected;
    };
    const int x = 400, y = 300;
    // The pointer's tip lands on (400, 300). For Left, x is 400 + 8 - 12 = 396: the panel starts
    // one triangle height to the right, less the content's offset in the bubble. The y is 300 - 48
    // - 8 - 20 = 224, where 48 + 8 reaches the middle of the 16-wide base.
    const Case cases[] = {
        {BubbleWidget::Left, {x + 8 - 12, y - 48 - 8 - 20}},
        {BubbleWidget::Right, {x - 8 - 100 - 12, y - 48 - 8 - 20}},
        {BubbleWidget::Top, {x - 48 - 8 - 12, y + 8 - 20}},
        {BubbleWidget::Bottom, {x - 48 - 8 - 12, y - 8 - 60 - 20}},
    };
    for (const Case &c : cases) {
        bubble.setDerection(c.direction);
        bubble.myMove(x, y);
        EXPECT_EQ(bubble.pos(), c.expected) << c.direction;
    }

    // Changing the defaults shows that both values are used: half of 20 is 10 and the height is
    // 10, so the bubble goes to (398, 240).
    bubble.setTriangleInfo(20, 10);
    bubble.setStartPos(30);
    bubble.setDerection(BubbleWidget::Left);
    bubble.myMove(x, y);
    EXPECT_EQ(bubble.pos(), QPoint(x + 10 - 12, y - 30 - 10 - 20));

    // Any other direction leaves the bubble where it is.
    bubble.setDerection(static_cast<BubbleWidget::Derection>(7));
    // The value 7 matches no direction, so the new point (10, 10) is ignored and the last position
    // stays.
    bubble.myMove(10, 10);
    EXPECT_EQ(bubble.pos(), QPoint(x + 10 - 12, y - 30 - 10 - 20));
}

TEST(BubbleWidgetTest, WithoutContentUsesZeroSizeAndOffset)
{
    QWidget parent;
    BubbleWidget bubble(false, &parent);
    EXPECT_EQ(bubble.graphicsEffect(), nullptr);
    EXPECT_EQ(bubble.layout()->contentsMargins(), QMargins(16, 8, 16, 8));
    EXPECT_FALSE(bubble.isWindow());
    bubble.setDerection(BubbleWidget::Bottom);
    bubble.myMove(100, 100);
    // With no content the offset and height are 0: x is 100 - 48 - 8 = 44 and y is 100 - 8 = 92.
    EXPECT_EQ(bubble.pos(), QPoint(100 - 48 - 8, 100 - 8));
    bubble.resize(50, 50);
    bubble.grab(); // paints an empty panel without touching a content widget
}

TEST(BubbleWidgetTest, PaintsPanelAndPointerInTheBubbleColour)
{
    BubbleWidget bubble(false);
    auto *content = new QWidget;
    content->setFixedSize(100, 80);
    bubble.SetContentWidget(content, QPoint(16, 8));
    bubble.setProperty("bubbleColor", QColor(10, 200, 30));
    bubble.setDerection(BubbleWidget::Left);
    bubble.setStartPos(20);
    bubble.show();
    // The content gets its final geometry when the window is laid out, so it is read only after
    // the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble));
    const QRect g = content->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(16, 8));

    const QImage image = bubble.grab().toImage();
    // Inside the panel, and inside the triangle left of the panel at the pointer's height.
    EXPECT_EQ(image.pixelColor(g.center()), QColor(10, 200, 30));
    // The base runs from 20 to 36 below the panel's top, so 20 + 8 is the height of the tip. Two
    // pixels left of the panel is near the base, where the triangle is widest.
    EXPECT_EQ(image.pixelColor(g.left() - 2, g.top() + 20 + 8), QColor(10, 200, 30));
    // Left of the panel away from the pointer nothing is painted.
    EXPECT_EQ(image.pixelColor(g.left() - 2, g.bottom() - 10).alpha(), 0);
}

TEST(BubbleWidgetTest, ShadowColourGoesToTheEffect)
{
    BubbleWidget bubble(true);
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(bubble.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->blurRadius(), 12.0);
    // The shadow needs room around the panel, so these margins differ from the 16 and 8 of a
    // bubble without one.
    EXPECT_EQ(bubble.layout()->contentsMargins(), QMargins(12, 20, 12, 12));
    bubble.setStyleSheet("BubbleWidget { qproperty-shadowColor: rgba(100,100,100,100);"
                         " qproperty-bubbleColor: #F5F6F7; }");
    // Style sheet properties are applied when a widget is polished. This forces it without showing
    // the window.
    bubble.ensurePolished();
    EXPECT_EQ(effect->color(), QColor(100, 100, 100, 100));
    EXPECT_EQ(bubble.property("bubbleColor").value<QColor>(), QColor("#F5F6F7"));
}

TEST(BubbleTipTest, TextLabelAndFixedSize)
{
    BubbleTip tip;
    auto *label = tip.findChild<QLabel *>("label_text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->minimumWidth(), 96);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(tip.layout()->sizeConstraint(), QLayout::SetFixedSize);
    tip.SetBubbleTip("Hello");
    EXPECT_EQ(label->text(), "Hello");
}

TEST(CBubbleButtonTest, ShowsTheTipWhileHovered)
{
    QWidget window;
    window.resize(600, 400);
    auto *button = new CBubbleButton(&window);
    button->move(30, 40);
    window.show();

    // No text: nothing to show, even once a bubble exists.
    sendEnter(button);
    EXPECT_EQ(button->bubble(), nullptr);
    button->SetBubbleTip("");
    ASSERT_NE(button->bubble(), nullptr);
    // The tip belongs to the window, because as a child of the button it would be clipped to the
    // button's area.
    EXPECT_EQ(button->bubble()->parentWidget(), &window);
    sendEnter(button);
    EXPECT_TRUE(button->bubble()->isHidden());

    button->SetBubbleTip("Merge files");
    BubbleTip *tip = button->bubble();
    sendEnter(button);
    EXPECT_FALSE(tip->isHidden());
    EXPECT_EQ(tip->findChild<QLabel *>("label_text")->text(), "Merge files");
    // Of the position checked next, x is 30 + 40 + 8 - 10 = 68 and y is 40 + 60 - 10 - 8 - 10 =
    // 72, which fits a start of 10 and an offset of 10.
    EXPECT_EQ(tip->derection(), BubbleWidget::Left);
    // Tip of the pointer at (x + 40, y + 60) of the button's position.
    EXPECT_EQ(tip->pos(), QPoint(30 + 40 + 8 - 10, 40 + 60 - 10 - 8 - 10));
    sendLeave(button);
    EXPECT_TRUE(tip->isHidden());

    // A button deeper in the window is placed in the window's coordinates.
    auto *panel = new QWidget(&window);
    panel->setGeometry(100, 100, 300, 200);
    auto *nested = new CBubbleButton(panel);
    nested->move(10, 20);
    nested->SetBubbleTip("Nested");
    sendEnter(nested);
    // The button's place in the window is 100 + 10 = 110 and 100 + 20 = 120, so the tip goes to
    // (148, 152). Using the position within the panel would give (48, 52).
    EXPECT_EQ(nested->bubble()->pos(), QPoint(110 + 40 + 8 - 10, 120 + 60 - 10 - 8 - 10));
}

TEST(CPopupWidgetTest, ToolTipModeClosesAfterTheMouseLeft)
{
    CPopupWidget popup;
    EXPECT_TRUE(popup.isPopup());
    EXPECT_EQ(popup.windowType(), Qt::Popup);
    auto *content = popup.findChild<CShadowWidget *>("popup_content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(popup.contentWidget(), content);
    EXPECT_EQ(popup.layout()->contentsMargins(), QMargins(12, 12, 12, 12));

    // In popup mode the countdown never starts.
    popup.StartTimer(10);
    // The timer is created on first use, so its absence shows that the call did nothing.
    EXPECT_EQ(popup.findChild<QTimer *>(), nullptr);

    popup.setPopup(false);
    EXPECT_EQ(popup.windowType(), Qt::ToolTip);
    QSignalSpy closed(&popup, &CPopupWidget::SignalPopupClose);
    popup.show();
    // Leaving starts the countdown at 200 ms; entering again stops it, so crossing the edge for a
    // moment does not close the popup.
    sendLeave(&popup);
    auto *timer = popup.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 200);
    // A running countdown is not restarted.
    popup.StartTimer(5000);
    EXPECT_EQ(timer->interval(), 200);
    sendEnter(&popup);
    EXPECT_FALSE(timer->isActive());

    sendLeave(&popup);
    // The long timeout only matters on a slow machine; the wait ends as soon as the signal
    // arrives.
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }, 30000));
    EXPECT_TRUE(popup.isHidden());
    // Gives a second signal for the same close time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 1);
}

TEST(CPopupWidgetTest, CloseOnlyHidesAndSignalsOncePerClose)
{
    auto *popup = new CPopupWidget;
    QPointer<CPopupWidget> guard = popup;
    // Set on purpose: Qt deletes such a widget only when its close is accepted. The popup refuses
    // it and hides itself, so close returns false and the pointer stays valid.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy closed(popup, &CPopupWidget::SignalPopupClose);
    popup->show();
    ASSERT_TRUE(waitFor([&] { return popup->isVisible(); }));
    EXPECT_FALSE(popup->close());
    EXPECT_TRUE(popup->isHidden());
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(guard.isNull()) << "a refused close never deletes the popup";

    popup->show();
    QEvent deactivate(QEvent::WindowDeactivate);
    // Losing activation closes the popup by the same rule, and the spy's total rises from 1 to 2.
    QApplication::sendEvent(popup, &deactivate);
    EXPECT_TRUE(popup->isHidden());
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 2);
    // Closing never deletes this popup, so the test has to.
    delete popup;
}

TEST(CPopupBoxAndShadowWidgetTest, ContentAndLazyShadow)
{
    CPopupBox box;
    QWidget *content = box.findChild<QWidget *>("widget_content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(box.contentWidget(), content);
    EXPECT_TRUE(box.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(box.layout()->contentsMargins(), QMargins(0, 0, 0, 0));

    CShadowWidget widget;
    EXPECT_TRUE(widget.testAttribute(Qt::WA_StyledBackground));
    // The effect is made with the first colour; a widget that sets none has no shadow.
    EXPECT_EQ(widget.graphicsEffect(), nullptr);
    widget.setShadowColor(QColor(1, 2, 3, 4));
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(widget.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->blurRadius(), 24.0);
    EXPECT_EQ(effect->offset(), QPointF(0, 0));
    widget.setShadowColor(QColor(5, 6, 7, 8));
    // A second colour changes the existing effect. A new one would make the pointer held here
    // invalid, as Qt deletes an effect that is replaced.
    EXPECT_EQ(widget.graphicsEffect(), effect);
    EXPECT_EQ(effect->color(), QColor(5, 6, 7, 8));
    EXPECT_EQ(widget.findChildren<QGraphicsDropShadowEffect *>().size(), 1);
}
