/*
 * Lays an 8x8 child label over this label's own content through a grid layout; it shows until
 * SetRedDotVisible(false) hides it.
 */
#include "CRedDotLabel.h"

#include <QGridLayout>
#include <QLabel>

CRedDotLabel::CRedDotLabel(QWidget *parent)
    : QLabel(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 2, 0);
    m_dot = new QLabel(this);
    m_dot->setObjectName(QStringLiteral("label_red_dot"));
    m_dot->setFixedSize(8, 8);
    layout->addWidget(m_dot, 0, 1, Qt::AlignRight | Qt::AlignTop);
}

void CRedDotLabel::SetRedDotVisible(bool visible)
{
    m_dot->setVisible(visible);
}

