#pragma once

#include "TRBaseGlobal.h"

#include <atomic>

namespace Log4Qt {
class Logger;
}

// The one process log behind TRBase::LoggerObject. Made on first use, never freed.
class TRBASE_EXPORT LoggerObjectPrivate
{
public:
    static LoggerObjectPrivate* getInstance();

    void InitLogger(const char* fileName, const char* dirPath);
    void ReleaseLogger();

    void error(const char* text);
    void warn(const char* text);
    void info(const char* text);
    void debug(const char* text);

    LoggerObjectPrivate(const LoggerObjectPrivate&) = delete;
    LoggerObjectPrivate& operator=(const LoggerObjectPrivate&) = delete;

private:
    LoggerObjectPrivate();

    static LoggerObjectPrivate* s_pLogger;
    // Read by every write, from any thread, while start and release may change it.
    std::atomic<Log4Qt::Logger*> m_pRootLogger;
};
