#include "TrCoreTestSupport.h"

#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMutex>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace trcoretest {
namespace {
QString g_sandbox;
QMutex g_mutex;
QStringList g_messages;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&g_mutex);
    g_messages << message;
}
} // namespace

QString SandboxPath()
{
    return g_sandbox;
}

WarningCollector::WarningCollector()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
    m_previous = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(m_previous);
}

QStringList WarningCollector::Messages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

} // namespace trcoretest

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Nothing the tests do may touch the real user's folders.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    trcoretest::g_sandbox = sandbox.path();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString dir = sandbox.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, dir.toLocal8Bit());
    }
    qputenv("TAVRIN_CACHE_DIR", (sandbox.path() + QStringLiteral("/cache")).toLocal8Bit());
    qunsetenv("TRCORE_TEST_ANSWER");

    int result = 0;
    {
        TRApplication app(argc, argv);
        TRApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        if (!TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas")))
            return 3;
        result = RUN_ALL_TESTS();
    }
    return result;
}
