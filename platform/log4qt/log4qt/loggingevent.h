#pragma once

#include "log4qt/level.h"

#include <QDateTime>
#include <QString>

namespace Log4Qt {

// One message on its way from a logger to the appenders. The context and the thread name
// are taken when the event is made, on the calling thread.
class LOG4QT_EXPORT LoggingEvent
{
public:
    LoggingEvent(const Level& level, const QString& message, const QString& loggerName = QString(),
                 const QDateTime& timeStamp = QDateTime::currentDateTime());

    Level level() const { return mLevel; }
    const QString& message() const { return mMessage; }
    const QString& loggerName() const { return mLoggerName; }
    const QString& ndc() const { return mNdc; }
    const QString& threadName() const { return mThreadName; }
    const QDateTime& timeStamp() const { return mTimeStamp; }

private:
    Level mLevel;
    QString mMessage;
    QString mLoggerName;
    QString mNdc;
    QString mThreadName;
    QDateTime mTimeStamp;
};

} // namespace Log4Qt
