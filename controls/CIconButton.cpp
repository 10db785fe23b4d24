/*
 * Lays an icon label and a text label over a push button and gives both the same "icon" property
 * through the shared style helper. The text goes to the label, so the button's own text() stays
 * empty.
 */
#include "CIconButton.h"

#include "CWidgetUtils.h"

#include <QHBoxLayout>
#include <QLabel>

CIconButton::CIconButton(QWidget *parent, const QString &icon, Qt::Alignment alignment)
    : QPushButton(parent)
    , m_alignment(alignment)
{
    InitView(icon);
}

void CIconButton::InitView(const QString &icon)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("icon_button_icon"));
    m_iconLabel->setFixedSize(16, 16);

    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("icon_button_text"));
    m_textLabel->setFixedHeight(20);
    m_textLabel->setAlignment(m_alignment);

    // The trailing stretch is always added, so a leading one centres the pair and its absence
    // packs it to the left. The test is for exact equality: Qt::AlignCenter also carries
    // AlignVCenter and does not match.
    if (m_alignment == Qt::AlignHCenter)
        layout->addStretch();
    layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_textLabel, 0, Qt::AlignVCenter);
    layout->addStretch();

    RefreshStyle(m_iconLabel, "icon", icon);
    RefreshStyle(m_textLabel, "icon", icon);
}

void CIconButton::SetButtonText(const QString &text)
{
    m_textLabel->setText(text);
}

void CIconButton::RefreshStyle(QWidget *widget, const char *name, QVariant value)
{
    CWidgetUtils::RefreshStyle(widget, name, std::move(value));
}
