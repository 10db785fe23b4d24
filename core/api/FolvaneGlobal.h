#pragma once

#include <stdint.h>

#include "FolvaneExport.h"

typedef struct FOLVANE_SDK_VERSION_s {
    int32_t major;
    int32_t minor;
} FOLVANE_SDK_VERSION_s;

typedef struct FOLVANE_INIT_INFO_s {
    // Not read by the engine; keeps the directory list at its place.
    uint64_t reserved;
    // NUL-terminated UTF-8 font directories, ended by a null entry; may be null.
    const char* const* fontDirectories;
} FOLVANE_INIT_INFO_s;

// Hands the font directories to the font service; the first directories stay for the process.
FOLVANE_EXPORT void FOLVANE_Init(const FOLVANE_INIT_INFO_s* info);
// Clears the engine's initialised flag only.
FOLVANE_EXPORT void FOLVANE_Destroy(void);
FOLVANE_EXPORT void FOLVANE_GetSdkVertion(FOLVANE_SDK_VERSION_s* version);
