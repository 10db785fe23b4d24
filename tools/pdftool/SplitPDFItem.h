#pragma once

#include "BasePDFItem.h"

#include <QProcess>

class CElidedLabel;
class PluginJob;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class WaitingSpinnerWidget;

// The file row of the Split tool: the file, how to split it, and its plugin job, which
// writes the parts into one new folder.
class KLTOOLS_EXPORT SplitPDFItem : public BasePDFItem
{
    Q_OBJECT
public:
    // The index of the method box, also the "method" value the plugin gets.
    enum SplitMethod { kSplit_PagesPerFile = 0, kSplit_FileCount = 1, kSplit_Custom = 2 };

    explicit SplitPDFItem(QWidget *parent = nullptr);
    ~SplitPDFItem() override;

    // False for an empty or missing path or a page count below 1.
    bool SetItemData(const QString &filePath, const QString &password, int pageCount);

    ItemState currentState() const override;
    void setCurrentState(ItemState state) override;
    bool isItemChecked() const override;
    void setItemChecked(bool checked) override;
    // Reads only "outputPath". A missing value fails and a one-page file succeeds, each
    // 100 ms later and without a process.
    bool StartProcess(const QVariantMap &options) override;
    bool AbortProcess() override;

    QString Password() const { return m_password; }
    int PageCount() const { return m_pageCount; }
    PluginJob *Job() const { return m_job; }

    void UpdateText();
    void UpdateStyle();

    static constexpr int kNoProcessReportDelayMs = 100;

public slots:
    void SlotMethodchanged();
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
    QString MethodValue() const;
    void UpdateUnitText();

    QString m_password;
    int m_pageCount = 0;
    PluginJob *m_job = nullptr;

    QCheckBox *m_checkBox = nullptr;
    CElidedLabel *m_nameLabel = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QComboBox *m_methodCombo = nullptr;
    QSpinBox *m_pagesPerFileSpin = nullptr;
    QSpinBox *m_fileCountSpin = nullptr;
    QLineEdit *m_customRangeEdit = nullptr;
    QLabel *m_unitLabel = nullptr;
    QStackedWidget *m_stateStack = nullptr;
    QLabel *m_failedLabel = nullptr;
    QLabel *m_successLabel = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QPushButton *m_folderButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
