/*
 * Wraps a single text label in a bubble; the text can be replaced later.
 */
#pragma once

#include "TRControlGlobal.h"

#include "BubbleWidget.h"

// Ready-made text bubble.
class TRCONTROL_EXPORT BubbleTip : public BubbleWidget
{
    Q_OBJECT
public:
    explicit BubbleTip(QWidget *parent = nullptr);

    void SetBubbleTip(const QString &text);

protected:
    void InitView();
};
