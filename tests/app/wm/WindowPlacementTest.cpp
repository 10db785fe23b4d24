/*
 * Checks where main windows end up on the screen under a real window manager, both when a stored
 * geometry is restored and when a dropped tab opens a window of its own. Each test stores a
 * geometry, lets the shared view manager create the window, waits until the frame stands still and
 * compares it with the screen's available area. The manager and the settings outlive a single
 * test, so the fixture resets them before and after.
 */
#include "CMainViewManager.h"
#include "CSettingManager.h"
#include "CTabBar.h"
#include "MainView.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// A stored window geometry as saveGeometry writes it.
QByteArray StoredGeometry(const QRect &rect)
{
    // The probe is never shown; a hidden widget can save its geometry too, which gives the right
    // byte format without a window on the screen.
    QWidget probe;
    probe.setGeometry(rect);
    return probe.saveGeometry();
}

// The frame once the window manager has stopped moving the window.
QRect Settled(QWidget *window)
{
    QRect last = window->frameGeometry();
    // Six equal readings in a row, 25 ms apart, count as settled, and any movement starts the
    // count again. After 80 readings, about two seconds, the latest frame is returned even if it
    // is still moving.
    for (int i = 0, still = 0; i < 80 && still < 6; ++i) {
        QTest::qWait(25);
        const QRect now = window->frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

std::string Text(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

class WindowPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, since another window manager could place
        // the frames differently.
        ASSERT_EQ(qgetenv("TAVRIN_TEST_WM"), QByteArray("openbox"));
        m_manager = CMainViewManager::getInstance();
        m_manager->SetLaunchAnalytics(nullptr);
        m_area = QGuiApplication::primaryScreen()->availableGeometry();
        // Clears the state and the maximized flag, so that a value left by an earlier test does
        // not influence the placement.
        CSettingManager::SetRecordValue(QStringLiteral("Window_State"), QByteArray());
        CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), false);
    }

    void TearDown() override
    {
        for (QWidget *window : m_manager->ViewList())
            delete window;
        // The windows are gone and pending events have run before the geometry is cleared, so the
        // next test starts without one.
        QCoreApplication::processEvents();
        CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), QByteArray());
    }

    MainView *NewWindow()
    {
        auto *window = qobject_cast<MainView *>(m_manager->CreateMainView(nullptr));
        window->show();
        m_manager->SetCurrentView(window);
        // The fatal ASSERT form cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    CMainViewManager *m_manager = nullptr;
    QRect m_area;
};

// The tester's case: a window stored 1280 x 800 with its top 570 pixels down.
TEST_F(WindowPlacementTest, AStoredWindowHalfOffTheScreenComesBackOnIt)
{
    // The top lies 400 pixels above the last row of the area and the height is 800, so 399 rows
    // fall below the screen.
    const QRect stored(m_area.left(), m_area.bottom() - 400, qMin(1280, m_area.width()), 800);
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), StoredGeometry(stored));
    MainView *window = NewWindow();
    const QRect frame = Settled(window);
    EXPECT_TRUE(m_area.contains(frame)) << Text(frame);
    // The size is kept unless the area is smaller: in an area of 1024 x 768 the frame would be
    // 1024 x 768.
    EXPECT_EQ(frame.size(), stored.size().boundedTo(m_area.size())) << Text(frame);
}

TEST_F(WindowPlacementTest, ATabDroppedNearTheCornerOpensOnTheScreen)
{
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"),
                                    StoredGeometry(QRect(m_area.left() + 50, m_area.top() + 50, 800, 600)));
    MainView *from = NewWindow();
    QMetaObject::invokeMethod(from, "SlotMenuTriggered", Q_ARG(QVariant, QVariant(QStringLiteral("new"))));
    QCoreApplication::processEvents();
    const int index = from->TabBar()->currentIndex();
    // A copy, so the text, the dirty flag and the widget are still at hand after the tab has left
    // the bar.
    const CTabBar::STab tab = from->TabBar()->tabinfoByIndex(index);
    ASSERT_NE(tab.widget, nullptr);
    from->TabBar()->RemoveTab(index);

    const QPoint corner(m_area.right() - 4, m_area.bottom() - 4);
    QCursor::setPos(corner);
    // The pointer may arrive later than the call returns; this waits for it, for about half a
    // second at most.
    for (int i = 0; i < 100 && QCursor::pos() != corner; ++i)
        QTest::qWait(5);
    from->CreateNewWindow(tab.text, tab.dirty, tab.widget, QPoint(30, 12));
    auto *window = qobject_cast<MainView *>(m_manager->ViewList().last());
    ASSERT_NE(window, from);
    const QRect frame = Settled(window);
    EXPECT_TRUE(m_area.contains(frame)) << Text(frame);
    EXPECT_EQ(frame.size(), QSize(800, 600)) << Text(frame);
    // At the pointer's place an 800 x 600 window would stick out to the right and below. It must
    // be pushed back just far enough for the corners to meet, without shrinking.
    EXPECT_EQ(frame.bottomRight(), m_area.bottomRight()) << Text(frame);
}

} // namespace
