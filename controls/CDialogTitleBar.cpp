#include "CDialogTitleBar.h"

#include <QPushButton>

CDialogTitleBar::CDialogTitleBar(QWidget *parent)
    : CStyleTitleBar(parent)
{
    // The system buttons are made here, so a later InitSysButton() finds them and
    // leaves minimise and maximise hidden.
    InitSysButton();
    SetChildVisible(QStringLiteral("min_button"), false);
    SetChildVisible(QStringLiteral("max_button"), false);
    SetChildVisible(QStringLiteral("label_logo"), false);
}

void CDialogTitleBar::SetCloseButtonVisible(bool visible)
{
    SetChildVisible(QStringLiteral("close_button"), visible);
}
