/*
 * Builds the bar from named children and later finds them again by those names instead of keeping
 * pointers, so a renamed child is no longer found. The constructor makes the logo, title and right
 * area, while the system buttons wait for InitSysButton(). Tool buttons, separators and visibility
 * changes go through TitleBarHelpers.
 */
#include "CStyleTitleBar.h"

#include "CElidedLabel.h"
#include "TitleBarHelpers.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

CStyleTitleBar::CStyleTitleBar(QWidget *parent)
    : QWidget(parent)
{
    // A plain QWidget subclass paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("main_layout"));
    mainLayout->setContentsMargins(10, 0, 10, 0);
    mainLayout->setSpacing(10);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("label_logo"));
    logo->setFixedSize(24, 24);
    mainLayout->addWidget(logo);

    auto *title = new CElidedLabel(this);
    title->setObjectName(QStringLiteral("label_title_"));
    mainLayout->addWidget(title);

    auto *rightLayout = new QHBoxLayout;
    rightLayout->setObjectName(QStringLiteral("right_layout"));
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch();
    // Stretch 1 hands the spare width to the right area, whose leading stretch pushes its widgets
    // to the right edge.
    mainLayout->addLayout(rightLayout, 1);
}

void CStyleTitleBar::InitSysButton()
{
    auto *mainLayout = findChild<QHBoxLayout *>(QStringLiteral("main_layout"));
    // A child named close_button marks the buttons as made, so a repeated call adds no second set.
    if (!mainLayout || findChild<QPushButton *>(QStringLiteral("close_button")))
        return;

    QPushButton *maxButton = TitleBarHelpers::addSystemButtons(this, mainLayout, 24, [this] { toggleMaxState(); });
    maxButton->setProperty("MaxState", false);
}

void CStyleTitleBar::SetTitle(const QString &text, bool withToolTip)
{
    auto *title = findChild<CElidedLabel *>(QStringLiteral("label_title_"));
    if (!title)
        return;
    title->setText(text);
    // Without the flag an earlier tool tip stays as it was.
    if (withToolTip)
        title->setToolTip(text);
}

void CStyleTitleBar::AddToolButton(QPushButton *button)
{
    TitleBarHelpers::addToLayout(this, QStringLiteral("right_layout"), button);
}

void CStyleTitleBar::AddSeparator()
{
    TitleBarHelpers::addSeparator(this, QStringLiteral("right_layout"));
}

void CStyleTitleBar::SetChildVisible(const QString &name, bool visible)
{
    TitleBarHelpers::setChildVisible(this, name, visible);
}

bool CStyleTitleBar::IsChildVisible(const QString &name)
{
    return TitleBarHelpers::isChildVisible(this, name);
}

void CStyleTitleBar::toggleMaxState()
{
    TitleBarHelpers::toggleMaximized(window());
}

void CStyleTitleBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
