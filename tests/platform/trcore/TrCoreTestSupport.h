#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace trcoretest {

// The private folder the test program runs in (home, config, cache).
QString SandboxPath();

// Collects Qt's warnings while alive.
class WarningCollector
{
public:
    WarningCollector();
    ~WarningCollector();
    QStringList Messages() const;

private:
    QtMessageHandler m_previous;
};

// Sets an environment variable for one scope and restores it after.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace trcoretest
