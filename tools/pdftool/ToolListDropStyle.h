#pragma once

#include "KLToolsGlobal.h"

#include <QProxyStyle>

// Draws the drop marker of a dragged file row: a line between rows, a frame over a row.
class KLTOOLS_EXPORT ToolListDropStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ToolListDropStyle(QStyle *style = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
