/*
 * Draws a busy layer over its parent widget, with a spinner and a text label in a strip. StartLoad
 * and StopLoad switch visibility and spinner together, and the owner calls AdjustParentSize after
 * showing it and whenever the parent is resized, since no layout manages the layer.
 */
#include "CProcessBox.h"

#include "WaitingSpinnerWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CProcessBox::CProcessBox(QWidget *parent) : QWidget(parent)
{
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    InitView();
}

void CProcessBox::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the strip to the bottom edge.
    layout->addStretch();

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("widget_mask"));
    strip->setFixedHeight(32);
    layout->addWidget(strip);

    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setAlignment(Qt::AlignCenter);
    stripLayout->setSpacing(8);
    stripLayout->setContentsMargins(0, 0, 0, 0);

    m_spinner = new WaitingSpinnerWidget(strip, false, false);
    m_spinner->setRoundness(70.0);
    m_spinner->setMinimumTrailOpacity(15.0);
    m_spinner->setTrailFadePercentage(70.0);
    m_spinner->setNumberOfLines(8);
    m_spinner->setLineLength(6);
    m_spinner->setLineWidth(3);
    m_spinner->setInnerRadius(4);
    m_spinner->setRevolutionsPerSecond(1.0);
    m_spinner->setColor(QColor(QStringLiteral("#999999")));
    stripLayout->addWidget(m_spinner);

    m_text = new QLabel(strip);
    m_text->setObjectName(QStringLiteral("label_normal"));
    m_text->setAlignment(Qt::AlignCenter);
    stripLayout->addWidget(m_text);
}

void CProcessBox::StartLoad()
{
    show();
    m_spinner->start();
}

void CProcessBox::StopLoad()
{
    hide();
    m_spinner->stop();
}

// Copies the parent's size but not its position, so the layer stays at its current origin. Call it
// after StartLoad, or it returns early.
void CProcessBox::AdjustParentSize()
{
    if (isHidden())
        return;
    if (QWidget *parent = parentWidget())
        resize(parent->size());
}

void CProcessBox::SetText(const QString &text)
{
    if (m_text)
        m_text->setText(text);
}

QString CProcessBox::Text() const
{
    return m_text ? m_text->text() : QString();
}
