#include "FolvaneGlobal.h"

void FOLVANE_GetSdkVertion(FOLVANE_SDK_VERSION_s* version)
{
    if (!version)
        return;
    version->major = 1;
    version->minor = 5;
}
