#include "LoggerObject.h"
#include "QtTestSandbox.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QStyleFactory>
#include <QTemporaryDir>

namespace tooltest {
QString g_logPath;
} // namespace tooltest

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // Run outside the X wrapper, the tests still work off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Nothing of the real user's: the plugin folder lies in the sandbox's data folder.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    qputenv("HOME", sandbox.path().toLocal8Bit());
    testsupport::EnterSandbox(sandbox.path());

    int result = 0;
    {
        TRApplication app(argc, argv);
        TRApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        if (!TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas")))
            return 3;
        TRBase::LoggerObject::InitLogger("tools-test.log", sandbox.path().toUtf8().constData());
        tooltest::g_logPath = sandbox.path() + QStringLiteral("/log/tools-test.log");
        result = RUN_ALL_TESTS();
        TRBase::LoggerObject::ReleaseLogger();
    }
    return result;
}
