/*
 * Keeps the labels as heap-allocated items that the model owns, and puts each item's address into
 * its QModelIndex. The tab calls go through the generic insertRows, removeRows, moveRows and
 * setData, which check ranges and, where rows change, announce it to the views. Reads and writes
 * by index both resolve it through itemFromIndex.
 */
#include "CTabListModel.h"

#include "CTabListItem.h"

CTabListModel::CTabListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

CTabListModel::~CTabListModel()
{
    qDeleteAll(m_items);
}

int CTabListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QModelIndex CTabListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_items.size())
        return QModelIndex();
    // The address lets itemFromIndex tell this item from a later one at the same row; it is
    // compared there, not followed.
    return createIndex(row, 0, m_items.at(row));
}

QVariant CTabListModel::data(const QModelIndex &index, int role) const
{
    if (role != LabelRole)
        return QVariant();
    const CTabListItem *item = itemFromIndex(index);
    return item ? item->value() : QVariant();
}

bool CTabListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    CTabListItem *item = role == LabelRole ? itemFromIndex(index) : nullptr;
    if (!item)
        return false;
    item->setValue(value);
    return true;
}

Qt::ItemFlags CTabListModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index);
}

bool CTabListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size is allowed and appends, which AddTabItem relies on.
    if (parent.isValid() || row < 0 || row > m_items.size() || count <= 0)
        return false;
    // The last row is inclusive: two rows inserted at 3 are announced as 3 to 4.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_items.insert(row + i, new CTabListItem());
    endInsertRows();
    return true;
}

bool CTabListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The count is compared with the rows left, so row + count is never formed before it is known
    // to fit.
    if (parent.isValid() || row < 0 || row >= m_items.size() || count <= 0 || count > m_items.size() - row)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Each takeAt shifts the rest up, so the next row to delete is again at the same position.
    for (int i = 0; i < count; ++i)
        delete m_items.takeAt(row);
    endRemoveRows();
    return true;
}

bool CTabListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                             const QModelIndex &destinationParent, int destinationChild)
{
    // This also refuses a source row past the end: the rows left are then zero or fewer, and count
    // is at least 1.
    if (sourceParent != destinationParent || sourceParent.isValid() || sourceRow < 0 || destinationChild < 0
        || count <= 0 || count > m_items.size() - sourceRow)
        return false;
    QList<CTabListItem *> moving;
    beginRemoveRows(QModelIndex(), sourceRow, sourceRow + count - 1);
    for (int i = 0; i < count; ++i)
        moving.append(m_items.takeAt(sourceRow));
    endRemoveRows();
    // The target counts in the list without the moved rows: with A B C D, moving row 0 to 2 leaves
    // B C D and gives B C A D.
    const int at = qMin(destinationChild, m_items.size());
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int i = 0; i < count; ++i)
        m_items.insert(at + i, moving.at(i));
    endInsertRows();
    return true;
}

void CTabListModel::AddTabItem(const QString &text)
{
    // The size before the insertion is the new row's number.
    const int row = m_items.size();
    if (insertRows(row, 1))
        m_items.at(row)->setValue(text);
}

void CTabListModel::DeleteTabItem(int row)
{
    if (index(row, 0).isValid())
        removeRows(row, 1);
}

void CTabListModel::UpdateTabItem(int row, const QString &text)
{
    const QModelIndex idx = index(row, 0);
    if (idx.isValid())
        setData(idx, text, LabelRole);
}

void CTabListModel::MoveTabItem(int from, int to)
{
    moveRows(QModelIndex(), from, 1, QModelIndex(), to);
}

void CTabListModel::updateIndex(const QModelIndex &index)
{
    emit dataChanged(index, index);
}

CTabListItem *CTabListModel::itemFromIndex(const QModelIndex &index) const
{
    // An index kept across a removal still names its old item: only a live row counts.
    if (!index.isValid() || index.model() != this || index.row() >= m_items.size()
        || m_items.at(index.row()) != index.internalPointer())
        return nullptr;
    return m_items.at(index.row());
}
