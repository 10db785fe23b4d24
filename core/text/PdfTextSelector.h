#pragma once

#include <cstdint>
#include <vector>

#include "text/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfTextBlock;
class PdfTextLine;

// Selection and find inside one text block. It keeps no state: each operation reads and writes
// the cursor it is given, with one rectangle and one code-point list per selected line.
class PdfTextSelector {
public:
    // Option bits of a find.
    static constexpr uint32_t kWholeWord = 1u << 0;
    static constexpr uint32_t kMatchCase = 1u << 8;
    static constexpr uint32_t kBackward = 1u << 16;

    explicit PdfTextSelector(const PdfTextBlock& block) : m_block(block) {}

    // The first glyph to the last; the caret goes to the start. The lists stay empty.
    void SelectAll(PdfTextCursor& cursor) const;
    // The word under the point; nothing when no line contains it.
    void SelectWordAtPos(PdfTextCursor& cursor, const PdfPoint& point) const;
    // The text between the anchor and the moving point (clamped into the block), in reading
    // order; the caret goes to the start.
    void SelectBetween(PdfTextCursor& cursor, const PdfPoint& anchor, const PdfPoint& moving) const;
    // The lists anew from the selection ends; with `takeStyle` the style of the glyph at the
    // start goes into the cursor.
    void RefreshSelection(PdfTextCursor& cursor, bool takeStyle) const;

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

    // The box of glyphs (run e0, glyph c0) .. (run e1, glyph c1) of the line, as tall as the
    // runs' fonts within the line; the zero rect for e0 > e1.
    static PdfRect GetLineSelectionRect(const PdfTextLine& line, int e0, int c0, int e1, int c1);
    static std::vector<uint32_t> GetLineSelectionText(const PdfTextLine& line, int e0, int c0, int e1, int c1);

private:
    const PdfTextLine* LineAt(int paragraph, int line) const;
    void SelectWordInLine(PdfTextCursor& cursor, const PdfPoint& point) const;
    // The drag over paragraphs first..last (several), one paragraph, lines first..last of one
    // paragraph (several), and one line; U the upper point, L the lower.
    void SelectParagraphRange(PdfTextCursor& cursor, int first, int last, PdfPoint upper, PdfPoint lower) const;
    void SelectInParagraph(PdfTextCursor& cursor, int paragraph, const PdfPoint& upper, const PdfPoint& lower) const;
    void SelectLineRange(PdfTextCursor& cursor, int paragraph, int first, int last, const PdfPoint& upper,
                         const PdfPoint& lower) const;
    void SelectInLine(PdfTextCursor& cursor, int paragraph, int line, const PdfPoint& from, const PdfPoint& to) const;
    // Appends the whole line to the lists (nothing for a line without runs).
    static void AppendWholeLine(PdfTextCursor& cursor, const PdfTextLine& line);

    const PdfTextBlock& m_block;
};

} // namespace folvane
