/*
 * Creates the shadow effect on the first colour set and afterwards only recolours it.
 */
#include "CShadowWidget.h"

#include <QGraphicsDropShadowEffect>

CShadowWidget::CShadowWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

QColor CShadowWidget::shadowColor() const
{
    return m_shadowColor;
}

void CShadowWidget::setShadowColor(QColor color)
{
    m_shadowColor = color;
    // Null again if another effect replaced ours, since Qt deletes the old one.
    if (!m_shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 0);
        shadow->setBlurRadius(24);
        m_shadow = shadow;
        setGraphicsEffect(shadow);
    }
    m_shadow->setColor(color);
}
