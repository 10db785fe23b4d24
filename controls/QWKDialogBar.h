#pragma once

#include "TRControlGlobal.h"

#include <QFrame>

class QPushButton;

// Title bar of a QWKDialog: the title, a hidden maximise button and the close button.
class TRCONTROL_EXPORT QWKDialogBar : public QFrame
{
    Q_OBJECT
public:
    explicit QWKDialogBar(QWidget *parent);

    void SetTitle(const QString &text, bool withToolTip);
    QPushButton *GetButton(const QString &name);

public slots:
    void SlotWindowActive(bool active);
    void toggleMaxState();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
