#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fz/FzObject.h"
#include "resources/PdfGlyphBlock.h"

namespace folvane {

// A font chosen, or created in a document, for new text.
struct PdfFontEntry {
    bool cid = false;
    std::string fontName;
    // "WinAnsiEncoding" for simple fonts, the CMap name for CID-keyed fonts.
    std::string encoding;
    // Re-mapping of codes 128-255 of a simple font, or null.
    const PdfGlyphBlock* glyphBlock = nullptr;
    std::string registry;
    std::string ordering;
    int32_t supplement = 0;
    // CIDs whose widths are measured (first, last).
    std::vector<std::pair<int32_t, int32_t>> cidRanges;
    bool syntheticBold = false;
    std::string writtenFontName;
    std::string libraryFontName;
    FzObject dictionary;

    // The 14 standard Type 1 font names, in lookup order.
    static const char* const kStandard14Names[];
    static const int kStandard14Count;

    // Same kind, name, encoding, glyph block and character collection.
    static bool Equals(const PdfFontEntry& a, const PdfFontEntry& b);
    // Same kind, encoding, glyph block and character collection, and the requested name is the
    // cached entry's font name, written font name or library font name.
    static bool MatchesName(const std::string& requested, const PdfFontEntry& entry, const PdfFontEntry& cached);
    // Position of the entry's font name among kStandard14Names; kStandard14Count when absent.
    static int FindStandard14Name(const PdfFontEntry& entry);
    // One of kStandard14Names, which every reader shows without a font program.
    static bool IsStandard14Name(const std::string& name);
};

} // namespace folvane
