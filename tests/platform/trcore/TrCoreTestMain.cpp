/*
 * Runs the test program inside a temporary folder with one application object shared by all tests,
 * and provides the collector that records Qt's messages. The order in main() matters: platform and
 * sandbox are settled before the application is constructed, and the product is chosen before the
 * first test.
 */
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
    // Debug and info output is dropped; warnings and worse are kept but not printed. Qt may call
    // this from any thread, hence the lock.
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
    // The list is shared, so each collector starts by emptying it.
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
    testsupport::EnterSandbox(sandbox.path());

    int result = 0;
    {
        TRApplication app(argc, argv);
        TRApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Exit code 3 marks a failed product setup, 2 a missing sandbox.
        if (!TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas")))
            return 3;
        result = RUN_ALL_TESTS();
    }
    return result;
}
