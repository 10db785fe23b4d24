/*
 * Emits clicked() on a press, before QLabel handles the event.
 */
#include "CLabel.h"

CLabel::CLabel(QWidget *parent)
    : QLabel(parent)
{
}

void CLabel::slotClicked()
{
}

void CLabel::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QLabel::mousePressEvent(event);
}
