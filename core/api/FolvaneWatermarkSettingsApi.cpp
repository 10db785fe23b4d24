/*
 * Keeps watermark settings behind an opaque handle and copies them in and out of C records and
 * strings. A caller starts from an info record, then sets the text or the file path separately.
 * Both string getters share one size-first copy: ask for the length, allocate, ask again. Creation
 * and the string setters run inside the guard, with the failure value as its first argument.
 */
#include "FolvaneWatermarkSettingsApi.h"

#include <cstring>
#include <memory>
#include <string>

#include "FolvaneDecorationHandle.h"
#include "FolvaneGuard.h"
#include "api/FolvaneConvert.h"
#include "decoration/PdfWatermarkSettingsData.h"

using folvane::FolvaneGuarded;
using folvane::PdfWatermarkSettingsData;

namespace {

// Makes no null test of its own; the functions below check the handle before calling it.
PdfWatermarkSettingsData* DataOf(folvane_watermark_settings settings)
{
    return &settings->data;
}

// A short buffer gets no bytes rather than a cut text: with 5 bytes of text and a capacity of 4,
// nothing is written and 5 is returned.
uint64_t CopyOut(const std::string& text, void* buffer, uint32_t capacity)
{
    const uint64_t length = text.size();
    if (buffer && length > 0 && capacity >= length)
        std::memcpy(buffer, text.data(), text.size());
    return length;
}

} // namespace

folvane_watermark_settings FOLVANE_CreateWatermarkSettings(const FOLVANE_WATERMARK_INFO_s* info)
{
    if (!info)
        return nullptr;
    return FolvaneGuarded<folvane_watermark_settings>(nullptr, [&]() -> folvane_watermark_settings {
        // Owned by the smart pointer until release, so a throw during the conversion frees the
        // handle.
        std::unique_ptr<folvane_watermark_settings_s> settings(new folvane_watermark_settings_s());
        settings->data = folvane::ConvertWatermarkSettingsFromApi(*info);
        return settings.release();
    });
}

void FOLVANE_DestroyWatermarkSettings(folvane_watermark_settings settings)
{
    delete settings;
}

int32_t FOLVANE_GetWatermarkSettingsInfo(folvane_watermark_settings settings, FOLVANE_WATERMARK_INFO_s* info)
{
    if (!settings)
        return 0;
    if (!info)
        return 1;
    // Padding and unused members included: callers compare records byte for byte.
    std::memset(info, 0, sizeof *info);
    *info = folvane::ConvertWatermarkInfoToApi(*DataOf(settings));
    return 1;
}

uint64_t FOLVANE_GetWatermarkSettingsText(folvane_watermark_settings settings, void* buffer, uint32_t capacity)
{
    return settings ? CopyOut(DataOf(settings)->text, buffer, capacity) : 0;
}

int32_t FOLVANE_SetWatermarkSettingsText(folvane_watermark_settings settings, const char* text)
{
    if (!settings)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        // The text goes into the settings XML and a content stream: only well-formed UTF-8.
        DataOf(settings)->text = folvane::WellFormedUtf8FromApi(text);
        return 1;
    });
}

uint64_t FOLVANE_GetWatermarkSettingsFilePath(folvane_watermark_settings settings, void* buffer, uint32_t capacity)
{
    return settings ? CopyOut(DataOf(settings)->filePath, buffer, capacity) : 0;
}

int32_t FOLVANE_SetWatermarkSettingsFilePath(folvane_watermark_settings settings, const char* path, int32_t changed)
{
    if (!settings || !path)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfWatermarkSettingsData& data = *DataOf(settings);
        // A local caller's file name: kept byte for byte.
        data.filePath = path;
        // Both flags follow the path assignment, so a failed allocation there leaves them as they
        // were.
        data.imageChanged = changed == 1;
        settings->pathFromCaller = true;
        return 1;
    });
}
