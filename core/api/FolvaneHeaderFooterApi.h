#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Headers and footers on pages, from a settings handle (FolvaneHeaderFooterSettingsApi.h). Page
// functions return 1 on success and 0 on failure (a null handle, no such page, nothing done);
// add, update, delete and restore clear the undo history after a success only.
FOLVANE_EXPORT int32_t FOLVANE_AddHeaderFooter(folvane_document doc, int32_t page,
                                               folvane_header_footer_settings settings, int32_t replace);
FOLVANE_EXPORT int32_t FOLVANE_UpdateHeaderFooter(folvane_document doc, int32_t page,
                                                  folvane_header_footer_settings settings);
FOLVANE_EXPORT int32_t FOLVANE_DeleteHeaderFooterWithSettings(folvane_document doc, int32_t page,
                                                              folvane_header_footer_settings settings);
// backup 1: the removed objects are kept for a restore on the same page.
FOLVANE_EXPORT int32_t FOLVANE_DeleteHeaderFooter(folvane_document doc, int32_t page, int32_t backup);
FOLVANE_EXPORT int32_t FOLVANE_RestoreBackupHeaderFooter(folvane_document doc, int32_t page);
// The settings of the first page with a header/footer, its slot texts with their macros
// unexpanded, as a new handle the caller destroys; null when no page has one.
FOLVANE_EXPORT folvane_header_footer_settings FOLVANE_LoadFirstHeaderFooterSettings(folvane_document doc);
