#pragma once

#include <vector>

namespace folvane {

class PdfPage;
class PdfTextBlock;

// Groups a page's text objects into lines, paragraphs and blocks.
class PdfTextSegmenter {
public:
    explicit PdfTextSegmenter(PdfPage* page) : m_page(page) {}
    PdfTextSegmenter(const PdfTextSegmenter&) = delete;
    PdfTextSegmenter& operator=(const PdfTextSegmenter&) = delete;

    PdfPage* GetPage() const { return m_page; }
    // New blocks (owned by the caller) at the granularity; none while text grouping is absent.
    std::vector<PdfTextBlock*> Segment(int granularity);

private:
    PdfPage* m_page = nullptr;
};

} // namespace folvane
