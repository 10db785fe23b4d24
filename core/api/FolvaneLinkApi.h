#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The action of a link of a page, as a new handle the caller releases with
// FOLVANE_DestroyAction (a link without an action gives a handle of type 0). Null for a null
// document or id, a page that cannot be reached, or no link of the page with the id's number.
FOLVANE_EXPORT folvane_action FOLVANE_GetLinkAction(folvane_document doc, int32_t index,
                                                    const FOLVANE_OBJECT_ID_s* link);
