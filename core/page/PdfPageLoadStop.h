#pragma once

namespace folvane {

class PdfParseStop;

// While it lives, the page contents this thread parses through PdfPage::ReloadPageObjects ask
// `stop` (may be null: none) whether to go on: how a rendering's stop reaches the page load the
// document starts for it. A stopped parse fails the reload, so the page is not loaded. Scopes
// nest; the innermost is in force.
class PdfPageLoadStop {
public:
    explicit PdfPageLoadStop(PdfParseStop* stop);
    PdfPageLoadStop(const PdfPageLoadStop&) = delete;
    PdfPageLoadStop& operator=(const PdfPageLoadStop&) = delete;
    ~PdfPageLoadStop();

    // The stop in force on this thread; null outside every scope.
    static PdfParseStop* Current();

private:
    PdfParseStop* m_previous;
};

} // namespace folvane
