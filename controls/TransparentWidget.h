#pragma once

#include "TRControlGlobal.h"

#include <QWidget>

// Plain widget with its own class name for style sheets.
class TRCONTROL_EXPORT TransparentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TransparentWidget(QWidget *parent = nullptr);
};
