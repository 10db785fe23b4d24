#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

FOLVANE_EXPORT int32_t FOLVANE_GetPageCount(folvane_document doc);
// 0 when the index has no page; the size is written when out is not null.
FOLVANE_EXPORT int32_t FOLVANE_GetPageSize(folvane_document doc, int32_t index, FOLVANE_SIZE_s* out);
