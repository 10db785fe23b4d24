#include "AppTestSupport.h"

#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QDir>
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
