/*
 * Limits typed integers to bottom()..top() and hands text that passes to QIntValidator.
 */
#include "CustomIntValidator.h"

CustomIntValidator::CustomIntValidator(QObject *parent)
    : QIntValidator(parent)
{
}

CustomIntValidator::CustomIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State CustomIntValidator::validate(QString &input, int &pos) const
{
    // Empty text must pass before the parse, which would read it as 0 and refuse it when bottom()
    // is above 0.
    if (input.isEmpty())
        return Intermediate;
    // Not a number reads as 0.
    const int value = input.toInt(nullptr, 10);
    if (value > top() || value < bottom())
        return Invalid;
    return QIntValidator::validate(input, pos);
}

void CustomIntValidator::fixup(QString &input) const
{
    // Empty text counts as 0: with bottom() 5 it becomes "5".
    if (input.toInt(nullptr, 10) < bottom())
        input = QString::number(bottom());
}
