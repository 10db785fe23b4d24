/*
 * Runs a reusable popup window in two modes, a real popup or a tool tip. Timer expiry and window
 * deactivation both lead to close(), and closeEvent() turns that into hiding plus a signal, so the
 * same object can be shown again.
 */
#include "CPopupWidget.h"

#include "CShadowWidget.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

CPopupWidget::CPopupWidget(QWidget *parent)
    : QWidget(parent)
{
    setPopup(true);
    setAttribute(Qt::WA_TranslucentBackground);
    m_content = CreateContent();
    m_ready = true;
}

CShadowWidget *CPopupWidget::CreateContent()
{
    auto *layout = new QVBoxLayout(this);
    // Room for the panel's shadow.
    layout->setContentsMargins(12, 12, 12, 12);
    auto *content = new CShadowWidget(this);
    content->setObjectName(QStringLiteral("popup_content"));
    layout->addWidget(content);
    return content;
}

QWidget *CPopupWidget::contentWidget() const
{
    return m_content;
}

// Changing window flags hides a visible widget, so choose the mode before showing it or call
// show() again afterwards.
void CPopupWidget::setPopup(bool popup)
{
    m_popup = popup;
    if (popup)
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    else
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
}

bool CPopupWidget::isPopup() const
{
    return m_popup;
}

void CPopupWidget::StartTimer(int msec)
{
    if (m_popup)
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    }
    // A running countdown is not extended: a second StartTimer(200) after 50 ms still closes 200
    // ms after the first.
    if (!m_timer->isActive())
        m_timer->start(msec);
}

void CPopupWidget::StopTimer()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
}

void CPopupWidget::enterEvent(QEvent *event)
{
    // Coming back within the 200 ms cancels the pending close.
    StopTimer();
    QWidget::enterEvent(event);
}

void CPopupWidget::leaveEvent(QEvent *event)
{
    StartTimer(200);
    QWidget::leaveEvent(event);
}

bool CPopupWidget::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        StopTimer();
        // Hiding deactivates the window too; a hidden popup has nothing left to close.
        if (isVisible())
            close();
    }
    return QWidget::event(event);
}

void CPopupWidget::closeEvent(QCloseEvent *event)
{
    // Ignored in every case, so close() returns false and the widget is not deleted, even with
    // Qt::WA_DeleteOnClose.
    event->ignore();
    if (m_ready) {
        hide();
        emit SignalPopupClose();
    }
}
