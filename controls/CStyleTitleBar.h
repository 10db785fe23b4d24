#pragma once

#include "TRControlGlobal.h"

#include <QWidget>

class QPushButton;

// Title bar with a logo, an elided title and a right area; its system buttons
// are made by InitSysButton(). A press on it goes no further.
class TRCONTROL_EXPORT CStyleTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit CStyleTitleBar(QWidget *parent = nullptr);

    // Makes the minimise, maximise and close buttons once.
    void InitSysButton();

    void SetTitle(const QString &text, bool withToolTip);
    void AddToolButton(QPushButton *button);
    void AddSeparator();
    void SetChildVisible(const QString &name, bool visible);
    bool IsChildVisible(const QString &name);
    void toggleMaxState();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
