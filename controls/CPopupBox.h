#pragma once

#include "TRControlGlobal.h"

#include <QWidget>

// Bare translucent container with one content widget, "widget_content".
class TRCONTROL_EXPORT CPopupBox : public QWidget
{
    Q_OBJECT
public:
    explicit CPopupBox(QWidget *parent = nullptr);

    QWidget *contentWidget() const;

protected:
    QWidget *CreateContent();

private:
    QWidget *m_content = nullptr;
};
