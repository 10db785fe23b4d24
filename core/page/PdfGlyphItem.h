#pragma once

#include <cstdint>

namespace folvane {

// One shown glyph as a TJ array writes it. byteLength 0 stands for no glyph.
struct PdfGlyphItem {
    int32_t code = 0;
    int32_t byteLength = 0;
    // The TJ number after the glyph, in thousandths of text space.
    float adjustment = 0;
};

} // namespace folvane
