#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

FOLVANE_EXPORT int32_t FOLVANE_GetPageCount(folvane_document doc);
// 0 when the index has no page; the size is written when out is not null.
FOLVANE_EXPORT int32_t FOLVANE_GetPageSize(folvane_document doc, int32_t index, FOLVANE_SIZE_s* out);
// Resizes the page with its content fitted to the new size and remembers the old boxes for
// FOLVANE_ResetPageSize; clears the undo history. 1 on success, else 0.
FOLVANE_EXPORT int32_t FOLVANE_UpdatePageSize(folvane_document doc, int32_t page, const FOLVANE_SIZE_s* size);
// Undoes the page's latest resize; 0 when it has none pending.
FOLVANE_EXPORT int32_t FOLVANE_ResetPageSize(folvane_document doc, int32_t page);
