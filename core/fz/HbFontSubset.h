#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvane {

// A font program cut down to the glyphs of some characters, for embedding.
class HbFontSubset {
public:
    // The bytes of an OpenType face of `file` (face `faceIndex` of a collection) that keeps the
    // glyphs, the character map and the glyph names of `codePoints` and drops hinting; false
    // when the file is no face or the cut fails. `cff` tells whether the outlines are CFF.
    static bool Cut(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                    std::string* out, bool* cff);
};

} // namespace folvane
