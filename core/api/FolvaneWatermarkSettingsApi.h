#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Watermark settings handles: a text in a font or an image file, with its placement. No
// document, no undo step.

// A new handle from the record (text and file path empty, no image) that the caller releases
// with FOLVANE_DestroyWatermarkSettings; null for a null record.
FOLVANE_EXPORT folvane_watermark_settings FOLVANE_CreateWatermarkSettings(const FOLVANE_WATERMARK_INFO_s* info);
// Frees the settings with their image; a null handle is ignored.
FOLVANE_EXPORT void FOLVANE_DestroyWatermarkSettings(folvane_watermark_settings settings);
// 0 for a null handle; 1 without writing for a null out; else zeroes out, fills it (font name
// cut to 127 bytes and a NUL, flags 1 or 0) and gives 1.
FOLVANE_EXPORT int32_t FOLVANE_GetWatermarkSettingsInfo(folvane_watermark_settings settings,
                                                        FOLVANE_WATERMARK_INFO_s* info);
// Size first: the byte length of the text, copied (without a NUL) only into a buffer at least
// that long; 0 for a null handle.
FOLVANE_EXPORT uint64_t FOLVANE_GetWatermarkSettingsText(folvane_watermark_settings settings, void* buffer,
                                                         uint32_t capacity);
// Zero-terminated UTF-8 (a malformed sequence becomes U+FFFD); null empties the text. 0 for a
// null handle.
FOLVANE_EXPORT int32_t FOLVANE_SetWatermarkSettingsText(folvane_watermark_settings settings, const char* text);
// Size first, as the text. A path read back from a document is a display name only.
FOLVANE_EXPORT uint64_t FOLVANE_GetWatermarkSettingsFilePath(folvane_watermark_settings settings, void* buffer,
                                                             uint32_t capacity);
// The image file to load at the next add or update when changed is 1; any other value stores
// the path and marks no new image. 0 for a null handle or path.
FOLVANE_EXPORT int32_t FOLVANE_SetWatermarkSettingsFilePath(folvane_watermark_settings settings, const char* path,
                                                            int32_t changed);
