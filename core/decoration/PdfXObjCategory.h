#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "decoration/PdfXObjInfo.h"

namespace folvane {

// XObjects that show the same thing, with the object numbers of the pages that show them.
struct PdfXObjCategory {
    std::vector<PdfXObjInfo> items;
    std::set<int32_t> pageIds;
    int32_t type = PdfXObjInfo::kForm;
};

} // namespace folvane
