#pragma once

#include <cstdint>
#include <string>

#include "resources/PdfImage.h"

namespace folvane {

// The image of an image stamp and what its appearance was built with. Copies share the
// library image.
struct PdfCommentImage {
    std::string language;
    std::string fontName;
    int32_t width = 0;
    int32_t height = 0;
    PdfImage image;
    // Number | generation << 32 of the appearance's "VYIMG" image XObject; 0 when none.
    uint64_t imageObjectId = 0;
};

} // namespace folvane
