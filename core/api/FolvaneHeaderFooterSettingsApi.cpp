/*
 * Keeps header and footer settings in handles that need no document. Each handle owns one settings
 * record: the info struct is converted to and from it as a whole, while the slot texts are reached
 * one by one through an index. Create gives ownership to the caller, and the handle lives until it
 * is destroyed.
 */
#include "FolvaneHeaderFooterSettingsApi.h"

#include <cstring>
#include <memory>

#include "FolvaneDecorationHandle.h"
#include "FolvaneGuard.h"
#include "api/FolvaneConvert.h"
#include "decoration/PdfHeaderFooterSettingsData.h"

using folvane::FolvaneGuarded;
using folvane::PdfHeaderFooterSettingsData;

namespace {

// Both text functions compare with this before they index slotTexts. The slot is unsigned, so a
// caller's -1 arrives as 4294967295 and is refused too.
constexpr uint32_t kSlotCount = 6;

PdfHeaderFooterSettingsData* DataOf(folvane_header_footer_settings settings)
{
    return &settings->data;
}

} // namespace

folvane_header_footer_settings FOLVANE_CreateHeaderFooterSettings(const FOLVANE_HEADER_FOOTER_INFO_s* info)
{
    if (!info)
        return nullptr;
    return FolvaneGuarded<folvane_header_footer_settings>(nullptr, [&] {
        std::unique_ptr<folvane_header_footer_settings_s> settings(new folvane_header_footer_settings_s());
        // May throw; the unique_ptr then frees the new handle and the guard returns null.
        settings->data = folvane::ConvertHeaderFooterSettingsFromApi(*info);
        return settings.release();
    });
}

void FOLVANE_DestroyHeaderFooterSettings(folvane_header_footer_settings settings)
{
    delete settings;
}

int32_t FOLVANE_GetHeaderFooterSettingsInfo(folvane_header_footer_settings settings, FOLVANE_HEADER_FOOTER_INFO_s* info)
{
    if (!settings)
        return 0;
    if (!info)
        return 1;
    // Padding and unused members included: callers compare records byte for byte.
    std::memset(info, 0, sizeof *info);
    *info = folvane::ConvertHeaderFooterInfoToApi(*DataOf(settings));
    return 1;
}

uint32_t FOLVANE_GetHeaderFooterSettingsText(folvane_header_footer_settings settings, uint32_t slot, char* buffer,
                                             uint32_t size)
{
    if (!settings || slot >= kSlotCount)
        return 0;
    return folvane::CopyTextToApi(DataOf(settings)->slotTexts[slot], buffer, size);
}

int32_t FOLVANE_SetHeaderFooterSettingsText(folvane_header_footer_settings settings, uint32_t slot, const char* text)
{
    if (!settings || slot >= kSlotCount)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        // The text goes into the settings XML and a content stream: only well-formed UTF-8.
        DataOf(settings)->slotTexts[slot] = folvane::WellFormedUtf8FromApi(text);
        return 1;
    });
}
