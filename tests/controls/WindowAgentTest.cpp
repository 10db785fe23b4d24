/*
 * Checks the agent that makes a widget's window frameless and resizable from a band along its
 * edges. The tests cover which host it accepts, how a position maps to edges, and which cursor a
 * mouse move in the band puts on the native window. In each test setup() comes before the other
 * calls on the agent.
 */
#include "TestSupport.h"

#include <QWKWidgets/widgetwindowagent.h>

#include <gtest/gtest.h>

#include <QWindow>

using testsupport::waitFor;

TEST(WidgetWindowAgentTest, SetupMakesTheWindowFramelessOnce)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWK::WidgetWindowAgent agent(&window);
    // A null host is refused without using up the set-up, so the next call still succeeds.
    EXPECT_FALSE(agent.setup(nullptr));
    EXPECT_TRUE(agent.setup(&window));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.isVisible()) << "a shown window stays shown";
    EXPECT_EQ(agent.hostWidget(), &window);

    QWidget other;
    EXPECT_FALSE(agent.setup(&other));
    EXPECT_FALSE(other.windowFlags() & Qt::FramelessWindowHint);
}

TEST(WidgetWindowAgentTest, ResizeBandAlongTheEdges)
{
    QWidget window;
    window.resize(300, 200);
    QWK::WidgetWindowAgent agent(&window);
    agent.setup(&window);
    EXPECT_EQ(agent.resizeBorderWidth(), 8);

    struct Case {
        QPoint pos;
        Qt::Edges edges;
    };
    // With a width of 300 and a band of 8, x from 0 to 7 is the left edge and 292 to 299 the
    // right. Positions outside the window give no edge.
    const Case cases[] = {
        {{0, 0}, Qt::LeftEdge | Qt::TopEdge},
        {{7, 100}, Qt::LeftEdge},
        {{8, 100}, {}},
        {{150, 100}, {}},
        {{292, 100}, Qt::RightEdge},
        {{291, 100}, {}},
        {{299, 199}, Qt::RightEdge | Qt::BottomEdge},
        {{150, 195}, Qt::BottomEdge},
        {{150, 3}, Qt::TopEdge},
        {{299, 0}, Qt::RightEdge | Qt::TopEdge},
        {{300, 100}, {}},
        {{-1, 100}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agent.edgesAt(c.pos), c.edges) << c.pos.x() << "," << c.pos.y();

    // A fixed width rules out the left and right edges, so the top-left corner is reduced to the
    // top edge.
    window.setFixedWidth(300);
    EXPECT_EQ(agent.edgesAt(QPoint(0, 0)), Qt::TopEdge);
    EXPECT_EQ(agent.edgesAt(QPoint(0, 100)), Qt::Edges());
    window.setFixedSize(300, 200);
    EXPECT_EQ(agent.edgesAt(QPoint(0, 0)), Qt::Edges());

    QWidget maximised;
    maximised.resize(300, 200);
    QWK::WidgetWindowAgent second(&maximised);
    second.setup(&maximised);
    maximised.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(second.edgesAt(QPoint(0, 0)), Qt::Edges());
    second.setResizeBorderWidth(-3);
    EXPECT_EQ(second.resizeBorderWidth(), 0);
}

TEST(WidgetWindowAgentTest, HoverInTheBandShowsTheResizeCursor)
{
    QWidget window;
    window.resize(300, 200);
    auto *child = new QWidget(&window);
    child->setGeometry(0, 0, 300, 200);
    child->setCursor(Qt::IBeamCursor);
    QWK::WidgetWindowAgent agent(&window);
    agent.setup(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);

    // Sends the move to the QWindow, ahead of the dispatch to the child that covers the whole
    // window. In the middle the child's I-beam has to come back.
    auto hover = [&](QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(window.mapToGlobal(pos)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    };
    hover({296, 100});
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
    hover({2, 198});
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeBDiagCursor);
    hover({150, 100});
    EXPECT_EQ(handle->cursor().shape(), Qt::IBeamCursor);
}
