#pragma once

// Helpers shared by the title bars of the library; not exported.

#include <QString>

#include <functional>

class QBoxLayout;
class QPoint;
class QPushButton;
class QWidget;

namespace TitleBarHelpers {

// A system button of fixed size that takes no focus, child of `bar`.
QPushButton *makeSystemButton(QWidget *bar, const QString &name, int size);

// Runs `action` on the window the bar belongs to when the button is made. A bar
// made without a parent has no window yet: it then acts on its window at click time.
void bindToWindow(QPushButton *button, QWidget *bar, std::function<void(QWidget *)> action);

// Maximised -> normal, anything else -> maximised.
void toggleMaximized(QWidget *window);

// Shows or hides the descendant named `name`; false when there is none.
bool setChildVisible(QWidget *root, const QString &name, bool visible);
bool isChildVisible(const QWidget *root, const QString &name);

// Appends the minimise, maximise and close buttons of `size` px to `layout`; the first and last act
// on the bar's window, the maximise button runs `toggleMax`. Returns the maximise button.
QPushButton *addSystemButtons(QWidget *bar, QBoxLayout *layout, int size, std::function<void()> toggleMax);

// Appends a 1x20 "label_separator" to the bar's layout of that object name.
void addSeparator(QWidget *bar, const QString &layoutName);
// Appends the button to the bar's layout of that object name; nothing without either.
void addToLayout(QWidget *bar, const QString &layoutName, QPushButton *button);

// Starts a window-manager move of the top-level window of `bar` for a press at `pos`
// (bar coordinates), unless the window's agent resizes at that point.
void startSystemMove(QWidget *bar, const QPoint &pos);

} // namespace TitleBarHelpers
