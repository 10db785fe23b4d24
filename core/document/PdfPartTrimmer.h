#pragma once

#include <unordered_set>

#include "types/PdfRect.h"

namespace folvane {

class PdfDocument;

// Takes out of one page what cannot show inside a box of it, for a page cut down to a part of
// another: characters, paths, images and forms lying wholly outside the box, and annotations
// wholly outside it. What meets the box stays whole (a form, a character across the edge).
class PdfPartTrimmer {
public:
    enum class Result {
        // Something went and the page was rewritten.
        Trimmed,
        // Nothing lies outside the box: the page is as it was.
        Unchanged,
        // The content is past what a trim may read, or unreadable: the page is as it was.
        NotRead,
        // The new content could not be stored: the page is as it was.
        Failed,
    };

    // What one trim may read: far less than a loaded page may, since a split reads every part.
    static constexpr long long kMaxObjects = 100000;
    static constexpr long long kMaxContentBytes = 16ll << 20;
    // A text object cut into more pieces than this stays whole.
    static constexpr int kMaxCutRanges = 64;

    // `box` in PDF space. The page's content streams may be shared with other pages: its new
    // content goes into a stream of its own. `markedContent` (may be null) gets the ids of the
    // marked content left on the page (Trimmed, Unchanged); it is not filled when the content
    // was not read.
    static Result Trim(PdfDocument* document, int index, const PdfRect& box,
                       std::unordered_set<int>* markedContent = nullptr);
};

} // namespace folvane
