#pragma once

#include "log4qt/log4qtglobal.h"

#include <memory>

namespace Log4Qt {

class Logger;

// Owns the loggers of the process. It is made on first use and lives until the process ends.
class LOG4QT_EXPORT LoggerRepository
{
public:
    static LoggerRepository* instance();

    Logger* rootLogger() const { return mRoot.get(); }

    // Closes and removes every appender and puts the loggers back to their first state.
    // Logging may be set up again afterwards.
    void shutdown();

    LoggerRepository(const LoggerRepository&) = delete;
    LoggerRepository& operator=(const LoggerRepository&) = delete;

private:
    LoggerRepository();
    ~LoggerRepository();

    std::unique_ptr<Logger> mRoot;
};

} // namespace Log4Qt
