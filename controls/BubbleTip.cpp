/*
 * Fills a shadowless BubbleWidget with one word-wrapped label, which is later found again by its
 * object name to change the text.
 */
#include "BubbleTip.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

BubbleTip::BubbleTip(QWidget *parent)
    : BubbleWidget(false, parent)
{
    setAttribute(Qt::WA_StyledBackground);
    InitView();
    // Holds the bubble at its size hint, so it grows and shrinks with the text.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void BubbleTip::InitView()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);

    auto *label = new QLabel(content);
    label->setObjectName(QStringLiteral("label_text"));
    label->setMinimumWidth(96);
    label->setWordWrap(true);
    layout->addWidget(label);

    SetContentWidget(content, QPoint(10, 10));
}

void BubbleTip::SetBubbleTip(const QString &text)
{
    if (auto *label = findChild<QLabel *>(QStringLiteral("label_text")))
        label->setText(text);
}
