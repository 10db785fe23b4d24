#pragma once

#include <cstdint>
#include <string>

#include "navigation/PdfActionInfo.h"
#include "navigation/PdfOutlineItemStyle.h"

namespace folvane {

// One outline item as read from its dictionary. References pack the object number in the low
// 32 bits and the generation in the high 32 bits; 0 means none.
struct PdfOutlineItemInfo {
    uint64_t id = 0;
    // 0 for a top-level item (its Parent is the Outlines dictionary).
    uint64_t parent = 0;
    uint64_t prev = 0;
    uint64_t next = 0;
    uint64_t first = 0;
    uint64_t last = 0;
    std::string title;
    PdfActionInfo action;
    PdfOutlineItemStyle style;
    // Count is an integer of 0 or more.
    bool open = false;
};

} // namespace folvane
