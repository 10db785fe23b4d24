#pragma once

#include "QtTestSandbox.h"

#include <QString>

namespace apptest {

// The private folder the test program runs in: its XDG folders and the program's cache
// (TAVRIN_CACHE_DIR) lie below it, so no test touches the real user's files.
QString SandboxPath();

// The program under test, for tests that start real processes.
QString ProgramPath();

using ScopedEnv = testsupport::ScopedEnv;

} // namespace apptest
