#pragma once

#include "TRControlGlobal.h"

#include <QWidget>

class QPushButton;

// Window title bar with a left and a right area; its system buttons are made by
// InitSysButton().
class TRCONTROL_EXPORT QWKWindowBar : public QWidget
{
    Q_OBJECT
public:
    explicit QWKWindowBar(QWidget *parent = nullptr);

    void InitSysButton();

    void AddWidgetToLeft(QWidget *widget);
    void AddToolButton(QPushButton *button);
    void AddSeparator();
    void SetChildVisible(const QString &name, bool visible);
    bool IsChildVisible(const QString &name);

public slots:
    void toggleMaxState();
};
