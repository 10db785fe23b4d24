/*
 * Filters the window's events and restyles the target only when its property differs from the
 * window's state.
 */
#include "ActivationWatcher.h"

#include "CWidgetUtils.h"

#include <QEvent>
#include <QWidget>

// The target is the parent, so the watcher is deleted together with it.
ActivationWatcher::ActivationWatcher(QWidget *window, QWidget *target)
    : QObject(target)
    , m_window(window)
    , m_target(target)
{
    if (window)
        window->installEventFilter(this);
}

bool ActivationWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::ActivationChange && m_target) {
        const bool active = m_window->isActiveWindow();
        if (m_target->property("active").toBool() != active)
            CWidgetUtils::RefreshStyle(m_target, "active", active);
    }
    return QObject::eventFilter(watched, event);
}
