#pragma once

#include "TRControlGlobal.h"

#include <QFrame>

class QPushButton;

// Title bar of a QWKMainWindow: a left and a right area that the window fills,
// and the minimise, maximise and close buttons. Its parts are named children.
class TRCONTROL_EXPORT CWindowTitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit CWindowTitleBar(QWidget *parent);
    ~CWindowTitleBar() override;

    void AddWidgetToLeft(QWidget *widget, int stretch);
    void SetLeftLayoutMargin(int value);
    void SetLeftLayoutAlignment(Qt::Alignment alignment);
    void AddWidgetToRight(QWidget *widget, int stretch);
    void AddToolButton(QPushButton *button);
    void InsertToolButton(int index, QPushButton *button);
    void AddSeparator();
    void SetChildVisible(const QString &name, bool visible);
    bool IsChildVisible(const QString &name);
    void EnterFullScreen(bool fullScreen);

protected:
    void InitSysButton();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

protected slots:
    void toggleMaxState();
};
