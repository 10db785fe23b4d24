#pragma once

#include "TRControlGlobal.h"

#include <QDialog>

// Frameless dialog with a styled title bar.
class TRCONTROL_EXPORT CStyleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CStyleDialog(QWidget *parent = nullptr);

    void InitCentralWidget();
    QWidget *titleBar() const;

private:
    QWidget *m_titleBar = nullptr;
};
