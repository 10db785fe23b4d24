/*
 * A push button that shows its icon and text through two child labels instead of its own, so the
 * text must be set and read with SetButtonText and ButtonText. Setting the text also sizes the
 * card, and a change of style or font runs the same step again with the present text.
 */
#include "CToolButton.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

CToolButton::CToolButton(const QString &iconName, QWidget *parent) : QPushButton(parent)
{
    InitView(iconName);
    InitConnect();
    setObjectName(QStringLiteral("button_tool"));
    setFixedSize(kWidth, 80);
}

void CToolButton::InitView(const QString &iconName)
{
    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(16);
    layout->setContentsMargins(12, 12, 12, 12);
    m_icon = new QLabel(this);
    m_icon->setObjectName(iconName);
    m_icon->setFixedSize(20, 20);
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("label_normal"));
    m_text->setAlignment(Qt::AlignLeft);
    m_text->setMinimumWidth(100);
    layout->addWidget(m_text, 1, 0, 1, 2);
}

void CToolButton::InitConnect() {}

void CToolButton::SetButtonText(const QString &text)
{
    m_text->setText(text);
    // A longer name (German ones are) widens its card instead of being cut.
    m_text->ensurePolished();
    const int needed = m_text->fontMetrics().horizontalAdvance(text) + 2 * 12;
    // The 24 added pixels are the layout's left and right margins. A text of 120 needs 144 and
    // keeps the card at 146, one of 150 widens it to 174. Starting from kWidth each time lets a
    // shorter text shrink it again.
    setFixedWidth(std::max(kWidth, needed));
}

void CToolButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // The skin's font comes with the style sheet, after the text may have been set.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        SetButtonText(m_text->text());
}

QString CToolButton::ButtonText() const
{
    return m_text->text();
}
