#pragma once

#include <QSortFilterProxyModel>

// The display order of the recent files under a descending sort: pinned entries first,
// among them the most recently pinned first, then the most recently opened first.
class RencentSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RencentSortFilterProxyModel(QObject *parent = nullptr);

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
