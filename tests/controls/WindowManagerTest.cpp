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
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using testsupport::waitFor;

namespace {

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

// Runs xdotool while the event loop keeps turning, so that this process answers
// the X events the tool causes.
bool xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    if (!process.waitForStarted(5000))
        return false;
    waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool moveMouse(const QPoint &global)
{
    if (!xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())}))
        return false;
    return waitFor([&] { return QCursor::pos() == global; }, 3000);
}

// Waits until the window has been mapped by the window manager and its geometry
// has stopped changing.
bool settle(QWidget &window)
{
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return false;
    QRect last;
    return waitFor(
        [&] {
            const QRect now = window.geometry();
            const bool stable = now == last;
            last = now;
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
        if (qgetenv("TAVRIN_TEST_WM").isEmpty())
            FAIL() << "needs a window manager: run through run-with-x.sh --wm";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
};

QString outputDir()
{
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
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

    const QPoint start = window.pos();
    const QPoint grip = bar->mapToGlobal(QPoint(150, 20));
    ASSERT_TRUE(moveMouse(grip));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return counter.presses == 1; }, 3000)) << "the bar got no press";
    // Give the window manager the hand-over of the pointer.
    QTest::qWait(150);
    const QPoint offset(120, 80);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + 60), QString::number(grip.y() + 40)}));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + offset.x()),
                         QString::number(grip.y() + offset.y())}));
    // The window manager reports the new place to the window when the move ends.
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    const bool moved = waitFor([&] { return window.pos() == start + offset; }, 5000);
    EXPECT_TRUE(moved) << "window at " << window.pos().x() << "," << window.pos().y() << " expected "
                       << (start + offset).x() << "," << (start + offset).y();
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
    ASSERT_TRUE(waitFor([&] { return window.windowHandle()->cursor().shape() == Qt::SizeFDiagCursor; }, 3000));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    QTest::qWait(150);
    const QPoint grow(80, 60);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + 40), QString::number(grip.y() + 30)}));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x() + grow.x()), QString::number(grip.y() + grow.y())}));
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
    EXPECT_EQ(window.pos(), start.topLeft());

    // Left edge: the window grows to the left.
    ASSERT_TRUE(settle(window));
    const QRect before = window.geometry();
    const QPoint left = window.mapToGlobal(QPoint(2, window.height() / 2));
    ASSERT_TRUE(moveMouse(left));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    QTest::qWait(150);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(left.x() - 50), QString::number(left.y())}));
    const bool grewLeft = waitFor([&] { return qAbs(window.x() - (before.x() - 50)) <= 2; }, 5000);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(grewLeft);
    EXPECT_NEAR(window.width(), before.width() + 50, 2);
}

TEST_F(WindowManagerTest, ScreenshotShowsTitleBarsAndDialogShadow)
{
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
    waitFor([&] { return window.isActiveWindow(); }, 2000);
    QTest::qWait(200);

    QScreen *screen = QGuiApplication::primaryScreen();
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
    EXPECT_GE(qAbs(near - far), 10) << "near " << near << " far " << far;
    int changes = 0;
    for (int dy = 1; dy < 11; ++dy)
        changes += lightness(shot, edge + QPoint(0, dy)) != lightness(shot, edge + QPoint(0, dy + 1));
    EXPECT_GE(changes, 5);

    dialog.close();
    qApp->setStyleSheet(QString());
}
