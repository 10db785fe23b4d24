/*
 * Declares a shadowed wrapper whose setters configure the inner button, while button() hands that
 * button out for anything they don't cover.
 */
#pragma once

#include "TRControlGlobal.h"

#include "CShadowWidget.h"

class QPushButton;

// A push button inside a CShadowWidget, exactly as large as the button.
class TRCONTROL_EXPORT CShadowButton : public CShadowWidget
{
    Q_OBJECT
public:
    explicit CShadowButton(QWidget *parent = nullptr);

    void SetButtonObjectName(const QString &name);
    void SetButtonMinimumWidth(int width);
    void SetButtonFixedHeight(int height);
    void SetButtonText(const QString &text);
    void ButtonAnimateClick(int msec);
    // The button stays a child of this widget, so callers must not delete it.
    QPushButton *button() const;

signals:
    void SignalButtonClicked();

protected:
    void InitView();
    void InitConnect();

private:
    QPushButton *m_button = nullptr;
};
