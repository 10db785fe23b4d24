#pragma once

#include "TRControlGlobal.h"

#include <QLineEdit>
#include <QVariant>

// Line edit with a checkable button at its right end.
class TRCONTROL_EXPORT CEditWithButton : public QLineEdit
{
    Q_OBJECT
public:
    explicit CEditWithButton(QWidget *parent = nullptr);

    static void RefreshStyle(QWidget *widget, const char *name, QVariant value);

signals:
    void SignalClickedButton();

protected:
    void InitView();
};
