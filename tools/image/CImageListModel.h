#pragma once

#include "CImageListItem.h"
#include "KLToolsGlobal.h"

#include <QAbstractListModel>
#include <QList>

// The images of the Image to PDF page, in the order the grid shows them and the output takes
// them. Flat, one column; the view reorders it through MoveImageItem.
class KLTOOLS_EXPORT CImageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum ItemRole {
        ThumbnailRole = Qt::UserRole + 1,
        FileNameRole,
        StateRole,
        FilePathRole,
        OutputNameRole,
        OutputPathRole,
        FailureRole,
    };
    Q_ENUM(ItemRole)

    explicit CImageListModel(QObject *parent = nullptr);
    ~CImageListModel() override;

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // destinationChild is the row the block ends at, not the row it is inserted before.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

    void AddImageItem(const QString &path);
    bool IsImageItemExist(const QString &path) const;
    CImageListItem *itemFromPath(const QString &path) const;
    CImageListItem *itemFromIndex(const QModelIndex &index) const;
    // Moves row from to just before or just after row to; a move that keeps the order does
    // nothing.
    void MoveImageItem(int from, int to, bool before);
    void MoveItemUp(const QModelIndex &index);
    void MoveItemDown(const QModelIndex &index);
    void RemoveImageItem(const QModelIndex &index);
    void RemoveAllItem();
    void ResetAllItem();
    void updateIndex(const QModelIndex &index);
    void DeleteErrorFile(const QModelIndex &index);

    void SortImageItemsByDefault(Qt::SortOrder order);
    void SortImageItemsByModify(Qt::SortOrder order);
    void SortImageItemsByName(Qt::SortOrder order);
    void SortImageItemsBySize(Qt::SortOrder order);

signals:
    void SignalSelectItem(const QModelIndex &index);
    void SignalItemCountChanged();

private:
    template <typename Less>
    void SortItems(Qt::SortOrder order, Less less);
    void EmitAllChanged();
    void LoadThumbnail(CImageListItem *item) const;

    QList<CImageListItem *> m_items;
    // The time of adding of the last image: images added within one clock tick still sort
    // in the order they came.
    QDateTime m_lastAdded;
};
