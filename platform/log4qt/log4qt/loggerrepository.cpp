#include "log4qt/loggerrepository.h"

#include "log4qt/logger.h"

namespace Log4Qt {

LoggerRepository::LoggerRepository() : mRoot(new Logger(QStringLiteral("root"), this)) {}

LoggerRepository::~LoggerRepository() = default;

LoggerRepository* LoggerRepository::instance()
{
    // Never destroyed: appenders are released through deferred deletion, which must not
    // run during static destruction.
    static LoggerRepository* const repository = new LoggerRepository;
    return repository;
}

void LoggerRepository::shutdown()
{
    const QList<AppenderSharedPtr> appenders = mRoot->appenders();
    for (const AppenderSharedPtr& appender : appenders)
        appender->close();
    mRoot->removeAllAppenders();
    mRoot->setLevel(Level::DEBUG_INT);
}

} // namespace Log4Qt
