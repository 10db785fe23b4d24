/*
 * Fills a translucent widget with a single named child, which callers reach through
 * contentWidget().
 */
#include "CPopupBox.h"

#include <QVBoxLayout>

CPopupBox::CPopupBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_content = CreateContent();
}

// Runs once, from the constructor, as a widget can hold only one layout.
QWidget *CPopupBox::CreateContent()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("widget_content"));
    layout->addWidget(content);
    return content;
}

QWidget *CPopupBox::contentWidget() const
{
    return m_content;
}
