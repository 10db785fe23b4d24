/*
 * Runs one child process at a time and turns its exit code, its messages and the state of the
 * output path into a success flag and a failure text. Start launches the process, its standard
 * output is scanned for message lines, and the job ends in HandleFinished or, after a delay, in
 * HandleError; both go through Report. Events of earlier jobs are kept out in two ways: process
 * signals compare the process pointer, timers compare the job number. Stop only asks for an end
 * and sets a flag, which is read when the job is reported.
 */
#include "PluginJob.h"

#include "LoggerObject.h"
#include "PluginCommand.h"
#include "PluginPage.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

namespace {

// The Debian package that brings a converter the plugin runs.
QString PackageOf(const QString &tool)
{
    // Several tools may share a package, as the three from poppler-utils do. A tool that is not
    // listed gives an empty string, and the caller then falls back to a general text.
    static const struct
    {
        const char *tool;
        const char *package;
    } packages[] = {{"soffice", "libreoffice"},      {"img2pdf", "img2pdf"},         {"qpdf", "qpdf"},
                    {"gs", "ghostscript"},           {"convert", "imagemagick"},     {"pdftoppm", "poppler-utils"},
                    {"pdftotext", "poppler-utils"}, {"pdfinfo", "poppler-utils"},
                    {"heif-convert", "libheif-examples"}};
    for (const auto &p : packages)
        if (tool == QLatin1String(p.tool))
            return QLatin1String(p.package);
    return QString();
}

} // namespace

PluginJob::PluginJob(QObject *parent) : QObject(parent) {}

// Goes through the children and not just m_process, because a dropped process remains a child
// until its deferred deletion runs.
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
    // From here on, a timer still pending for an earlier job finds another number and does
    // nothing.
    ++m_job;
    m_reported = false;
    m_stopped = false;
    m_stopWhenStarted = false;
    m_failureReason.clear();
    m_message.clear();
    m_partialLine.clear();
    m_outputPath = outputPath;
    // Set from the start, so the path is known however the job fails; a success or the exit code
    // for a taken name clears it.
    m_failedOutput = outputPath;
    m_kind = kind;

    auto *process = new QProcess(this);
    m_process = process;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        // A process that has been replaced must not feed its output into the job that came after
        // it.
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
    // Carries out a Stop that came while the process was still starting.
    connect(process, &QProcess::started, this, [this, process] {
        if (process == m_process && m_stopWhenStarted)
            Terminate(process);
    });
    process->start(program, command.Arguments(outputPath), QIODevice::ReadWrite);
    // A failed start may already have dropped it (the error report comes later).
    if (m_process == process && process->state() != QProcess::NotRunning) {
        // Writing is possible while the process is still starting, as QProcess buffers the data.
        // Closing the channel takes effect after the buffered data has been written, so no
        // password line is lost.
        const QByteArray input = command.StandardInput();
        if (!input.isEmpty())
            process->write(input);
        // Closed at once, so that a plugin reading its input never waits for more.
        process->closeWriteChannel();
    }
}

void PluginJob::ReportLater(bool success, int delayMs, const QString &reason)
{
    DropProcess();
    const quint64 job = ++m_job;
    m_reported = false;
    m_stopWhenStarted = false;
    // This job writes no output, so the owner must not be led to remove the file of an earlier
    // one.
    m_failedOutput.clear();
    m_failureReason.clear();
    const QString why = reason.isEmpty() ? QObject::tr("The job's options are not valid.") : reason;
    // Stop finds no process here and only sets its flag, so the timer still fires:
    // ReportLater(true, 100) stopped after 40 ms emits (true, true) at about 100 ms.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, job, success, why] {
        if (job == m_job && !m_reported) {
            if (!success)
                m_failureReason = m_stopped ? QObject::tr("Cancelled") : why;
            Report(success, m_stopped);
        }
    });
}

void PluginJob::Stop()
{
    // Set before the check for a process, because a job from ReportLater has none and still reads
    // the flag.
    m_stopped = true;
    if (!m_process)
        return;
    switch (m_process->state()) {
    case QProcess::Running:
        Terminate(m_process);
        break;
    case QProcess::Starting:
        // The started handler in Start picks this up and calls Terminate.
        m_stopWhenStarted = true;
        break;
    case QProcess::NotRunning:
        break;
    }
}

void PluginJob::Terminate(QProcess *process)
{
    m_stopWhenStarted = false;
    // Only a request, which the child may ignore (SIGTERM on Unix), hence the kill after
    // kKillDelayMs. The QPointer turns null if the process is deleted in the meantime.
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
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    // Takes the raw bytes, since a read can end in the middle of a line or of a UTF-8 character.
    // The text made below is for the log only.
    TakeMessages(bytes);
    const QString text = QString::fromUtf8(bytes);
    TR_LOG_INFO("%s", text.toUtf8().constData());
    qDebug().noquote() << text;
}

void PluginJob::TakeMessages(const QByteArray &bytes)
{
    // Bounded: only the last line matters, and the plugin's own lines are short.
    m_partialLine += bytes;
    int end;
    // Handles complete lines and leaves the rest for the next read: "pdf_tool: inp" followed by
    // "ut 2: x" and a newline gives the message "input 2: x". Lines without the prefix are passed
    // over, and a later message replaces an earlier one.
    while ((end = m_partialLine.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partialLine.left(end)).trimmed();
        m_partialLine.remove(0, end + 1);
        static const QString prefix = QStringLiteral("pdf_tool: ");
        if (line.startsWith(prefix))
            m_message = line.mid(prefix.size()).left(200);
    }
    if (m_partialLine.size() > 4096)
        m_partialLine = m_partialLine.right(4096);
}

int PluginJob::FailedInput() const
{
    // The plugin counts from 1, so "input 3: ..." gives 2. At most six digits are accepted, which
    // keeps toInt within range.
    static const QRegularExpression pattern(QStringLiteral("^input ([0-9]{1,6}): "));
    const QRegularExpressionMatch m = pattern.match(m_message);
    return m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
}

QString PluginJob::DescribeFailure(int exitCode, const QString &message)
{
    // The exit code picks the group and the message refines it by fixed English phrases. A phrase
    // that is not recognised still gets the general text of its code, so a change of wording in
    // the plugin costs detail, not the report.
    switch (exitCode) {
    case 8: {
        // "pdftotext is not installed" captures "pdftotext" and names the package "poppler-utils".
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^([A-Za-z0-9._-]+) is not installed$")).match(message);
        const QString package = m.hasMatch() ? PackageOf(m.captured(1)) : QString();
        if (!package.isEmpty())
            return QObject::tr("The converter %1 is not installed. Install the package \"%2\".")
                .arg(m.captured(1), package);
        return QObject::tr("A converter is not installed or cannot be started.");
    }
    case 7:
        if (message.contains(QLatin1String("missing")))
            return QObject::tr("The output folder does not exist.");
        if (message.contains(QLatin1String("taken")))
            return QObject::tr("The output name is taken by another file.");
        return QObject::tr("The output folder cannot be written.");
    case 4:
        if (message.contains(QLatin1String("password is wrong")))
            return QObject::tr("The password is wrong.");
        // Asked before the test for other documents below, which a message such as "is not a
        // readable PDF document" would match as well.
        if (message.contains(QLatin1String("not a readable PDF")))
            return QObject::tr("The source file is not a readable PDF.");
        if (message.contains(QLatin1String(" document")) && message.contains(QLatin1String("is not a")))
            return QObject::tr("The source file is not the kind of document its name says.");
        if (message.contains(QLatin1String("not supported")) || message.contains(QLatin1String("not taken")))
            return QObject::tr("This file type is not supported.");
        if (message.contains(QLatin1String("missing")))
            return QObject::tr("The source file is missing or cannot be read.");
        return QObject::tr("The source file cannot be read.");
    case 5:
        return QObject::tr("The page range is outside the document.");
    case 6:
        return message.isEmpty() ? QObject::tr("The conversion failed.")
                                 : QObject::tr("The conversion failed (%1).").arg(message);
    case 3:
        return QObject::tr("The plugin refused the job. Reinstall the plugin.");
    case 2:
        return QObject::tr("The plugin did not understand the job. Reinstall the plugin.");
    default:
        // Codes without a case of their own end here; the message is preferred to the bare number.
        if (message == QLatin1String("cancelled"))
            return QObject::tr("Cancelled");
        if (!message.isEmpty())
            return QObject::tr("The plugin failed (%1).").arg(message);
        return QObject::tr("The plugin ended with code %1.").arg(exitCode);
    }
}

QString PluginJob::CheckOutputFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return QObject::tr("The output folder does not exist.");
    // Asked of the file system itself: permissions alone miss read-only mounts and ACLs.
    QTemporaryFile probe(QDir(info.absoluteFilePath()).filePath(QStringLiteral(".tavrin-XXXXXX")));
    // Opening creates a real file in the folder; the probe's destructor removes it again on
    // return.
    if (!probe.open())
        return QObject::tr("The output folder cannot be written.");
    return QString();
}

void PluginJob::HandleFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    TR_LOG_INFO("Tool Process Finished:%d, %d", exitCode, int(exitStatus));
    // The job has had its one report, so only the process is left to clear away.
    if (m_reported) {
        DropProcess();
        return;
    }
    // Fetches what arrived after the last read signal; the plugin's final message may be in it,
    // and DescribeFailure needs it.
    if (m_process)
        TakeMessages(m_process->readAllStandardOutput());
    // A last line without a line end would stay in the buffer, so the missing newline is supplied.
    if (!m_partialLine.isEmpty())
        TakeMessages(QByteArrayLiteral("\n"));
    // Exit code 0 is not enough: the output must be there too. The stop flag does not undo a
    // success, so a job that finishes despite a Stop reports (true, true). Among failures the flag
    // is asked first, so a process killed after Stop reads as cancelled and not as a crash.
    const bool success = exitCode == 0 && exitStatus == QProcess::NormalExit && OutputWritten();
    if (success)
        m_failureReason.clear();
    else if (m_stopped)
        m_failureReason = QObject::tr("Cancelled");
    else if (exitStatus != QProcess::NormalExit)
        m_failureReason = QObject::tr("The conversion plugin stopped unexpectedly.");
    else if (exitCode == 0)
        m_failureReason = QObject::tr("The conversion wrote no output.");
    else
        m_failureReason = DescribeFailure(exitCode, m_message);
    // The file at a taken name belongs to whoever took it: it is never this job's to remove.
    if (exitStatus == QProcess::NormalExit && exitCode == kExitOutputTaken)
        m_failedOutput.clear();
    // The process is dropped only after the report, so Process() still returns it to the handlers.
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
    // The wait lets the finish that follows a crash report first, with its fuller reason. A failed
    // start has no finish, so this timer is its only report. Whatever the error, a job still
    // unreported by then ends here, and DropProcess kills its process if that is still running.
    QTimer::singleShot(kErrorReportDelayMs, Qt::PreciseTimer, this, [this, job, error] {
        // A crash has reported through its finish already; a later job is not this one's.
        if (job != m_job || m_reported)
            return;
        QProcess *process = m_process;
        if (m_stopped)
            m_failureReason = QObject::tr("Cancelled");
        else if (error == QProcess::FailedToStart)
            m_failureReason = QObject::tr("The conversion plugin could not be started. Reinstall the plugin.");
        else
            m_failureReason = QObject::tr("The conversion plugin stopped unexpectedly.");
        Report(false, true);
        if (m_process == process)
            DropProcess();
    });
}

void PluginJob::Report(bool success, bool abort)
{
    // Set before the signal: a handler may call Start, which resets the flag for the new job, and
    // setting it afterwards would mark that job as reported. The failure reason must likewise be
    // in place before this call.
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
    // One file at any depth is enough, hidden or empty ones included; a tree of empty folders does
    // not count.
    QDirIterator files(m_outputPath, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    return files.hasNext();
}

void PluginJob::DropProcess()
{
    QProcess *process = m_process;
    // Cleared first, so that the object no longer refers to a process on its way out.
    m_process = nullptr;
    if (!process)
        return;
    // Disconnected before the kill, whose finish would otherwise be delivered here as the end of a
    // job.
    process->disconnect(this);
    // It may be the sender of the signal being handled: deleted once that has returned.
    if (process->state() != QProcess::NotRunning)
        process->kill();
    process->deleteLater();
}
