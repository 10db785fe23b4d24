/*
 * Keeps the images to convert as an ordered list of heap items, which the model owns and deletes.
 * AddImageItem appends a blank row and fills it from the file, setData takes the output paths,
 * failure reasons and states of a run, and data hands them to the view. An index carries the
 * pointer to its item: setData and itemFromIndex follow that pointer while data goes by the row,
 * so take a fresh index once rows have been moved, sorted or removed.
 */
#include "CImageListModel.h"

#include "CFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

CImageListModel::CImageListModel(QObject *parent) : QAbstractListModel(parent) {}

CImageListModel::~CImageListModel()
{
    // The list holds plain pointers, so clearing it would not free the items. Moves and sorts pass
    // the same pointers on and never copy an item.
    qDeleteAll(m_items);
    m_items.clear();
}

QModelIndex CImageListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent) || parent.isValid() || column != 0 || row < 0 || row >= m_items.size())
        return QModelIndex();
    return createIndex(row, column, m_items.at(row));
}

int CImageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

// Decodes at full size, as no scaled size is set on the reader; thumbnailOfIndex in the view does
// its own fitting. A const method can fill the item because the list holds pointers to non-const
// items.
void CImageListModel::LoadThumbnail(CImageListItem *item) const
{
    if (item->thumbnailLoaded)
        return;
    // Once only: a file Qt cannot decode stays without a picture and is not read again.
    item->thumbnailLoaded = true;
    if (item->filePath.isEmpty()) {
        // A null QImage rather than an empty QVariant: the value still converts to QImage, and
        // isNull tells that there is no picture.
        item->thumbnail = QVariant::fromValue(QImage());
        return;
    }
    QImageReader reader(item->filePath);
    item->thumbnail = QVariant::fromValue(reader.read());
}

QVariant CImageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    CImageListItem *item = m_items.at(index.row());
    // Comes before the switch, so the first read of any role decodes the file.
    LoadThumbnail(item);
    switch (role) {
    case Qt::ToolTipRole:
        if (item->state == ImageFailed && !item->failureReason.isEmpty())
            return item->fileName + QLatin1Char('\n') + item->failureReason;
        return item->state == ImageCompleted ? item->outputName : item->fileName;
    case FailureRole:
        return item->failureReason;
    case ThumbnailRole:
        return item->thumbnail;
    case FileNameRole:
        return item->fileName;
    case StateRole:
        return item->state;
    case FilePathRole:
        return item->filePath;
    case OutputNameRole:
        return item->outputName;
    case OutputPathRole:
        return item->outputPath;
    default:
        return QVariant();
    }
}

bool CImageListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !index.internalPointer())
        return false;
    auto *item = static_cast<CImageListItem *>(index.internalPointer());
    switch (role) {
    case ThumbnailRole:
        item->thumbnail = value;
        // Without the flag the next data call would decode the file and replace the picture just
        // set.
        item->thumbnailLoaded = true;
        emit dataChanged(index, index);
        return true;
    case StateRole:
        item->state = value.toInt();
        // A reason belongs to the failed state, so a row that turns ready or completed drops it.
        if (item->state != ImageFailed)
            item->failureReason.clear();
        emit dataChanged(index, index);
        return true;
    case FailureRole:
        // Set before the failed state, which then tells the view once.
        item->failureReason = value.toString();
        if (item->state == ImageFailed)
            emit dataChanged(index, index);
        return true;
    case OutputPathRole: {
        const QString path = value.toString();
        // An empty path is accepted but changes nothing: the row keeps the output of an earlier
        // run. This role sends no dataChanged.
        if (!path.isEmpty()) {
            const QFileInfo info(path);
            item->outputPath = info.absoluteFilePath();
            item->outputName = info.fileName();
        }
        return true;
    }
    default:
        return false;
    }
}

bool CImageListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_items.size() || count <= 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_items.insert(row + i, new CImageListItem);
    endInsertRows();
    return true;
}

bool CImageListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Comparing count with the rows left avoids the sum row + count, which could overflow. With 5
    // rows and row 3, a count of 1 or 2 passes; on an empty list even row 0 is refused.
    if (parent.isValid() || row < 0 || row >= m_items.size() || count < 1 || count > m_items.size() - row)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        delete m_items.takeAt(row);
    endRemoveRows();
    return true;
}

bool CImageListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                               const QModelIndex &destinationParent, int destinationChild)
{
    const int n = m_items.size();
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        count > n - sourceRow || destinationChild < 0 || destinationChild > n - count)
        return false;
    if (sourceRow == destinationChild)
        return false;
    // Reported as a removal and an insertion, not as a Qt row move, so the view drops its
    // selection of these rows and it has to be set again afterwards.
    beginRemoveRows(sourceParent, sourceRow, sourceRow + count - 1);
    QList<CImageListItem *> taken;
    for (int i = 0; i < count; ++i)
        taken << m_items.takeAt(sourceRow);
    endRemoveRows();
    // Moving rows 0 and 1 of A B C D E to 3 gives 3 - 2 + 1 = 2 and leaves C D A B E, the block
    // ending at row 3. Moving up, the block starts at destinationChild.
    const int q = sourceRow < destinationChild ? destinationChild - count + 1 : destinationChild;
    const int at = std::min(std::max(q, 0), m_items.size());
    beginInsertRows(destinationParent, at, at + count - 1);
    for (int i = 0; i < count; ++i)
        m_items.insert(at + i, taken.at(i));
    endInsertRows();
    return true;
}

void CImageListModel::AddImageItem(const QString &path)
{
    const int row = m_items.size();
    insertRows(row, 1);
    CImageListItem *item = itemFromIndex(index(row, 0));
    const QFileInfo info(path);
    if (item && !path.isEmpty() && info.exists()) {
        item->filePath = info.absoluteFilePath();
        item->fileName = info.fileName();
        QDateTime added = QDateTime::currentDateTime();
        // Keeps the times strictly rising even if the clock stands still or is set back: after 500
        // ms, another reading of 500 ms becomes 501.
        if (m_lastAdded.isValid() && added <= m_lastAdded)
            added = m_lastAdded.addMSecs(1);
        m_lastAdded = added;
        item->addTime = added;
        item->modifyTime = info.lastModified();
        item->fileSize = info.size();
    }
    emit SignalItemCountChanged();
}

bool CImageListModel::IsImageItemExist(const QString &path) const
{
    for (const CImageListItem *item : m_items) {
        if (TRBase::CFileUtils::IsTheSameFile(path, item->filePath))
            return true;
    }
    return false;
}

// Compares the text with the absolute path stored by AddImageItem, so a relative path finds
// nothing; IsImageItemExist leaves the comparison to IsTheSameFile instead. The first matching row
// wins.
CImageListItem *CImageListModel::itemFromPath(const QString &path) const
{
    for (CImageListItem *item : m_items) {
        if (item->filePath == path)
            return item;
    }
    return nullptr;
}

CImageListItem *CImageListModel::itemFromIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<CImageListItem *>(index.internalPointer());
}

void CImageListModel::MoveImageItem(int from, int to, bool before)
{
    const int n = m_items.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    // p is the gap to insert into, counted while the row is still in the list. The gaps from and
    // from + 1 both touch the row itself, so neither changes the order.
    const int p = before ? to : to + 1;
    if (p == from || p == from + 1)
        return;
    // Taking the row out shifts the later gaps down by one. From 1 to just after 3, p is 4 and f
    // is 3; from 3 to just before 1, both are 1.
    const int f = p > from ? p - 1 : p;
    moveRows(QModelIndex(), from, 1, QModelIndex(), f);
    emit SignalSelectItem(index(f, 0));
}

void CImageListModel::MoveItemUp(const QModelIndex &index)
{
    if (!itemFromIndex(index) || m_items.size() < 2 || index.row() == 0)
        return;
    MoveImageItem(index.row(), index.row() - 1, true);
}

void CImageListModel::MoveItemDown(const QModelIndex &index)
{
    if (!itemFromIndex(index) || m_items.size() < 2 || index.row() == m_items.size() - 1)
        return;
    MoveImageItem(index.row(), index.row() + 1, false);
}

// An invalid index has row -1, which removeRows refuses; the count signal goes out even then.
void CImageListModel::RemoveImageItem(const QModelIndex &index)
{
    removeRows(index.row(), 1);
    emit SignalItemCountChanged();
}

void CImageListModel::RemoveAllItem()
{
    removeRows(0, m_items.size());
    emit SignalItemCountChanged();
}

void CImageListModel::ResetAllItem()
{
    // EmitAllChanged needs at least one row to build its range.
    if (m_items.isEmpty())
        return;
    for (CImageListItem *item : m_items) {
        item->state = ImageReady;
        item->failureReason.clear();
    }
    EmitAllChanged();
}

void CImageListModel::updateIndex(const QModelIndex &index)
{
    emit dataChanged(index, index);
}

void CImageListModel::DeleteErrorFile(const QModelIndex &index)
{
    const QString path = index.model() ? index.data(OutputPathRole).toString() : QString();
    if (path.isEmpty())
        return;
    // Limited to an existing file, so a folder or an output that was never written is left alone.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

void CImageListModel::EmitAllChanged()
{
    emit dataChanged(index(0, 0), index(m_items.size() - 1, 0));
}

template <typename Less>
void CImageListModel::SortItems(Qt::SortOrder order, Less less)
{
    if (m_items.size() < 2)
        return;
    // Descending order swaps the arguments instead of negating the result: !less(a, b) would hold
    // both ways for equal items, which std::sort does not allow. Items with equal keys may change
    // places, as std::sort is not stable.
    if (order == Qt::AscendingOrder)
        std::sort(m_items.begin(), m_items.end(), less);
    else
        std::sort(m_items.begin(), m_items.end(),
                  [&less](const CImageListItem *a, const CImageListItem *b) { return less(b, a); });
    // Reported as changed in place: a selection stays on its row numbers.
    EmitAllChanged();
}

void CImageListModel::SortImageItemsByDefault(Qt::SortOrder order)
{
    SortItems(order, [](const CImageListItem *a, const CImageListItem *b) { return a->addTime < b->addTime; });
}

// Uses the time read when the image was added, as the size sort does with the size; later changes
// to the file are not seen.
void CImageListModel::SortImageItemsByModify(Qt::SortOrder order)
{
    SortItems(order, [](const CImageListItem *a, const CImageListItem *b) { return a->modifyTime < b->modifyTime; });
}

void CImageListModel::SortImageItemsByName(Qt::SortOrder order)
{
    // QString compares by character code, so "B" comes before "a" and "img10" before "img2".
    SortItems(order, [](const CImageListItem *a, const CImageListItem *b) { return a->fileName < b->fileName; });
}

void CImageListModel::SortImageItemsBySize(Qt::SortOrder order)
{
    SortItems(order, [](const CImageListItem *a, const CImageListItem *b) { return a->fileSize < b->fileSize; });
}
