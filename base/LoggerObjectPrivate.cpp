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

// Closes the logger's appenders before letting them go: the replaced or released file is
// closed at once, whoever still holds a reference.
void closeAppenders(Log4Qt::Logger* logger)
{
    const auto appenders = logger->appenders();
    for (const Log4Qt::AppenderSharedPtr& appender : appenders)
        appender->close();
    logger->removeAllAppenders();
}
} // namespace

LoggerObjectPrivate::LoggerObjectPrivate() : m_pRootLogger(nullptr) {}

LoggerObjectPrivate* LoggerObjectPrivate::getInstance()
{
    // Set once, under the thread-safe initialisation of the local static.
    static LoggerObjectPrivate* const instance = s_pLogger = new LoggerObjectPrivate;
    return instance;
}

void LoggerObjectPrivate::InitLogger(const char* fileName, const char* dirPath)
{
    // A second start replaces the first appender instead of writing every line twice.
    if (Log4Qt::Logger* previous = m_pRootLogger.load(std::memory_order_acquire))
        closeAppenders(previous);

    Log4Qt::Logger* root = Log4Qt::Logger::rootLogger();

    auto* layout = new Log4Qt::TTCCLayout();
    layout->setName(QStringLiteral("My Layout"));
    layout->setCategoryPrefixing(false);
    layout->setThreadPrinting(false);
    layout->setDateFormat(QStringLiteral("ISO8601"));
    layout->activateOptions();
    // Plain deletion when the last reference goes, not deleteLater: at exit the log is
    // released after the last event loop, and a deferred deletion would never run.
    const Log4Qt::LayoutSharedPtr layoutPtr(layout);

    auto* appender = new Log4Qt::DailyRollingFileAppender();
    appender->setName(QStringLiteral("My Appender"));
    appender->setLayout(layoutPtr);
    appender->setFile(fromUtf8(dirPath) + QStringLiteral("/log/") + fromUtf8(fileName));
    appender->setImmediateFlush(true);
    appender->setAppendFile(true);
    appender->setThreshold(Log4Qt::Level::INFO_INT);
    appender->setDatePattern(Log4Qt::DailyRollingFileAppender::MONTHLY_ROLLOVER);
    appender->activateOptions();
    const Log4Qt::AppenderSharedPtr appenderPtr(appender);

    root->addAppender(appenderPtr);
    root->setLevel(Log4Qt::Level::DEBUG_INT);
    m_pRootLogger.store(root, std::memory_order_release);
}

void LoggerObjectPrivate::ReleaseLogger()
{
    Log4Qt::Logger* root = m_pRootLogger.exchange(nullptr, std::memory_order_acq_rel);
    if (!root)
        return;
    closeAppenders(root);
    root->loggerRepository()->shutdown();
}

void LoggerObjectPrivate::error(const char* text)
{
    if (Log4Qt::Logger* root = m_pRootLogger.load(std::memory_order_acquire))
        root->error(fromUtf8(text));
}

void LoggerObjectPrivate::warn(const char* text)
{
    if (Log4Qt::Logger* root = m_pRootLogger.load(std::memory_order_acquire))
        root->warn(fromUtf8(text));
}

void LoggerObjectPrivate::info(const char* text)
{
    if (Log4Qt::Logger* root = m_pRootLogger.load(std::memory_order_acquire))
        root->info(fromUtf8(text));
}

void LoggerObjectPrivate::debug(const char* text)
{
    if (Log4Qt::Logger* root = m_pRootLogger.load(std::memory_order_acquire))
        root->debug(fromUtf8(text));
}
