#pragma once

#include "TRControlGlobal.h"

#include <QCheckBox>

class QLabel;

// QCheckBox with a red notification dot at its top right.
class TRCONTROL_EXPORT CRedDotCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CRedDotCheckBox(QWidget *parent = nullptr);

    void SetRedDotVisible(bool visible);
    // False while the check box itself is hidden.
    bool IsRedDotVisible() const;

private:
    QLabel *m_dot = nullptr;
};
