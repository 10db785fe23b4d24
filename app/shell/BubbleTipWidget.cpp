/*
 * Fills a bubble with one word-wrapping label, which SetBubbleTip finds again by its object name,
 * so that name must stay the same in both places.
 */
#include "BubbleTipWidget.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

BubbleTipWidget::BubbleTipWidget(QWidget *parent)
    : BubbleWidget(true, parent)
{
    auto *content = new QWidget(this);
    content->setFixedWidth(198);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(20);
    auto *label = new QLabel(content);
    label->setObjectName(QStringLiteral("label_text"));
    label->setWordWrap(true);
    // The content width of 198 less two margins of 10; longer text adds lines, not width.
    label->setFixedWidth(178);
    layout->addWidget(label);

    setAttribute(Qt::WA_StyledBackground);
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetContentWidget(content, QPoint(12, 20));
}

void BubbleTipWidget::SetBubbleTip(const QString &text)
{
    if (auto *label = findChild<QLabel *>(QStringLiteral("label_text")))
        label->setText(text);
}
