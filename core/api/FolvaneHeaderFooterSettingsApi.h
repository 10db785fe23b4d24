#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Header/footer settings handles: six slot texts (0-2 header left, centre, right; 3-5 footer
// left, centre, right) with their page-number and date macros, in one font. No document, no
// undo step.

// A new handle from the record (slot texts empty) that the caller releases with
// FOLVANE_DestroyHeaderFooterSettings; null for a null record.
FOLVANE_EXPORT folvane_header_footer_settings FOLVANE_CreateHeaderFooterSettings(const FOLVANE_HEADER_FOOTER_INFO_s* info);
// A null handle is ignored.
FOLVANE_EXPORT void FOLVANE_DestroyHeaderFooterSettings(folvane_header_footer_settings settings);
// 0 for a null handle; 1 without writing for a null out; else zeroes out, fills it (font name
// cut to 127 bytes and a NUL, flags 1 or 0, locale code 0 when it has none) and gives 1.
FOLVANE_EXPORT int32_t FOLVANE_GetHeaderFooterSettingsInfo(folvane_header_footer_settings settings,
                                                           FOLVANE_HEADER_FOOTER_INFO_s* info);
// Size first: the byte length of the slot's text with its macros unexpanded, copied (without a
// NUL) only into a buffer at least that long; 0 for a null handle or a slot above 5.
FOLVANE_EXPORT uint32_t FOLVANE_GetHeaderFooterSettingsText(folvane_header_footer_settings settings, uint32_t slot,
                                                            char* buffer, uint32_t size);
// Zero-terminated UTF-8 (a malformed sequence becomes U+FFFD); null empties the slot. 0 for a
// null handle or a slot above 5.
FOLVANE_EXPORT int32_t FOLVANE_SetHeaderFooterSettingsText(folvane_header_footer_settings settings, uint32_t slot,
                                                           const char* text);
