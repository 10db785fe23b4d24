/*
 * Resets the editing state and tracks how far the caret stands into a word gap.
 */
#include "text/PdfTextCursor.h"

namespace folvane {

void PdfTextCursor::Reset()
{
    blockIndex = -1;
    caret = PdfTextPosition();
    caretRect = PdfRect();
    style = PdfTextStyle();
    selectionStart = PdfTextPosition();
    selectionEnd = PdfTextPosition();
    selectionRects.clear();
    selectionCodePoints.clear();
    findMatch = false;
    gapCaret = PdfTextPosition();
    gapPassed = 0;
}

// The gap counts only while the caret is where PassGap noted it, so moving the caret drops it
// without a reset.
float PdfTextCursor::PassedGap() const
{
    const bool here = gapCaret.paragraph == caret.paragraph && gapCaret.line == caret.line &&
                      gapCaret.run == caret.run && gapCaret.character == caret.character;
    return here && caret.IsSet() ? gapPassed : 0;
}

void PdfTextCursor::PassGap(float passed)
{
    gapCaret = caret;
    gapPassed = passed;
}

} // namespace folvane
