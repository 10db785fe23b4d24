/*
 * Declares the logger through which messages enter: the level-named methods all go through log(),
 * which filters and delivers. Loggers are made by LoggerRepository, and callers reach the root one
 * through rootLogger().
 */
#pragma once

#include "log4qt/appender.h"
#include "log4qt/level.h"

#include <QList>
#include <QObject>
#include <QReadWriteLock>

namespace Log4Qt {

class LoggerRepository;

// A named logger that hands the events at or above its level to its appenders.
class LOG4QT_EXPORT Logger : public QObject
{
    Q_OBJECT

public:
    ~Logger() override;

    static Logger* rootLogger();

    QString name() const { return objectName(); }
    LoggerRepository* loggerRepository() const { return mRepository; }

    Level level() const;
    void setLevel(Level level);
    bool isEnabledFor(Level level) const;

    void addAppender(const AppenderSharedPtr& appender);
    void removeAppender(const AppenderSharedPtr& appender);
    void removeAllAppenders();
    // Returns a copy of the list, so the caller can walk it without the lock.
    QList<AppenderSharedPtr> appenders() const;

    void log(Level level, const QString& message) const;
    void trace(const QString& message) const { log(Level::TRACE_INT, message); }
    void debug(const QString& message) const { log(Level::DEBUG_INT, message); }
    void info(const QString& message) const { log(Level::INFO_INT, message); }
    void warn(const QString& message) const { log(Level::WARN_INT, message); }
    void error(const QString& message) const { log(Level::ERROR_INT, message); }
    void fatal(const QString& message) const { log(Level::FATAL_INT, message); }

private:
    // The constructor is private, so the repository needs friendship to make loggers.
    friend class LoggerRepository;
    Logger(const QString& name, LoggerRepository* repository);

    // Not owned: the repository owns the logger and not the reverse.
    LoggerRepository* mRepository;
    // Guards mLevel and mAppenders; mutable because the const methods, log() among them, must lock
    // it too.
    mutable QReadWriteLock mLock;
    Level mLevel;
    QList<AppenderSharedPtr> mAppenders;
};

} // namespace Log4Qt
