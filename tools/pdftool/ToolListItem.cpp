/*
 * Lets the list's current sort key decide how two rows compare, and falls back to Qt's own
 * comparison outside a ToolListWidget.
 */
#include "ToolListItem.h"

#include "ToolListWidget.h"

#include <QDateTime>

ToolListItem::ToolListItem(QListWidget *list) : QListWidgetItem(list, QListWidgetItem::Type) {}

bool ToolListItem::operator<(const QListWidgetItem &other) const
{
    const auto *list = qobject_cast<const ToolListWidget *>(other.listWidget());
    if (!list)
        return QListWidgetItem::operator<(other);
    // Size, with value 3, reads Qt::UserRole + 3. A row without that data compares as 0, an empty
    // text or an invalid time.
    const int role = Qt::UserRole + int(list->sortType);
    switch (list->sortType) {
    case ToolListWidget::kType_Default:
    case ToolListWidget::kType_Modify:
        return data(role).toDateTime() < other.data(role).toDateTime();
    case ToolListWidget::kType_Name:
        return data(role).toString() < other.data(role).toString();
    case ToolListWidget::kType_Size:
        return data(role).toLongLong() < other.data(role).toLongLong();
    }
    return false;
}
