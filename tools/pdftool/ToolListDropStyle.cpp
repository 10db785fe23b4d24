/*
 * Replaces the drop marker of item views with a thin grey line or frame and leaves all other
 * drawing to the base style.
 */
#include "ToolListDropStyle.h"

#include <QPainter>
#include <QStyleOption>

ToolListDropStyle::ToolListDropStyle(QStyle *style) : QProxyStyle(style) {}

void ToolListDropStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (element != QStyle::PE_IndicatorItemViewItemDrop || !option || option->rect.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect &r = option->rect;
    painter->save();
    painter->setPen(QPen(QColor(QStringLiteral("#999999")), 1));
    // A rectangle without height means a drop between rows. With height, {0, 40, 200, 30} becomes
    // a frame from x 1 to 198 and y 40 to 69, closed by repeating the first corner.
    if (r.height() == 0)
        painter->drawLine(r.topLeft(), r.topRight());
    else {
        // Edges on these pixels exactly (drawRect would add the pen width to the size).
        const QPoint corners[] = {{1, r.top()}, {r.right() - 1, r.top()}, {r.right() - 1, r.bottom()},
                                  {1, r.bottom()}, {1, r.top()}};
        painter->drawPolyline(corners, 5);
    }
    painter->restore();
}
