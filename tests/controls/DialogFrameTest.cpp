/*
 * Checks the frameless dialog base: its optional window agent, its title bar, the content frame
 * with its shadow, and the mask it lays over a calling window. The title bar and the content frame
 * are created on request, and once they exist both follow the dialog's window-active signal. The
 * tests emit that signal themselves and check dynamic properties, shadow colour and rendered
 * pixels, so they don't depend on real window focus. The mask cases deal mainly with ownership,
 * since the mask is a child of the caller's window while the dialog controls its lifetime.
 */
#include "TestSupport.h"

#include "CElidedLabel.h"
#include "QWKDialog.h"
#include "QWKDialogBar.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using testsupport::renderedColor;
using testsupport::sendMouse;
using testsupport::waitFor;

namespace {

// Matches by class name through the meta object, so the agent's type is not needed here. Only
// direct children are searched, which also shows that the dialog is the agent's parent.
QList<QObject *> agentsOf(QObject *owner)
{
    QList<QObject *> agents;
    for (QObject *child : owner->children()) {
        if (QByteArray(child->metaObject()->className()) == "QWK::WidgetWindowAgent")
            agents << child;
    }
    return agents;
}

} // namespace

TEST(QWKDialogTest, AgentIsOptionalAndMakesTheDialogFrameless)
{
    QWKDialog withAgent;
    ASSERT_NE(withAgent.windowAgent(), nullptr);
    const QList<QObject *> agents = agentsOf(&withAgent);
    ASSERT_EQ(agents.size(), 1);
    // Both sides are cast to void because their static types differ. The addresses match since a
    // QObject class has QObject as its first base.
    EXPECT_EQ(static_cast<void *>(withAgent.windowAgent()), static_cast<void *>(agents.first()));
    EXPECT_TRUE(withAgent.windowFlags() & Qt::FramelessWindowHint);

    QWidget parent;
    QWKDialog without(false, &parent);
    EXPECT_EQ(without.windowAgent(), nullptr);
    EXPECT_TRUE(agentsOf(&without).isEmpty());
    EXPECT_FALSE(without.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(without.parentWidget(), &parent);
    // Until a content frame is created, the dialog itself is the content widget.
    EXPECT_EQ(without.contentWidget(), &without);
    EXPECT_NE(without.titleBar(), nullptr);
}

TEST(QWKDialogTest, TitleBarIsMadeOnceThirtyTwoPixelsHighAndNotLaidOut)
{
    QWKDialog dialog;
    EXPECT_TRUE(dialog.findChildren<QWKDialogBar *>().isEmpty());
    QWidget *bar = dialog.titleBar();
    ASSERT_NE(qobject_cast<QWKDialogBar *>(bar), nullptr);
    // The first call makes the bar and later calls return it, so callers may ask for it
    // repeatedly.
    EXPECT_EQ(dialog.titleBar(), bar);
    EXPECT_EQ(dialog.findChildren<QWKDialogBar *>().size(), 1);
    EXPECT_EQ(bar->objectName(), "title_bar");
    EXPECT_EQ(bar->minimumHeight(), 32);
    EXPECT_EQ(bar->maximumHeight(), 32);
    // The dialog doesn't place the bar: no layout exists yet, so the caller has to add the bar to
    // its own.
    EXPECT_EQ(dialog.layout(), nullptr);
    EXPECT_EQ(dialog.contentWidget(), &dialog);
}

TEST(QWKDialogBarTest, ChildrenTitleAndButtons)
{
    QWKDialog dialog;
    auto *bar = qobject_cast<QWKDialogBar *>(dialog.titleBar());
    auto *mainLayout = bar->findChild<QHBoxLayout *>("main_layout");
    ASSERT_NE(mainLayout, nullptr);
    EXPECT_EQ(mainLayout->contentsMargins(), QMargins(10, 0, 10, 0));
    EXPECT_EQ(mainLayout->spacing(), 10);
    ASSERT_EQ(mainLayout->count(), 3);
    // The items are checked by index, which fixes the order: title, maximize button, close button.
    auto *title = qobject_cast<CElidedLabel *>(mainLayout->itemAt(0)->widget());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->objectName(), "bar_title");
    EXPECT_TRUE(title->property("active").toBool());
    EXPECT_TRUE(bar->property("active").toBool());
    // A QWidget subclass doesn't paint a style sheet background without this attribute, and the
    // active and inactive bar colours rely on it.
    EXPECT_TRUE(bar->testAttribute(Qt::WA_StyledBackground));

    QPushButton *maxButton = bar->GetButton("max_button");
    QPushButton *closeButton = bar->GetButton("close_button");
    ASSERT_TRUE(maxButton && closeButton);
    EXPECT_EQ(mainLayout->itemAt(1)->widget(), maxButton);
    EXPECT_EQ(mainLayout->itemAt(2)->widget(), closeButton);
    // An unknown name gives null, so callers have to check the result.
    EXPECT_EQ(bar->GetButton("no_such_button"), nullptr);
    for (QPushButton *button : {maxButton, closeButton}) {
        EXPECT_EQ(button->minimumSize(), QSize(28, 28));
        EXPECT_EQ(button->maximumSize(), QSize(28, 28));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The maximize button is present in the layout but hidden by default.
    EXPECT_TRUE(maxButton->isHidden());
    EXPECT_TRUE(maxButton->isCheckable());

    // The second argument decides whether the title is also set as the tooltip.
    bar->SetTitle("Preferences", false);
    EXPECT_EQ(title->text(), "Preferences");
    EXPECT_TRUE(title->toolTip().isEmpty());
    bar->SetTitle("Settings", true);
    EXPECT_EQ(title->toolTip(), "Settings");

    dialog.show();
    ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
    // The bar has no close signal to connect here: the click alone must reach the dialog and hide
    // it.
    closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(QWKDialogBarTest, DoubleClickLeavesTheDialogSizeAlone)
{
    QWKDialog dialog;
    QWidget *bar = dialog.titleBar();
    dialog.resize(400, 300);
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
    // Sent straight to the bar, away from its buttons, so it is the bar's own handling of a double
    // click that is tested.
    sendMouse(bar, QEvent::MouseButtonDblClick, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isMaximized());
    EXPECT_EQ(dialog.size(), QSize(400, 300));
}

TEST(QWKDialogTest, ContentFrameHasShadowAndTranslucentMargin)
{
    QWKDialog dialog;
    QWidget *content = dialog.CreateContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), "widget_content");
    EXPECT_EQ(content->parentWidget(), &dialog);
    EXPECT_TRUE(content->property("active").toBool());
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    ASSERT_NE(layout, nullptr);
    // The shadow can't be painted outside the window, so the margin leaves room for it inside, and
    // the translucent background lets what lies behind show through there.
    EXPECT_EQ(layout->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(layout->indexOf(content), 0);

    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(content->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    // With no offset the shadow spreads evenly on all four sides, which suits the equal margins.
    EXPECT_EQ(shadow->offset(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(shadow->blurRadius(), 24.0);
    // A second call hands back the same frame instead of stacking layouts.
    EXPECT_EQ(dialog.CreateContent(), content);
}

TEST(QWKDialogTest, WindowActivityDrivesShadowColourAndStyleRules)
{
    QWKDialog dialog;
    // Four different colours, one for each pair of widget and state, so a rendered pixel shows
    // which rule was applied.
    dialog.setStyleSheet(
        "QWKDialog { qproperty-shadowActiveColor: rgba(100,100,100,100);"
        " qproperty-shadowDeactiveColor: rgba(160,160,160,100); }"
        "QWKDialog QWidget[active=true]#widget_content { background: #00ff00; }"
        "QWKDialog QWidget[active=false]#widget_content { background: #ff0000; }"
        "QWKDialogBar[active=true] { background: #0000ff; }"
        "QWKDialogBar[active=false] { background: #ffff00; }");
    // Emitted before the content exists: nothing on the content side to follow it.
    emit dialog.SignalWindowActive(false);

    QWidget *content = dialog.CreateContent();
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(content->graphicsEffect());
    const QColor defaultColour = shadow->color();
    // The earlier inactive signal isn't remembered: a new frame starts as active with its default
    // shadow colour.
    EXPECT_TRUE(content->property("active").toBool());
    EXPECT_EQ(shadow->color(), defaultColour);

    dialog.resize(300, 200);
    // Loads the two shadow colours from the style sheet. The dialog hasn't been shown, so without
    // this the signal would apply colours that are not set yet.
    dialog.ensurePolished();
    EXPECT_EQ(dialog.property("shadowActiveColor").value<QColor>(), QColor(100, 100, 100, 100));

    // The bar has to exist before the signal is emitted, as it can't follow one sent earlier.
    auto *bar = qobject_cast<QWKDialogBar *>(dialog.titleBar());
    emit dialog.SignalWindowActive(false);
    EXPECT_EQ(shadow->color(), QColor(160, 160, 160, 100));
    EXPECT_FALSE(content->property("active").toBool());
    EXPECT_FALSE(bar->property("active").toBool());
    EXPECT_FALSE(bar->findChild<QLabel *>("bar_title")->property("active").toBool());
    content->resize(50, 50);
    // Qt doesn't re-evaluate a property selector when a dynamic property changes, so the style has
    // to be refreshed as well. The property checks above would pass without that; the red pixel
    // would not.
    EXPECT_EQ(renderedColor(content, QPoint(25, 25)), QColor(255, 0, 0));
    bar->resize(100, 32);
    EXPECT_EQ(renderedColor(bar, QPoint(50, 16)), QColor(255, 255, 0));

    emit dialog.SignalWindowActive(true);
    EXPECT_EQ(shadow->color(), QColor(100, 100, 100, 100));
    EXPECT_TRUE(content->property("active").toBool());
    // Going back to active must refresh the style again: green for the content and blue for the
    // bar.
    EXPECT_EQ(renderedColor(content, QPoint(25, 25)), QColor(0, 255, 0));
    EXPECT_EQ(renderedColor(bar, QPoint(50, 16)), QColor(0, 0, 255));
}

TEST(QWKDialogTest, MaskCoversTheCallerUntilHiddenOrDestroyed)
{
    QWidget caller;
    caller.resize(640, 480);
    QWidget other;
    other.resize(300, 200);

    // A QPointer turns null when its object is deleted, so the test can see the mask go without
    // touching freed memory.
    QPointer<QLabel> mask;
    {
        QWKDialog dialog;
        // The flag chooses the object name, label_mask or label_mask_no, which style sheets can
        // use to tell the two apart.
        dialog.ShowMask(&caller, true);
        mask = caller.findChild<QLabel *>("label_mask");
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->size(), QSize(640, 480));
        EXPECT_EQ(mask->pos(), QPoint(0, 0));
        EXPECT_FALSE(mask->isHidden());

        // A second call keeps the first parent and name, with the new size.
        dialog.ShowMask(&other, false);
        EXPECT_EQ(caller.findChildren<QLabel *>().size(), 1);
        EXPECT_TRUE(other.findChildren<QLabel *>().isEmpty());
        EXPECT_EQ(mask->objectName(), "label_mask");
        EXPECT_EQ(mask->size(), QSize(300, 200));

        dialog.SlotHideMask();
        // Null with no event loop in between, so the mask is deleted at once and not later. The
        // second hide must then do nothing.
        EXPECT_TRUE(mask.isNull());
        dialog.SlotHideMask();

        // After a hide, the next call makes a new mask, and this time the new flag does set the
        // name.
        dialog.ShowMask(&caller, false);
        mask = caller.findChild<QLabel *>("label_mask_no");
        ASSERT_NE(mask, nullptr);
    }
    // The caller is still alive, so it is the dialog's destruction that removed the mask.
    EXPECT_TRUE(mask.isNull());
}

TEST(QWKDialogTest, MaskWhoseWindowWentFirstIsForgotten)
{
    auto *caller = new QWidget;
    caller->resize(200, 100);
    QWKDialog dialog;
    dialog.ShowMask(caller, false);
    // Deletes the mask too, as it is a child of this window. The dialog has to notice that, or its
    // pointer would be left dangling.
    delete caller;
    // Neither hiding nor destroying the dialog touches the deleted mask.
    dialog.SlotHideMask();
    auto *next = new QWidget;
    // A fresh mask must appear under the new window; reusing the old pointer would reach into
    // freed memory.
    dialog.ShowMask(next, true);
    EXPECT_NE(next->findChild<QLabel *>("label_mask"), nullptr);
    // Removes the second mask before the dialog goes out of scope, so the dialog's destruction is
    // also tested with its mask already gone.
    delete next;
}

TEST(QWKDialogTest, ShowMaskWithoutParentMakesNoWindow)
{
    QWKDialog dialog;
    // Counted after the dialog is built, so the dialog is in both numbers. A label without a
    // parent would be a top-level window and raise the second one.
    const int windows = QApplication::topLevelWidgets().size();
    dialog.ShowMask(nullptr, false);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}
