#pragma once

#include <cstdint>
#include <vector>

#include "types/PdfRect.h"

namespace folvane {

// One character of a text object. Unicode values, position, advance and boxes are derived by
// the object's layout.
struct PdfTextChar {
    // Big-endian value of the code's bytes.
    uint32_t code = 0;
    // The TJ number after this character, in thousandths of a text-space unit.
    float adjustment = 0;
    int32_t codeLength = 0;
    std::vector<int32_t> unicode;
    // Offset of the origin along the writing direction, in text space before horizontal scaling.
    float position = 0;
    float advance = 0;
    bool blankGlyph = false;
    // In glyph space, 1 unit = the font size.
    PdfRect glyphBox;
    // In the holder's space.
    PdfRect box;
};

} // namespace folvane
