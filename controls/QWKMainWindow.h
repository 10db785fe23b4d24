#pragma once

#include "TRControlGlobal.h"

#include <QMainWindow>

// Top-level application window without a native frame; its menu-widget slot
// holds a CWindowTitleBar.
class TRCONTROL_EXPORT QWKMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit QWKMainWindow(QWidget *parent = nullptr);
    ~QWKMainWindow() override;

    QWidget *titleBar() const;

protected:
    void installWindowAgent();

private:
    QWidget *m_titleBar = nullptr;
};
