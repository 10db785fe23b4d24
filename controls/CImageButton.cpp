/*
 * Shows the button's icon as the border image of a child label. The property setters store their
 * value and apply it to the label or the layout at once, so they may arrive in any order after
 * construction.
 */
#include "CImageButton.h"

#include <QHBoxLayout>
#include <QLabel>

CImageButton::CImageButton(QWidget *parent)
    : QPushButton(parent)
{
    InitView();
}

CImageButton::CImageButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    InitView();
}

void CImageButton::InitView()
{
    auto *layout = new QHBoxLayout(this);
    // Only the left margin is adjustable; setLeftMargin() repeats the fixed right margin of 4.
    layout->setContentsMargins(m_leftMargin, 0, 4, 0);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("label_icon"));
    m_iconLabel->setFixedSize(m_iconSize);
    layout->addWidget(m_iconLabel, 0, Qt::AlignLeft);
}

QSize CImageButton::iconSize() const
{
    return m_iconSize;
}

void CImageButton::setIconSize(QSize size)
{
    // The border image is stretched to the label, so this size is the drawn size of the icon.
    m_iconSize = size;
    if (m_iconLabel)
        m_iconLabel->setFixedSize(size);
}

QString CImageButton::iconNormal() const
{
    return m_iconNormal;
}

void CImageButton::setIconNormal(QString icon)
{
    m_iconNormal = std::move(icon);
    UpdateStyle();
}

QString CImageButton::iconDisable() const
{
    return m_iconDisable;
}

void CImageButton::setIconDisable(QString icon)
{
    m_iconDisable = std::move(icon);
    UpdateStyle();
}

int CImageButton::leftMargin() const
{
    return m_leftMargin;
}

void CImageButton::setLeftMargin(int margin)
{
    m_leftMargin = margin;
    if (QLayout *layout = this->layout())
        layout->setContentsMargins(margin, 0, 4, 0);
}

// Rebuilds the whole sheet from both paths, so changing one keeps the other. The label is disabled
// along with its parent button, which switches it to the second image.
void CImageButton::UpdateStyle()
{
    if (!m_iconLabel)
        return;
    m_iconLabel->setStyleSheet(
        QStringLiteral("QLabel{border-image: url(%1);}QLabel:disabled{border-image: url(%2);}")
            .arg(m_iconNormal, m_iconDisable));
}
