#pragma once

#include "TRBaseGlobal.h"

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
    Log4Qt::Logger* m_pRootLogger;
};
