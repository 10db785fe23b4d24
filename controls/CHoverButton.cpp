/*
 * Emits a signal on mouse enter and leave, each before QPushButton handles the event.
 */
#include "CHoverButton.h"

CHoverButton::CHoverButton(QWidget *parent)
    : QPushButton(parent)
{
}

void CHoverButton::enterEvent(QEvent *event)
{
    emit SignalEnterEvent();
    QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent *event)
{
    emit SignalLeaveEvent();
    QPushButton::leaveEvent(event);
}
