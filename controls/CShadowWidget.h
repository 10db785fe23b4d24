#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QGraphicsDropShadowEffect;

// Styled widget that gets a drop shadow as soon as a shadow colour is set
// (for example by a qproperty-shadowColor rule).
class TRCONTROL_EXPORT CShadowWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor)
public:
    explicit CShadowWidget(QWidget *parent = nullptr);

    QColor shadowColor() const;
    void setShadowColor(QColor color);

private:
    // Owned by this widget once installed; the widget may replace it.
    QPointer<QGraphicsDropShadowEffect> m_shadow;
    QColor m_shadowColor;
};
