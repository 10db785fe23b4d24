#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QPushButton>

class QLabel;

// Button for choosing a text colour: a drop-down marker and a bar in the current colour.
class TRCONTROL_EXPORT CFontColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CFontColorButton(QWidget *parent = nullptr);

    void SetFontColor(const QColor &color);
    QColor GetFontColor() const;

protected:
    void InitView(QWidget *parent);

private:
    QLabel *m_colorBar = nullptr;
    QColor m_fontColor;
};
