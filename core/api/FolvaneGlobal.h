#pragma once

#include <stdint.h>

#include "FolvaneExport.h"

typedef struct FOLVANE_SDK_VERSION_s {
    int32_t major;
    int32_t minor;
} FOLVANE_SDK_VERSION_s;

FOLVANE_EXPORT void FOLVANE_GetSdkVertion(FOLVANE_SDK_VERSION_s* version);
