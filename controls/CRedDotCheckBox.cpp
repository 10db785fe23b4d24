/*
 * Lays a 4x4 label over the check box through a grid layout, whose margins keep it 20 px from the
 * left and 10 px from the top.
 */
#include "CRedDotCheckBox.h"

#include <QGridLayout>
#include <QLabel>

CRedDotCheckBox::CRedDotCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(20, 10, 0, 0);
    m_dot = new QLabel(this);
    m_dot->setObjectName(QStringLiteral("label_red_dot_mini"));
    m_dot->setFixedSize(4, 4);
    layout->addWidget(m_dot, 0, 1, Qt::AlignRight | Qt::AlignTop);
}

void CRedDotCheckBox::SetRedDotVisible(bool visible)
{
    m_dot->setVisible(visible);
}

bool CRedDotCheckBox::IsRedDotVisible() const
{
    return m_dot->isVisible();
}

