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

    // The glyphs of one code point in a face cut with CutKeepingGlyphs.
    struct Glyph {
        uint32_t codePoint = 0;
        uint32_t glyph = 0;
        // Advance in thousandths of an em.
        int advance = 0;
    };
    // As Cut, but every kept glyph keeps its number in the face, so that a CID font whose CIDs
    // are the face's glyph numbers shows the cut face in every reader, CFF outlines included.
    // `glyphs` receives the code points the face has, in the order given.
    static bool CutKeepingGlyphs(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                                 std::string* out, bool* cff, std::vector<Glyph>* glyphs);
};

} // namespace folvane
