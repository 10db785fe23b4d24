#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "decoration/PdfXObjImageProbe.h"

namespace folvane {

// One XObject as found on one page. Ids hold the object number in the low 32 bits and the
// generation in the high 32 bits.
struct PdfXObjInfo {
    // Types of XObject.
    static constexpr int32_t kForm = 0;
    static constexpr int32_t kImage = 1;
    static constexpr int32_t kBackground = 2;
    static constexpr int32_t kHeaderFooter = 3;
    static constexpr int32_t kWatermark = 4;

    uint64_t objectId = 0;
    uint64_t pageId = 0;
    int32_t useCount = 1;
    int32_t type = kForm;
    // Type 3 only: the form's text without white space at its ends.
    std::vector<int32_t> textCodePoints;
    // A form holding nothing but one image: that image's XObject.
    uint64_t innerImageId = 0;
    // What comparisons read of the image this item stands for (the XObject of type 1, the
    // inner image of a form), shared by the copies of the item.
    std::shared_ptr<PdfXObjImageProbe> probe;
};

} // namespace folvane
