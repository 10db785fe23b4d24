#pragma once

#include "KLToolsGlobal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QLabel;

// One file row of a tool page: the file's data, its job through the conversion plugin and
// the job's outcome. Also the file suffixes the tools take.
class KLTOOLS_EXPORT BasePDFItem : public QWidget
{
    Q_OBJECT
public:
    // The width of the rows' status column, room for a reason on two lines.
    static constexpr int kStatusWidth = 200;
    // Also the page index of the row's status stack.
    enum ItemState {
        kState_Unknown = 0, // idle
        kState_Waiting = 1,
        kState_Processing = 2,
        kState_Faild = 3,
        kState_Success = 4,
    };
    Q_ENUM(ItemState)

    explicit BasePDFItem(QWidget *parent = nullptr);
    ~BasePDFItem() override;

    virtual ItemState currentState() const = 0;
    virtual void setCurrentState(ItemState state) = 0;
    virtual bool isItemChecked() const = 0;
    virtual void setItemChecked(bool checked) = 0;
    // True in every case: a failure arrives later as SignalProcessFinished.
    virtual bool StartProcess(const QVariantMap &options) = 0;
    virtual bool AbortProcess() = 0;

    // With true each entry is "*.<suffix>" (file dialogs, folder scans); with false the bare
    // lower-case suffix, compared with QFileInfo::suffix without regard to case.
    static QStringList GetSupportWord(bool pattern);
    static QStringList GetSupportExcel(bool pattern);
    static QStringList GetSupportPPT(bool pattern);
    static QStringList GetSupportImage(bool pattern);
    static QStringList GetSupportOffice(bool pattern);

    // The result of the last job (a file or folder), empty until a job starts.
    QString OutputPath() const { return m_outputPath; }
    void SetOutputPath(const QString &path) { m_outputPath = path; }
    QString SourcePath() const { return m_sourcePath; }
    QString FileName() const { return m_fileName; }
    // Why the row failed, for its status column; empty unless it failed. The page sets it for
    // rows it fails without running them, before setCurrentState.
    QString FailureReason() const { return m_failureReason; }
    void SetFailureReason(const QString &reason) { m_failureReason = reason; }
    QDateTime AddedTime() const { return m_addedTime; }
    QDateTime ModifiedTime() const { return m_modifiedTime; }
    qint64 FileSize() const { return m_fileSize; }

signals:
    void SignalClickedCheckBox();
    void SignalClickedOpenFile();
    void SignalClickedOpenFolder();
    void SignalClickedDelete();
    // Once per job. bAbort: the row was stopped or its process did not run; the page starts
    // no further row then.
    void SignalProcessFinished(bool bSuccess, bool bAbort);

protected:
    // Fills the file data from an existing file; the time added is now.
    void SetFileData(const QString &filePath);
    // The status column's texts for a state: "Done", or "Failed" with the reason.
    void ShowStatusText(ItemState state, QLabel *failedLabel, QLabel *successLabel);

    QString m_outputPath;
    QString m_failureReason;
    QString m_sourcePath;
    QString m_fileName;
    QDateTime m_addedTime;
    QDateTime m_modifiedTime;
    qint64 m_fileSize = 0;
};
