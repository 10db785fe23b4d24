/*
 * Checks the frameless windows and dialogs together with the title bars that stand in for the
 * system frame. Title bar buttons are created on request by InitSysButton and act on the window
 * that holds the bar; a change of window state then flows back into the MaxState properties, the
 * margins and the shadow. Because the shadow returns only after a delay, the tests on it let
 * events run before they judge the result. Children are looked up by object name, so renaming one
 * breaks these tests.
 */
#include "TestSupport.h"

#include "CDialogNoTitle.h"
#include "CDialogTitleBar.h"
#include "CElidedLabel.h"
#include "CFixedWindow.h"
#include "CStyleDialog.h"
#include "CStyleTitleBar.h"
#include "QWKWindowBar.h"
#include "TransparentWidget.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using testsupport::sendMouse;
using testsupport::waitFor;

namespace {

// Stands in as a parent that records the mouse presses its child did not consume.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

TEST(CStyleTitleBarTest, SystemButtonsOnlyAfterInitSysButton)
{
    QWidget window;
    auto *bar = new CStyleTitleBar(&window);
    EXPECT_EQ(bar->findChild<QPushButton *>("close_button"), nullptr);
    EXPECT_TRUE(bar->testAttribute(Qt::WA_StyledBackground));
    auto *logo = bar->findChild<QLabel *>("label_logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(24, 24));
    ASSERT_NE(bar->findChild<CElidedLabel *>("label_title_"), nullptr);
    auto *mainLayout = bar->findChild<QHBoxLayout *>("main_layout");
    EXPECT_EQ(mainLayout->contentsMargins(), QMargins(10, 0, 10, 0));
    EXPECT_EQ(mainLayout->spacing(), 10);
    // The third item takes all spare width, which keeps what follows it at the right edge.
    EXPECT_EQ(mainLayout->stretch(2), 1);

    bar->InitSysButton();
    // The repeated call is deliberate: it must not create a second set of buttons, which the
    // search by name below would find.
    bar->InitSysButton();
    for (const char *name : {"min_button", "max_button", "close_button"}) {
        const QList<QPushButton *> found = bar->findChildren<QPushButton *>(name);
        ASSERT_EQ(found.size(), 1) << name;
        EXPECT_EQ(found.first()->size(), QSize(24, 24));
        EXPECT_EQ(found.first()->focusPolicy(), Qt::NoFocus);
    }
    auto *maxButton = bar->findChild<QPushButton *>("max_button");
    EXPECT_EQ(maxButton->property("MaxState"), QVariant(false));

    bar->SetTitle("Title", true);
    EXPECT_EQ(bar->findChild<CElidedLabel *>("label_title_")->toolTip(), "Title");
    auto *tool = new QPushButton(bar);
    bar->AddToolButton(tool);
    bar->AddSeparator();
    auto *right = bar->findChild<QHBoxLayout *>("right_layout");
    // One item is already in the right layout, so the tool button lands at index 1, and the
    // separator brings the count to three.
    EXPECT_EQ(right->indexOf(tool), 1);
    EXPECT_EQ(right->count(), 3);

    window.show();
    maxButton->click();
    EXPECT_TRUE(window.isMaximized());
    // Toggles the same state as the button, so after the click it restores the window.
    bar->toggleMaxState();
    EXPECT_FALSE(window.isMaximized());
    bar->findChild<QPushButton *>("close_button")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(CStyleTitleBarTest, PressDoesNotReachTheParent)
{
    PressCounter parent;
    auto *bar = new CStyleTitleBar(&parent);
    bar->resize(200, 30);
    sendMouse(bar, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    // The bar must consume the press; an ignored mouse event would travel on to the parent and be
    // counted.
    EXPECT_EQ(parent.presses, 0);

    // A QWKWindowBar leaves presses to the default handling, which passes them on.
    auto *windowBar = new QWKWindowBar(&parent);
    windowBar->resize(200, 30);
    sendMouse(windowBar, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(parent.presses, 1);
}

TEST(CDialogTitleBarTest, NoLogoNoMinimiseNoMaximise)
{
    QWidget dialog;
    auto *bar = new CDialogTitleBar(&dialog);
    bar->InitSysButton();
    // Shown first, so that a false answer below cannot come merely from the dialog being
    // invisible.
    dialog.show();
    EXPECT_FALSE(bar->IsChildVisible("label_logo"));
    EXPECT_FALSE(bar->IsChildVisible("min_button"));
    EXPECT_FALSE(bar->IsChildVisible("max_button"));
    EXPECT_TRUE(bar->IsChildVisible("close_button"));
    EXPECT_EQ(bar->findChildren<QPushButton *>("close_button").size(), 1);
    bar->SetCloseButtonVisible(false);
    EXPECT_FALSE(bar->IsChildVisible("close_button"));
    bar->SetCloseButtonVisible(true);
    bar->findChild<QPushButton *>("close_button")->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(QWKWindowBarTest, LayoutAndMaximiseToggle)
{
    QWidget window;
    auto *bar = new QWKWindowBar(&window);
    auto *mainLayout = bar->findChild<QHBoxLayout *>("main_layout");
    ASSERT_NE(mainLayout, nullptr);
    EXPECT_EQ(mainLayout->contentsMargins(), QMargins(0, 0, 10, 0));
    EXPECT_EQ(mainLayout->count(), 3);
    auto *left = bar->findChild<QHBoxLayout *>("left_layout");
    ASSERT_EQ(left->count(), 1);
    // The left side starts with a spacer, so the first added widget gets index 1.
    EXPECT_NE(left->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(bar->findChild<QPushButton *>("max_button"), nullptr);

    auto *widget = new QLabel("tabs", bar);
    bar->AddWidgetToLeft(widget);
    // A null widget must be ignored without disturbing the one already added.
    bar->AddWidgetToLeft(nullptr);
    EXPECT_EQ(left->indexOf(widget), 1);
    EXPECT_EQ(left->stretch(1), 1);

    bar->InitSysButton();
    auto *maxButton = bar->findChild<QPushButton *>("max_button");
    ASSERT_NE(maxButton, nullptr);
    EXPECT_EQ(maxButton->size(), QSize(24, 24));
    EXPECT_EQ(maxButton->property("MaxState"), QVariant(false));
    window.show();
    maxButton->click();
    EXPECT_TRUE(window.isMaximized());
    maxButton->click();
    EXPECT_FALSE(window.isMaximized());
    bar->SetChildVisible("max_button", false);
    EXPECT_FALSE(bar->IsChildVisible("max_button"));
}

TEST(CFixedWindowTest, ContainerTitleBarMainWidgetAndShadow)
{
    CFixedWindow window;
    // Only three flags are masked out and compared: window 0x1, frameless 0x800 and minimise
    // button 0x4000, together 0x4801. Other flags may differ.
    EXPECT_EQ(static_cast<int>(window.windowFlags() & (Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)),
              0x4801);
    window.InitCentralWidget();
    QWidget *container = window.centralWidget();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->objectName(), "widget_container_no");
    EXPECT_EQ(container->property("MaxState"), QVariant(false));
    // The margin leaves a transparent band around the content in which the shadow can be drawn.
    EXPECT_EQ(container->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    auto *bar = qobject_cast<CStyleTitleBar *>(window.titleBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "title_bar");
    ASSERT_NE(container->findChild<QWidget *>("main_widget"), nullptr);
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(container->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color(), QColor(0, 0, 0, 100));
    EXPECT_DOUBLE_EQ(shadow->blurRadius(), 24.0);
    // Asking again must keep the existing effect. Installing a new one would make Qt delete the
    // old, and pointers to it would dangle.
    window.AddShadow(container, true);
    EXPECT_EQ(container->graphicsEffect(), shadow);
}

TEST(CFixedWindowTest, MaximisingDropsTheShadowAndRestoringBringsOneBack)
{
    CFixedWindow window;
    window.InitCentralWidget();
    auto *bar = qobject_cast<CStyleTitleBar *>(window.titleBar());
    bar->InitSysButton();
    QWidget *container = window.centralWidget();
    window.resize(400, 300);
    window.show();

    // A maximised window fills the screen, so shadow and margins go at once, and both the
    // container and the button are told through MaxState.
    window.showMaximized();
    EXPECT_EQ(container->graphicsEffect(), nullptr);
    EXPECT_EQ(container->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(container->property("MaxState"), QVariant(true));
    EXPECT_EQ(bar->findChild<QPushButton *>("max_button")->property("MaxState"), QVariant(true));

    window.showNormal();
    EXPECT_EQ(container->graphicsEffect(), nullptr) << "the shadow returns after a short delay";
    EXPECT_EQ(container->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    ASSERT_TRUE(waitFor([&] { return container->graphicsEffect() != nullptr; }, 30000));
    // The extra wait gives any second delayed installation time to run before the effects are
    // counted.
    QTest::qWait(30);
    EXPECT_EQ(window.findChildren<QGraphicsDropShadowEffect *>().size(), 1);
    EXPECT_EQ(bar->findChild<QPushButton *>("max_button")->property("MaxState"), QVariant(false));

    // Maximised again before the delay ends: no shadow comes back.
    window.showMaximized();
    window.showNormal();
    // The restore in between has a shadow pending when this call maximises the window again, so
    // the delayed step must not install it blindly.
    window.showMaximized();
    QTest::qWait(50);
    EXPECT_EQ(container->graphicsEffect(), nullptr);
}

TEST(CFixedWindowTest, WithoutEffectNoShadowIsEverInstalled)
{
    CFixedWindow window;
    // Set before the central widget is built, since building it is what installs the shadow and
    // picks the container's name.
    window.SetUseEffect(false);
    window.InitCentralWidget();
    QWidget *container = window.centralWidget();
    EXPECT_EQ(container->objectName(), "widget_container_shadow");
    EXPECT_EQ(container->graphicsEffect(), nullptr);
    window.show();
    window.showMaximized();
    window.showNormal();
    // Waits past the delay used after a restore, so that a late shadow would be noticed.
    QTest::qWait(30);
    EXPECT_EQ(container->graphicsEffect(), nullptr);
}

TEST(CStyleDialogTest, TitleBarAndTestLabel)
{
    CStyleDialog dialog;
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    dialog.InitCentralWidget();
    auto *bar = dialog.findChild<CStyleTitleBar *>("titleBar");
    ASSERT_NE(bar, nullptr);
    // The accessor and the lookup by name must lead to the same bar.
    EXPECT_EQ(dialog.titleBar(), bar);
    EXPECT_EQ(bar->styleSheet(), "background: rgb(47,70,146);");
    auto *label = dialog.findChild<QLabel *>("testLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->styleSheet(), "background: rgb(240, 240, 240);");
    EXPECT_EQ(dialog.layout()->count(), 2);
}

TEST(CDialogNoTitleTest, BackgroundAndMask)
{
    CDialogNoTitle shadowed(true);
    EXPECT_NE(shadowed.findChild<QWidget *>("widget_shadow"), nullptr);
    EXPECT_TRUE(shadowed.testAttribute(Qt::WA_TranslucentBackground));
    // A dialog built with a shadow does not get the plain background, even when asked for it
    // afterwards.
    shadowed.InitBackground(false);
    EXPECT_EQ(shadowed.findChild<QWidget *>("widget_bk"), nullptr);

    CDialogNoTitle plain(false);
    auto *background = plain.findChild<QWidget *>("widget_bk");
    ASSERT_NE(background, nullptr);
    plain.show();
    plain.resize(320, 240);
    // The background follows the dialog's size, possibly only once events are processed, hence the
    // wait.
    ASSERT_TRUE(waitFor([&] { return background->size() == QSize(320, 240); }));

    QWidget caller;
    caller.resize(500, 400);
    QWidget other;
    other.resize(100, 100);
    plain.ShowMask(&caller);
    // While one mask is up, a request for another widget is ignored, so the second widget gets no
    // label.
    plain.ShowMask(&other);
    auto *mask = caller.findChild<QLabel *>("label_mask_no");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->size(), QSize(500, 400));
    EXPECT_TRUE(other.findChildren<QLabel *>().isEmpty());
    plain.SlotHideMask();
    // No events run after the hide call, so the mask must have left the caller's children by the
    // time it returns; hiding it would not be enough.
    EXPECT_EQ(caller.findChild<QLabel *>("label_mask_no"), nullptr);
}

// Without its own meta-object the class would report its base's name, and style sheet rules
// selecting it by type would not match.
TEST(TransparentWidgetTest, HasItsOwnClassName)
{
    TransparentWidget widget;
    EXPECT_STREQ(widget.metaObject()->className(), "TransparentWidget");
}
