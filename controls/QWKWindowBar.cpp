/*
 * Lays out a title bar as one row of named layouts: a left area, a stretch and a right area. The
 * methods that fill these areas look the layouts up by name, so renaming one cuts them off. The
 * system buttons are separate and need a call to InitSysButton().
 */
#include "QWKWindowBar.h"

#include "TitleBarHelpers.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QWKWindowBar::QWKWindowBar(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("main_layout"));
    mainLayout->setContentsMargins(0, 0, 10, 0);
    mainLayout->setSpacing(10);

    auto *leftLayout = new QHBoxLayout;
    leftLayout->setObjectName(QStringLiteral("left_layout"));
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addStretch();
    // Stretch 1 against 0: spare width goes to the left area, while the right one stays as wide as
    // its contents.
    mainLayout->addLayout(leftLayout, 1);

    mainLayout->addStretch();

    auto *rightLayout = new QHBoxLayout;
    rightLayout->setObjectName(QStringLiteral("right_layout"));
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch();
    mainLayout->addLayout(rightLayout, 0);
}

void QWKWindowBar::InitSysButton()
{
    auto *mainLayout = findChild<QHBoxLayout *>(QStringLiteral("main_layout"));
    // An existing close button means the set has been made, so a second call adds no duplicates.
    if (!mainLayout || findChild<QPushButton *>(QStringLiteral("close_button")))
        return;

    QPushButton *maxButton = TitleBarHelpers::addSystemButtons(this, mainLayout, 24, [this] { toggleMaxState(); });
    maxButton->setProperty("MaxState", false);
}

void QWKWindowBar::AddWidgetToLeft(QWidget *widget)
{
    auto *layout = findChild<QHBoxLayout *>(QStringLiteral("left_layout"));
    // Each widget gets stretch 1, so several divide the left area between them; null is ignored.
    if (widget && layout)
        layout->addWidget(widget, 1);
}

void QWKWindowBar::AddToolButton(QPushButton *button)
{
    TitleBarHelpers::addToLayout(this, QStringLiteral("right_layout"), button);
}

void QWKWindowBar::AddSeparator()
{
    TitleBarHelpers::addSeparator(this, QStringLiteral("right_layout"));
}

void QWKWindowBar::SetChildVisible(const QString &name, bool visible)
{
    TitleBarHelpers::setChildVisible(this, name, visible);
}

bool QWKWindowBar::IsChildVisible(const QString &name)
{
    return TitleBarHelpers::isChildVisible(this, name);
}

void QWKWindowBar::toggleMaxState()
{
    TitleBarHelpers::toggleMaximized(window());
}
