#pragma once

#include "BasePDFTool.h"
#include "UICommonPDFTool.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QVariant>

class BasePDFItem;
class PluginJob;
class QAbstractButton;
class QAction;

// The page of the eight tools that work on a list of files: it collects the files (opening
// each PDF once to learn its page count, asking for passwords), runs the checked rows one
// after another, or one merge over them, and reports the end.
class KLTOOLS_EXPORT CommonPDFTool : public BasePDFTool
{
    Q_OBJECT
public:
    CommonPDFTool(ToolID toolId, QWidget *parent = nullptr);
    explicit CommonPDFTool(QWidget *parent = nullptr);
    ~CommonPDFTool() override;

    ToolID type() const override { return m_toolId; }
    bool IsProcessing() const override;
    bool AddFile(const QString &path, const QString &password, bool update) override;
    void AddFiles(const QStringList &paths) override;
    void UpdateText() override;
    void UpdateStyle() override;
    void OnRemoveItem(QListWidgetItem *item) override;
    void OnOpenItemFile(QListWidgetItem *item) override;
    void OnOpenItemFolder(QListWidgetItem *item) override;
    void OnMoveItemUp(QListWidgetItem *item) override;
    void OnMoveItemDown(QListWidgetItem *item) override;

    // The files directly in the folder (no subfolders, no hidden files), whatever their type.
    void AddFolder(const QString &folder);

    int GetCheckedItemCount() const;
    bool IsFileInList(const QString &path) const;
    bool CheckFileName();
    // A "Custom" output folder that does not exist or cannot be written stops the start; the
    // user may choose another with Browse. True when the run may start.
    bool CheckOutputFolder();
    QMap<QString, QVariant> GetProcessOption() const;

    // The row shown in a list row; null for a row index without one.
    BasePDFItem *RowAt(int index) const;
    // The list item whose widget is the row; null when the row is not listed.
    QListWidgetItem *ItemOfRow(const BasePDFItem *row) const;
    static QString RowPassword(const BasePDFItem *row);

    UICommonPDFTool &Ui() { return m_ui; }
    PluginJob *MergeJob() const { return m_mergeJob; }

public slots:
    void SlotClickedCheckBox();
    void SlotAddFile();
    void SlotAddFolder();
    void SlotAddOpened();
    void SlotClickedAddMenu();
    void SlotClickedClear();
    void SlotClickedStart();
    void SlotClickedCancel();
    void SlotClickedBrowse();
    void SlotClickedSort();
    void SlotSortMenuTriggered(QAction *action);
    void SlotAddMenuTriggered(QAction *action);
    void SlotContextMenuTriggered(QAction *action);
    void SlotOutputButtonToggled(QAbstractButton *button, bool checked);
    void SlotShowContextMenu(const QPoint &pos);
    void SlotItemClickedCheckBox();
    void SlotItemClickedOpenFile();
    void SlotItemClickedOpenFolder();
    void SlotItemClickedDelete();
    void SlotItemProcessFinished(bool bSuccess, bool bAbort);

protected:
    // The failed-files dialog, modal over the window.
    virtual void ShowFailedFiles(const QStringList &names);
    virtual void SendUsageEvent(const QString &key);

private:
    void InitView();
    void InitConnect();
    void UpdateSortText();
    void UpdateView();
    void UpdateCheckState();
    BasePDFItem *LoadPdfFile(const QString &path, const QString &password);
    BasePDFItem *LoadOfficeFile(const QString &path);
    void ConnectRow(BasePDFItem *row);

    void SetToolState(bool running);
    bool StartCommonProcess();
    bool StartMergeProcess();
    void OnMergeProcessFinished(bool success);
    void StopMergeProcess();
    void StopCommonProcess();
    void EndBatch();
    void DismissCancelQuestion();
    void ShowFailureNotice();
    QString FailureSummary() const;

    UICommonPDFTool m_ui;
    ToolID m_toolId;
    PluginJob *m_mergeJob = nullptr;
    int m_failedCount = 0;
    // The time of adding of the last row: rows added within one clock tick still sort in the
    // order they came.
    QDateTime m_lastAdded;
    // Between a successful start and its one end: a late report ends nothing twice.
    bool m_running = false;
    // The user asked to cancel this batch.
    bool m_cancelled = false;
    // Results to open, with their passwords, once the batch has ended: opening each as it
    // comes would raise the main window over the running batch.
    QList<QPair<QString, QString>> m_toOpen;
    // The cancel question while it is up: the end of the batch answers it.
    QPointer<QWidget> m_cancelQuestion;
};
