/*
 * Exercises the main window and the manager of several windows through small subclasses that
 * replace user interaction with recorded calls and prepared answers. The window tests cover the
 * page stack, placement on screens, title bar buttons, settings and the review prompt. The manager
 * tests follow the window list and the current window through removal, outside deletion and
 * closing. Language, skin, review mark and preset prompt answer outlive a single window, so the
 * tests set the values they depend on or put them back.
 */
#include "TrCoreTestSupport.h"

#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMainWindow.h"
#include "TRMessageBox.h"
#include "TRMultiViewManager.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the user. The menu slot counts its calls, and the settings box returns at once
// with whatever the test has put into answer, keeping what it was offered for inspection.
class ProbeWindow : public TRMainWindow
{
public:
    int menuClicks = 0;
    QVariantMap seenCurrent;
    QVariantMap seenLanguages;
    // Empty until a test fills it, which corresponds to a settings box left without a choice.
    QVariantMap answer;

    void SlotClickedMenu() override { ++menuClicks; }
    QVariantMap PopupSettingsBox(const QVariantMap &current, QVariantMap &languages, int) override
    {
        seenCurrent = current;
        seenLanguages = languages;
        return answer;
    }
};

// Creates plain widgets in place of real main windows, so that only the bookkeeping of the base
// class is tested.
class ProbeManager : public TRMultiViewManager
{
public:
    QWidget *CreateMainView(QWidget *) override
    {
        // The parent argument is ignored and the window has no owner. It goes away when closed,
        // through the attribute below, or when the test deletes it.
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_listView.append(window);
        InitData();
        return window;
    }
};

} // namespace

// Pages are addressed by index or by pointer. Adding a page twice or adding null leaves the count
// at 2, and an index or widget that is not in the stack leaves the current page alone.
TEST(TRMainWindowTest, PageStackKeepsTheStartPageFirst)
{
    TRMainWindow window;
    auto *start = new QWidget(&window);
    auto *doc = new QWidget(&window);
    window.AddPage(start);
    window.AddPage(doc);
    window.AddPage(doc);
    window.AddPage(nullptr);
    EXPECT_EQ(window.PageCount(), 2);
    EXPECT_EQ(window.PageWidgetOfIndex(0), start);
    EXPECT_EQ(window.PageWidgetOfIndex(1), doc);
    EXPECT_EQ(window.PageWidgetOfIndex(2), nullptr);
    EXPECT_EQ(window.PageWidgetOfIndex(-1), nullptr);

    window.SetCurrentPage(doc);
    EXPECT_EQ(window.CurrentPage(), doc);
    window.SetCurrentPage(7);
    window.SetCurrentPage(-1);
    // Never added to the window, so it serves as the unknown page for both selecting and removing.
    QWidget stranger;
    window.SetCurrentPage(&stranger);
    EXPECT_EQ(window.CurrentPage(), doc);
    window.SetCurrentPage(0);
    EXPECT_EQ(window.CurrentPage(), start);

    // Removing takes the page out without deleting it.
    QPointer<QWidget> guard = doc;
    // The page is made current before it is removed, which shows that the start page takes over.
    // The guard would turn null if the removal deleted the widget.
    window.SetCurrentPage(1);
    window.RemovePage(doc);
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(window.PageCount(), 1);
    EXPECT_EQ(window.CurrentPage(), start);
    window.RemovePage(&stranger);
    EXPECT_EQ(window.PageCount(), 1);
}

// Two screens side by side, the left one with a panel along its bottom; the frame is
// placed on the area of the anchor's screen.
TEST(TRMainWindowTest, PlacementKeepsTheFrameOnTheAnchorsScreen)
{
    // The left area covers x from 0 to 1279 and y from 0 to 959, the right one x from 1280 to 3199
    // and y from 0 to 1079.
    const QRect left(0, 0, 1280, 960);
    const QRect right(1280, 0, 1920, 1080);
    const QList<QRect> areas{left, right};
    struct Case
    {
        const char *what;
        QRect frame;
        QPoint anchor;
        QRect expected;
    };
    // The anchor chooses the area, then the frame is shifted into it and cut only where it is too
    // large. Near the bottom, y becomes 960 - 800 = 160; near the right, x becomes 3200 - 900 =
    // 2300. The frame across both screens starts on the left one, but its anchor x of 1400 puts it
    // on the right, at x 1280. With 1000 by 1200, only the height is cut to 960 and x stays 200.
    const Case cases[] = {
        {"dragged out near the bottom", {0, 570, 1280, 800}, {600, 990}, {0, 160, 1280, 800}},
        {"dragged out near the top", {300, -40, 900, 600}, {700, 3}, {300, 0, 900, 600}},
        {"dragged out near the left", {-350, 200, 900, 600}, {4, 210}, {0, 200, 900, 600}},
        {"dragged out near the right", {3180, 300, 900, 600}, {3195, 310}, {2300, 300, 900, 600}},
        {"across both screens, cursor on the right one", {1000, 100, 900, 600}, {1400, 120}, {1280, 100, 900, 600}},
        {"on a screen that no longer exists", {4000, 200, 900, 600}, {4450, 500}, {2300, 200, 900, 600}},
        {"below every screen", {100, 1500, 900, 600}, {550, 1800}, {100, 360, 900, 600}},
        {"larger than its screen", {100, 100, 2000, 1500}, {500, 500}, left},
        {"larger in one direction only", {200, 50, 1000, 1200}, {600, 400}, {200, 0, 1000, 960}},
        {"already inside", {100, 100, 900, 600}, {550, 400}, {100, 100, 900, 600}},
    };
    for (const Case &c : cases) {
        // An anchor may lie outside every area, as (600, 990) does below the left one; an area is
        // still expected for it.
        const QRect area = TRMainWindow::AreaForPoint(c.anchor, areas);
        EXPECT_EQ(TRMainWindow::FitIntoArea(c.frame, area), c.expected) << c.what;
    }
    // No screen at all leaves the frame as it is.
    EXPECT_TRUE(TRMainWindow::AreaForPoint(QPoint(10, 10), {}).isEmpty());
    EXPECT_EQ(TRMainWindow::FitIntoArea(QRect(-50, -50, 10, 10), QRect()), QRect(-50, -50, 10, 10));
}

TEST(TRMainWindowTest, KeepOnScreenMovesAndShrinksTheWindow)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    TRMainWindow window;
    // A small minimum keeps a larger one from getting in the way of the sizes requested below.
    window.setMinimumSize(100, 100);
    window.resize(area.width() / 2, area.height() / 2);
    // Only 40 pixels of the width and 30 of the height start inside the area, so the window has to
    // be moved to fit.
    window.move(area.left() + area.width() - 40, area.top() + area.height() - 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.KeepOnScreen(QPoint(area.right() - 5, area.bottom() - 5));
    // Geometry changes can reach the window system with a delay, so the frame is read after a
    // short wait.
    QTest::qWait(50);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().x() << "," << window.frameGeometry().y();
    // The window fits the area, so it may be moved but not resized.
    EXPECT_EQ(window.size(), QSize(area.width() / 2, area.height() / 2));

    // Now the window exceeds the area in both directions, and the call without an anchor must
    // shrink the frame to exactly the area's size.
    window.resize(area.width() + 300, area.height() + 200);
    QTest::qWait(50);
    window.KeepOnScreen();
    QTest::qWait(50);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_EQ(window.frameGeometry().size(), area.size());
}

// Buttons are found by object name, the same names the style sheets select. Clicks run their slots
// directly, so results can be checked on the next line.
TEST(TRMainWindowTest, TitleBarButtonsAndSettings)
{
    ProbeWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TavrinPDF"));
    QWidget *bar = window.titleBar();
    ASSERT_NE(bar, nullptr);
    auto *menu = bar->findChild<QPushButton *>(QStringLiteral("menu_button"));
    auto *feedback = bar->findChild<QPushButton *>(QStringLiteral("feedback_button"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(feedback, nullptr);
    ASSERT_NE(bar->findChild<QPushButton *>(QStringLiteral("message_button")), nullptr);
    menu->click();
    EXPECT_EQ(window.menuClicks, 1);
    EXPECT_TRUE(feedback->isVisible());
    window.SetFeebackVisible(false);
    EXPECT_FALSE(feedback->isVisible());

    // The preferences answer sets language and skin; an empty answer changes nothing.
    window.SlotSettings(0);
    EXPECT_EQ(window.seenCurrent.value(QStringLiteral("language")).toString(), QStringLiteral("English"));
    EXPECT_EQ(window.seenCurrent.value(QStringLiteral("skin")).toString(), TRApplication::CurrentSkin());
    // The offered languages map the name shown to the user to the internal one, here "Deutsch" to
    // "German".
    EXPECT_EQ(window.seenLanguages.value(QStringLiteral("Deutsch")).toString(), QStringLiteral("German"));
    window.answer = {{QStringLiteral("language"), QStringLiteral("German")}, {QStringLiteral("skin"), QStringLiteral("Dark")}};
    window.SlotSettings(0);
    EXPECT_EQ(TRApplication::CurrentLanguage(), QStringLiteral("German"));
    EXPECT_EQ(TRApplication::CurrentSkin(), QStringLiteral("Dark"));
    // Besides testing the way back, this restores the language and skin for the tests that follow.
    window.answer = {{QStringLiteral("language"), QStringLiteral("English")}, {QStringLiteral("skin"), QStringLiteral("Light")}};
    window.SlotSettings(0);
    EXPECT_EQ(TRApplication::CurrentLanguage(), QStringLiteral("English"));
    EXPECT_EQ(TRApplication::CurrentSkinFolder(), QStringLiteral("light"));

    // Maximising by other means keeps the max button's state in step.
    auto *max = bar->findChild<QPushButton *>(QStringLiteral("max_button"));
    ASSERT_NE(max, nullptr);
    window.showMaximized();
    QCoreApplication::processEvents();
    // Compared with isMaximized() and not with true, because the platform decides whether the
    // request is honoured.
    EXPECT_EQ(max->isChecked(), window.isMaximized());
    window.showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(max->isChecked());

    QSignalSpy quit(TRApplication::s_instance, &TRApplication::SignalAppQuitEvent);
    window.SlotApplicationQuit();
    EXPECT_EQ(quit.count(), 1);
}

// Whether a prompt appeared is read from the texts of the last one. A different prompt is run in
// between, so that a silent ShowReview() can be told from one that asked again.
TEST(TRMainWindowTest, ReviewIsAskedOncePerUser)
{
    TRPromptDialog::SetTestAnswer(1);
    TRMainWindow window;
    // Clears the mark so that the outcome does not depend on earlier tests.
    TRCheckBox::SetMarked(QStringLiteral("app_review"), false);
    window.ShowReview(QStringLiteral("unknown"));
    EXPECT_TRUE(TRCheckBox::IsMarked(QStringLiteral("app_review")));
    const QStringList asked = TRPromptDialog::LastPromptTexts();
    EXPECT_TRUE(asked.value(1).contains(QLatin1String("TavrinPDF")));

    // Overwrites the recorded texts. If "other" is still recorded after the next call, no review
    // prompt was run.
    TRMessageBox other(true, nullptr, QString(), QStringLiteral("other"), QString(), QStringLiteral("OK"), QString(), QString());
    other.exec();
    window.ShowReview(QStringLiteral("unknown"));
    EXPECT_EQ(TRPromptDialog::LastPromptTexts().value(1), QStringLiteral("other"));
    // The feedback button always asks.
    window.ShowReview(QStringLiteral("feedback"));
    EXPECT_EQ(TRPromptDialog::LastPromptTexts(), asked);
    // The preset answer is static and would otherwise carry over into later tests.
    TRPromptDialog::SetTestAnswer(-1);
}

TEST(TRMultiViewManagerTest, CurrentWindowIsAlwaysNullOrListed)
{
    ProbeManager manager;
    QWidget *first = manager.CreateMainView(nullptr);
    QWidget *second = manager.CreateMainView(nullptr);
    QWidget *third = manager.CreateMainView(nullptr);
    EXPECT_EQ(manager.WindowsCount(), 3);
    // Creating windows does not make any of them current; that takes an explicit call.
    EXPECT_EQ(manager.CurrentView(), nullptr);

    QWidget stranger;
    manager.SetCurrentView(second);
    manager.SetCurrentView(&stranger);
    EXPECT_EQ(manager.CurrentView(), second);

    // Removing the current window hands "current" to the newest listed one.
    manager.RemoveMainView(second);
    // First and third remain, and third was created last, so it becomes current.
    EXPECT_EQ(manager.WindowsCount(), 2);
    EXPECT_EQ(manager.CurrentView(), third);
    // RemoveMainView() only takes the window off the list, so the test still has to delete it.
    delete second;
    // Removing another window leaves the current one alone.
    manager.RemoveMainView(first);
    EXPECT_EQ(manager.CurrentView(), third);
    // The window is no longer listed, so this call, like the one with null, must change nothing.
    manager.RemoveMainView(first);
    manager.RemoveMainView(nullptr);
    EXPECT_EQ(manager.ViewList(), QList<QWidget *>{third});
    delete first;

    // A listed window deleted behind the manager's back leaves the list.
    delete third;
    EXPECT_EQ(manager.WindowsCount(), 0);
    EXPECT_EQ(manager.CurrentView(), nullptr);
    manager.SetCurrentView(nullptr);
    EXPECT_EQ(manager.CurrentView(), nullptr);
}

// Closing a window with WA_DeleteOnClose only schedules its deletion. The guarded pointers show
// whether each window was really destroyed.
TEST(TRMultiViewManagerTest, CloseAllWindowsClosesEveryListedWindow)
{
    ProbeManager manager;
    QList<QPointer<QWidget>> windows;
    for (int i = 0; i < 3; ++i) {
        QWidget *w = manager.CreateMainView(nullptr);
        w->show();
        windows << w;
    }
    manager.SetCurrentView(windows.at(1));
    manager.CloseAllWindows();
    // Delivers the scheduled deletions by hand, since no event loop is running here that would do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &w : windows)
        EXPECT_TRUE(w.isNull());
    EXPECT_EQ(manager.WindowsCount(), 0);
    EXPECT_EQ(manager.CurrentView(), nullptr);
}
