#pragma once

#include "TRControlGlobal.h"

#include <QLineEdit>

// Password edit with a switch that shows or hides the text.
class TRCONTROL_EXPORT CStyleEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CStyleEdit(QWidget *parent = nullptr);

protected:
    void InitView();
};
