#pragma once

// Keeps the dynamic property "active" of a widget in step with the activation
// of a window, so that style sheets can tell active from inactive; not exported.

#include <QObject>
#include <QPointer>

class QWidget;

class ActivationWatcher : public QObject
{
    Q_OBJECT
public:
    // Watches `window` and re-polishes `target` whenever its activation changes.
    ActivationWatcher(QWidget *window, QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
};
