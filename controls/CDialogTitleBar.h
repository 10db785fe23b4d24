#pragma once

#include "TRControlGlobal.h"

#include "CStyleTitleBar.h"

// Dialog variant of CStyleTitleBar: no logo, no minimise or maximise button.
class TRCONTROL_EXPORT CDialogTitleBar : public CStyleTitleBar
{
    Q_OBJECT
public:
    explicit CDialogTitleBar(QWidget *parent = nullptr);

    void SetCloseButtonVisible(bool visible);
};
