#include "ToolListWidget.h"

#include <QDropEvent>

ToolListWidget::ToolListWidget(QWidget *parent) : QListWidget(parent) {}

int ToolListWidget::getDropRow(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QRect r = visualRect(index);
        const int centre = (r.top() + r.bottom()) / 2;
        // The upper half of a row means after the row above it.
        return pos.y() < centre ? index.row() - 1 : index.row();
    }
    if (count() == 0)
        return -1;
    const QModelIndex last = model()->index(count() - 1, 0);
    return pos.y() <= visualRect(last).bottom() ? -1 : count() - 1;
}

void ToolListWidget::dropEvent(QDropEvent *e)
{
    // Where the dragged row is already: nothing to move.
    if (getDropRow(e->posF().toPoint()) == currentRow()) {
        e->ignore();
        return;
    }
    QListWidget::dropEvent(e);
}

void ToolListWidget::moveItemUp(QListWidgetItem *item)
{
    if (!item)
        return;
    const int row = this->row(item);
    if (count() >= 2 && row >= 1)
        model()->moveRows(QModelIndex(), row, 1, QModelIndex(), row - 1);
}

void ToolListWidget::moveItemDown(QListWidgetItem *item)
{
    if (!item)
        return;
    const int row = this->row(item);
    // Moving the row below in front of this one.
    if (row >= 0 && count() > 1 && row < count() - 1)
        model()->moveRows(QModelIndex(), row + 1, 1, QModelIndex(), row);
}
