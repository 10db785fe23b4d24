#pragma once

#include <cstdint>

namespace folvane {

// The glyph names by which a simple font shows one Unicode block in its codes 128-255: code
// 128 + k shows code point first + k. An absent name is written as ".notdef".
struct PdfGlyphBlock {
    int32_t first;
    int32_t last;
    const char* names[128];

    const char* GlyphName(int k) const
    {
        return k >= 0 && k < 128 && names[k] ? names[k] : ".notdef";
    }

    // The block that starts at `first`, or null.
    static const PdfGlyphBlock* Find(int32_t first);
};

} // namespace folvane
