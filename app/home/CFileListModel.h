#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class CFileListItem;
class CRecentManager;

// Mirror of the recent-files store: row i is entry i of the store. An entry's map is read
// from the store when first asked for; user actions go to the store, and the rows change
// only when the store's reports come back.
class CFileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum ItemRole {
        PinRole = Qt::UserRole + 1,
        NameRole = Qt::UserRole + 2,
        PinStateRole = Qt::UserRole + 3,
        DataRole = Qt::UserRole + 4,
    };

    explicit CFileListModel(QObject *parent = nullptr);
    ~CFileListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void SetupRecentManager(CRecentManager *manager);
    CFileListItem *itemFromIndex(const QModelIndex &index) const;
    void updateIndex(const QModelIndex &index);

    void PinFileItem(const QModelIndex &index);
    void RenameFileItem(const QModelIndex &index, const QString &newPath);
    void RemoveFileItem(const QModelIndex &index);
    void RemoveFileItem(const QString &path);
    void RemoveAllItem();
    void RefreshAllItem();

    // The first row whose document is the same file as path; invalid when none is.
    QModelIndex indexFromKey(const QString &path) const;
    // The paths of the first n rows in row order.
    QStringList GetFileList(int n) const;

signals:
    void SignalItemCountChanged();

public slots:
    void SlotItemAdded(int index, const QString &filePath);
    void SlotItemDeleted(int index, const QString &filePath);
    void SlotItemChanged(int index, const QString &filePath);
    void SlotRecentRemoveAll();

private:
    // The row's map, read from the store first when it is stale.
    const QVariantMap &itemData(int row) const;
    bool ownsIndex(const QModelIndex &index) const;

    QList<CFileListItem *> m_items;
    CRecentManager *m_manager = nullptr;
};
