#pragma once

#include <cstdint>
#include <vector>

#include "text/PdfTextCharInfo.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfTextPage;
class PdfPageText;
class PdfTextBlock;

// Reads a page's text out of its text blocks (the built blocks, then the source blocks), in
// block, paragraph, line and run order; it parses nothing itself. Made for one call.
class PdfPageTextExtractor {
public:
    explicit PdfPageTextExtractor(const PdfTextPage* page);
    // Over blocks segmented for one reading, in the page's order: the page keeps no model.
    PdfPageTextExtractor(const std::vector<PdfTextBlock*>& blocks, const std::vector<PdfTextBlock*>& sources)
        : m_blocks(&blocks), m_sources(&sources)
    {
    }

    // The code points of every line that holds the rectangle's vertical centre and has its
    // middle within the rectangle's vertical range, whole (rotated page space; vertical along
    // each block's frame); the corners are taken as given, so reversed corners meet nothing.
    std::vector<uint32_t> ExtractTextInRect(const PdfPoint& corner0, const PdfPoint& corner1) const;
    // One entry per line that holds a character: no leading blanks, and a space between two
    // characters of a run that stand more than one unit apart (horizontal writing only) and
    // between two runs a unit or more apart. Boxes in rotated page space.
    std::vector<std::vector<PdfTextCharInfo>> ExtractPageText() const;

    static void CollectBlockTextInRect(const PdfTextBlock& block, std::vector<uint32_t>& out, const PdfRect& rect,
                                       const PdfPoint& centre);
    // Two glyphs of one line (the second after the first) leave a gap that reads as a space:
    // more than a unit within a run, a unit or more between runs; horizontal text only.
    static bool StandApart(const PdfPageText& left, int leftIndex, const PdfPageText& right, int rightIndex);
    static void CollectBlockLines(const PdfTextBlock& block, std::vector<std::vector<PdfTextCharInfo>>& out);

private:
    template <typename Visit>
    void ForEachBlock(Visit visit) const;

    const std::vector<PdfTextBlock*>* m_blocks = nullptr;
    const std::vector<PdfTextBlock*>* m_sources = nullptr;
};

} // namespace folvane
