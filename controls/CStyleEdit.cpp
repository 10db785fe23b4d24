/*
 * Places a checkable button inside the line edit and ties its checked state to the echo mode;
 * unchecked matches the initial Password mode.
 */
#include "CStyleEdit.h"

#include <QHBoxLayout>
#include <QPushButton>

CStyleEdit::CStyleEdit(QWidget *parent)
    : QLineEdit(parent)
{
    InitView();
}

void CStyleEdit::InitView()
{
    setEchoMode(QLineEdit::Password);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);

    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("edit_switch"));
    button->setCheckable(true);
    // Clicking the switch leaves the keyboard focus in the edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 16);
    button->setCursor(Qt::PointingHandCursor);

    layout->addStretch();
    layout->addWidget(button);

    connect(button, &QPushButton::toggled, this, [this](bool shown) {
        setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}
