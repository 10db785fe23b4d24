/*
 * Places a small button at the right end of a line edit and passes its click on as a signal,
 * leaving the text untouched.
 */
#include "CPathEdit.h"

#include <QHBoxLayout>
#include <QPushButton>

CPathEdit::CPathEdit(QWidget *parent)
    : QLineEdit(parent)
{
    InitView();
}

void CPathEdit::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setAlignment(Qt::AlignRight);

    m_browseButton = new QPushButton(this);
    m_browseButton->setObjectName(QStringLiteral("button_browse"));
    m_browseButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Clicking the button leaves the keyboard focus where it was.
    m_browseButton->setFocusPolicy(Qt::NoFocus);
    m_browseButton->setFixedSize(20, 20);
    layout->addWidget(m_browseButton);

    // Signal connected to signal: the receiver gets SignalClickedBrowse() without the checked
    // argument.
    connect(m_browseButton, &QPushButton::clicked, this, &CPathEdit::SignalClickedBrowse);
}
