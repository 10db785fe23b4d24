#pragma once

#include "BubbleWidget.h"

// The bubble that shows a tab's full name under the tab bar.
class BubbleTipWidget : public BubbleWidget
{
    Q_OBJECT
public:
    explicit BubbleTipWidget(QWidget *parent = nullptr);

    void SetBubbleTip(const QString &text);
};
