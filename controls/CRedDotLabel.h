#pragma once

#include "TRControlGlobal.h"

#include <QLabel>

class QLabel;

// QLabel with a red notification dot at its top right.
class TRCONTROL_EXPORT CRedDotLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CRedDotLabel(QWidget *parent = nullptr);

    void SetRedDotVisible(bool visible);

private:
    QLabel *m_dot = nullptr;
};
