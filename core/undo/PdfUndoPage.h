#pragma once

namespace folvane {

// A page as the history sees it: its identity only, so that the steps that point into a page
// are dropped before the page goes. What elements, text and annotations see of a page
// (`PdfPageContext`) is one, and so is every page.
class PdfUndoPage {
protected:
    PdfUndoPage() = default;
    PdfUndoPage(const PdfUndoPage&) = default;
    PdfUndoPage& operator=(const PdfUndoPage&) = default;
    ~PdfUndoPage() = default;
};

} // namespace folvane
