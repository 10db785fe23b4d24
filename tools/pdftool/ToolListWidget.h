#pragma once

#include "KLToolsGlobal.h"

#include <QListWidget>

// The file list of a tool page: rows are reordered by dragging or by commands, and sorted by
// one of four keys that the page sets before it calls sortItems.
class KLTOOLS_EXPORT ToolListWidget : public QListWidget
{
    Q_OBJECT
public:
    // The item data role of each key is Qt::UserRole + the value.
    enum SortType {
        kType_Default = 0, // time added, QDateTime
        kType_Modify = 1,  // file modified, QDateTime
        kType_Name = 2,    // file name, QString
        kType_Size = 3,    // size in bytes, qint64
    };
    Q_ENUM(SortType)

    explicit ToolListWidget(QWidget *parent = nullptr);

    // The row after which a row dropped at pos (viewport coordinates) goes; -1 for the top.
    int getDropRow(const QPoint &pos);
    void moveItemUp(QListWidgetItem *item);
    void moveItemDown(QListWidgetItem *item);

    SortType sortType = kType_Default;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

protected:
    void dropEvent(QDropEvent *e) override;
};
