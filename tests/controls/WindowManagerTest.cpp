// Real X input through xdotool under the window manager openbox: the frameless
// windows must stay movable by their title bar and resizable from their border.

#include "TestSupport.h"

#include "CWindowTitleBar.h"
#include "QWKDialog.h"
#include "QWKDialogBar.h"
#include "QWKMainWindow.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstring>

using testsupport::waitFor;

namespace {

// Counts the mouse presses that reach the watched object. The base filter returns false, so the
// presses still arrive there and the behaviour under test is unchanged.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

// Watches, on a connection of its own, the move and resize requests that
// windows send to the window manager (_NET_WM_MOVERESIZE client messages to the
// root window, which every client selecting SubstructureNotify there also gets).
// It shows a request even where the window manager then refuses it.
class MoveResizeRequests
{
public:
    // These are the direction codes that the EWMH standard defines for _NET_WM_MOVERESIZE.
    static constexpr uint32_t kMove = 8;
    static constexpr uint32_t kSizeTop = 1;

    MoveResizeRequests()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        // On a failed connection the atom stays XCB_ATOM_NONE, and isValid() reports false. Tests
        // check it before they rely on the recorded requests.
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // The event mask on the root window is kept per client, so this selection does not replace
        // the one the window manager made.
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_MOVERESIZE";
        // Waiting for this reply also ensures that the server has handled the mask change, because
        // requests on one connection are processed in order. Requests that windows send after
        // construction are therefore seen.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        if (reply) {
            m_atom = reply->atom;
            free(reply);
        }
        xcb_flush(m_connection);
    }
    ~MoveResizeRequests() { xcb_disconnect(m_connection); }

    bool isValid() const { return !xcb_connection_has_error(m_connection) && m_atom != XCB_ATOM_NONE; }

    // The directions requested for `window` since the last call.
    QList<uint32_t> take(WId window)
    {
        QList<uint32_t> directions;
        // Polling does not block, and the loop empties the whole queue. Messages for other windows
        // are dropped as well, so asking for one window discards what was queued for another.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events made with SendEvent, as client messages are. Without the
            // mask the comparison would miss them.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                // The third data word holds the direction, after the root x and y of the pointer.
                if (message->type == m_atom && message->window == window)
                    directions << message->data.data32[2];
            }
            // xcb allocates each event with malloc and leaves freeing it to the caller, whether or
            // not it matched.
            free(event);
        }
        return directions;
    }

private:
    xcb_connection_t *m_connection;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

// Runs xdotool while the event loop keeps turning, so that this process answers
// the X events the tool causes.
bool xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    // Also fails when the tool is not installed, so callers see a false result instead of a long
    // wait.
    if (!process.waitForStarted(5000))
        return false;
    waitFor([&] { return process.state() == QProcess::NotRunning; }, 30000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool moveMouse(const QPoint &global)
{
    if (!xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())}))
        return false;
    // Returning only once Qt sees the pointer at the target keeps a following press from landing
    // at the old place. The comparison is exact, so a target outside the screen, where the pointer
    // gets held at the border, would end in the timeout.
    return waitFor([&] { return QCursor::pos() == global; }, 30000);
}

// Waits until the window has been mapped by the window manager and its geometry
// has stopped changing.
bool settle(QWidget &window)
{
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return false;
    // Starts as a null rectangle, so the first look at a window with a real size cannot count as
    // stable. Two successive looks have to agree.
    QRect last;
    return waitFor(
        [&] {
            const QRect now = window.geometry();
            const bool stable = now == last;
            last = now;
            // Waiting inside the condition puts at least 50 ms between two looks and lets pending
            // geometry events be handled in the meantime.
            QTest::qWait(50);
            return stable;
        },
        5000);
}

class WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes googletest leave out the test body, so without a window
        // manager the tests fail at once instead of running into their timeouts.
        if (qgetenv("TAVRIN_TEST_WM").isEmpty())
            FAIL() << "needs a window manager: run through run-with-x.sh --wm";
        // The tests use X input and an xcb connection, which have no effect on windows of another
        // platform plugin such as offscreen.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
};

QString outputDir()
{
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    // mkpath() also succeeds when the directory already exists, so this can be called before each
    // save.
    QDir().mkpath(dir);
    return dir;
}

bool click(const QPoint &global)
{
    return moveMouse(global) && xdotool({"click", "1"});
}

// Presses at `global`, drags by `offset` in two steps and releases.
bool drag(const QPoint &global, const QPoint &offset)
{
    if (!moveMouse(global) || !xdotool({"mousedown", "1"}))
        return false;
    // Give the window manager the hand-over of the pointer.
    QTest::qWait(150);
    // The stop halfway makes the pointer travel instead of jump. An offset of (0, -40) goes
    // through (0, -20).
    const QPoint half = global + offset / 2;
    const QPoint end = global + offset;
    // The result is kept rather than returned at once, so that the button is released even when a
    // move fails. A button left down would disturb the steps that follow.
    const bool moved = xdotool({"mousemove", QString::number(half.x()), QString::number(half.y())})
                       && xdotool({"mousemove", QString::number(end.x()), QString::number(end.y())});
    QTest::qWait(150);
    return xdotool({"mouseup", "1"}) && moved;
}

bool isActive(QWidget *widget)
{
    // A property that was not set gives an invalid QVariant, which reads as false, so a bar that
    // has not been told anything counts as inactive.
    return widget->property("active").toBool();
}

int lightness(const QImage &image, const QPoint &p)
{
    return image.pixelColor(p).lightness();
}

} // namespace

TEST_F(WindowManagerTest, TitleBarDragMovesTheWindow)
{
    QWKMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    window.setGeometry(200, 150, 500, 300);
    window.show();
    ASSERT_TRUE(settle(window));

    auto *bar = qobject_cast<CWindowTitleBar *>(window.titleBar());
    PressCounter counter;
    bar->installEventFilter(&counter);

    // Read after settling, because the window manager may place the window elsewhere than
    // setGeometry() asked. The move is judged relative to this position.
    const QPoint start = window.pos();
    // 20 pixels down is below the 8-pixel resize band, so the press is meant for moving and not
    // for resizing the top edge.
    const QPoint grip = bar->mapToGlobal(QPoint(150, 20));
    ASSERT_TRUE(moveMouse(grip));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    // The press must have been handled before the pointer moves. This also separates a press that
    // did not arrive from a move that did not happen.
    ASSERT_TRUE(waitFor([&] { return counter.presses == 1; }, 30000)) << "the bar got no press";
    // Give the window manager the hand-over of the pointer.
    QTest::qWait(150);
    const QPoint offset(120, 80);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + 60), QString::number(grip.y() + 40)}));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + offset.x()),
                         QString::number(grip.y() + offset.y())}));
    // The window manager reports the new place to the window when the move ends.
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    const bool moved = waitFor([&] { return window.pos() == start + offset; }, 30000);
    EXPECT_TRUE(moved) << "window at " << window.pos().x() << "," << window.pos().y() << " expected "
                       << (start + offset).x() << "," << (start + offset).y();
    // A move must leave the size alone. A changed size would mean that the drag was taken as a
    // resize.
    EXPECT_EQ(window.size(), QSize(500, 300));
}

TEST_F(WindowManagerTest, RightButtonDragLeavesTheWindowInPlace)
{
    QWKMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    window.setGeometry(220, 160, 400, 260);
    window.show();
    ASSERT_TRUE(settle(window));
    const QPoint start = window.pos();
    const QPoint grip = window.titleBar()->mapToGlobal(QPoint(120, 20));
    ASSERT_TRUE(moveMouse(grip));
    ASSERT_TRUE(xdotool({"mousedown", "3"}));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + 90), QString::number(grip.y() + 70)}));
    // That nothing happens cannot be waited for, so a fixed pause gives an unwanted move time to
    // show before the position is compared.
    QTest::qWait(300);
    ASSERT_TRUE(xdotool({"mouseup", "3"}));
    QTest::qWait(100);
    EXPECT_EQ(window.pos(), start);
}

TEST_F(WindowManagerTest, BorderDragResizesTheWindow)
{
    QWKMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    window.setGeometry(150, 120, 500, 320);
    window.show();
    ASSERT_TRUE(settle(window));

    const QRect start = window.geometry();
    // Inside the resize band at the bottom-right corner.
    const QPoint grip = window.mapToGlobal(QPoint(window.width() - 3, window.height() - 3));
    ASSERT_TRUE(moveMouse(grip));
    // The diagonal cursor shows that the window has handled the pointer move and recognised the
    // corner. Pressing earlier could come before the band is detected.
    ASSERT_TRUE(waitFor([&] { return window.windowHandle()->cursor().shape() == Qt::SizeFDiagCursor; }, 30000));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    QTest::qWait(150);
    const QPoint grow(80, 60);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + 40), QString::number(grip.y() + 30)}));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + grow.x()), QString::number(grip.y() + grow.y())}));
    // Both dimensions grow by the drag: 500 x 320 dragged by (80, 60) should become 580 x 380. The
    // check below allows two pixels of difference in each direction.
    const QSize expected = start.size() + QSize(grow.x(), grow.y());
    const bool resized = waitFor(
        [&] {
            const QSize now = window.size();
            return qAbs(now.width() - expected.width()) <= 2 && qAbs(now.height() - expected.height()) <= 2;
        },
        5000);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(resized) << "size " << window.width() << "x" << window.height() << " expected "
                         << expected.width() << "x" << expected.height();
    // Dragging the bottom-right corner must keep the opposite corner in place.
    EXPECT_EQ(window.pos(), start.topLeft());

    // Left edge: the window grows to the left.
    ASSERT_TRUE(settle(window));
    // Taken afresh, since the first drag has changed the size and the second is measured from
    // here.
    const QRect before = window.geometry();
    const QPoint left = window.mapToGlobal(QPoint(2, window.height() / 2));
    ASSERT_TRUE(moveMouse(left));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    QTest::qWait(150);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(left.x() - 50), QString::number(left.y())}));
    // The right edge stays where it is, so a drag by 50 to the left lowers x by 50 and raises the
    // width by the same amount.
    const bool grewLeft = waitFor([&] { return qAbs(window.x() - (before.x() - 50)) <= 2; }, 30000);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(grewLeft);
    EXPECT_NEAR(window.width(), before.width() + 50, 2);
}

TEST_F(WindowManagerTest, ResizeBandLeavesPressesToChildrenThatTakeThem)
{
    QWKMainWindow window;
    auto *central = new QWidget;
    auto *layout = new QHBoxLayout(central);
    // Without margins and spacing the button reaches the window's right edge and so lies partly in
    // the resize band.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QLabel("content"), 1);
    // Flush with the right edge, like the scroll bar of a document view.
    auto *edgeButton = new QPushButton("R");
    edgeButton->setFixedWidth(40);
    edgeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(edgeButton);
    window.setCentralWidget(central);
    auto *bar = qobject_cast<CWindowTitleBar *>(window.titleBar());
    // As high as the bar, so its top is the window's top edge.
    auto *topButton = new QPushButton("T");
    topButton->setFixedSize(60, 40);
    bar->AddWidgetToLeft(topButton, 0);
    window.setGeometry(200, 150, 500, 300);
    window.show();
    ASSERT_TRUE(settle(window));

    const QPoint rightPoint(edgeButton->width() - 3, edgeButton->height() / 2);
    const QPoint topPoint(topButton->width() / 2, 2);
    // Preconditions of the test: both points must lie within the 8-pixel band. At a width of 500
    // the right band starts at x = 492, and the point three pixels from the edge is at 497.
    // Outside the band, the clicks would prove nothing.
    ASSERT_GE(edgeButton->mapTo(&window, rightPoint).x(), window.width() - 8);
    ASSERT_LT(topButton->mapTo(&window, topPoint).y(), 8);
    QSignalSpy rightClicks(edgeButton, &QPushButton::clicked);
    QSignalSpy topClicks(topButton, &QPushButton::clicked);
    const QRect start = window.geometry();

    ASSERT_TRUE(click(edgeButton->mapToGlobal(rightPoint)));
    EXPECT_TRUE(waitFor([&] { return rightClicks.count() == 1; }, 30000)) << "the right-edge button got no click";
    ASSERT_TRUE(click(topButton->mapToGlobal(topPoint)));
    EXPECT_TRUE(waitFor([&] { return topClicks.count() == 1; }, 30000)) << "the top-edge button got no click";
    // Leaves time for an unwanted resize or move to show before the geometry is compared.
    QTest::qWait(200);
    EXPECT_EQ(window.geometry(), start);

    // Where nothing takes the press, the band still resizes: over the bar's empty
    // part the top edge grows the window upwards instead of moving it.
    const QPoint emptyTop = bar->mapToGlobal(QPoint(bar->width() / 2, 2));
    // No child may lie under this point, or the press would go to it as in the clicks above.
    ASSERT_EQ(bar->childAt(bar->mapFromGlobal(emptyTop)), nullptr);
    // Created after the clicks, so that it records requests from the coming drag alone.
    MoveResizeRequests requests;
    ASSERT_TRUE(requests.isValid());
    ASSERT_TRUE(drag(emptyTop, QPoint(0, -40)));
    // With the bottom edge fixed, pulling the top up by 40 lowers y by 40 and raises the height by
    // 40.
    const bool grewUp = waitFor(
        [&] { return qAbs(window.y() - (start.y() - 40)) <= 2 && qAbs(window.height() - (start.height() + 40)) <= 2; },
        5000);
    EXPECT_TRUE(grewUp) << "geometry " << window.x() << "," << window.y() << " " << window.width() << "x"
                        << window.height();
    EXPECT_EQ(window.x(), start.x());
    EXPECT_EQ(topClicks.count(), 1);
    // One request, a resize: the bar started no move of its own to fight it.
    EXPECT_EQ(requests.take(window.winId()), QList<uint32_t>{MoveResizeRequests::kSizeTop});
}

TEST_F(WindowManagerTest, PressOnTheBarOfAFullScreenWindowDoesNotMoveIt)
{
    QWKMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    window.setGeometry(200, 150, 500, 300);
    window.show();
    ASSERT_TRUE(settle(window));
    auto *bar = qobject_cast<CWindowTitleBar *>(window.titleBar());
    PressCounter counter;
    bar->installEventFilter(&counter);
    MoveResizeRequests requests;
    ASSERT_TRUE(requests.isValid());

    // openbox refuses to move a full-screen window whatever it is asked, so the
    // request itself is what shows: a normal window asks for a move on a press...
    // (A drag, not a click: a move the window manager starts after the release
    // would wait for the next press to end.)
    ASSERT_TRUE(drag(bar->mapToGlobal(QPoint(200, 20)), QPoint(30, 20)));
    EXPECT_EQ(counter.presses, 1) << "the bar got no press";
    QList<uint32_t> seen;
    // take() empties the queue, so the results are collected over the repeated calls. The request
    // comes through another connection and may not be there at the first look.
    EXPECT_TRUE(waitFor([&] { seen += requests.take(window.winId()); return !seen.isEmpty(); }, 30000));
    EXPECT_EQ(seen, QList<uint32_t>{MoveResizeRequests::kMove});

    // ... a full-screen one does not.
    window.showFullScreen();
    const QRect screen = window.screen()->geometry();
    // The state flag and the new geometry can arrive separately, so both are awaited.
    ASSERT_TRUE(waitFor([&] { return window.isFullScreen() && window.geometry() == screen; }, 30000));
    ASSERT_TRUE(settle(window));
    // Drops whatever is still queued, so that the final check covers the second drag alone.
    requests.take(window.winId());
    ASSERT_TRUE(drag(bar->mapToGlobal(QPoint(200, 20)), QPoint(120, 80)));
    // Shows that the press did reach the bar. Without this, an empty list of requests could just
    // mean that the drag missed it.
    EXPECT_EQ(counter.presses, 2) << "the bar got no press";
    QTest::qWait(300);
    EXPECT_EQ(requests.take(window.winId()), QList<uint32_t>());
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.geometry(), screen);
}

TEST_F(WindowManagerTest, ActivationReachesTitleBarsAndDialog)
{
    QWKMainWindow first;
    first.setCentralWidget(new QLabel("first"));
    first.setGeometry(40, 40, 400, 260);
    QWKMainWindow second;
    second.setCentralWidget(new QLabel("second"));
    second.setGeometry(480, 40, 400, 260);
    QWKDialog dialog;
    QWidget *content = dialog.CreateContent();
    auto *contentLayout = new QVBoxLayout(content);
    auto *dialogBar = dialog.titleBar();
    contentLayout->addWidget(dialogBar);
    contentLayout->addWidget(new QLabel("dialog"), 1);
    dialog.setGeometry(300, 400, 360, 220);
    QSignalSpy dialogActive(&dialog, &QWKDialog::SignalWindowActive);
    // The casts give the list one element type, which the loop needs because the three windows
    // have different classes.
    for (QWidget *w : {static_cast<QWidget *>(&first), static_cast<QWidget *>(&second), static_cast<QWidget *>(&dialog)}) {
        w->show();
        ASSERT_TRUE(settle(*w));
    }
    QWidget *firstBar = first.titleBar();
    QWidget *secondBar = second.titleBar();
    // False as long as no signal has come. Otherwise it is the argument of the latest one, so
    // earlier changes do not count.
    auto lastDialogSignal = [&]() { return !dialogActive.isEmpty() && dialogActive.last().at(0).toBool(); };

    struct Step {
        QWidget *target;
        bool first;
        bool second;
        bool dialog;
    };
    // The windows are placed side by side or below one another, so a click on a centre hits the
    // intended one: the first ends at x = 439, the second starts at 480, and the dialog starts at
    // y = 400 below both.
    const Step steps[] = {
        {&first, true, false, false},
        {&dialog, false, false, true},
        {&second, false, true, false},
    };
    // Each step changes the dialog's activity from the step before, so each needs a new signal.
    for (const Step &step : steps) {
        ASSERT_TRUE(click(step.target->mapToGlobal(step.target->rect().center())));
        // Activation reaches the window, the bars, the content and the signal one after another,
        // so all of them are tested together until they agree in a single look.
        const bool reached = waitFor(
            [&] {
                return step.target->isActiveWindow() && isActive(firstBar) == step.first
                       && isActive(secondBar) == step.second && isActive(dialogBar) == step.dialog
                       && isActive(content) == step.dialog && lastDialogSignal() == step.dialog;
            },
            3000);
        EXPECT_TRUE(reached) << "step " << (&step - steps) << ": bars " << isActive(firstBar) << isActive(secondBar)
                             << isActive(dialogBar) << ", dialog signals " << dialogActive.count();
    }
}

TEST_F(WindowManagerTest, ScreenshotShowsTitleBarsAndDialogShadow)
{
    // Plain colours allow exact pixel comparisons. The title bar has the same colour when active
    // and inactive, so its check does not depend on which window has the focus. The qproperty
    // entries set the dialog's shadow colours through its Qt properties.
    qApp->setStyleSheet(
        "QMainWindow { background: #f0f0f0; }"
        "CWindowTitleBar[active=true] { background: #2b579a; }"
        "CWindowTitleBar[active=false] { background: #2b579a; }"
        "CWindowTitleBar QPushButton#min_button, CWindowTitleBar QPushButton#max_button"
        " { background: #ffffff; border: none; }"
        "CWindowTitleBar QPushButton#close_button { background: #e81123; border: none; }"
        "QWKDialog { qproperty-shadowActiveColor: rgba(100,100,100,100);"
        " qproperty-shadowDeactiveColor: rgba(160,160,160,100); }"
        "QWKDialog QWidget#widget_content { background: #ffffff; border-radius: 10px; }"
        "QWKDialogBar { background: #3c8c3c; border-top-left-radius: 8px; border-top-right-radius: 8px; }"
        "QWKDialogBar QPushButton#close_button { background: #e81123; border: none; }"
        "QLabel#label_mask_no { background: rgba(0,0,0,120); }");

    QWKMainWindow window;
    window.setCentralWidget(new QLabel("Document"));
    window.setGeometry(40, 40, 700, 420);
    window.show();
    ASSERT_TRUE(settle(window));
    window.activateWindow();
    waitFor([&] { return window.isActiveWindow(); }, 30000);
    QTest::qWait(200);

    QScreen *screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs the whole screen as it is displayed, with overlapping windows included.
    // The points below are global positions used directly as image coordinates.
    const QImage plain = screen->grabWindow(0).toImage();
    plain.save(outputDir() + "/main-window.png");
    auto *bar = window.titleBar();
    const QPoint barPoint = bar->mapToGlobal(QPoint(300, 20));
    EXPECT_EQ(plain.pixelColor(barPoint), QColor("#2b579a"));
    auto *closeButton = bar->findChild<QPushButton *>("close_button");
    EXPECT_EQ(plain.pixelColor(closeButton->mapToGlobal(closeButton->rect().center())), QColor("#e81123"));
    const QPoint bodyPoint = window.mapToGlobal(QPoint(350, 300));
    EXPECT_EQ(plain.pixelColor(bodyPoint), QColor("#f0f0f0"));

    QWKDialog dialog;
    QWidget *content = dialog.CreateContent();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *dialogBar = qobject_cast<QWKDialogBar *>(dialog.titleBar());
    dialogBar->SetTitle("Preferences", false);
    layout->addWidget(dialogBar);
    layout->addWidget(new QLabel("Settings"), 1);
    dialog.ShowMask(&window, false);
    dialog.setGeometry(800, 500, 400, 260);
    dialog.show();
    ASSERT_TRUE(settle(dialog));
    QTest::qWait(300);

    // The second grab is compared with the first at the same points, so any difference there comes
    // from showing the dialog and its mask.
    const QImage shot = screen->grabWindow(0).toImage();
    shot.save(outputDir() + "/main-window-and-dialog.png");

    // The mask dims the main window, title bar included.
    EXPECT_LT(lightness(shot, bodyPoint) + 30, lightness(plain, bodyPoint));
    EXPECT_NE(shot.pixelColor(barPoint), QColor("#2b579a"));

    const QPoint dialogBarPoint = dialogBar->mapToGlobal(QPoint(dialogBar->width() / 2, 16));
    EXPECT_EQ(shot.pixelColor(dialogBarPoint), QColor("#3c8c3c"));
    const QPoint contentPoint = content->mapToGlobal(QPoint(content->width() / 2, content->height() - 20));
    EXPECT_EQ(shot.pixelColor(contentPoint), QColor("#ffffff"));

    // The shadow: in the 12-pixel margin below the content the colour changes
    // steadily from the content's edge outwards.
    const QPoint edge = content->mapToGlobal(QPoint(content->width() / 2, content->height()));
    const int near = lightness(shot, edge + QPoint(0, 1));
    const int far = lightness(shot, edge + QPoint(0, 11));
    // The absolute difference accepts a shadow that gets lighter or darker outwards, since that
    // depends on the background.
    EXPECT_GE(qAbs(near - far), 10) << "near " << near << " far " << far;
    // Counts how many of the ten neighbouring pairs, from rows 1 and 2 to rows 10 and 11, differ
    // in lightness. A flat margin would give 0 and a single hard step 1, so asking for 5 requires
    // a gradient.
    int changes = 0;
    for (int dy = 1; dy < 11; ++dy)
        changes += lightness(shot, edge + QPoint(0, dy)) != lightness(shot, edge + QPoint(0, dy + 1));
    EXPECT_GE(changes, 5);

    dialog.close();
    // The style sheet belongs to the application and outlives this test, so it is reset to keep it
    // from colouring windows created later.
    qApp->setStyleSheet(QString());
}
