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
}

} // namespace folvane
