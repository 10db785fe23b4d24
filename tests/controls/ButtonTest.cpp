/*
 * Checks the custom buttons and the red-dot widgets: captions that count down or cycle dots, icons
 * and captions held in child labels, shadows, and small markers. The two waiting buttons share one
 * typed suite, so each of its cases runs once per class and both must behave alike. Those cases
 * either call the tick slot directly for exact captions or let the timers run to cover the delayed
 * restore. The other cases find child widgets by object name, so those names are part of what is
 * checked, along with sizes, margins and style sheet strings.
 */
#include "TestSupport.h"

#include "CAnimationButton.h"
#include "CFontColorButton.h"
#include "CHoverButton.h"
#include "CIconButton.h"
#include "CImageButton.h"
#include "CPushButton.h"
#include "CRedDotButton.h"
#include "CRedDotCheckBox.h"
#include "CRedDotLabel.h"
#include "CShadowButton.h"
#include "CStyleButton.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

using testsupport::sendEnter;
using testsupport::sendLeave;
using testsupport::waitFor;

namespace {

// Opens the tick slot of either button class, so a countdown can be stepped without waiting for
// seconds to pass.
template <typename Button>
class Ticking : public Button
{
public:
    using Button::SlotTimeOut;
    // The base class depends on the template parameter, so the template keyword is needed for the
    // compiler to read findChild as a template.
    QTimer *timer() const { return this->template findChild<QTimer *>(); }
};

// Empty on purpose of the typed suite alone: each case builds its own button, so no state passes
// from one to the next.
template <typename T>
class WaitingButtonTest : public ::testing::Test
{
};
using WaitingButtons = ::testing::Types<CStyleButton, CAnimationButton>;
TYPED_TEST_SUITE(WaitingButtonTest, WaitingButtons);

// One solid colour per icon mode, so a single pixel tells which mode was painted.
QIcon threeStateIcon()
{
    QIcon icon;
    const struct {
        QIcon::Mode mode;
        QColor color;
    } states[] = {{QIcon::Normal, Qt::red}, {QIcon::Active, Qt::green}, {QIcon::Selected, Qt::blue}};
    for (const auto &state : states) {
        QPixmap pixmap(16, 16);
        pixmap.fill(state.color);
        icon.addPixmap(pixmap, state.mode);
    }
    return icon;
}

} // namespace

TYPED_TEST(WaitingButtonTest, CountdownShowsSecondsThenRestores)
{
    Ticking<TypeParam> button;
    button.SetAnimationSecond("Send", 3);
    EXPECT_EQ(button.text(), "Send");
    button.StartAnimation();
    EXPECT_FALSE(button.isEnabled());
    // The caption changes at once on start, not with the first tick.
    EXPECT_EQ(button.text(), "3 s");
    EXPECT_EQ(button.timer()->interval(), 1000);

    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        button.SlotTimeOut();
        seen << button.text();
    }
    // The first tick shows the starting number again, so three ticks give 3, 2, 1 and the third
    // one also stops the timer.
    EXPECT_EQ(seen, (QStringList{"3 s", "2 s", "1 s"}));
    EXPECT_FALSE(button.timer()->isActive());
    // The end of the countdown isn't yet the end of the busy state. The button stays disabled on
    // "1 s" until a delayed restore brings back the caption and enables it.
    EXPECT_FALSE(button.isEnabled());
    ASSERT_TRUE(waitFor([&] { return button.isEnabled(); }, 30000));
    EXPECT_EQ(button.text(), "Send");
}

TYPED_TEST(WaitingButtonTest, CountdownOfOneSecondRunsOnItsTimer)
{
    // Uses the class itself without the tick helper, so the whole run from start to restore
    // depends on the real timers.
    TypeParam button;
    button.SetAnimationSecond("Go", 1);
    button.StartAnimation();
    EXPECT_EQ(button.text(), "1 s");
    // Starting again while running changes nothing.
    button.StartAnimation();
    EXPECT_EQ(button.text(), "1 s");
    ASSERT_TRUE(waitFor([&] { return button.isEnabled(); }, 30000));
    EXPECT_EQ(button.text(), "Go");
}

TYPED_TEST(WaitingButtonTest, StartSoonAfterStopKeepsTheNewCountdown)
{
    TypeParam button;
    button.SetAnimationSecond("Send", 3);
    button.StartAnimation();
    button.StopAnimation();
    // The first stop has already scheduled its restore when this start comes. That restore has to
    // be dropped, or it would enable the button in the middle of the new countdown.
    button.StartAnimation();
    // Past the 500 ms restore of the first stop, before the first tick.
    QTest::qWait(700);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), "3 s");
    EXPECT_TRUE(button.IsAnimating());

    // The new countdown must still end normally: this stop schedules its own restore, which has to
    // take effect.
    button.StopAnimation();
    ASSERT_TRUE(waitFor([&] { return button.isEnabled(); }, 30000));
    EXPECT_EQ(button.text(), "Send");
}

TYPED_TEST(WaitingButtonTest, WordModeCyclesDotsUntilStopped)
{
    Ticking<TypeParam> button;
    button.SetAnimationWord("Convert", "Converting");
    button.StartAnimation();
    EXPECT_EQ(button.text(), "Converting");
    EXPECT_EQ(button.timer()->interval(), 500);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        button.SlotTimeOut();
        seen << button.text();
    }
    // The dots go 1, 2, 3 and back to 1. The bare word appears at the start but is not part of the
    // cycle.
    EXPECT_EQ(seen, (QStringList{"Converting.", "Converting..", "Converting...", "Converting."}));
    button.StopAnimation();
    EXPECT_FALSE(button.timer()->isActive());
    ASSERT_TRUE(waitFor([&] { return button.isEnabled(); }, 30000));
    EXPECT_EQ(button.text(), "Convert");

    // Stopping without an animation still restores text and state.
    button.setEnabled(false);
    button.setText("other");
    button.StopAnimation();
    ASSERT_TRUE(waitFor([&] { return button.isEnabled(); }, 30000));
    EXPECT_EQ(button.text(), "Convert");
}

TEST(CImageButtonTest, IconLabelFollowsProperties)
{
    CImageButton button("Tool");
    auto *icon = button.findChild<QLabel *>("label_icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(24, 24));
    EXPECT_EQ(button.layout()->contentsMargins(), QMargins(4, 0, 4, 0));

    button.setIconNormal(":/a.png");
    // The disabled rule is written even while no disabled image is set, so its url is empty. It
    // comes after the general rule and applies to the disabled state.
    EXPECT_EQ(icon->styleSheet(), "QLabel{border-image: url(:/a.png);}QLabel:disabled{border-image: url();}");
    button.setIconSize(QSize(32, 30));
    EXPECT_EQ(icon->size(), QSize(32, 30));
    // Resizing the icon must leave its image rules as they were.
    EXPECT_EQ(icon->styleSheet(), "QLabel{border-image: url(:/a.png);}QLabel:disabled{border-image: url();}");

    // The skins set the properties through style sheets.
    button.setStyleSheet("CImageButton { qproperty-iconSize: 20px 18px; qproperty-leftMargin: 9;"
                         " qproperty-iconDisable: \":/d.png\"; }");
    // Forces the polish that applies qproperty values, since the button is not shown.
    button.ensurePolished();
    EXPECT_EQ(icon->size(), QSize(20, 18));
    EXPECT_EQ(button.leftMargin(), 9);
    // The property replaces the left margin alone; the other three keep their defaults.
    EXPECT_EQ(button.layout()->contentsMargins(), QMargins(9, 0, 4, 0));
    // The normal image set earlier from code survives, because the style sheet names the disabled
    // one alone.
    EXPECT_EQ(icon->styleSheet(), "QLabel{border-image: url(:/a.png);}QLabel:disabled{border-image: url(:/d.png);}");
}

TEST(CHoverButtonTest, ReportsEnterAndLeave)
{
    CHoverButton button;
    QSignalSpy entered(&button, &CHoverButton::SignalEnterEvent);
    QSignalSpy left(&button, &CHoverButton::SignalLeaveEvent);
    sendEnter(&button);
    sendLeave(&button);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST(CShadowButtonTest, ForwardsToTheInnerButtonAndShadowsOnColour)
{
    CShadowButton shadowed;
    QPushButton *inner = shadowed.button();
    ASSERT_NE(inner, nullptr);
    // There is no effect until a shadow colour is set, which the style sheet does further down.
    EXPECT_EQ(shadowed.graphicsEffect(), nullptr);
    shadowed.SetButtonObjectName("button_ok");
    shadowed.SetButtonMinimumWidth(90);
    shadowed.SetButtonFixedHeight(32);
    shadowed.SetButtonText("OK");
    EXPECT_EQ(inner->objectName(), "button_ok");
    EXPECT_EQ(inner->minimumWidth(), 90);
    EXPECT_EQ(inner->height(), 32);
    EXPECT_EQ(inner->text(), "OK");
    // With this constraint the outer widget takes its size from the layout and so follows the
    // inner button as its text or height changes.
    EXPECT_EQ(shadowed.layout()->sizeConstraint(), QLayout::SetFixedSize);

    QSignalSpy clicked(&shadowed, &CShadowButton::SignalButtonClicked);
    inner->click();
    EXPECT_EQ(clicked.count(), 1);
    shadowed.ButtonAnimateClick(10);
    // An animated click is released by a timer, so its signal arrives later. The count is 2
    // because the plain click above was the first.
    EXPECT_TRUE(waitFor([&] { return clicked.count() == 2; }, 30000));

    shadowed.setStyleSheet("CShadowButton { qproperty-shadowColor: rgba(1,2,3,40); }");
    shadowed.ensurePolished();
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(shadowed.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->color(), QColor(1, 2, 3, 40));
    EXPECT_DOUBLE_EQ(effect->blurRadius(), 24.0);
}

TEST(CPushButtonTest, IconImageFollowsPressAndHover)
{
    CPushButton button;
    button.setIcon(threeStateIcon());
    button.setIconSize(QSize(16, 16));
    button.resize(60, 40);
    // The centre of the 60 x 40 button. A centred 16 pixel icon covers x 22 to 38 and y 12 to 28,
    // so this pixel lies inside it.
    auto iconColour = [&]() { return button.grab().toImage().pixelColor(30, 20); };
    EXPECT_EQ(iconColour(), QColor(Qt::red));
    button.setDown(true);
    EXPECT_EQ(iconColour(), QColor(Qt::blue));
    button.setDown(false);
    // Sets the hover state by hand, so the result doesn't depend on where the real pointer is.
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(iconColour(), QColor(Qt::green));

    // Without an icon it paints as a plain push button.
    CPushButton plainCustom;
    QPushButton plain;
    // Both buttons get the same text and size, so that the images can be compared pixel for pixel.
    for (QPushButton *b : {static_cast<QPushButton *>(&plainCustom), &plain}) {
        b->setText("Same");
        b->resize(80, 30);
    }
    EXPECT_EQ(plainCustom.grab().toImage(), plain.grab().toImage());
}

TEST(CIconButtonTest, LabelsCarryTheIconPropertyAndAlign)
{
    struct Case {
        Qt::Alignment alignment;
        bool leadingStretch;
    };
    // The leading stretch depends on the alignment being exactly AlignHCenter. Combined with
    // AlignVCenter it does not count as centred, and the icon stays at the left edge.
    const Case cases[] = {
        {Qt::AlignLeft, false},
        {Qt::AlignHCenter, true},
        {Qt::AlignHCenter | Qt::AlignVCenter, false},
    };
    for (const Case &c : cases) {
        CIconButton button(nullptr, "vip", c.alignment);
        auto *icon = button.findChild<QLabel *>("icon_button_icon");
        auto *text = button.findChild<QLabel *>("icon_button_text");
        ASSERT_TRUE(icon && text);
        EXPECT_EQ(icon->size(), QSize(16, 16));
        EXPECT_EQ(text->height(), 20);
        EXPECT_EQ(text->alignment(), c.alignment);
        EXPECT_EQ(icon->property("icon").toString(), "vip");
        EXPECT_EQ(text->property("icon").toString(), "vip");
        auto *layout = qobject_cast<QHBoxLayout *>(button.layout());
        // The leading stretch is a layout item too, so it raises the count from 3 to 4 and takes
        // index 0 from the icon.
        EXPECT_EQ(layout->count(), c.leadingStretch ? 4 : 3);
        EXPECT_EQ(layout->itemAt(0)->spacerItem() != nullptr, c.leadingStretch);

        button.SetButtonText("Upgrade");
        EXPECT_EQ(text->text(), "Upgrade");
        // The caption lives in the child label. Text on the button itself would be painted a
        // second time beneath it.
        EXPECT_TRUE(button.text().isEmpty());
        button.resize(300, 30);
        // A hidden widget's layout isn't applied by a resize alone, so it is activated before
        // positions are read.
        button.layout()->activate();
        // At 300 pixels wide the stretch pushes the icon well away from the edge; without it the
        // icon starts at 0.
        if (c.leadingStretch)
            EXPECT_GT(icon->x(), 50);
        else
            EXPECT_EQ(icon->x(), 0);
    }
}

TEST(RedDotTest, DotsHaveTheirNamesSizesAndVisibility)
{
    CRedDotButton button;
    CRedDotLabel label;
    CRedDotCheckBox check;
    struct Case {
        QWidget *owner;
        const char *name;
        QSize size;
        QMargins margins;
    };
    // The plain label has the larger dot under a different name, while the button and the check
    // box share the mini one. The margins place the dot: from the top right for the first two,
    // from the top left for the check box.
    const Case cases[] = {
        {&button, "label_red_dot_mini", QSize(4, 4), QMargins(0, 2, 2, 0)},
        {&label, "label_red_dot", QSize(8, 8), QMargins(0, 2, 2, 0)},
        {&check, "label_red_dot_mini", QSize(4, 4), QMargins(20, 10, 0, 0)},
    };
    for (const Case &c : cases) {
        auto *dot = c.owner->findChild<QLabel *>(c.name);
        ASSERT_NE(dot, nullptr) << c.name;
        EXPECT_EQ(dot->size(), c.size);
        EXPECT_EQ(c.owner->layout()->contentsMargins(), c.margins);
        // isHidden reports an explicit hide, so it is false here although none of the owners has
        // been shown.
        EXPECT_FALSE(dot->isHidden());
    }

    EXPECT_FALSE(check.IsRedDotVisible()) << "the check box itself is hidden";
    check.show();
    EXPECT_TRUE(check.IsRedDotVisible());
    check.SetRedDotVisible(false);
    EXPECT_FALSE(check.IsRedDotVisible());
    // Hiding and showing the owner must not bring back a dot that was switched off.
    check.hide();
    check.show();
    EXPECT_FALSE(check.IsRedDotVisible());
    check.SetRedDotVisible(true);
    EXPECT_TRUE(check.IsRedDotVisible());

    button.SetRedDotVisible(false);
    EXPECT_TRUE(button.findChild<QLabel *>("label_red_dot_mini")->isHidden());
}

TEST(CFontColorButtonTest, ColourBarStyleSheet)
{
    CFontColorButton button;
    auto *bar = button.findChild<QLabel *>("label_a");
    auto *marker = button.findChild<QLabel *>("label_menudown");
    ASSERT_TRUE(bar && marker);
    EXPECT_EQ(bar->geometry(), QRect(4, 17, 16, 5));
    EXPECT_EQ(marker->geometry(), QRect(25, 6, 12, 12));
    EXPECT_TRUE(bar->styleSheet().isEmpty());
    // Before a colour is set, the getter returns an invalid colour and the bar has no style sheet.
    EXPECT_FALSE(button.GetFontColor().isValid());

    button.SetFontColor(QColor(255, 0, 0));
    EXPECT_EQ(bar->styleSheet(), "QLabel#label_a{border-radius: 1px;background: #ff0000;}");
    button.SetFontColor(QColor(0, 128, 255, 50));
    // The sheet uses the #rrggbb form, so the alpha of 50 is left out: 0, 128, 255 becomes
    // #0080ff. The getter still returns the colour with its alpha.
    EXPECT_EQ(bar->styleSheet(), "QLabel#label_a{border-radius: 1px;background: #0080ff;}");
    EXPECT_EQ(button.GetFontColor(), QColor(0, 128, 255, 50));
}
