/*
 * Stores the full text and cuts it to the frame's width on each paint, so a resize needs no new
 * text. The dot animation runs through setText() as well: every tick replaces the stored text and
 * tool tip, and stopping it does not bring the earlier text back.
 */
#include "ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QFrame(parent)
    , m_textColor(QStringLiteral("#13161B"))
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ElidedLabel::SlotTimeOut);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    // sizeHint() is measured from the text, so the parent layout must be told to ask again.
    updateGeometry();
    update();
}

QString ElidedLabel::text() const
{
    return m_text;
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateGeometry();
    update();
}

Qt::TextElideMode ElidedLabel::elideMode() const
{
    return m_elideMode;
}

void ElidedLabel::SetTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Without eliding the text cannot shrink, so its full width is the minimum; otherwise room for
    // three dots is enough.
    if (m_elideMode == Qt::ElideNone)
        return sizeHint();
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("...")), metrics.height());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_textColor);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(m_text, m_elideMode, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void ElidedLabel::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QFrame::mousePressEvent(event);
}

void ElidedLabel::StartAnimation()
{
    // A repeated start keeps the running cycle instead of going back to one dot.
    if (m_timer->isActive())
        return;
    m_counter = 0;
    m_timer->start(500);
}

void ElidedLabel::StopAnimation()
{
    if (m_timer->isActive())
        m_timer->stop();
}

void ElidedLabel::SlotTimeOut()
{
    static const char *const dots[] = {".", "..", "..."};
    // Ticks show one, two, three dots, then m_counter returns to 0.
    setText(QString::fromLatin1(dots[qBound(0, m_counter, 2)]));
    m_counter = (m_counter >= 2) ? 0 : m_counter + 1;
}

void ElidedLabel::slotClicked()
{
}
