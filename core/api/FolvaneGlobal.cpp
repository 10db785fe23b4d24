/*
 * Hands the caller's font directories to the process-wide font service at most once between
 * resets, and reports a fixed version number. One flag decides whether a start request does
 * anything.
 */
#include "FolvaneGlobal.h"

#include <string>
#include <vector>

#include "resources/PdfFontService.h"

namespace {

bool g_engineInitialized = false;

} // namespace

void FOLVANE_Init(const FOLVANE_INIT_INFO_s* info)
{
    if (g_engineInitialized)
        return;
    try {
        std::vector<std::string> directories;
        if (info && info->fontDirectories) {
            for (const char* const* entry = info->fontDirectories; *entry; ++entry)
                directories.emplace_back(*entry);
        }
        folvane::PdfFontService::Instance().Initialize(directories);
        // Set only after Initialize returned, so a start that threw can be tried again.
        g_engineInitialized = true;
    } catch (...) {
    }
}

void FOLVANE_Destroy(void)
{
    g_engineInitialized = false;
}

void FOLVANE_GetSdkVertion(FOLVANE_SDK_VERSION_s* version)
{
    if (!version)
        return;
    version->major = 1;
    version->minor = 5;
}
