#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Spins the event loop until `predicate` holds or `timeoutMs` has passed.
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 30000)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void sendEnter(QWidget *widget)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The colour of the widget's own rendering at `pos`.
inline QColor renderedColor(QWidget *widget, const QPoint &pos)
{
    return widget->grab().toImage().pixelColor(pos);
}

} // namespace testsupport
