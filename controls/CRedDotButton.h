#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>

class QLabel;

// QPushButton with a red notification dot at its top right.
class TRCONTROL_EXPORT CRedDotButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CRedDotButton(QWidget *parent = nullptr);

    void SetRedDotVisible(bool visible);

private:
    QLabel *m_dot = nullptr;
};
