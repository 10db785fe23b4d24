/*
 * Prints the bundle identifier as UTF-8, followed by a newline.
 */
#include "CSystemUtils.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", TRBase::CSystemUtils::GetBundleIdentifier().toUtf8().constData());
    return 0;
}
