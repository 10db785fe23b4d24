/*
 * Tests the title bar that a main window installs for itself, from its layouts to its effect on
 * the window. Each test builds a new window and reaches the bar through it, then finds layouts and
 * buttons by object name. Items are checked by their index in the layouts, so the position of the
 * stretch in the right layout matters to several tests. Tests that compare laid-out geometry or
 * need visible children show the window and wait for a condition first. Button clicks and double
 * clicks are then judged by the state of the window.
 */
#include "TestSupport.h"

#include "CWindowTitleBar.h"
#include "QWKMainWindow.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using testsupport::sendMouse;
using testsupport::waitFor;

namespace {

// Gives null if the window's title bar is of another type. The first test asserts that it is not;
// the others use the pointer directly.
CWindowTitleBar *barOf(QWKMainWindow &window)
{
    return qobject_cast<CWindowTitleBar *>(window.titleBar());
}

// Gives -1 for a widget that is not in the layout, so a missing widget fails the exact index
// checks.
int indexIn(QLayout *layout, QWidget *widget)
{
    return layout->indexOf(widget);
}

} // namespace

TEST(QWKMainWindowTest, InstallsNamedFortyPixelTitleBarAsMenuWidget)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "title_bar");
    // As the menu widget, the bar is placed by QMainWindow above the central area and the tool
    // bars.
    EXPECT_EQ(window.menuWidget(), bar);
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_EQ(bar->minimumHeight(), 40);
    EXPECT_EQ(bar->maximumHeight(), 40);
    // A QWidget subclass needs this attribute, or paint code of its own, for a style sheet
    // background to be drawn.
    EXPECT_TRUE(bar->testAttribute(Qt::WA_StyledBackground));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.titleBar(), bar);
}

TEST(CWindowTitleBarTest, BuildsNamedLayoutsAndSystemButtons)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);

    auto *mainLayout = bar->findChild<QHBoxLayout *>("main_layout");
    auto *leftLayout = bar->findChild<QHBoxLayout *>("left_layout");
    auto *rightLayout = bar->findChild<QHBoxLayout *>("right_layout");
    ASSERT_TRUE(mainLayout && leftLayout && rightLayout);
    EXPECT_EQ(bar->layout(), mainLayout);
    EXPECT_EQ(mainLayout->contentsMargins(), QMargins(10, 0, 10, 0));
    EXPECT_EQ(mainLayout->spacing(), 10);
    EXPECT_EQ(leftLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(leftLayout->spacing(), 0);
    EXPECT_EQ(rightLayout->spacing(), 10);
    // At the start the right layout holds just its stretch. Widgets put in front of it go to the
    // left end, widgets behind it to the right end.
    ASSERT_EQ(rightLayout->count(), 1);
    EXPECT_NE(rightLayout->itemAt(0)->spacerItem(), nullptr);

    ASSERT_EQ(mainLayout->count(), 5);
    EXPECT_EQ(mainLayout->itemAt(0)->layout(), leftLayout);
    EXPECT_EQ(mainLayout->stretch(0), 1);
    EXPECT_EQ(mainLayout->itemAt(1)->layout(), rightLayout);
    EXPECT_EQ(mainLayout->stretch(1), 0);

    const char *names[] = {"min_button", "max_button", "close_button"};
    // Items 0 and 1 are the two inner layouts, so button i is item 2 + i.
    for (int i = 0; i < 3; ++i) {
        auto *button = qobject_cast<QPushButton *>(mainLayout->itemAt(2 + i)->widget());
        ASSERT_NE(button, nullptr) << names[i];
        EXPECT_EQ(button->objectName(), names[i]);
        EXPECT_EQ(button->minimumSize(), QSize(28, 28));
        EXPECT_EQ(button->maximumSize(), QSize(28, 28));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    auto *maxButton = bar->findChild<QPushButton *>("max_button");
    // The checked state stands for a maximised window, so it starts unchecked.
    EXPECT_TRUE(maxButton->isCheckable());
    EXPECT_FALSE(maxButton->isChecked());
}

TEST(CWindowTitleBarTest, InsertAtZeroGoesLeftOfStretchAddGoesRightEnd)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);
    auto *rightLayout = bar->findChild<QHBoxLayout *>("right_layout");

    auto *added = new QPushButton(bar);
    auto *inserted = new QPushButton(bar);
    // The right layout grows from stretch to stretch, added; then to inserted, stretch, added; the
    // two separators go to the end, at 3 and 4.
    bar->AddToolButton(added);
    bar->InsertToolButton(0, inserted);
    bar->AddSeparator();
    bar->AddSeparator();

    ASSERT_EQ(rightLayout->count(), 5);
    EXPECT_EQ(indexIn(rightLayout, inserted), 0);
    EXPECT_NE(rightLayout->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(indexIn(rightLayout, added), 2);
    const QList<QLabel *> separators = bar->findChildren<QLabel *>("label_separator");
    ASSERT_EQ(separators.size(), 2);
    for (QLabel *separator : separators) {
        EXPECT_EQ(separator->minimumSize(), QSize(1, 20));
        EXPECT_EQ(separator->maximumSize(), QSize(1, 20));
        EXPECT_GT(indexIn(rightLayout, separator), indexIn(rightLayout, added));
    }

    // Laid out: the inserted button at the left end of the right area, the added
    // one next to the system buttons.
    window.resize(800, 300);
    window.show();
    // Geometry means nothing before the first layout, so wait until the bar has taken on most of
    // the window's 800 pixels.
    ASSERT_TRUE(waitFor([&] { return bar->width() > 700; }));
    auto *minButton = bar->findChild<QPushButton *>("min_button");
    EXPECT_LT(inserted->geometry().right(), added->geometry().left());
    EXPECT_LT(added->geometry().right(), minButton->geometry().left());
    // The stretch takes up the free width between the two buttons and so keeps the inserted one
    // near the left.
    EXPECT_LT(inserted->geometry().left(), 100);
}

TEST(CWindowTitleBarTest, LeftAreaTakesWidgetsSpacingAndAlignment)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);
    auto *leftLayout = bar->findChild<QHBoxLayout *>("left_layout");
    auto *mainLayout = bar->findChild<QHBoxLayout *>("main_layout");

    auto *first = new QLabel("first", bar);
    auto *second = new QLabel("second", bar);
    bar->AddWidgetToLeft(first, 0);
    bar->AddWidgetToLeft(second, 1);
    // A null widget is ignored and adds no item, so the count stays at two.
    bar->AddWidgetToLeft(nullptr, 1);
    ASSERT_EQ(leftLayout->count(), 2);
    EXPECT_EQ(leftLayout->stretch(1), 1);

    // Despite its name this sets the spacing between the widgets; the margins around the layout
    // stay at 0.
    bar->SetLeftLayoutMargin(8);
    EXPECT_EQ(leftLayout->spacing(), 8);
    EXPECT_EQ(leftLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    bar->SetLeftLayoutAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The alignment is kept on the left layout's item in the main layout, so it is read there.
    EXPECT_EQ(mainLayout->itemAt(0)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    auto *right = new QLabel("right", bar);
    bar->AddWidgetToRight(right, 2);
    auto *rightLayout = bar->findChild<QHBoxLayout *>("right_layout");
    // Index 0 is the stretch, so a widget added to the right comes after it.
    EXPECT_EQ(indexIn(rightLayout, right), 1);
    EXPECT_EQ(rightLayout->stretch(1), 2);

    window.resize(600, 200);
    window.show();
    // Before the layout has run, both labels sit at the same place.
    ASSERT_TRUE(waitFor([&] { return second->x() > first->x(); }));
    // right() is the last column inside a label, hence the - 1: if the first ended at column 39, a
    // gap of 8 would start the second at 48.
    EXPECT_EQ(second->geometry().left() - first->geometry().right() - 1, 8);
}

TEST(CWindowTitleBarTest, ChildVisibilityByNameAndNullArgumentsDoNothing)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);
    window.show();
    auto *extra = new QPushButton(bar);
    extra->setObjectName("menu_button");
    bar->AddToolButton(extra);
    // A child counts as visible only when its window is shown too, so the checks by name have to
    // wait for this.
    ASSERT_TRUE(waitFor([&] { return extra->isVisible(); }));

    EXPECT_TRUE(bar->IsChildVisible("menu_button"));
    bar->SetChildVisible("menu_button", false);
    EXPECT_FALSE(bar->IsChildVisible("menu_button"));
    EXPECT_TRUE(extra->isHidden());
    bar->SetChildVisible("menu_button", true);
    EXPECT_TRUE(bar->IsChildVisible("menu_button"));

    // Taken before the calls with unknown names and null pointers, so that a child created or
    // removed by one of them would show in the count.
    const int before = bar->findChildren<QWidget *>().size();
    bar->SetChildVisible("no_such_child", false);
    EXPECT_FALSE(bar->IsChildVisible("no_such_child"));
    bar->AddToolButton(nullptr);
    bar->InsertToolButton(0, nullptr);
    bar->AddWidgetToRight(nullptr, 0);
    // Switched on and off again, so the pair must leave the number of children as it was.
    bar->EnterFullScreen(true);
    bar->EnterFullScreen(false);
    EXPECT_EQ(bar->findChildren<QWidget *>().size(), before);
    // The stretch and the menu button; neither null call has added an item.
    EXPECT_EQ(bar->findChild<QHBoxLayout *>("right_layout")->count(), 2);
}

TEST(CWindowTitleBarTest, SystemButtonsActOnTheWindow)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));

    auto *maxButton = bar->findChild<QPushButton *>("max_button");
    // One click has to change both the button's checked state and the window, and the second click
    // has to undo both.
    maxButton->click();
    EXPECT_TRUE(maxButton->isChecked());
    EXPECT_TRUE(window.isMaximized());
    maxButton->click();
    EXPECT_FALSE(maxButton->isChecked());
    EXPECT_FALSE(window.isMaximized());

    bar->findChild<QPushButton *>("min_button")->click();
    EXPECT_TRUE(window.isMinimized());
    // Brings the window back from the minimised state before the close button is tried.
    window.showNormal();

    bar->findChild<QPushButton *>("close_button")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(CWindowTitleBarTest, DoubleClickTogglesMaximisedUnlessFullScreen)
{
    QWKMainWindow window;
    CWindowTitleBar *bar = barOf(window);
    window.resize(500, 300);
    window.show();

    const QPoint inBar(200, 20);
    // The right button toggles as well, so this double click maximises the window and the left one
    // after it restores it.
    sendMouse(bar, QEvent::MouseButtonDblClick, inBar, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(window.isMaximized());
    sendMouse(bar, QEvent::MouseButtonDblClick, inBar, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());

    window.showFullScreen();
    // In full screen the double click must change nothing: the window neither leaves full screen
    // nor becomes maximised.
    sendMouse(bar, QEvent::MouseButtonDblClick, inBar, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(window.isMaximized());
}

TEST(CWindowTitleBarTest, ActivePropertyStartsTrue)
{
    QWKMainWindow window;
    // Read by name before the window is ever shown. An undefined property would give an invalid
    // value, which converts to false and fails here.
    EXPECT_TRUE(barOf(window)->property("active").toBool());
}
