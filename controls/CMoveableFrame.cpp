/*
 * Draws a dashed guide line and lets the left button drag the frame within its parent. A press
 * stores the grab point, each move shifts the geometry by the distance from it, and the release
 * ends the drag; signals mark the start and the end.
 */
#include "CMoveableFrame.h"

#include <QMouseEvent>
#include <QPainter>

CMoveableFrame::CMoveableFrame(FrameDirection direction, QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , m_direction(direction)
    , m_lineColor(QStringLiteral("#07BE8B"))
    , m_highlightColor(QStringLiteral("#0A6DE1"))
{
    // Moves therefore arrive with no button down too, and m_pressed tells a drag from mere
    // hovering.
    setMouseTracking(true);
    setCursor(direction == Horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void CMoveableFrame::SetHighlight(bool highlight)
{
    if (m_highlight == highlight)
        return;
    m_highlight = highlight;
    update();
}

bool CMoveableFrame::IsHighlight() const
{
    return m_highlight;
}

void CMoveableFrame::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.save();
        QPen pen(QBrush(m_highlight ? m_highlightColor : m_lineColor), 2.0, Qt::DashLine, Qt::SquareCap,
                 Qt::BevelJoin);
        painter.setPen(pen);
        const int w = width();
        const int h = height();
        if (m_direction == Horizontal) {
            // The 2-pixel pen covers the row above y and y itself: a height of 6 gives y = 3, so
            // rows 2 and 3, the exact middle.
            const int y = (h - 1) / 2 + 1;
            painter.drawLine(0, y, w - 1, y);
        } else {
            const int x = (w - 1) / 2 + 1;
            painter.drawLine(x, 0, x, h - 1);
        }
        painter.restore();
    }
    // Only one painter may be active on the widget at a time.
    QFrame::paintEvent(event);
}

void CMoveableFrame::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button during a drag clears the flag and so ends the drag.
    m_pressed = false;
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        const QPoint pos = event->localPos().toPoint();
        m_pressX = pos.x();
        m_pressY = pos.y();
        emit SignalFrameClicked();
    }
    QFrame::mousePressEvent(event);
}

void CMoveableFrame::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *parent = parentWidget();
    if (m_pressed && parent) {
        const QPoint pos = event->localPos().toPoint();
        const QRect g = geometry();
        // Positions are local to the moving frame, so the grab point stays under the mouse: a
        // frame at 100, grabbed at 4 with the mouse now at 10, goes to 106.
        int x = g.x() + pos.x() - m_pressX;
        if (x < 0)
            x = 0;
        // The direction is not checked here. A frame as wide as its parent is held at x = 0 by
        // these two limits and so moves only vertically.
        if (x + g.width() > parent->width())
            x = parent->width() - g.width();
        int y = g.y() + pos.y() - m_pressY;
        if (y < 0)
            y = 0;
        if (y + g.height() > parent->height())
            y = parent->height() - g.height();
        setGeometry(x, y, g.width(), g.height());
    }
    QFrame::mouseMoveEvent(event);
}

void CMoveableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        // Emitted on a left release even if the frame has not moved.
        emit SignalFrameRelease();
    }
    QFrame::mouseReleaseEvent(event);
}
