#pragma once

#include <cstdint>
#include <vector>

namespace folvane {

class PdfOutlineTree;
class PdfPage;

// Builds an outline from a document's contents pages: the go-to links of each page, titled by
// the text under them.
class PdfTocExtractor {
public:
    explicit PdfTocExtractor(PdfOutlineTree& tree);

    // Adds a top-level item for each go-to link of the page whose targets run in order,
    // titled by the text under the link up to its dot leader, each after lastItem; true when
    // the page gave any.
    bool AddItemsOfPage(PdfPage* page, int& lastTargetPage, uint64_t& lastItem);

    // The text of the first index i >= 1 where a dot is followed by four dots or blanks is
    // cut there; otherwise whole.
    static std::vector<uint32_t> CutAtDotLeader(const std::vector<uint32_t>& text);

private:
    PdfOutlineTree& m_tree;
};

} // namespace folvane
