/*
 * Builds the bar's children in the constructor and finds them again later by object name, so
 * renaming the title would cut off SetTitle() and SlotWindowActive(). A left press is passed to
 * TitleBarHelpers::startSystemMove(), and the window's activity is shown through the "active"
 * property on both bar and title.
 */
#include "QWKDialogBar.h"

#include "CElidedLabel.h"
#include "TitleBarHelpers.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

QWKDialogBar::QWKDialogBar(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("main_layout"));
    mainLayout->setContentsMargins(10, 0, 10, 0);
    mainLayout->setSpacing(10);

    auto *title = new CElidedLabel(this);
    title->setObjectName(QStringLiteral("bar_title"));
    mainLayout->addWidget(title, 0);

    QPushButton *maxButton = TitleBarHelpers::makeSystemButton(this, QStringLiteral("max_button"), 28);
    maxButton->setCheckable(true);
    maxButton->setChecked(false);
    connect(maxButton, &QPushButton::clicked, this, &QWKDialogBar::toggleMaxState);
    // Stays hidden until other code shows it.
    maxButton->hide();
    mainLayout->addWidget(maxButton);

    QPushButton *closeButton = TitleBarHelpers::makeSystemButton(this, QStringLiteral("close_button"), 28);
    TitleBarHelpers::bindToWindow(closeButton, this, [](QWidget *w) { w->close(); });
    mainLayout->addWidget(closeButton);

    setProperty("active", true);
    title->setProperty("active", true);
}

void QWKDialogBar::SetTitle(const QString &text, bool withToolTip)
{
    auto *title = findChild<CElidedLabel *>(QStringLiteral("bar_title"));
    if (!title)
        return;
    title->setText(text);
    if (withToolTip)
        title->setToolTip(text);
}

QPushButton *QWKDialogBar::GetButton(const QString &name)
{
    // Null when no button has that name.
    return findChild<QPushButton *>(name);
}

void QWKDialogBar::SlotWindowActive(bool active)
{
    // QWKDialog connects its SignalWindowActive here. Bar and title each carry the property, so
    // each needs its own polish to pick up the matching style rules.
    setProperty("active", active);
    style()->polish(this);
    if (auto *title = findChild<CElidedLabel *>(QStringLiteral("bar_title"))) {
        title->setProperty("active", active);
        title->style()->polish(title);
    }
}

void QWKDialogBar::toggleMaxState()
{
    TitleBarHelpers::toggleMaximized(window());
}

void QWKDialogBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        TitleBarHelpers::startSystemMove(this, event->pos());
    QWidget::mousePressEvent(event);
}

void QWKDialogBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt's default double-click handler calls mousePressEvent(), so a double click acts as another
    // press and does not maximise the window.
    QWidget::mouseDoubleClickEvent(event);
}
