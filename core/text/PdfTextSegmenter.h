#pragma once

#include <vector>

namespace folvane {

class PdfPage;
class PdfPageObjectHolder;
class PdfPageText;
class PdfTextBlock;

// Groups a page's text objects into blocks: each visible text object is one run.
class PdfTextSegmenter {
public:
    explicit PdfTextSegmenter(PdfPage* page) : m_page(page) {}
    PdfTextSegmenter(const PdfTextSegmenter&) = delete;
    PdfTextSegmenter& operator=(const PdfTextSegmenter&) = delete;

    PdfPage* GetPage() const { return m_page; }
    // New blocks (owned by the caller), the page's own content first, then each form's. Mode 3:
    // one block per run; mode 4: one block per holder with one paragraph per row; any other
    // mode: one block per row.
    std::vector<PdfTextBlock*> Segment(int mode);

private:
    void SegmentHolder(PdfPageObjectHolder* holder, int mode, int depth, std::vector<PdfTextBlock*>& result);

    PdfPage* m_page = nullptr;
};

} // namespace folvane
