#include "RencentSortFilterProxyModel.h"

#include "CFileListModel.h"

#include <QVariantMap>

namespace {

struct SortKey
{
    bool pinned;
    bool hasPinTime;
    qint64 pinTime;
    qint64 openTime;
};

SortKey KeyOf(const QVariantMap &map)
{
    const qint64 pinTime = map.value(QStringLiteral("pinTime")).toLongLong();
    return {map.value(QStringLiteral("pin")).toBool(), pinTime > 0, pinTime,
            map.value(QStringLiteral("openTime")).toLongLong()};
}

} // namespace

RencentSortFilterProxyModel::RencentSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool RencentSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant leftData = left.data(CFileListModel::DataRole);
    const QVariant rightData = right.data(CFileListModel::DataRole);
    if (left.column() != 0 || right.column() != 0 || leftData.isNull() || rightData.isNull())
        return QSortFilterProxyModel::lessThan(left, right);

    const SortKey l = KeyOf(leftData.toMap());
    const SortKey r = KeyOf(rightData.toMap());
    if (l.pinned != r.pinned)
        return !l.pinned;
    // Among pinned entries one without a pin time ranks below every one with a pin time,
    // so that the order stays a strict weak ordering whatever the mix.
    if (l.pinned) {
        if (l.hasPinTime != r.hasPinTime)
            return !l.hasPinTime;
        if (l.hasPinTime && l.pinTime != r.pinTime)
            return l.pinTime < r.pinTime;
    }
    return l.openTime < r.openTime;
}
