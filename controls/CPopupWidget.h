#pragma once

#include "TRControlGlobal.h"

#include <QWidget>

class CShadowWidget;
class QTimer;

// Translucent popup with a shadowed content panel. It never closes for good: a
// close request hides it and emits SignalPopupClose(). In tool-tip mode it also
// closes 200 ms after the mouse has left it.
class TRCONTROL_EXPORT CPopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CPopupWidget(QWidget *parent = nullptr);

    void setPopup(bool popup);
    bool isPopup() const;
    void StartTimer(int msec);
    void StopTimer();

    // The panel into which the owner puts its widgets.
    QWidget *contentWidget() const;

signals:
    void SignalPopupClose();

protected:
    CShadowWidget *CreateContent();

    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    CShadowWidget *m_content = nullptr;
    bool m_ready = false;
    QTimer *m_timer = nullptr;
    bool m_popup = false;
};
