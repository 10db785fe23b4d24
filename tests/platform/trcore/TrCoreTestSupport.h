#pragma once

#include "QtTestSandbox.h"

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

using ScopedEnv = testsupport::ScopedEnv;

} // namespace trcoretest
