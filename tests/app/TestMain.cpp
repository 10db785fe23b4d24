/*
 * Starts the test program inside a temporary folder and hands that folder's path to the tests.
 * HOME and the sandbox must be set before TRApplication is built, and the inner scope destroys the
 * application before the folder goes. Listing tests skips all this; a failed setup exits with 2 or
 * 3.
 */
#include "AppTestSupport.h"

#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QStyleFactory>
#include <QTemporaryDir>

namespace apptest {
namespace {
QString g_sandbox;
} // namespace

QString SandboxPath()
{
    return g_sandbox;
}

QString ProgramPath()
{
    return QString::fromUtf8(TAVRIN_APP_EXE);
}

} // namespace apptest

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    apptest::g_sandbox = sandbox.path();
    qputenv("HOME", sandbox.path().toLocal8Bit());
    testsupport::EnterSandbox(sandbox.path());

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
