#pragma once

#include <cstdint>
#include <vector>

#include "page/PdfTextCursor.h"

namespace folvane {

class PdfTextBlock;

// Find inside one text block. The hit becomes the cursor's selection; a later find continues
// after it (or before it, backwards) while it is still the selection.
class PdfTextSelector {
public:
    // Option bits of a find.
    static constexpr uint32_t kWholeWord = 1u << 0;
    static constexpr uint32_t kMatchCase = 1u << 8;
    static constexpr uint32_t kBackward = 1u << 16;

    explicit PdfTextSelector(const PdfTextBlock& block) : m_block(block) {}

    // True when a hit was found and selected. A query of blanks only, or a previous hit with no
    // text after it (before it, backwards), leaves the cursor as it was; any other miss clears
    // the caret and the selection.
    bool FindText(PdfTextCursor& cursor, const std::vector<uint32_t>& query, uint32_t options) const;

    // Blanks collapse: none leading or trailing, none repeated, none next to an ideograph;
    // ligatures read as their letters. Reports whether the query holds an ideograph.
    static std::vector<uint32_t> NormalizeSearchText(const std::vector<uint32_t>& query, bool* hasIdeograph);

    static bool IsTextBlank(uint32_t c);
    static bool IsIdeographic(uint32_t c);
    static bool IsBoundaryPunctuation(uint32_t c);
    // The letters of a Latin ligature (U+FB00..FB06: ff, fi, fl, ffi, ffl, long s t, st) in
    // `letters`, and their count; 0 for any other code point. Find and page text read
    // ligatures as their letters, as the text was typed.
    static int LigatureLetters(uint32_t c, uint32_t letters[3]);

private:
    const PdfTextBlock& m_block;
};

} // namespace folvane
