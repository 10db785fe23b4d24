/*
 * Sets up a frameless window whose content is built only when InitCentralWidget() is called; until
 * then titleBar() returns null.
 */
#include "CStyleDialog.h"

#include "CStyleTitleBar.h"

#include <QLabel>
#include <QVBoxLayout>

CStyleDialog::CStyleDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
}

QWidget *CStyleDialog::titleBar() const
{
    return m_titleBar;
}

void CStyleDialog::InitCentralWidget()
{
    // A second call must do nothing, because a widget takes only one layout.
    if (m_titleBar)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new CStyleTitleBar(this);
    m_titleBar = bar;
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setStyleSheet(QStringLiteral("background: rgb(47,70,146);"));
    // Added first, so the bar sits above the label.
    layout->addWidget(bar);

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("testLabel"));
    label->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240);"));
    layout->addWidget(label);
}
