/*
 * Makes the minimise, maximise and close buttons of a title bar, ties them to the window around
 * it, and finds widgets and layouts below the bar by object name. addSystemButtons creates its
 * buttons through makeSystemButton and wires two of them with bindToWindow, while the maximise
 * button runs the caller's callback. No state is kept here, so later lookups depend on the object
 * names set at creation.
 */
#include "TitleBarHelpers.h"

#include <QWKWidgets/widgetwindowagent.h>

#include <QHBoxLayout>
#include <QLabel>

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

namespace TitleBarHelpers {

QPushButton *makeSystemButton(QWidget *bar, const QString &name, int size)
{
    auto *button = new QPushButton(bar);
    button->setObjectName(name);
    button->setFixedSize(size, size);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void bindToWindow(QPushButton *button, QWidget *bar, std::function<void(QWidget *)> action)
{
    QWidget *window = bar->window();
    QPointer<QWidget> target = (window == bar) ? nullptr : window;
    QPointer<QWidget> owner = bar;
    QObject::connect(button, &QPushButton::clicked, button, [target, owner, action]() {
        // Both pointers are guarded and read as null once their widget is destroyed. If the
        // remembered window has gone, the click falls back to the window the bar sits in now.
        QWidget *w = target ? target.data() : (owner ? owner->window() : nullptr);
        if (w)
            action(w);
    });
}

void toggleMaximized(QWidget *window)
{
    if (!window)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

bool setChildVisible(QWidget *root, const QString &name, bool visible)
{
    // The search goes through all levels and takes one match, so a name used twice changes just
    // one widget.
    QWidget *child = root->findChild<QWidget *>(name);
    if (!child)
        return false;
    child->setVisible(visible);
    return true;
}

bool isChildVisible(const QWidget *root, const QString &name)
{
    // isVisible also depends on the ancestors: a child that was shown still reads false while its
    // window is hidden.
    const QWidget *child = root->findChild<QWidget *>(name);
    return child && child->isVisible();
}

void startSystemMove(QWidget *bar, const QPoint &pos)
{
    QWidget *window = bar->window();
    if (!window)
        return;
    // In the window agent's resize band the press goes on to the agent, which
    // resizes there; a move started first would fight that resize.
    const auto *agent = window->findChild<QWK::WidgetWindowAgent *>(QString(), Qt::FindDirectChildrenOnly);
    if (agent && agent->hostWidget() == window && agent->edgesAt(bar->mapTo(window, pos)))
        return;
    // There is no window handle until the native window has been created; the press then starts
    // nothing.
    if (QWindow *handle = window->windowHandle())
        handle->startSystemMove();
}

QPushButton *addSystemButtons(QWidget *bar, QBoxLayout *layout, int size, std::function<void()> toggleMax)
{
    QPushButton *minButton = makeSystemButton(bar, QStringLiteral("min_button"), size);
    bindToWindow(minButton, bar, [](QWidget *w) { w->showMinimized(); });

    QPushButton *maxButton = makeSystemButton(bar, QStringLiteral("max_button"), size);
    // With the bar as context object the connection ends when the bar is destroyed.
    QObject::connect(maxButton, &QPushButton::clicked, bar, std::move(toggleMax));

    QPushButton *closeButton = makeSystemButton(bar, QStringLiteral("close_button"), size);
    bindToWindow(closeButton, bar, [](QWidget *w) { w->close(); });

    layout->addWidget(minButton);
    layout->addWidget(maxButton);
    layout->addWidget(closeButton);
    return maxButton;
}

void addSeparator(QWidget *bar, const QString &layoutName)
{
    auto *layout = bar->findChild<QHBoxLayout *>(layoutName);
    if (!layout)
        return;
    auto *separator = new QLabel(bar);
    separator->setObjectName(QStringLiteral("label_separator"));
    separator->setFixedSize(1, 20);
    layout->addWidget(separator);
}

void addToLayout(QWidget *bar, const QString &layoutName, QPushButton *button)
{
    auto *layout = bar->findChild<QHBoxLayout *>(layoutName);
    if (button && layout)
        layout->addWidget(button);
}

} // namespace TitleBarHelpers
