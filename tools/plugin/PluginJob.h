#pragma once

#include "KLToolsGlobal.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class PluginCommand;

// One owner's plugin jobs, one at a time: starts the child process, follows it and reports
// every job exactly once by SignalFinished. A crash makes the process report an error and a
// finish; a failed start only an error, reported 500 ms later.
class KLTOOLS_EXPORT PluginJob : public QObject
{
    Q_OBJECT
public:
    enum OutputKind {
        kOutputFile,   // a non-empty file at the output path
        kOutputFolder, // a folder holding at least one file
    };
    Q_ENUM(OutputKind)

    static constexpr int kErrorReportDelayMs = 500;
    static constexpr int kKillDelayMs = 3000;
    // The plugin's exit code for an output name that someone else holds.
    static constexpr int kExitOutputTaken = 7;

    explicit PluginJob(QObject *parent = nullptr);
    ~PluginJob() override;

    // Drops the process of an earlier job, clears the stop flag and starts the plugin. Every
    // outcome, a failed start too, arrives later through SignalFinished.
    void Start(const PluginCommand &command, const QString &outputPath, OutputKind kind);
    // A job that runs no process: drops an earlier one and reports success after delayMs
    // (with the stop flag as it is then), unless a later job comes first. A failure carries
    // reason as its FailureReason.
    void ReportLater(bool success, int delayMs, const QString &reason = QString());

    // Asks the running process to end and kills it kKillDelayMs later if it is still
    // running; a process that is still starting is asked once it has started. Always sets
    // the stop flag.
    void Stop();
    bool IsStopped() const { return m_stopped; }
    void ClearStopped() { m_stopped = false; }

    QProcess *Process() const { return m_process; }
    QString OutputPath() const { return m_outputPath; }
    // The output of the last job while that job has not succeeded; the owner removes it on
    // failure. Empty after a success and after ForgetFailedOutput.
    QString FailedOutput() const { return m_failedOutput; }
    void ForgetFailedOutput() { m_failedOutput.clear(); }
    // Why the last reported job failed, in the user's language; empty after a success.
    QString FailureReason() const { return m_failureReason; }
    // The plugin's last message line of the last job (without "pdf_tool: ").
    QString LastMessage() const { return m_message; }
    // The input a failure of a job with several inputs names ("input N: ..."), from 0; -1
    // when it names none.
    int FailedInput() const;
    // The plugin's exit code and its last message line as a text for the user.
    static QString DescribeFailure(int exitCode, const QString &message);
    // The failure text of an output folder that a job cannot write into; empty when it can.
    static QString CheckOutputFolder(const QString &folder);

    // What the owner's process slots forward; they act on the process held now.
    void HandleOutput();
    void HandleFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void HandleError(QProcess::ProcessError error);

signals:
    // bAbort: the stop flag, or true after a process error.
    void SignalFinished(bool bSuccess, bool bAbort);

private:
    void DropProcess();
    void Terminate(QProcess *process);
    bool OutputWritten() const;
    void Report(bool success, bool abort);
    void TakeMessages(const QByteArray &bytes);

    QProcess *m_process = nullptr;
    QString m_outputPath;
    QString m_failedOutput;
    QString m_failureReason;
    // The plugin's last line of its own ("pdf_tool: ...") and an unfinished line.
    QString m_message;
    QByteArray m_partialLine;
    OutputKind m_kind = kOutputFile;
    // Each job has its own number, so that a timer of an earlier job cannot report this one.
    quint64 m_job = 0;
    bool m_reported = true;
    bool m_stopped = false;
    bool m_stopWhenStarted = false;
};
