#pragma once

#include "KLToolsGlobal.h"

#include <QColor>
#include <QListView>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QVariantMap>

class CImageListModel;
class PluginJob;
class QAction;
class QMenu;

// The grid of image tiles: its own drag reorder, the context menu and tile buttons, and the
// conversion runs of the page (one PDF per image in turn, or one merged PDF).
class KLTOOLS_EXPORT CImageListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor backColor READ getBackColor WRITE setBackColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor borderColor READ getBorderColor WRITE setBorderColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QString iconPath READ getIconPath WRITE setIconPath DESIGNABLE true SCRIPTABLE true STORED true)
public:
    explicit CImageListView(QWidget *parent = nullptr);
    ~CImageListView() override;

    CImageListModel *listModel() const;
    static QString PageMimeType();
    QPixmap thumbnailOfIndex(int row) const;

    void InitMenu();
    void InitConnect() {}
    void UpdateStyle() {}
    void UpdateText();

    QColor getTextColor() const;
    void setTextColor(const QColor &color);
    QColor getBackColor() const;
    void setBackColor(const QColor &color);
    QColor getBorderColor() const;
    void setBorderColor(const QColor &color);
    QString getIconPath() const;
    void setIconPath(const QString &path);

    // The drop indicator, read by the tile painting.
    bool IsDragging() const { return m_dragging; }
    int DropRow() const { return m_dropRow; }
    bool DropBefore() const { return m_dropBefore; }

    // The drop handling without a drag loop (a synthetic drag has no source): the target under
    // a point, as a move over the view sets it, and the end of a drag of sourceRow.
    void UpdateDropTarget(const QPoint &pos);
    void FinishDrag(int sourceRow, Qt::DropAction result);
    // Enables the item actions only over a tile, which then becomes current.
    void PrepareContextMenu(const QPoint &pos);
    QMenu *ContextMenu() const { return m_contextMenu; }
    QAction *OpenFileAction() const { return m_openFileAction; }
    QAction *OpenFolderAction() const { return m_openFolderAction; }
    QAction *RemoveAction() const { return m_removeAction; }
    QAction *MoveUpAction() const { return m_moveUpAction; }
    QAction *MoveDownAction() const { return m_moveDownAction; }

    // Runs: false only for an empty list (or a row outside it).
    bool StartProcess(const QVariantMap &options);
    bool StartMergeProcess(const QVariantMap &options);
    bool StartOneConvertProcess(int index, const QVariantMap &options);
    void StopProcess();
    bool IsRunning() const { return m_running; }
    PluginJob *Job() const { return m_job; }

signals:
    void SignalProcessFinished();
    void SignalOpenPdf(QString path, QString password);
    bool SignalNeedAutoOpenPdf();

protected:
    virtual void SendUsageEvent(const QString &key);
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void changeEvent(QEvent *e) override;

protected slots:
    void SlotItemClickedDelete();
    void SlotItemClickedView();
    void SlotItemClickedOpenFolder();
    void SlotItemClickedOpenFile();
    void SlotItemClickedMoveUp();
    void SlotItemClickedMoveDown();
    void SlotClickedToolButton(const QModelIndex &index, int nButtonIndex);
    void SlotContextMenuTriggered(QAction *action);
    void SlotToolProcessOutput();
    void SlotToolProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void SlotToolProcessErrorOccurred(QProcess::ProcessError error);

public slots:
    void SlotSelectItem(const QModelIndex &index);

private:
    bool IsOwnDrag(const QDropEvent *e) const;
    void RepaintTile(int row);
    void OnProcessFinished(bool success, bool abort);
    void FinishRun();
    void OfferToOpen(const QString &path);

    QPoint m_pressPos;
    bool m_dragging = false;
    int m_dropRow = -1;
    bool m_dropBefore = true;
    QMenu *m_contextMenu = nullptr;
    QAction *m_openFileAction = nullptr;
    QAction *m_openFolderAction = nullptr;
    QAction *m_removeAction = nullptr;
    QAction *m_moveUpAction = nullptr;
    QAction *m_moveDownAction = nullptr;
    // The one job life cycle of the tool pages; it holds the process until the next job.
    PluginJob *m_job = nullptr;
    bool m_running = false;
    int m_jobIndex = -1;
    QVariantMap m_options;
    int m_failedCount = 0;
};
