#include "ToolWidgetFactory.h"

#include "CMenuStyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStyledItemDelegate>

QLabel *ToolWidgetFactory::Label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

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
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    return combo;
}

QMenu *ToolWidgetFactory::Menu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    auto *style = new CMenuStyle(menu->style());
    style->setParent(menu);
    menu->setStyle(style);
    return menu;
}

QAction *ToolWidgetFactory::Checkable(QMenu *menu, QActionGroup *group, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}
