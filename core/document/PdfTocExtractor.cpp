/*
 * Turns the links of a contents page into outline items. AddItemsOfPage gathers the links, checks
 * that their target pages run in one direction, reads the text under each rectangle, cuts it at
 * the dot leader and adds an item carrying the link's action. lastTargetPage and lastItem carry
 * the chain from one page to the next, so a caller passes the same two variables for successive
 * pages.
 */
#include "document/PdfTocExtractor.h"

#include <algorithm>

#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfPageLink.h"
#include "navigation/PdfOutlineTree.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// Keeps the low 32 bits of an id; a lastItem whose low half is zero counts as no item yet.
int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

// Edges count: boxes that merely touch overlap.
bool Overlaps(const PdfRect& a, const PdfRect& b)
{
    return std::min(a.x1, b.x1) >= std::max(a.x0, b.x0) && std::min(a.y1, b.y1) >= std::max(a.y0, b.y0);
}

// The characters of every line (of a block and paragraph that touch the rectangle) whose
// vertical middle lies within the rectangle's height and whose height spans its middle, as
// each block's frame has its lines run.
std::vector<uint32_t> TextUnderRect(const PdfPage& page, const PdfRect& onPage)
{
    std::vector<uint32_t> text;
    // Text comes out in the order of lists, blocks, paragraphs and lines, not sorted by position.
    for (const std::vector<PdfTextBlock*>* list : {&page.GetTextBlocks(), &page.GetSourceTextBlocks()}) {
    for (const PdfTextBlock* block : *list) {
        if (!block || block->IsDeleted())
            continue;
        // Each block has its own frame, so the rectangle is converted anew for each one, and its
        // middle with it.
        const PdfRect rect = block->FromRotated(onPage);
        const float middle = (rect.y0 + rect.y1) / 2;
        if (!Overlaps(block->GetBBox(), rect))
            continue;
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            const PdfTextParagraph* paragraph = block->GetParagraph(p);
            if (!paragraph || !Overlaps(paragraph->GetBBox(), rect))
                continue;
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const PdfTextLine* line = paragraph->GetLine(l);
                if (!line)
                    continue;
                const PdfRect& box = line->GetBBox();
                const float lineMiddle = (box.y0 + box.y1) / 2;
                // For a rectangle from 100 to 112 (middle 106), a line from 98 to 110 passes with
                // its middle at 104, while one from 84 to 96 fails at 90. Width is not tested
                // here, so a line is taken whole even where it runs past the rectangle's sides.
                if (lineMiddle < rect.y0 || lineMiddle > rect.y1 || middle < box.y0 || middle > box.y1)
                    continue;
                for (int r = 0; r < line->GetRunCount(); ++r) {
                    const PdfPageText* run = line->GetRun(r);
                    if (!run)
                        continue;
                    // TeX sets no blanks between words: a gap that parts two words reads as one.
                    for (int g = 0; g < run->GetCharCount() || (g == 0 && run->IsVirtualSpace()); ++g) {
                        for (int32_t u : run->GetCodePoints(g, g))
                            text.push_back(static_cast<uint32_t>(u));
                        // A virtual space gets a single pass even with no characters, and leaves
                        // before the gap test can add a second blank.
                        if (run->IsVirtualSpace())
                            break;
                        if (line->GetWordGapAfter(r, g) > 0)
                            text.push_back(' ');
                    }
                }
            }
        }
    }
    }
    return text;
}

std::string ToUtf8(const std::vector<uint32_t>& text)
{
    std::string out;
    out.reserve(text.size());
    char bytes[4];
    for (uint32_t u : text) {
        // Surrogates and values past U+10FFFF have no UTF-8 form.
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
            u = 0xFFFD;
        const int n = EncodeUtf8CodePoint(bytes, u);
        out.append(bytes, static_cast<size_t>(n > 0 ? n : 0));
    }
    return out;
}

} // namespace

PdfTocExtractor::PdfTocExtractor(PdfOutlineTree& tree) : m_tree(tree)
{
}

// Cuts before the first dot that is followed by four characters, each a dot or a blank. "Intro
// ..... 7" becomes "Intro " with its trailing blank, while the dot in "1.2 Scope" is followed by a
// digit and stays.
std::vector<uint32_t> PdfTocExtractor::CutAtDotLeader(const std::vector<uint32_t>& text)
{
    const size_t n = text.size();
    // Starting at 1 keeps at least one character of the title; the upper bound keeps text[i + 4]
    // in range, so texts of up to five characters come back whole.
    for (size_t i = 1; i + 4 < n; ++i) {
        if (text[i] != '.')
            continue;
        bool leader = true;
        for (size_t k = 1; k <= 4 && leader; ++k)
            leader = text[i + k] == '.' || text[i + k] == ' ';
        if (leader)
            return std::vector<uint32_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return text;
}

// Both references change only when an item is added, so a false return leaves them as they were.
bool PdfTocExtractor::AddItemsOfPage(PdfPage* page, int& lastTargetPage, uint64_t& lastItem)
{
    if (!page)
        return false;
    std::vector<PdfPageLink::Data> links;
    for (PdfPageLink::Data& link : page->GetAnnotManager()->GetLinkRecords()) {
        if (link.action.kind == 1)
            links.push_back(std::move(link));
    }
    if (links.empty())
        return false;
    std::sort(links.begin(), links.end(),
              [](const PdfPageLink::Data& a, const PdfPageLink::Data& b) { return a.rect.y1 > b.rect.y1; });
    // The first and last link set the direction, equal targets counting as ascending. Targets 3,
    // 5, 4 read as ascending, fail at 4 < 5, and the page is refused before the tree is touched.
    const bool ascending = links.front().action.pageIndex <= links.back().action.pageIndex;
    int previous = ascending ? 0 : links.front().action.pageIndex;
    for (const PdfPageLink::Data& link : links) {
        const int target = link.action.pageIndex;
        if (ascending ? target < previous : target > previous)
            return false;
        previous = target;
    }
    if (NumberOf(lastItem) > 0 && links.front().action.pageIndex < lastTargetPage)
        return false;
    // Items are chained in the order they are added, so a descending page is turned round to give
    // rising targets.
    if (!ascending)
        std::reverse(links.begin(), links.end());

    // Every item lands at the top level: the root is counted once, not once per item.
    struct Defer {
        PdfOutlineTree& tree;
        ~Defer() { tree.DeferCounts(false); }
    } defer{m_tree};
    // Follows the guard's construction, so that leaving early, by an exception too, still ends the
    // deferral.
    m_tree.DeferCounts(true);
    bool added = false;
    for (const PdfPageLink::Data& link : links) {
        const std::vector<uint32_t> title = CutAtDotLeader(TextUnderRect(*page, link.rect));
        if (title.empty())
            continue;
        PdfOutlineItemInfo record;
        record.title = ToUtf8(title);
        record.action = link.action;
        record.prev = lastItem;
        if (!m_tree.AddItem(record))
            continue;
        added = true;
        // AddItem has written the new id into the record. A skipped link does not get here, so the
        // next item follows the last one really added.
        lastItem = record.id;
        lastTargetPage = link.action.pageIndex;
    }
    // The guard would end the deferral only on return, after UpdateCounts had run.
    m_tree.DeferCounts(false);
    if (added)
        m_tree.UpdateCounts(0);
    return added;
}

} // namespace folvane
