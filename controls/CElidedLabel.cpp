/*
 * Elides the text while painting and keeps the result until the text or the available width
 * changes. The same step updates the flag behind isElided() and emits showHideButton(), so both
 * follow the paint, not setText().
 */
#include "CElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CElidedLabel::CElidedLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    init();
}

CElidedLabel::CElidedLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    init();
}

void CElidedLabel::init()
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts may squeeze the label below its text width.
    setMinimumWidth(1);
}

// Tells the state at the last paint; false before the first one.
bool CElidedLabel::isElided() const
{
    return m_elided;
}

void CElidedLabel::slotClicked()
{
}

void CElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);

    const int m = margin();
    const QRect area = contentsRect().adjusted(m, m, -m, -m);
    const QString full = text();
    if (full != m_lastText || area.width() != m_lastWidth) {
        m_elidedText = fontMetrics().elidedText(full, Qt::ElideRight, area.width());
        m_elided = (m_elidedText != full);
        // If not even the ellipsis fits and the elided text is empty, the signal says false
        // although isElided() is true.
        emit showHideButton(m_elided && !m_elidedText.isEmpty());
        m_lastText = full;
        m_lastWidth = area.width();
    }

    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, area, alignment(), option.palette, isEnabled(), m_elidedText,
                          foregroundRole());
}

void CElidedLabel::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QLabel::mousePressEvent(event);
}
