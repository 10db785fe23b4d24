#pragma once

#include "BasePDFItem.h"
#include "BasePDFTool.h"

#include <QProcess>

class CElidedLabel;
class PluginJob;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class WaitingSpinnerWidget;

// The file row of every PDF tool but Split: one source file and its plugin job.
class KLTOOLS_EXPORT CommonPDFItem : public BasePDFItem
{
    Q_OBJECT
public:
    CommonPDFItem(BasePDFTool::ToolID toolId, QWidget *parent = nullptr);
    explicit CommonPDFItem(QWidget *parent = nullptr);
    ~CommonPDFItem() override;

    // False for an empty or missing path and, for Office to PDF, a suffix of no Office list;
    // the row is then left as it was.
    bool SetItemData(const QString &filePath, const QString &password, int pageCount);

    ItemState currentState() const override;
    void setCurrentState(ItemState state) override;
    bool isItemChecked() const override;
    void setItemChecked(bool checked) override;
    bool StartProcess(const QVariantMap &options) override;
    bool AbortProcess() override;
    // Removes the output file of this row's own failed job; a folder, or an output written
    // by an earlier successful job, stays.
    void DeleteErrorFile();

    BasePDFTool::ToolID ToolId() const { return m_toolId; }
    QString Password() const { return m_password; }
    int PageCount() const { return m_pageCount; }
    PluginJob *Job() const { return m_job; }

    void UpdateText();
    void UpdateStyle();

public slots:
    void SlotToolProcessOutput();
    void SlotToolProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void SlotToolProcessErrorOccurred(QProcess::ProcessError error);

protected:
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void InitView(QWidget *parent);
    void InitConnect();
    void ShowSizes();

    BasePDFTool::ToolID m_toolId;
    QString m_password;
    int m_pageCount = 0;
    PluginJob *m_job = nullptr;

    QCheckBox *m_checkBox = nullptr;
    CElidedLabel *m_nameLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLineEdit *m_pageRangeEdit = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QStackedWidget *m_stateStack = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QLabel *m_failedLabel = nullptr;
    QLabel *m_successLabel = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_folderButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
