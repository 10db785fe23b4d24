/*
 * Lays a 4x4 label over the button through a grid layout; the label shows with the button until
 * SetRedDotVisible(false) hides it.
 */
#include "CRedDotButton.h"

#include <QGridLayout>
#include <QLabel>

CRedDotButton::CRedDotButton(QWidget *parent)
    : QPushButton(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 2, 0);
    m_dot = new QLabel(this);
    m_dot->setObjectName(QStringLiteral("label_red_dot_mini"));
    m_dot->setFixedSize(4, 4);
    layout->addWidget(m_dot, 0, 1, Qt::AlignRight | Qt::AlignTop);
}

void CRedDotButton::SetRedDotVisible(bool visible)
{
    m_dot->setVisible(visible);
}

