#include "LoggerObjectPrivate.h"

#include "log4qt/dailyrollingfileappender.h"
#include "log4qt/logger.h"
#include "log4qt/loggerrepository.h"
#include "log4qt/ttcclayout.h"

#include <QString>

LoggerObjectPrivate* LoggerObjectPrivate::s_pLogger = nullptr;

static_assert(Log4Qt::DailyRollingFileAppender::MONTHLY_ROLLOVER == 5, "monthly rollover is pattern 5");

namespace {
QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

LoggerObjectPrivate::LoggerObjectPrivate() : m_pRootLogger(nullptr) {}

LoggerObjectPrivate* LoggerObjectPrivate::getInstance()
{
    static LoggerObjectPrivate* const instance = new LoggerObjectPrivate;
    s_pLogger = instance;
    return s_pLogger;
}

void LoggerObjectPrivate::InitLogger(const char* fileName, const char* dirPath)
{
    // A second start replaces the first appender instead of writing every line twice.
    if (m_pRootLogger)
        m_pRootLogger->removeAllAppenders();

    m_pRootLogger = Log4Qt::Logger::rootLogger();

    auto* layout = new Log4Qt::TTCCLayout();
    layout->setName(QStringLiteral("My Layout"));
    layout->setCategoryPrefixing(false);
    layout->setThreadPrinting(false);
    layout->setDateFormat(QStringLiteral("ISO8601"));
    layout->activateOptions();
    const Log4Qt::LayoutSharedPtr layoutPtr(layout, &QObject::deleteLater);

    auto* appender = new Log4Qt::DailyRollingFileAppender();
    appender->setName(QStringLiteral("My Appender"));
    appender->setLayout(layoutPtr);
    appender->setFile(fromUtf8(dirPath) + QStringLiteral("/log/") + fromUtf8(fileName));
    appender->setImmediateFlush(true);
    appender->setAppendFile(true);
    appender->setThreshold(Log4Qt::Level::INFO_INT);
    appender->setDatePattern(Log4Qt::DailyRollingFileAppender::MONTHLY_ROLLOVER);
    appender->activateOptions();
    const Log4Qt::AppenderSharedPtr appenderPtr(appender, &QObject::deleteLater);

    m_pRootLogger->addAppender(appenderPtr);
    m_pRootLogger->setLevel(Log4Qt::Level::DEBUG_INT);
}

void LoggerObjectPrivate::ReleaseLogger()
{
    if (!m_pRootLogger)
        return;
    // Closed here, not only when their deferred deletion runs: there may be no event loop
    // left at exit.
    const auto appenders = m_pRootLogger->appenders();
    for (const Log4Qt::AppenderSharedPtr& appender : appenders)
        appender->close();
    m_pRootLogger->removeAllAppenders();
    m_pRootLogger->loggerRepository()->shutdown();
    m_pRootLogger = nullptr;
}

void LoggerObjectPrivate::error(const char* text)
{
    if (m_pRootLogger)
        m_pRootLogger->error(fromUtf8(text));
}

void LoggerObjectPrivate::warn(const char* text)
{
    if (m_pRootLogger)
        m_pRootLogger->warn(fromUtf8(text));
}

void LoggerObjectPrivate::info(const char* text)
{
    if (m_pRootLogger)
        m_pRootLogger->info(fromUtf8(text));
}

void LoggerObjectPrivate::debug(const char* text)
{
    if (m_pRootLogger)
        m_pRootLogger->debug(fromUtf8(text));
}
