/*
 * Drops messages below the logger's level and passes the others to its appenders. A read-write
 * lock guards the level and the appender list, so several threads can log at once. log() copies
 * the list under the lock and calls the appenders after releasing it, so a slow appender does not
 * hold up setLevel() or addAppender().
 */
#include "log4qt/logger.h"

#include "log4qt/loggerrepository.h"
#include "log4qt/loggingevent.h"

namespace Log4Qt {

Logger::Logger(const QString& name, LoggerRepository* repository)
    : mRepository(repository), mLevel(Level::DEBUG_INT)
{
    setObjectName(name);
}

Logger::~Logger() = default;

Logger* Logger::rootLogger()
{
    return LoggerRepository::instance()->rootLogger();
}

Level Logger::level() const
{
    QReadLocker lock(&mLock);
    return mLevel;
}

void Logger::setLevel(Level level)
{
    QWriteLocker lock(&mLock);
    mLevel = level;
}

bool Logger::isEnabledFor(Level level) const
{
    QReadLocker lock(&mLock);
    // OFF is a threshold and not a severity. As the highest value it would pass the first test on
    // any logger, hence the second one.
    return level >= mLevel && level != Level::OFF_INT;
}

void Logger::addAppender(const AppenderSharedPtr& appender)
{
    if (!appender)
        return;
    QWriteLocker lock(&mLock);
    // An appender listed twice would get each event twice.
    if (!mAppenders.contains(appender))
        mAppenders.append(appender);
}

void Logger::removeAppender(const AppenderSharedPtr& appender)
{
    QWriteLocker lock(&mLock);
    mAppenders.removeAll(appender);
}

void Logger::removeAllAppenders()
{
    QList<AppenderSharedPtr> removed;
    {
        QWriteLocker lock(&mLock);
        removed.swap(mAppenders);
    }
    // The last references may go here, outside the lock.
    removed.clear();
}

QList<AppenderSharedPtr> Logger::appenders() const
{
    QReadLocker lock(&mLock);
    return mAppenders;
}

void Logger::log(Level level, const QString& message) const
{
    QList<AppenderSharedPtr> targets;
    {
        QReadLocker lock(&mLock);
        if (level < mLevel || level == Level::OFF_INT || mAppenders.isEmpty())
            return;
        // An appender removed after this copy can still get the event; the shared pointer keeps it
        // alive until then.
        targets = mAppenders;
    }
    const LoggingEvent event(level, message, name());
    for (const AppenderSharedPtr& appender : qAsConst(targets))
        appender->doAppend(event);
}

} // namespace Log4Qt
