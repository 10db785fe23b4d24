#pragma once

#include "CStyleButton.h"

// The same waiting button as CStyleButton, under the name other libraries use for it.
class TRCONTROL_EXPORT CAnimationButton : public CStyleButton
{
    Q_OBJECT
public:
    explicit CAnimationButton(QWidget *parent = nullptr);
};
