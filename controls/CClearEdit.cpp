/*
 * Lays a clear button over the right end of a line edit. The button must exist before
 * InitConnect(), which connects its signal.
 */
#include "CClearEdit.h"

#include <QHBoxLayout>
#include <QPushButton>

CClearEdit::CClearEdit(QWidget *parent)
    : QLineEdit(parent)
{
    InitView();
    InitConnect();
}

void CClearEdit::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 0);

    m_clearButton = new QPushButton(this);
    m_clearButton->setObjectName(QStringLiteral("button_clear"));
    m_clearButton->setFixedSize(20, 20);
    // A click on the button leaves the keyboard focus in the edit.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->hide();

    layout->addStretch();
    layout->addWidget(m_clearButton);
}

void CClearEdit::InitConnect()
{
    // textChanged also fires for setText(), so the button follows text set by code.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearButton->setVisible(!text.isEmpty());
    });
    connect(m_clearButton, &QPushButton::clicked, this, &QLineEdit::clear);
}
