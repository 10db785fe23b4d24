#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/PdfIntRect.h"
#include "types/PdfRect.h"

namespace folvane {

// One recognised line of an image: what the caller gives (text, pixel box) and what the
// placement works out for it.
struct PdfOcrTextItem {
    // UTF-8.
    std::string text;
    // Image pixels, y downwards.
    PdfIntRect pixelRect;
    std::vector<uint32_t> codePoints;
    // PDF space.
    PdfRect pageRect;
    std::string fontName;
    float fontSize = 1.0f;
    float color[3] = {0, 0, 0};
};

} // namespace folvane
