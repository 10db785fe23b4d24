#include "CToolItem.h"

#include <QGridLayout>
#include <QLabel>

CToolItem::CToolItem(const QString &name, QWidget *parent)
    : QPushButton(parent)
{
    InitView(name);
    InitConnect();
    setFixedSize(232, 110);
    setObjectName(QStringLiteral("button_tool"));
}

void CToolItem::InitView(const QString &name)
{
    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->setContentsMargins(16, 16, 16, 16);

    m_icon = new QLabel(this);
    m_icon->setObjectName(name);
    m_icon->setFixedSize(32, 32);
    layout->addWidget(m_icon, 0, 0, Qt::AlignCenter);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_title"));
    layout->addWidget(m_title, 0, 1);
    // The title takes the room the icon leaves.
    layout->setColumnStretch(1, 1);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("label_text"));
    m_text->setAlignment(Qt::AlignLeft);
    m_text->setMinimumWidth(100);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1, 0, 1, 2);

    // The badge floats over the card's corner, outside the layout.
    m_new = new QLabel(this);
    m_new->setObjectName(QStringLiteral("label_new"));
    m_new->setFixedSize(47, 20);
    m_new->setAlignment(Qt::AlignCenter);
    m_new->move(178, 8);
    m_new->hide();
}

void CToolItem::InitConnect() {}

void CToolItem::SetItemText(const QString &title, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
}

void CToolItem::SetNewVisible(bool visible)
{
    m_new->setVisible(visible);
}

bool CToolItem::IsNewVisible() const
{
    return !m_new->isHidden();
}

QString CToolItem::title() const
{
    return m_title->text();
}

QString CToolItem::description() const
{
    return m_text->text();
}
