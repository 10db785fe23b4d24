#pragma once

#include "TRControlGlobal.h"

#include <QIntValidator>

// Integer validator of the number boxes: out-of-range keystrokes are refused, and
// a box left empty (or below the range) is filled with the lower bound.
class TRCONTROL_EXPORT CustomIntValidator : public QIntValidator
{
    Q_OBJECT
public:
    explicit CustomIntValidator(QObject *parent = nullptr);
    CustomIntValidator(int bottom, int top, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
