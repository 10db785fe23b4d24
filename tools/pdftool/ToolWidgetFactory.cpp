/*
 * Creates small widgets with shared names, sizes and focus rules, so that tool pages look and
 * behave alike. The functions keep no state; what they create belongs to the parent or menu passed
 * in, and the caller connects the signals. UpdateSortTexts is the exception: it changes the texts
 * of actions that exist already.
 */
#include "ToolWidgetFactory.h"

#include "CMenuStyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QRadioButton>
#include <QStyledItemDelegate>

QLabel *ToolWidgetFactory::Label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Without focus, a click leaves the keyboard focus where it was. The layout attribute makes
// layouts use the full widget rectangle instead of the style's own item rectangle.
void ToolWidgetFactory::NoFocusButton(QAbstractButton *button)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

QRadioButton *ToolWidgetFactory::Radio(QWidget *parent, const QString &text)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QStringLiteral("radio_button"));
    radio->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    radio->setAttribute(Qt::WA_MacShowFocusRect, false);
    radio->setFocusPolicy(Qt::NoFocus);
    return radio;
}

QComboBox *ToolWidgetFactory::Combo(QWidget *parent, int minWidth)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("combo_box"));
    combo->setFixedHeight(24);
    combo->setMinimumWidth(minWidth);
    // The delegate lets style sheet rules reach the popup entries; the combo box as parent frees
    // it.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    return combo;
}

QMenu *ToolWidgetFactory::Menu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    auto *style = new CMenuStyle(menu->style());
    // setStyle does not take ownership, so the menu is made the parent and frees the style.
    style->setParent(menu);
    menu->setStyle(style);
    return menu;
}

// The menu owns the action, the group just links it to the others. In an exclusive group, checking
// one action later unchecks the rest.
QAction *ToolWidgetFactory::Checkable(QMenu *menu, QActionGroup *group, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

// Call it after the checked key has changed. With the name key checked, the orders read "A to Z"
// and "Z to A".
void ToolWidgetFactory::UpdateSortTexts(const QAction *byDefault, const QAction *byModified, const QAction *byName,
                                        const QAction *bySize, QAction *ascending, QAction *descending)
{
    const char *first = nullptr;
    const char *second = nullptr;
    if (byDefault->isChecked()) {
        first = QT_TRANSLATE_NOOP("QObject", "First Added First");
        second = QT_TRANSLATE_NOOP("QObject", "Last Added First");
    } else if (byModified->isChecked()) {
        first = QT_TRANSLATE_NOOP("QObject", "Newest First");
        second = QT_TRANSLATE_NOOP("QObject", "Oldest First");
    } else if (byName->isChecked()) {
        first = QT_TRANSLATE_NOOP("QObject", "A to Z");
        second = QT_TRANSLATE_NOOP("QObject", "Z to A");
    } else if (bySize->isChecked()) {
        first = QT_TRANSLATE_NOOP("QObject", "Smallest First");
        second = QT_TRANSLATE_NOOP("QObject", "Largest First");
    } else {
        return;
    }
    // The texts were only marked for translation above; the lookup happens here, so a call after a
    // language change gives the new language.
    ascending->setText(QObject::tr(first));
    descending->setText(QObject::tr(second));
}
