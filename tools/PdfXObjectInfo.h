#pragma once

#include "FolvaneRecords.h"

// One XObject as the facade reports and accepts it: the engine's id and the index of a page
// that places it (-1 when no page was found for it, and for a record made without one).
struct PdfXObjectInfo {
    FOLVANE_OBJECT_ID_s objectId = {};
    int pageIndex = -1;
};
