/*
 * Builds an event and fills in the context text and thread name itself, so it must be constructed
 * on the thread that logs.
 */
#include "log4qt/loggingevent.h"

#include "log4qt/ndc.h"

#include <QThread>

namespace Log4Qt {

namespace {
QString currentThreadName()
{
    QThread* thread = QThread::currentThread();
    if (thread && !thread->objectName().isEmpty())
        return thread->objectName();
    // A thread without an object name is shown by its id in hexadecimal: id 4660 becomes "0x1234".
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
}
} // namespace

LoggingEvent::LoggingEvent(const Level& level, const QString& message, const QString& loggerName,
                           const QDateTime& timeStamp)
    : mLevel(level),
      mMessage(message),
      mLoggerName(loggerName),
      mNdc(NDC::get()),
      mThreadName(currentThreadName()),
      mTimeStamp(timeStamp)
{
}

} // namespace Log4Qt
