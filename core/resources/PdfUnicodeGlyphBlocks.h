#pragma once

#include <cstdint>

#include "resources/PdfGlyphBlock.h"

namespace folvane {

// Glyph blocks for any 128 code points, made on first use: code 128 + k of a simple font shows
// first + k under the glyph name uniXXXX (uXXXXX past the Basic Multilingual Plane), which
// readers map back to the code point. They let a face of the machine show a character that no
// font of a standard collection has.
class PdfUnicodeGlyphBlocks {
public:
    // The block that holds the code point, starting at a multiple of 128; null past Unicode.
    // The same block each time for the life of the process: font entries compare blocks by
    // address. Surrogates and the non-characters U+xxFFFE/U+xxFFFF have no name.
    static const PdfGlyphBlock* ForCodePoint(uint32_t codePoint);
};

} // namespace folvane
