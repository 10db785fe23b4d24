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

    // A glyph the face has for a code point, by the face's own glyph id, and its advance in
    // thousandths of the em.
    struct Glyph {
        uint32_t codePoint = 0;
        uint32_t glyph = 0;
        int32_t advance = 0;
    };
    // The face's vertical metrics in thousandths of the em (OS/2, else hhea; the cap height
    // from OS/2, else the top of its 'H'); 0 where the face gives none.
    struct Metrics {
        int32_t ascent = 0;
        int32_t descent = 0;
        int32_t capHeight = 0;
    };
    // The same cut keeping every glyph at its id in the whole face (a CID font's CIDs are the
    // ids), the glyphs of those code points the face has, in the order asked, and the face's
    // metrics (a reader that draws CFF outlines alone loses its tables); false as Cut, or when
    // the face has none of them.
    static bool CutKeepingGlyphIds(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                                   std::string* out, bool* cff, std::vector<Glyph>* glyphs, Metrics* metrics);
};

} // namespace folvane
