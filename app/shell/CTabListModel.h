#pragma once

#include <QAbstractListModel>
#include <QList>

class CTabListItem;

// Flat model of the tab labels, one row per tab of the bar, in bar order. The label is
// served only under LabelRole, so the base item painting draws no text of its own.
class CTabListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int LabelRole = Qt::UserRole + 1;

    explicit CTabListModel(QObject *parent = nullptr);
    ~CTabListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Replaces the label without dataChanged: an open list shows it at its next repaint.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Views see a removal and an insertion; the rows land at destinationChild of the
    // shortened list (past the end appends).
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    void AddTabItem(const QString &text);
    void DeleteTabItem(int row);
    void UpdateTabItem(int row, const QString &text);
    void MoveTabItem(int from, int to);

    // Repaints one row.
    void updateIndex(const QModelIndex &index);
    CTabListItem *itemFromIndex(const QModelIndex &index) const;

private:
    QList<CTabListItem *> m_items;
};
