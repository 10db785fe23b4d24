#pragma once

#include <vector>

#include "PdfXObjectInfo.h"

// XObjects that show the same thing across pages. type: 0 another form, 1 an image, 2 a
// background, 3 a header or footer, 4 a watermark (also a form holding only one image).
struct PdfXObjectCategory {
    // In the engine's order.
    std::vector<PdfXObjectInfo> xobjectList;
    // Every page placing one of them, in the engine's order (ascending page object number), so
    // the indices need not ascend.
    std::vector<int> pageIndexList;
    int type = 0;
};
