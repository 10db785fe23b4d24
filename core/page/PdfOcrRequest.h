#pragma once

#include <cstdint>
#include <vector>

#include "page/PdfOcrTextItem.h"

namespace folvane {

// The recognised lines of one image. The two numbers come from the caller and travel along
// unread.
struct PdfOcrRequest {
    int32_t first = 0;
    int32_t second = 0;
    std::vector<PdfOcrTextItem> items;
};

} // namespace folvane
