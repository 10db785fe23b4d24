#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class QWidget;

// The small widgets the tool pages build alike, named as the skins' rules expect, and the
// texts of their sort menus.
class ToolWidgetFactory
{
public:
    static QLabel *Label(QWidget *parent, const char *name, const QString &text = QString());
    static void NoFocusButton(QAbstractButton *button);
    static QRadioButton *Radio(QWidget *parent, const QString &text);
    static QComboBox *Combo(QWidget *parent, int minWidth);
    // A menu drawn with the menu style of the widget library.
    static QMenu *Menu(QWidget *parent);
    static QAction *Checkable(QMenu *menu, QActionGroup *group, const QString &text, bool checked);
    // Names the two orders after the checked key; no key checked changes nothing.
    static void UpdateSortTexts(const QAction *byDefault, const QAction *byModified, const QAction *byName,
                                const QAction *bySize, QAction *ascending, QAction *descending);
};
