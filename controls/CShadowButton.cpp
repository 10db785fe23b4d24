/*
 * Wraps one QPushButton, forwards the setters to it and re-emits its clicks as
 * SignalButtonClicked. InitView() must run before InitConnect(), which connects the button made
 * there.
 */
#include "CShadowButton.h"

#include <QHBoxLayout>
#include <QPushButton>

CShadowButton::CShadowButton(QWidget *parent)
    : CShadowWidget(parent)
{
    InitView();
    InitConnect();
}

void CShadowButton::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    // Lays the button out by its full widget rectangle, without the margins some styles take off.
    m_button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    layout->addWidget(m_button);
    // Keeps this widget at the layout's size hint, so a longer text or new minimum width resizes
    // it too.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CShadowButton::InitConnect()
{
    connect(m_button, &QPushButton::clicked, this, &CShadowButton::SignalButtonClicked);
}

QPushButton *CShadowButton::button() const
{
    return m_button;
}

void CShadowButton::SetButtonObjectName(const QString &name)
{
    if (m_button)
        m_button->setObjectName(name);
}

void CShadowButton::SetButtonMinimumWidth(int width)
{
    if (m_button)
        m_button->setMinimumWidth(width);
}

void CShadowButton::SetButtonFixedHeight(int height)
{
    if (m_button)
        m_button->setFixedHeight(height);
}

void CShadowButton::SetButtonText(const QString &text)
{
    if (m_button)
        m_button->setText(text);
}

void CShadowButton::ButtonAnimateClick(int msec)
{
    if (m_button)
        m_button->animateClick(msec);
}
