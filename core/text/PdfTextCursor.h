#pragma once

#include <cstdint>
#include <vector>

#include "text/PdfTextStyle.h"
#include "types/PdfRect.h"

namespace folvane {

// A position inside a text block: paragraph, line, run, character (-2 before the line's first).
struct PdfTextPosition {
    int32_t paragraph = -1;
    int32_t line = -1;
    int32_t run = -1;
    int32_t character = -1;

    bool IsSet() const { return paragraph != -1 && line != -1 && run != -1 && character != -1; }
};

// The editing state of the page's focused text block (or of a free-text comment's text).
class PdfTextCursor {
public:
    PdfTextCursor() = default;

    // Every field back to its reset value: no block, no caret, no selection.
    void Reset();

    int32_t blockIndex = -1;
    PdfTextPosition caret;
    PdfRect caretRect;
    PdfTextStyle style;
    PdfTextPosition selectionStart;
    PdfTextPosition selectionEnd;
    std::vector<PdfRect> selectionRects;
    std::vector<std::vector<uint32_t>> selectionCodePoints;
    bool findMatch = false;
    // Where words are parted by a TJ number after a glyph (TeX) rather than a blank, the caret
    // after that glyph stands before the gap (at the word's end) unless it was put past it, by
    // this much of the number (thousandths of text space, as written): valid at `gapCaret` only.
    PdfTextPosition gapCaret;
    float gapPassed = 0;

    // How much of the word gap after the caret's glyph lies before the caret; 0 at a word's end.
    float PassedGap() const;
    // The caret stands past `passed` of the gap after its glyph (0: before it).
    void PassGap(float passed);
};

} // namespace folvane
