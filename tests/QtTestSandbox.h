#pragma once

// Helpers of the Qt test programs that must not touch the real user's folders.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtGlobal>

namespace testsupport {

// Sets an environment variable for one scope and restores it after; a null value unsets it.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

// Points the XDG folders and the program's cache (TAVRIN_CACHE_DIR) below root.
inline void EnterSandbox(const QString &root)
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, dir.toLocal8Bit());
    }
    qputenv("TAVRIN_CACHE_DIR", (root + QStringLiteral("/cache")).toLocal8Bit());
    qunsetenv("TRCORE_TEST_ANSWER");
}

} // namespace testsupport
