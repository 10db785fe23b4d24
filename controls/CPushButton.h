#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>

class QStyleOptionButton;

// Push button whose icon shows its selected image while pressed and its active
// image while hovered.
class TRCONTROL_EXPORT CPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionButton *option) const;
    void paintEvent(QPaintEvent *event) override;
};
