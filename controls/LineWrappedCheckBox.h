#pragma once

#include "TRControlGlobal.h"

#include <QCheckBox>

// Check box whose text is re-wrapped into lines whenever its width changes.
class TRCONTROL_EXPORT LineWrappedCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit LineWrappedCheckBox(const QString &text, QWidget *parent = nullptr);

    void wrapLines(int width);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
