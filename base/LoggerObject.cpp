/*
 * Forwards static log calls to the single LoggerObjectPrivate instance, which drops lines written
 * before InitLogger or after ReleaseLogger.
 */
#include "LoggerObject.h"

#include "LoggerObjectPrivate.h"

namespace TRBase {

void LoggerObject::InitLogger(const char* fileName, const char* dirPath)
{
    LoggerObjectPrivate::getInstance()->InitLogger(fileName, dirPath);
}

void LoggerObject::ReleaseLogger()
{
    LoggerObjectPrivate::getInstance()->ReleaseLogger();
}

void LoggerObject::error(const char* text)
{
    LoggerObjectPrivate::getInstance()->error(text);
}

void LoggerObject::warn(const char* text)
{
    LoggerObjectPrivate::getInstance()->warn(text);
}

void LoggerObject::info(const char* text)
{
    LoggerObjectPrivate::getInstance()->info(text);
}

void LoggerObject::debug(const char* text)
{
    // These lines do not reach the file, as the appender's threshold is INFO.
    LoggerObjectPrivate::getInstance()->debug(text);
}

} // namespace TRBase
