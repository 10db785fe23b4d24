#pragma once

#include <QColor>
#include <QListView>
#include <QPersistentModelIndex>
#include <QVariantMap>

class CFileListDelegate;
class CFileListModel;
class QAction;
class QMenu;
class QSortFilterProxyModel;

// The recent documents as a list or a grid. Entries open on a click; the context menu
// pins, renames, shows in the file manager and removes them. A missing file is reported
// and its entry dropped.
class CFileListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor deepColor READ deepColor WRITE setDeepColor)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor)
    Q_PROPERTY(QString iconPath READ iconPath WRITE setIconPath)
public:
    explicit CFileListView(QWidget *parent = nullptr);
    ~CFileListView() override;

    QColor backColor() const;
    QColor borderColor() const;
    QColor deepColor() const;
    QColor lightColor() const;
    QColor hoverColor() const;
    QColor pressedColor() const;
    QString iconPath() const;
    void setBackColor(const QColor &color);
    void setBorderColor(const QColor &color);
    void setDeepColor(const QColor &color);
    void setLightColor(const QColor &color);
    void setHoverColor(const QColor &color);
    void setPressedColor(const QColor &color);
    void setIconPath(const QString &path);

    CFileListModel *listModel() const;
    CFileListDelegate *fileDelegate() const;
    QMenu *contextMenu() const;

    void RemoveAllItem();
    void RefreshAllItem();
    void RemoveFileItem(const QString &path);

    QModelIndex indexMapToSource(const QModelIndex &index) const;
    QModelIndex indexMapToProxy(const QModelIndex &index) const;

    // Whether the file exists; a missing one is reported to the user first.
    bool CheckFileAvalible(const QString &path);
    void PopupMenu(const QPoint &globalPos, const QModelIndex &index);

    void InitConnect();
    void InitMenu();
    void UpdateText();
    void UpdateStyle();

signals:
    void SignalOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips);
    // The file of an entry was renamed on disk (the entry follows already).
    void SignalFileRenamed(const QString &oldPath, const QString &newPath);

public slots:
    void SlotClickedMore(const QModelIndex &index);
    void SlotClickedPin(const QModelIndex &index);
    void SlotItemDoubleClicked(const QModelIndex &index);
    void SlotClickedRename(const QModelIndex &index);
    void SlotClickedFinder(const QModelIndex &index);
    void SlotClickedRemove(const QModelIndex &index);
    void SlotContextMenuTriggered(QAction *action);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void changeEvent(QEvent *event) override;

private:
    // The style colours live in the delegate; without one they read invalid.
    QColor delegateColor(QColor (CFileListDelegate::*getter)() const) const;
    void setDelegateColor(void (CFileListDelegate::*setter)(const QColor &), const QColor &color);
    QSortFilterProxyModel *proxyModel() const;
    // The source index of a view index, kept across calls that may change the rows.
    QPersistentModelIndex sourceOf(const QModelIndex &index) const;
    QString pathOf(const QModelIndex &source) const;
    // The entry's path when its file is still there; otherwise the entry is dropped and
    // the answer is empty.
    QString LivePath(const QPersistentModelIndex &source);
    // Runs a slot on the next turn of the event loop, if the entry still exists then.
    void queueFor(const QModelIndex &index, void (CFileListView::*slot)(const QModelIndex &));

    CFileListDelegate *m_delegate = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_actionOpen = nullptr;
    QAction *m_actionPin = nullptr;
    QAction *m_actionUnpin = nullptr;
    QAction *m_actionRename = nullptr;
    QAction *m_actionFinder = nullptr;
    QAction *m_actionRemove = nullptr;
    // The entry the open menu was shown for.
    QPersistentModelIndex m_menuIndex;
};
