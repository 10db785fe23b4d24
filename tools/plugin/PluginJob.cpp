#include "PluginJob.h"

#include "LoggerObject.h"
#include "PluginCommand.h"
#include "PluginPage.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

PluginJob::PluginJob(QObject *parent) : QObject(parent) {}

PluginJob::~PluginJob()
{
    // Destroying a running process waits for it and emits its finish: not into a half-gone job.
    for (QProcess *process : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        delete process;
    }
    m_process = nullptr;
}

void PluginJob::Start(const PluginCommand &command, const QString &outputPath, OutputKind kind)
{
    const QString program = PluginPage::GetJavaPath();
    DropProcess();
    ++m_job;
    m_reported = false;
    m_stopped = false;
    m_stopWhenStarted = false;
    m_outputPath = outputPath;
    m_failedOutput = outputPath;
    m_kind = kind;

    auto *process = new QProcess(this);
    m_process = process;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process)
            HandleOutput();
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
                if (process == m_process)
                    HandleFinished(exitCode, exitStatus);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process == m_process)
            HandleError(error);
    });
    connect(process, &QProcess::started, this, [this, process] {
        if (process == m_process && m_stopWhenStarted)
            Terminate(process);
    });
    process->start(program, command.Arguments(outputPath), QIODevice::ReadWrite);
    // A failed start may already have dropped it (the error report comes later).
    if (m_process == process && process->state() != QProcess::NotRunning) {
        const QByteArray input = command.StandardInput();
        if (!input.isEmpty())
            process->write(input);
        // Closed at once, so that a plugin reading its input never waits for more.
        process->closeWriteChannel();
    }
}

void PluginJob::ReportLater(bool success, int delayMs)
{
    DropProcess();
    const quint64 job = ++m_job;
    m_reported = false;
    m_stopWhenStarted = false;
    m_failedOutput.clear();
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, job, success] {
        if (job == m_job && !m_reported)
            Report(success, m_stopped);
    });
}

void PluginJob::Stop()
{
    m_stopped = true;
    if (!m_process)
        return;
    switch (m_process->state()) {
    case QProcess::Running:
        Terminate(m_process);
        break;
    case QProcess::Starting:
        m_stopWhenStarted = true;
        break;
    case QProcess::NotRunning:
        break;
    }
}

void PluginJob::Terminate(QProcess *process)
{
    m_stopWhenStarted = false;
    process->terminate();
    // Only the process asked to end is killed, never a later job's.
    QPointer<QProcess> asked(process);
    QTimer::singleShot(kKillDelayMs, Qt::CoarseTimer, this, [asked] {
        if (asked && asked->state() == QProcess::Running)
            asked->kill();
    });
}

void PluginJob::HandleOutput()
{
    if (!m_process)
        return;
    const QString text = QString::fromUtf8(m_process->readAllStandardOutput());
    TR_LOG_INFO("%s", text.toUtf8().constData());
    qDebug().noquote() << text;
}

void PluginJob::HandleFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    TR_LOG_INFO("Tool Process Finished:%d, %d", exitCode, int(exitStatus));
    if (m_reported) {
        DropProcess();
        return;
    }
    const bool success = exitCode == 0 && exitStatus == QProcess::NormalExit && OutputWritten();
    // The file at a taken name belongs to whoever took it: it is never this job's to remove.
    if (exitStatus == QProcess::NormalExit && exitCode == kExitOutputTaken)
        m_failedOutput.clear();
    QProcess *process = m_process;
    Report(success, m_stopped);
    // A handler of the report may have started the next job already.
    if (m_process == process)
        DropProcess();
}

void PluginJob::HandleError(QProcess::ProcessError error)
{
    TR_LOG_INFO("Process Error Occurred:%d", int(error));
    const quint64 job = m_job;
    QTimer::singleShot(kErrorReportDelayMs, Qt::PreciseTimer, this, [this, job] {
        // A crash has reported through its finish already; a later job is not this one's.
        if (job != m_job || m_reported)
            return;
        QProcess *process = m_process;
        Report(false, true);
        if (m_process == process)
            DropProcess();
    });
}

void PluginJob::Report(bool success, bool abort)
{
    m_reported = true;
    if (success)
        m_failedOutput.clear();
    emit SignalFinished(success, abort);
}

bool PluginJob::OutputWritten() const
{
    if (m_outputPath.isEmpty())
        return false;
    const QFileInfo info(m_outputPath);
    if (m_kind == kOutputFile)
        return info.isFile() && info.size() > 0;
    if (!info.isDir())
        return false;
    QDirIterator files(m_outputPath, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    return files.hasNext();
}

void PluginJob::DropProcess()
{
    QProcess *process = m_process;
    m_process = nullptr;
    if (!process)
        return;
    process->disconnect(this);
    // It may be the sender of the signal being handled: deleted once that has returned.
    if (process->state() != QProcess::NotRunning)
        process->kill();
    process->deleteLater();
}
