/*
 * Keeps one QFile open and writes each event to it as formatted text. Activation opens the file
 * under the name and append mode set by then; later changes to either wait until the file is
 * opened again. The public accessors take mObjectGuard themselves, whereas the activate, close,
 * open and append steps expect the caller to hold it.
 */
#include "log4qt/fileappender.h"

#include "log4qt/loggingevent.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>

namespace Log4Qt {

FileAppender::FileAppender(QObject* parent) : Appender(parent) {}

FileAppender::~FileAppender()
{
    QMutexLocker lock(&mObjectGuard);
    closeFile();
}

QString FileAppender::file() const
{
    QMutexLocker lock(&mObjectGuard);
    return mFileName;
}

void FileAppender::setFile(const QString& fileName)
{
    QMutexLocker lock(&mObjectGuard);
    mFileName = fileName;
}

bool FileAppender::appendFile() const
{
    QMutexLocker lock(&mObjectGuard);
    return mAppendFile;
}

void FileAppender::setAppendFile(bool append)
{
    QMutexLocker lock(&mObjectGuard);
    mAppendFile = append;
}

bool FileAppender::immediateFlush() const
{
    QMutexLocker lock(&mObjectGuard);
    return mImmediateFlush;
}

void FileAppender::setImmediateFlush(bool flush)
{
    QMutexLocker lock(&mObjectGuard);
    mImmediateFlush = flush;
}

bool FileAppender::activateOptionsLocked()
{
    if (mFileName.isEmpty())
        return false;
    return openFile(mAppendFile);
}

void FileAppender::closeLocked()
{
    closeFile();
}

bool FileAppender::openFile(bool append)
{
    // The old file goes first, so after a failed open there is no file and append() drops events
    // until a later open succeeds.
    closeFile();
    const QFileInfo info(mFileName);
    QDir().mkpath(info.absolutePath());
    auto file = std::make_unique<QFile>(mFileName);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!file->open(mode)) {
        // Warns once per run of failures: a successful open clears the flag, so repeated attempts
        // do not flood the debug output.
        if (!mOpenFailureReported)
            qWarning("Log4Qt: cannot open the log file %s: %s", qPrintable(mFileName),
                     qPrintable(file->errorString()));
        mOpenFailureReported = true;
        return false;
    }
    mOpenFailureReported = false;
    mFile = std::move(file);
    return true;
}

void FileAppender::closeFile()
{
    if (mFile) {
        mFile->flush();
        mFile->close();
        mFile.reset();
    }
}

void FileAppender::append(const LoggingEvent& event)
{
    if (!mFile)
        return;
    const QByteArray bytes = layoutLocked()->format(event).toUtf8();
    mFile->write(bytes);
    // Without the flush, text can wait in QFile's buffer until the buffer fills or the file is
    // closed.
    if (mImmediateFlush)
        mFile->flush();
}

} // namespace Log4Qt
