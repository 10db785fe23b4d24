/*
 * Presents the recent-file store as a flat, one-column Qt model. A view's request passes through
 * data() to itemData(), which fetches a row's map once and reuses it until a change report clears
 * the row's flag. Pin, rename and remove calls go to the store by row number, and its signals then
 * drive the insertions, removals and reloads here. Row numbers and store positions must therefore
 * stay equal: each added or deleted entry has to be matched by exactly one row change.
 */
#include "CFileListModel.h"

#include "CFileListItem.h"
#include "CFileUtils.h"
#include "CRecentManager.h"

namespace {
const QString kPath = QStringLiteral("path");
const QString kPin = QStringLiteral("pin");
const QString kFileName = QStringLiteral("fileName");
} // namespace

CFileListModel::CFileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

CFileListModel::~CFileListModel()
{
    // The rows are plain heap objects owned by this list; the store is only borrowed and is not
    // deleted here.
    qDeleteAll(m_items);
}

int CFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QModelIndex CFileListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_items.size())
        return QModelIndex();
    // The index carries the item pointer, but lookups in this class go by row number.
    return createIndex(row, column, m_items.at(row));
}

Qt::ItemFlags CFileListModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index);
}

bool CFileListModel::ownsIndex(const QModelIndex &index) const
{
    // A proxy's index must be refused because its row can name another entry here. The row test
    // catches a plain index kept from before rows were removed.
    return index.isValid() && index.model() == this && index.row() < m_items.size();
}

const QVariantMap &CFileListModel::itemData(int row) const
{
    // The caller must pass a row in range. The returned reference points into the item, so it must
    // not be kept past a removal of that row.
    CFileListItem *item = m_items.at(row);
    if (!item->current) {
        item->userData = m_manager ? m_manager->GetRecentInfoByIndex(row) : QVariantMap();
        item->current = true;
    }
    return item->userData;
}

QVariant CFileListModel::data(const QModelIndex &index, int role) const
{
    // Other roles are turned away before itemData(), so a request for, say, a font never triggers
    // a load from the store.
    if (!ownsIndex(index) || (role != Qt::ToolTipRole && role != DataRole))
        return QVariant();
    const QVariantMap &map = itemData(index.row());
    if (role == Qt::ToolTipRole)
        return map.value(kFileName);
    return map;
}

bool CFileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!ownsIndex(index))
        return false;
    // Edits land in the cached map alone. The store is not told, and the next reload of the row
    // replaces them.
    CFileListItem *item = m_items.at(index.row());
    switch (role) {
    case PinRole:
    case PinStateRole:
        item->modifyUserData(kPin, value);
        return true;
    case NameRole:
        item->modifyUserData(kFileName, value);
        return true;
    case DataRole:
        item->userData = value.toMap();
        return true;
    default:
        return false;
    }
}

bool CFileListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size is allowed and appends.
    if (parent.isValid() || row < 0 || row > m_items.size() || count <= 0)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_items.insert(row, new CFileListItem);
    endInsertRows();
    return true;
}

bool CFileListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || count <= 0)
        return false;
    // With 5 rows, a request for 4 from row 3 is cut to 2 and announced as rows 3 to 4. Each
    // takeAt() then uses the same row, because the later items move down.
    count = qMin(count, m_items.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        delete m_items.takeAt(row);
    endRemoveRows();
    return true;
}

void CFileListModel::SetupRecentManager(CRecentManager *manager)
{
    // The first store stays for good; a second setup would connect the signals twice and add the
    // rows again.
    if (!manager || m_manager)
        return;
    m_manager = manager;
    connect(manager, &CRecentManager::SignalRecentItemAdded, this, &CFileListModel::SlotItemAdded);
    connect(manager, &CRecentManager::SignalRecentItemDeleted, this, &CFileListModel::SlotItemDeleted);
    connect(manager, &CRecentManager::SignalRecentItemChanged, this, &CFileListModel::SlotItemChanged);
    connect(manager, &CRecentManager::SignalRecentRemoveAll, this, &CFileListModel::SlotRecentRemoveAll);
    const int count = manager->GetRecentCount();
    // An empty store must skip this, since beginInsertRows() needs a last row not below the first.
    if (count > 0) {
        beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + count - 1);
        for (int i = 0; i < count; ++i)
            m_items.append(new CFileListItem);
        endInsertRows();
    }
}

CFileListItem *CFileListModel::itemFromIndex(const QModelIndex &index) const
{
    return ownsIndex(index) ? m_items.at(index.row()) : nullptr;
}

void CFileListModel::updateIndex(const QModelIndex &index)
{
    if (ownsIndex(index))
        emit dataChanged(index, index);
}

void CFileListModel::PinFileItem(const QModelIndex &index)
{
    if (!ownsIndex(index) || !m_manager)
        return;
    const bool pin = itemData(index.row()).value(kPin).toBool();
    m_manager->PinRecentItem(index.row(), !pin);
}

void CFileListModel::RenameFileItem(const QModelIndex &index, const QString &newPath)
{
    if (ownsIndex(index) && m_manager)
        m_manager->RenameRecentItemData(index.row(), newPath);
}

void CFileListModel::RemoveFileItem(const QModelIndex &index)
{
    if (ownsIndex(index) && m_manager)
        m_manager->RemoveRecentItem(index.row());
}

void CFileListModel::RemoveFileItem(const QString &path)
{
    // A path without a match gives an invalid index, which the other overload ignores.
    RemoveFileItem(indexFromKey(path));
}

void CFileListModel::RemoveAllItem()
{
    if (m_manager)
        m_manager->RemoveAllRecentItem();
}

void CFileListModel::RefreshAllItem()
{
    // Rows and order stay; the views are made to ask again, and each row reloads when it is next
    // read.
    emit layoutAboutToBeChanged();
    for (CFileListItem *item : qAsConst(m_items))
        item->current = false;
    emit layoutChanged();
}

QModelIndex CFileListModel::indexFromKey(const QString &path) const
{
    // A stale row is read first: the shell drops a path whether or not a view showed it.
    for (int row = 0, n = m_items.size(); row < n; ++row) {
        if (TRBase::CFileUtils::IsTheSameFile(itemData(row).value(kPath).toString(), path))
            return index(row);
    }
    return QModelIndex();
}

QStringList CFileListModel::GetFileList(int n) const
{
    QStringList paths;
    // A count above the number of rows is cut to it, and zero or less gives an empty list.
    for (int row = 0, count = qMin(n, m_items.size()); row < count; ++row)
        paths << itemData(row).value(kPath).toString();
    return paths;
}

void CFileListModel::SlotItemAdded(int, const QString &)
{
    // The store always adds at its front.
    insertRows(0, 1);
    emit SignalItemCountChanged();
}

void CFileListModel::SlotItemDeleted(int index, const QString &)
{
    if (index < 0 || index >= m_items.size())
        return;
    removeRows(index, 1);
    emit SignalItemCountChanged();
}

void CFileListModel::SlotItemChanged(int index, const QString &)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Cleared before the signal, because a view may read the row while dataChanged is being
    // delivered.
    m_items.at(index)->current = false;
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed);
}

void CFileListModel::SlotRecentRemoveAll()
{
    if (!m_items.isEmpty())
        removeRows(0, m_items.size());
    emit SignalItemCountChanged();
}
