/*
 * Passes the parent on to CStyleButton and adds no behaviour.
 */
#include "CAnimationButton.h"

CAnimationButton::CAnimationButton(QWidget *parent)
    : CStyleButton(parent)
{
}
