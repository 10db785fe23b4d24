#pragma once

#include <set>

#include "content/PdfClipPath.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPage;
class PdfPageObjectHolder;
class PdfTextObject;

// Erases every character under a redaction from the page's content, forms at any depth
// included, whatever its render mode and whether or not a text block shows it: the text
// blocks leave out invisible text, blank runs and decoration forms, and such text would
// otherwise survive into the saved file.
class PdfRedactionEraser {
public:
    explicit PdfRedactionEraser(PdfPage& page) : m_page(page) {}

    // The rectangle in page PDF space; true when any character went.
    bool Erase(const PdfRect& pdfRect);

private:
    bool EraseIn(PdfPageObjectHolder& holder, const PdfRect& pdfRect, int depth);
    bool EraseText(PdfPageObjectHolder& holder, PdfTextObject& text, const PdfRect& pdfRect);

    PdfPage& m_page;
    std::set<const PdfClipPath::Data*> m_clipsDone;
};

} // namespace folvane
