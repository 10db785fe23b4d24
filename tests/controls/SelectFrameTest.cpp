/*
 * Exercises a selection frame that can be moved by its inside and resized by its edges and
 * corners. The fixture turns parent coordinates into mouse events, and the tests compare the
 * resulting geometry, the active handle, the cursor and the emitted signals. A gesture is a press,
 * some drags and a release; later drags build on the geometry left by earlier ones, so their order
 * matters. Free resizing is cut at the parent's border and may turn the frame over, while resizing
 * with a fixed ratio refuses a step that does not fit. The last tests cover the child widgets of
 * each frame type and the painting.
 */
#include "TestSupport.h"

#include "SelectFrame.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// A frame on an 800 x 600 parent, driven by mouse events given in parent coordinates.
class SelectFrameFixture : public ::testing::Test
{
protected:
    // The parent owns the frame and deletes it with the fixture. The frame covers columns 100 to
    // 399 and rows 100 to 299, as QRect's right and bottom are the last pixels inside; the presses
    // on edges below rely on this.
    void SetUp() override
    {
        parent.resize(800, 600);
        frame = new SelectFrame(SelectFrame::PointFrame, &parent);
        frame->setGeometry(100, 100, 300, 200);
    }

    // Takes the frame's position anew for each event, so a drag can be written as a path in the
    // parent even though the frame moves under it. The event is handled before the call returns,
    // without showing the widgets.
    void send(QEvent::Type type, QPoint inParent, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint local = inParent - frame->pos();
        QMouseEvent event(type, QPointF(local), QPointF(parent.mapToGlobal(inParent)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    }
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton) { send(QEvent::MouseButtonPress, p, button, button); }
    // A move names no button of its own; the held left button is in the button state, which is
    // what sets a drag apart from a hover.
    void drag(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

    QWidget parent;
    SelectFrame *frame = nullptr;
};

} // namespace

TEST_F(SelectFrameFixture, HandleBoundariesAndCursors)
{
    const QPoint tl = frame->mapToGlobal(QPoint(0, 0));
    // The last pixel inside the frame, hence the - 1.
    const QPoint br = frame->mapToGlobal(QPoint(frame->width() - 1, frame->height() - 1));
    const int l = tl.x(), t = tl.y(), r = br.x(), b = br.y();
    struct Case {
        QPoint p;
        int handle;
        Qt::CursorShape shape;
    };
    // Corners reach 12 pixels along both sides and win over edges, which reach 6 pixels inwards.
    // So 12 along the top is still the corner, 13 is the top edge, and 13 along with 7 down is the
    // inside, handle 0.
    const Case cases[] = {
        {{l + 12, t}, 5, Qt::SizeFDiagCursor},      {{l + 13, t}, 1, Qt::SizeVerCursor},
        {{l + 13, t + 7}, 0, Qt::SizeAllCursor},    {{l, t + 12}, 5, Qt::SizeFDiagCursor},
        {{r, b}, 7, Qt::SizeFDiagCursor},           {{r - 12, b - 12}, 7, Qt::SizeFDiagCursor},
        {{r - 12, t}, 8, Qt::SizeBDiagCursor},      {{l, b - 12}, 6, Qt::SizeBDiagCursor},
        {{l + 6, t + 50}, 3, Qt::SizeHorCursor},    {{l + 7, t + 50}, 0, Qt::SizeAllCursor},
        {{r - 6, t + 50}, 4, Qt::SizeHorCursor},    {{l + 50, b - 6}, 2, Qt::SizeVerCursor},
        {{l + 50, b - 7}, 0, Qt::SizeAllCursor},    {{l + 50, t + 6}, 1, Qt::SizeVerCursor},
    };
    for (const Case &c : cases) {
        // The call also sets the frame's cursor, so it has to come before the shape is read.
        EXPECT_EQ(frame->GetCursorDirect(c.p), c.handle) << c.p.x() - l << "," << c.p.y() - t;
        EXPECT_EQ(frame->cursor().shape(), c.shape);
    }
}

TEST_F(SelectFrameFixture, MovingByTheInsideStaysInTheParent)
{
    QSignalSpy moved(frame, &SelectFrame::SignalWindowMoved);
    frame->setGeometry(0, 0, 300, 200);
    press({150, 100});
    // The mouse goes 50 left and 20 down. The frame is already at the left border, so only the 20
    // down take effect.
    drag({100, 120});
    EXPECT_EQ(frame->geometry(), QRect(0, 20, 300, 200));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toRect(), QRect(0, 20, 300, 200));
    // The second argument is true for a move and false for a resize.
    EXPECT_TRUE(moved.at(0).at(1).toBool());

    // The mouse keeps its place in the frame: (150, 120) is now at frame (150, 100).
    drag({900, 120});
    // 900 - 150 would put the left side at 750; it is cut to 800 - 300 = 500.
    EXPECT_EQ(frame->geometry(), QRect(500, 20, 300, 200));
    EXPECT_EQ(frame->geometry().right(), parent.width() - 1);
    drag({1200, 2000});
    EXPECT_EQ(frame->geometry(), QRect(500, 400, 300, 200));
    release({1200, 2000});
    drag({0, 0});
    EXPECT_EQ(frame->geometry(), QRect(500, 400, 300, 200)) << "released frames do not follow";
}

TEST_F(SelectFrameFixture, FreeResizeFollowsEdgesAndIsCutToTheParent)
{
    QSignalSpy moved(frame, &SelectFrame::SignalWindowMoved);
    press({399, 200}); // right edge
    // The right edge follows the 50 pixels across; the 30 pixels down are ignored.
    drag({449, 230});
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 350, 200));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_FALSE(moved.at(0).at(1).toBool());
    drag({1000, 230});
    EXPECT_EQ(frame->geometry().right(), 799);
    release({1000, 230});

    press({100, 100}); // top-left corner
    // The corner moves by (-50, -40) while the opposite corner stays where the first gesture left
    // it.
    drag({50, 60});
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(50, 60));
    EXPECT_EQ(frame->geometry().bottomRight(), QPoint(799, 299));
    drag({-30, -30});
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(0, 0));
}

TEST_F(SelectFrameFixture, TopEdgeDraggedPastTheBottomTurnsOver)
{
    press({250, 102});
    EXPECT_EQ(frame->CurrentHandle(), SelectFrame::HandleTop);

    // Through the bottom edge (row 299) to row 352: the frame turns over.
    drag({250, 352});
    EXPECT_EQ(frame->CurrentHandle(), SelectFrame::HandleBottom);
    // The step that turns the frame over leaves it empty; it takes on a size again with the next
    // move.
    EXPECT_EQ(frame->geometry().height(), 0);

    // The old bottom edge is now the top; the new bottom follows the mouse.
    drag({250, 362});
    EXPECT_EQ(frame->geometry().top(), 300);
    const int bottom = frame->geometry().bottom();
    // The press was 2 pixels inside the edge, so the exact distance to the mouse is left open
    // here. The steps after it are checked exactly, relative to this value.
    EXPECT_NEAR(bottom, 362, 3);
    drag({250, 372});
    EXPECT_EQ(frame->geometry().top(), 300);
    EXPECT_EQ(frame->geometry().bottom(), bottom + 10);
    drag({250, 392});
    EXPECT_EQ(frame->geometry().bottom(), bottom + 30);
}

TEST_F(SelectFrameFixture, RightEdgeDraggedPastTheLeftTurnsOverAndTracks)
{
    press({398, 200});
    EXPECT_EQ(frame->CurrentHandle(), SelectFrame::HandleRight);
    // 350 pixels to the left takes the right edge from 399 to 49, past the left edge at 100. The
    // frame then lies left of the old edge, with column 99 as its last.
    drag({48, 200});
    EXPECT_EQ(frame->CurrentHandle(), SelectFrame::HandleLeft);
    EXPECT_EQ(frame->geometry().width(), 0);
    drag({38, 200});
    const int left = frame->geometry().left();
    EXPECT_EQ(frame->geometry().right(), 99);
    EXPECT_NEAR(left, 38, 3);
    drag({28, 200});
    EXPECT_EQ(frame->geometry().left(), left - 10);
    EXPECT_EQ(frame->geometry().right(), 99);
}

TEST_F(SelectFrameFixture, FreeModeCanReachZeroHeight)
{
    press({250, 299}); // bottom edge
    // The bottom row lands on the top row 100, which leaves one row; one pixel further gives none.
    drag({250, 100});
    EXPECT_EQ(frame->geometry().height(), 1);
    drag({250, 99});
    EXPECT_EQ(frame->geometry().height(), 0);
}

TEST_F(SelectFrameFixture, KeepRatioHoldsProportionAndMinimum)
{
    frame->setGeometry(0, 0, 160, 120);
    frame->SetFrameScale(QSize(4, 3), true);
    QSignalSpy moved(frame, &SelectFrame::SignalWindowMoved);

    press({159, 60}); // right edge
    drag({199, 60});
    // 40 pixels wider makes 200, and the height follows as 200 * 3 / 4 = 150.
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 200, 150));

    // Narrower than 120: refused as a whole, and the mouse may keep moving.
    const int signalsBefore = moved.count();
    drag({100, 60});
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 200, 150));
    EXPECT_EQ(moved.count(), signalsBefore);
    drag({209, 60});
    // Width 210 fits a mouse at column 209, so the refused step has left no offset behind. The
    // height 157.5 is rounded down.
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 210, 157));
    release({209, 60});

    // Bottom edge: the width follows the height.
    press({100, 156});
    drag({100, 186});
    // 30 rows more than 157 make 187; the integer division gives a width of 249.
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 4 * 187 / 3, 187));

    // Leaving the parent is refused too.
    drag({100, 700});
    // Following the mouse would need 731 rows in a parent of 600. Free resizing would cut this to
    // the border, but here the old size stays.
    EXPECT_EQ(frame->geometry().height(), 187);
}

TEST_F(SelectFrameFixture, RatioWithoutSizeResizesFreely)
{
    // An empty size gives no proportion to keep, so the width grows by 21 and the height stays
    // 200.
    frame->SetFrameScale(QSize(0, 0), true);
    press({399, 200});
    drag({420, 200});
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 321, 200));
}

TEST_F(SelectFrameFixture, RightButtonAndImmovableFramesIgnoreTheMouse)
{
    press({250, 200});
    // Comes without a release of the left button, and ends the drag that the first press began:
    // the next move has no effect although it reports the left button as held.
    press({250, 200}, Qt::RightButton);
    drag({300, 300});
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 300, 200));

    frame->SetMovable(false);
    press({250, 200});
    drag({300, 300});
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 300, 200));
    // A shape the frame does not set in these tests, so any change by the hover would show.
    frame->setCursor(Qt::IBeamCursor);
    hover({100, 100});
    EXPECT_EQ(frame->cursor().shape(), Qt::IBeamCursor);

    frame->SetMovable(true);
    hover({100, 100});
    EXPECT_EQ(frame->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST(SelectFrameTest, LooksByFrameType)
{
    QWidget parent;
    SelectFrame points(SelectFrame::PointFrame, &parent);
    EXPECT_EQ(points.findChildren<QLabel *>("label_point").size(), 8);
    EXPECT_EQ(points.findChild<QPushButton *>("button_close"), nullptr);
    for (QLabel *point : points.findChildren<QLabel *>("label_point"))
        EXPECT_EQ(point->size(), QSize(5, 5));
    EXPECT_TRUE(points.hasMouseTracking());
    // Nothing is checked afterwards; the call just has to return for this frame type too.
    points.SetMoveHandleVisible(false);

    SelectFrame brackets(SelectFrame::BracketFrame, &parent);
    auto *grid = qobject_cast<QGridLayout *>(brackets.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->rowStretch(2), 1);
    auto *move = brackets.findChild<QLabel *>("label_move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->size(), QSize(48, 48));
    EXPECT_EQ(move->cursor().shape(), Qt::SizeAllCursor);
    int horizontal = 0;
    int vertical = 0;
    for (QLabel *point : brackets.findChildren<QLabel *>("label_point")) {
        // Each comparison adds 0 or 1, so the sums count the marks of either shape.
        horizontal += point->size() == QSize(24, 4);
        vertical += point->size() == QSize(4, 21);
    }
    EXPECT_EQ(horizontal, 4);
    EXPECT_EQ(vertical, 4);
    brackets.SetMoveHandleVisible(false);
    EXPECT_TRUE(move->isHidden());

    SelectFrame closing(SelectFrame::CloseFrame, &parent);
    // Seven marks instead of eight, with the close button as the additional child.
    EXPECT_EQ(closing.findChildren<QLabel *>("label_point").size(), 7);
    auto *close = closing.findChild<QPushButton *>("button_close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->size(), QSize(16, 16));
    QSignalSpy closed(&closing, &SelectFrame::SignalClickedClose);
    QSignalSpy moved(&closing, &SelectFrame::SignalWindowMoved);
    closing.show();
    close->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(moved.count(), 0);
    // The click is only reported; hiding the frame is left to the receiver. isHidden works here
    // although the parent is never shown, since it looks at the widget's own state.
    EXPECT_FALSE(closing.isHidden());
}

TEST(SelectFrameTest, PaintsOutlineFillAndText)
{
    QWidget parent;
    parent.resize(300, 300);
    SelectFrame frame(SelectFrame::CloseFrame, &parent);
    frame.setGeometry(10, 10, 100, 80);
    frame.SetFrameColor(QColor(255, 0, 0));
    frame.SetText("W");
    const QImage image = frame.grab().toImage();
    // The dashed outline starts with a dash at the corner; the inside is dimmed.
    EXPECT_EQ(image.pixelColor(0, 0).red(), 255);
    const QColor inside = image.pixelColor(30, 60);
    // Equal red and blue show that the red frame colour does not tint the inside.
    EXPECT_EQ(inside.red(), inside.blue());
    EXPECT_LT(inside.lightness() + 20, parent.palette().window().color().lightness());
    // The result is the overlap with the 300 x 300 parent, not with the frame's own 100 x 80 area.
    EXPECT_EQ(frame.GetRectVaild(QRect(-5, -5, 400, 400)), QRect(0, 0, 300, 300));
}
