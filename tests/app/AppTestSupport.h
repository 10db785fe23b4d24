#pragma once

#include <QByteArray>
#include <QString>

namespace apptest {

// The private folder the test program runs in: its XDG folders and the program's cache
// (TAVRIN_CACHE_DIR) lie below it, so no test touches the real user's files.
QString SandboxPath();

// The program under test, for tests that start real processes.
QString ProgramPath();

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

} // namespace apptest
