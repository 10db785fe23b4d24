#pragma once

#include "TRControlGlobal.h"

#include <QMenu>

// Menu without native frame and shadow, with a translucent background, so that
// style sheets can round its corners.
class TRCONTROL_EXPORT CStyleMenu : public QMenu
{
    Q_OBJECT
public:
    explicit CStyleMenu(QWidget *parent = nullptr);
};
