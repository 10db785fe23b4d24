/*
 * Runs a waiting display on two timers: m_timer drives the ticks, and m_restoreTimer brings back
 * the normal text 500 ms after a stop. A positive m_seconds selects the countdown, otherwise the
 * dots run until StopAnimation() is called.
 */
#include "CStyleButton.h"

#include <QTimer>

CStyleButton::CStyleButton(QWidget *parent)
    : QPushButton(parent)
    , m_timer(new QTimer(this))
    , m_restoreTimer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &CStyleButton::SlotTimeOut);
    m_restoreTimer->setSingleShot(true);
    m_restoreTimer->setInterval(500);
    connect(m_restoreTimer, &QTimer::timeout, this, [this]() {
        setText(m_normalText);
        setEnabled(true);
    });
    InitView();
}

void CStyleButton::InitView()
{
}

void CStyleButton::SetAnimationWord(const QString &normal, const QString &waiting)
{
    m_normalText = normal;
    setText(normal);
    m_waitWord = waiting;
}

void CStyleButton::SetAnimationSecond(const QString &normal, int seconds)
{
    m_normalText = normal;
    setText(normal);
    m_seconds = seconds;
}

// Already false during the 500 ms after a stop, while the button is still disabled.
bool CStyleButton::IsAnimating() const
{
    return m_timer->isActive();
}

void CStyleButton::StartAnimation()
{
    if (m_timer->isActive())
        return;
    // A restore still pending from the last stop would end this animation's look.
    m_restoreTimer->stop();
    m_counter = 0;
    setEnabled(false);
    if (m_seconds > 0) {
        setText(QStringLiteral("%1 s").arg(m_seconds));
        m_timer->start(1000);
    } else {
        setText(m_waitWord);
        m_timer->start(500);
    }
}

void CStyleButton::SlotTimeOut()
{
    if (m_seconds > 0) {
        // With m_seconds = 3 the ticks show "3 s", "2 s" and "1 s"; the third raises m_counter to
        // 3 and stops the timer, leaving "1 s" up until the restore.
        const QString text = QStringLiteral("%1 s").arg(m_seconds - m_counter);
        ++m_counter;
        // >= rather than ==: the countdown may have been shortened while running.
        if (m_counter >= m_seconds)
            StopAnimation();
        setText(text);
        return;
    }
    static const char *const dots[] = {".", "..", "..."};
    setText(m_waitWord + QLatin1String(dots[qBound(0, m_counter, 2)]));
    m_counter = (m_counter >= 2) ? 0 : m_counter + 1;
}

void CStyleButton::StopAnimation()
{
    if (m_timer->isActive())
        m_timer->stop();
    m_restoreTimer->start();
}
