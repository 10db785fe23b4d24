#pragma once

#include "TRBaseGlobal.h"

#include <QString>
#include <string>

namespace TRBase {

// The process log: lines go to <dir>/log/<fileName>, rolled over monthly.
class TRBASE_EXPORT LoggerObject
{
public:
    static void InitLogger(const char* fileName, const char* dirPath);
    static void ReleaseLogger();

    static void error(const char* text);
    static void warn(const char* text);
    static void info(const char* text);
    static void debug(const char* text);
};

} // namespace TRBase

// Formats a log text printf-style (QString::asprintf rules, "%s" takes UTF-8) as UTF-8.
template <typename... Args>
std::string logMessage(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toStdString();
}

// Writes one info line: the formatted text followed by " ##<function>:<line>##".
// The format must be a string literal; text from outside goes in as a "%s" argument.
#define TR_LOG_INFO(format, ...) \
    ::TRBase::LoggerObject::info( \
        ::logMessage(format " ##%s:%d##", ##__VA_ARGS__, __func__, __LINE__).c_str())
