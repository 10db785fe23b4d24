/*
 * Paints a rounded body behind the content widget and a triangle on one side, both placed from the
 * content's geometry. myMove() does the same sums backwards to find where the widget must go for
 * the tip to meet a point. The start position, triangle size and direction feed both, so set them
 * before calling myMove().
 */
#include "BubbleWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

BubbleWidget::BubbleWidget(bool shadow, QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QHBoxLayout(this);
    if (shadow) {
        auto *effect = new QGraphicsDropShadowEffect(this);
        effect->setOffset(0, 0);
        effect->setColor(m_shadowColor);
        effect->setBlurRadius(12);
        m_shadow = effect;
        setGraphicsEffect(effect);
        // The margins leave room for the 12 pixel blur around the content.
        layout->setContentsMargins(12, 20, 12, 12);
    } else {
        layout->setContentsMargins(16, 8, 16, 8);
    }
}

void BubbleWidget::setStartPos(int pos)
{
    m_startPos = pos;
    repaint();
}

// Does not repaint, unlike setStartPos(); the new size shows at the next paint.
void BubbleWidget::setTriangleInfo(int width, int height)
{
    m_triangleWidth = width;
    m_triangleHeight = height;
}

void BubbleWidget::setDerection(Derection direction)
{
    m_direction = direction;
}

BubbleWidget::Derection BubbleWidget::derection() const
{
    return m_direction;
}

void BubbleWidget::SetContentWidget(QWidget *widget, const QPoint &offset)
{
    m_content = widget;
    m_contentOffset = offset;
    if (widget)
        layout()->addWidget(widget);
    adjustSize();
}

// Puts the tip on (x, y), in the parent's coordinates, when the content offset equals the
// content's position in the bubble. With Left, start 10, a 16 by 8 triangle and offset (10, 10),
// the point (140, 160) gives move(138, 132). Right and Bottom also subtract the content's size, so
// it must have its final size by then.
void BubbleWidget::myMove(int x, int y)
{
    const int cw = m_content ? m_content->width() : 0;
    const int ch = m_content ? m_content->height() : 0;
    const int ox = m_contentOffset.x();
    const int oy = m_contentOffset.y();
    const int s = m_startPos;
    const int tw = m_triangleWidth;
    const int th = m_triangleHeight;

    switch (m_direction) {
    case Left:
        move(x + th - ox, y - s - tw / 2 - oy);
        break;
    case Right:
        move(x - th - cw - ox, y - s - tw / 2 - oy);
        break;
    case Top:
        move(x - s - tw / 2 - ox, y + th - oy);
        break;
    case Bottom:
        move(x - s - tw / 2 - ox, y - th - ch - oy);
        break;
    default:
        break;
    }
}

QColor BubbleWidget::shadowColor() const
{
    return m_shadowColor;
}

void BubbleWidget::setShadowColor(QColor color)
{
    m_shadowColor = color;
    if (m_shadow)
        m_shadow->setColor(color);
}

// Left empty so that the press stays accepted and does not go on to the parent widget.
void BubbleWidget::mousePressEvent(QMouseEvent *)
{
}

void BubbleWidget::paintEvent(QPaintEvent *)
{
    const QRect content = m_content ? m_content->geometry() : QRect(0, 0, 0, 0);
    const int x = content.x();
    const int y = content.y();
    const int w = content.width();
    const int h = content.height();
    const int s = m_startPos;
    const int tw = m_triangleWidth;
    const int th = m_triangleHeight;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(m_bubbleColor));

    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), 8, 8, Qt::AbsoluteSize);
    QPolygon triangle;
    switch (m_direction) {
    case Left:
        // With start 48 and width 16 the base runs from y + 48 to y + 64 and the tip is at y + 56.
        triangle << QPoint(x, y + s) << QPoint(x - th, y + s + tw / 2) << QPoint(x, y + s + tw);
        break;
    case Right:
        triangle << QPoint(x + w, y + s) << QPoint(x + w + th, y + s + tw / 2) << QPoint(x + w, y + s + tw);
        break;
    case Top:
        triangle << QPoint(x + s, y) << QPoint(x + s + tw, y) << QPoint(x + s + tw / 2, y - th);
        break;
    case Bottom:
        triangle << QPoint(x + s, y + h) << QPoint(x + s + tw / 2, y + h + th) << QPoint(x + s + tw, y + h);
        break;
    default:
        break;
    }
    // The triangle only shares an edge with the body, so the odd-even fill leaves no hole.
    if (!triangle.isEmpty())
        path.addPolygon(QPolygonF(triangle));
    painter.drawPath(path);
}
