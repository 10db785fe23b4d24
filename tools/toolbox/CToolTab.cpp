/*
 * Lays an icon, a red dot and a spinner over a push button whose own text stays in use. All three
 * are created in InitView, which both constructors call, and are then switched or restyled one by
 * one. The icon is painted by a style sheet that UpdateStyle rebuilds whenever one of its two
 * image paths changes.
 */
#include "CToolTab.h"

#include "WaitingSpinnerWidget.h"

#include <QHBoxLayout>
#include <QLabel>

CToolTab::CToolTab(QWidget *parent) : QPushButton(parent)
{
    InitView();
}

CToolTab::CToolTab(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    InitView();
}

void CToolTab::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_leftMargin, 0, 8, 0);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("label_icon"));
    m_icon->setFixedSize(m_iconSize);
    layout->addWidget(m_icon, 0, Qt::AlignLeft);

    m_redDot = new QLabel(this);
    m_redDot->setObjectName(QStringLiteral("label_red_dot"));
    m_redDot->setFixedSize(8, 8);
    m_redDot->hide();
    layout->addWidget(m_redDot, 0, Qt::AlignRight);

    m_spinner = new WaitingSpinnerWidget(this, false, false);
    m_spinner->setRoundness(70.0);
    m_spinner->setMinimumTrailOpacity(15.0);
    m_spinner->setTrailFadePercentage(70.0);
    m_spinner->setNumberOfLines(8);
    m_spinner->setLineLength(5);
    m_spinner->setLineWidth(2);
    m_spinner->setInnerRadius(3);
    m_spinner->setRevolutionsPerSecond(1.0);
    m_spinner->setColor(QColor(QStringLiteral("#999999")));
    layout->addWidget(m_spinner, 0, Qt::AlignRight);
}

void CToolTab::SetDotVisible(bool visible)
{
    if (m_redDot)
        m_redDot->setVisible(visible);
}

bool CToolTab::IsDotVisible() const
{
    // isHidden() tells whether the dot itself was hidden, while isVisible() would also be false
    // whenever the tab or its window is not on screen.
    return m_redDot && !m_redDot->isHidden();
}

void CToolTab::StartGifVisible(bool start)
{
    if (start)
        m_spinner->start();
    else
        m_spinner->stop();
}

bool CToolTab::IsSpinning() const
{
    return m_spinner->isSpinning();
}

// Replaces QAbstractButton's setter of the same name, which is not virtual: a call through a
// QPushButton pointer sizes the button's own icon instead of this label.
void CToolTab::setIconSize(QSize size)
{
    m_iconSize = size;
    if (m_icon)
        m_icon->setFixedSize(size);
}

void CToolTab::setIconNormal(QString icon)
{
    m_iconNormal = icon;
    UpdateStyle();
}

void CToolTab::setIconDisable(QString icon)
{
    m_iconDisable = icon;
    UpdateStyle();
}

void CToolTab::setLeftMargin(int margin)
{
    m_leftMargin = margin;
    if (layout())
        layout()->setContentsMargins(margin, 0, 8, 0);
}

void CToolTab::UpdateStyle()
{
    if (!m_icon)
        return;
    // Passing both paths in one arg call keeps a "%1" or "%2" inside a path from being replaced.
    // The label is disabled along with its tab, which switches it to the second image.
    m_icon->setStyleSheet(QStringLiteral("QLabel{border-image: url(%1);}QLabel:disabled{border-image: url(%2);}")
                              .arg(m_iconNormal, m_iconDisable));
}
