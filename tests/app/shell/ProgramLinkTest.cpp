/*
 * Checks that the built program is executable and has its library in lib beside it.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(Program, IsBuiltBesideItsLibraries)
{
    const QFileInfo program(apptest::ProgramPath());
    EXPECT_TRUE(program.isExecutable());
    EXPECT_TRUE(QFileInfo(program.absolutePath() + QStringLiteral("/lib/libKLTools.so")).exists());
}
