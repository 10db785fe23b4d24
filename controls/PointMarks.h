#pragma once

#include "TRControlGlobal.h"

class QLabel;
class QWidget;

// Small labels used as handles and markers; the skins give them their looks by
// object name. Each is a hidden child of `parent`.
TRCONTROL_EXPORT QLabel *CreatePointEx(QWidget *parent);
TRCONTROL_EXPORT QLabel *CreatePoint(QWidget *parent);
TRCONTROL_EXPORT QLabel *CreateHPoint(QWidget *parent);
TRCONTROL_EXPORT QLabel *CreateVPoint(QWidget *parent);
