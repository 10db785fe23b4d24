#pragma once

#include <cstdint>

namespace folvane {

// One shown glyph as a TJ array writes it. byteLength 0 stands for no glyph.
struct PdfGlyphItem {
    int32_t code = 0;
    int32_t byteLength = 0;
    // The TJ number after the glyph, in thousandths of text space.
    float adjustment = 0;
    // The character the glyph stands for when it was typed or read as one; 0 leaves it to the
    // font, which may map the code to another one (WinAnsi shows U+00A0 with its blank).
    int32_t unicode = 0;
};

} // namespace folvane
