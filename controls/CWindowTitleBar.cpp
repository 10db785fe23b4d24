/*
 * Arranges a stretching left area, a right area and the system buttons in one row, and turns mouse
 * presses and double clicks into window moves and maximising. The areas are layouts found by
 * object name on each call, so the three name constants tie the constructor to the other methods.
 * Calls with a null widget or a missing layout do nothing.
 */
#include "CWindowTitleBar.h"

#include "ActivationWatcher.h"
#include "TitleBarHelpers.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const char kMainLayout[] = "main_layout";
const char kLeftLayout[] = "left_layout";
const char kRightLayout[] = "right_layout";
} // namespace

CWindowTitleBar::CWindowTitleBar(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    // The skins colour the bar by its activity; it starts active and follows its window.
    setProperty("active", true);
    // Without a parent the bar is its own window and gets no watcher. The window is read once
    // here, so the bar should be created inside the window it will serve.
    if (window() != this)
        new ActivationWatcher(window(), this);

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(kMainLayout);
    mainLayout->setContentsMargins(10, 0, 10, 0);
    mainLayout->setSpacing(10);

    auto *leftLayout = new QHBoxLayout;
    leftLayout->setObjectName(kLeftLayout);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    // Stretch 1 here against 0 for the right area gives the spare width to the left widgets.
    mainLayout->addLayout(leftLayout, 1);

    auto *rightLayout = new QHBoxLayout;
    rightLayout->setObjectName(kRightLayout);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(10);
    rightLayout->addStretch();
    mainLayout->addLayout(rightLayout, 0);

    // Must come last, as it looks up the main layout by name and returns without making buttons if
    // it isn't there.
    InitSysButton();
}

CWindowTitleBar::~CWindowTitleBar() = default;

// Has no check for existing buttons, unlike CStyleTitleBar, so it is meant to run once, from the
// constructor.
void CWindowTitleBar::InitSysButton()
{
    auto *mainLayout = findChild<QHBoxLayout *>(kMainLayout);
    if (!mainLayout)
        return;

    QPushButton *maxButton = TitleBarHelpers::addSystemButtons(this, mainLayout, 28, [this] { toggleMaxState(); });
    maxButton->setCheckable(true);
    maxButton->setChecked(false);
}

void CWindowTitleBar::AddWidgetToLeft(QWidget *widget, int stretch)
{
    auto *layout = findChild<QHBoxLayout *>(kLeftLayout);
    if (!widget || !layout)
        return;
    layout->addWidget(widget, stretch);
}

// Sets the gap between the left widgets; the area's outer margins stay 0.
void CWindowTitleBar::SetLeftLayoutMargin(int value)
{
    if (auto *layout = findChild<QHBoxLayout *>(kLeftLayout))
        layout->setSpacing(value);
}

// An aligned layout keeps its own size within its cell instead of filling it.
void CWindowTitleBar::SetLeftLayoutAlignment(Qt::Alignment alignment)
{
    auto *mainLayout = findChild<QHBoxLayout *>(kMainLayout);
    auto *leftLayout = findChild<QHBoxLayout *>(kLeftLayout);
    if (mainLayout && leftLayout)
        mainLayout->setAlignment(leftLayout, alignment);
}

void CWindowTitleBar::AddWidgetToRight(QWidget *widget, int stretch)
{
    auto *layout = findChild<QHBoxLayout *>(kRightLayout);
    if (!widget || !layout)
        return;
    layout->addWidget(widget, stretch);
}

void CWindowTitleBar::AddToolButton(QPushButton *button)
{
    auto *layout = findChild<QHBoxLayout *>(kRightLayout);
    if (!button || !layout)
        return;
    layout->addWidget(button);
}

// The index counts the leading stretch as item 0, so 1 is the first place right of it and 0 puts
// the button before it. A negative index appends.
void CWindowTitleBar::InsertToolButton(int index, QPushButton *button)
{
    auto *layout = findChild<QHBoxLayout *>(kRightLayout);
    if (!button || !layout)
        return;
    layout->insertWidget(index, button);
}

void CWindowTitleBar::AddSeparator()
{
    TitleBarHelpers::addSeparator(this, kRightLayout);
}

void CWindowTitleBar::SetChildVisible(const QString &name, bool visible)
{
    TitleBarHelpers::setChildVisible(this, name, visible);
}

bool CWindowTitleBar::IsChildVisible(const QString &name)
{
    return TitleBarHelpers::isChildVisible(this, name);
}

void CWindowTitleBar::EnterFullScreen(bool)
{
}

void CWindowTitleBar::toggleMaxState()
{
    TitleBarHelpers::toggleMaximized(window());
}

void CWindowTitleBar::mousePressEvent(QMouseEvent *event)
{
    // A full-screen window must not be dragged, so only a left press outside that state starts a
    // move.
    if (event->button() == Qt::LeftButton && !window()->isFullScreen())
        TitleBarHelpers::startSystemMove(this, event->pos());
    // The base handler ignores the event, so the press goes on to the parent widget.
    QWidget::mousePressEvent(event);
}

void CWindowTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

// Any mouse button toggles the maximised state, except in full screen.
void CWindowTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!window()->isFullScreen())
        toggleMaxState();
    QWidget::mouseDoubleClickEvent(event);
}

void CWindowTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}
