#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>

// Push button that reports the mouse entering and leaving it.
class TRCONTROL_EXPORT CHoverButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CHoverButton(QWidget *parent = nullptr);

signals:
    void SignalEnterEvent();
    void SignalLeaveEvent();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
