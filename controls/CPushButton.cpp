/*
 * Swaps the option's icon for a single pixmap picked by the button's state, then lets the style
 * draw the whole button from that option.
 */
#include "CPushButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CPushButton::CPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

void CPushButton::initStyleOption(QStyleOptionButton *option) const
{
    if (!option)
        return;
    QPushButton::initStyleOption(option);
    if (option->icon.isNull())
        return;

    // The first match wins: a pressed button under the mouse gets Selected, not Active.
    QIcon::Mode mode = QIcon::Disabled;
    if (option->state & QStyle::State_Sunken)
        mode = QIcon::Selected;
    else if (option->state & QStyle::State_MouseOver)
        mode = QIcon::Active;
    else if (option->state & QStyle::State_Enabled)
        mode = QIcon::Normal;
    option->icon = QIcon(option->icon.pixmap(option->iconSize, mode, QIcon::Off));
}

void CPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}
