// Screen helpers at a device pixel ratio of 2 (run-with-x.sh --scale 2 on its
// 1280x1024 screen): the screen is 640x512 in Qt's coordinates, grabs are in
// device pixels, and a point must be tested against the scaled screen.

#include "TestSupport.h"

#include "CWidgetUtils.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using testsupport::waitFor;

TEST(CWidgetUtilsScaledTest, MappingAndGrabsAtDevicePixelRatioTwo)
{
    if (qgetenv("QT_SCALE_FACTOR") != "2")
        FAIL() << "needs a device pixel ratio of 2: run through run-with-x.sh --scale 2";
    ASSERT_EQ(QGuiApplication::screens().size(), 1);

    EXPECT_DOUBLE_EQ(CWidgetUtils::GetDpiScale(), 2.0);
    const QRect logical(0, 0, 640, 512);
    EXPECT_EQ(CWidgetUtils::GetScreenGeometry(0, false), logical);
    EXPECT_EQ(CWidgetUtils::GetAllScreenGeometry(false), logical);
    EXPECT_EQ(CWidgetUtils::ScaledRect(logical, CWidgetUtils::GetDpiScale()), QRect(0, 0, 1280, 1024));

    bool found = false;
    EXPECT_EQ(CWidgetUtils::MapToParent(QPoint(100, 200)), QPoint(100, 200));
    EXPECT_EQ(CWidgetUtils::MapToGlobal(QPoint(639, 511), found), QPoint(639, 511));
    EXPECT_TRUE(found);
    // On the screen in device pixels, beyond it in Qt's coordinates.
    CWidgetUtils::MapToGlobal(QPoint(700, 100), found);
    EXPECT_FALSE(found);

    // A red window at (100, 60) sized 50x40 covers device pixels (200, 120) to (299, 199).
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setStyleSheet("background: #ff0000;");
    window.setAttribute(Qt::WA_StyledBackground);
    window.setGeometry(100, 60, 50, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor red(255, 0, 0);
    ASSERT_TRUE(waitFor([&] {
        return CWidgetUtils::GrabScreenPixMap(0).toImage().pixelColor(250, 160) == red;
    })) << "the window never showed in the grab";

    const QPixmap grabs[] = {CWidgetUtils::GrabScreenPixMap(0), CWidgetUtils::GrabAllScreenPixMap()};
    for (const QPixmap &grab : grabs) {
        EXPECT_EQ(grab.size(), QSize(1280, 1024));
        const QImage image = grab.toImage();
        EXPECT_EQ(image.pixelColor(200, 120), red);
        EXPECT_EQ(image.pixelColor(299, 199), red);
        EXPECT_NE(image.pixelColor(199, 119), red);
        EXPECT_NE(image.pixelColor(300, 200), red);
        EXPECT_NE(image.pixelColor(150, 100), red);
    }
    EXPECT_TRUE(CWidgetUtils::GrabScreenPixMap(1).isNull());
}
