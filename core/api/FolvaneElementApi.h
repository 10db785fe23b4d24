#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// What lies under a point of a page (device space), by precedence: a Redact comment, a link,
// any other comment (the topmost), an image. 1 when one was found; the record is written only
// then, and only when it is not null. 0 for a null document or point, a page that cannot be
// loaded, or nothing at the point. A link record without an object number still ends the search
// (1, nothing written).
FOLVANE_EXPORT int32_t FOLVANE_GetPageElementAtPos(folvane_document doc, int32_t index, const FOLVANE_POINT_s* point,
                                                   FOLVANE_PAGE_ELEMENT_s* result);
