/*
 * Sets a checkable button into a line edit and passes its click on as a signal.
 */
#include "CEditWithButton.h"

#include "CWidgetUtils.h"

#include <QHBoxLayout>
#include <QPushButton>

CEditWithButton::CEditWithButton(QWidget *parent)
    : QLineEdit(parent)
{
    InitView();
}

void CEditWithButton::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 2, 0);

    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("edit_button"));
    button->setCheckable(true);
    button->setFixedSize(24, 24);
    // Without its own cursor the button would inherit the edit's text cursor.
    button->setCursor(Qt::PointingHandCursor);

    layout->addStretch();
    layout->addWidget(button);

    // The signal drops the checked state; a receiver has to read it from the button.
    connect(button, &QPushButton::clicked, this, &CEditWithButton::SignalClickedButton);
}

void CEditWithButton::RefreshStyle(QWidget *widget, const char *name, QVariant value)
{
    CWidgetUtils::RefreshStyle(widget, name, std::move(value));
}
