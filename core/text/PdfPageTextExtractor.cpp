#include "text/PdfPageTextExtractor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/PdfTextObject.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfTextPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSelector.h"

namespace folvane {

namespace {

bool IsBlankCodePoint(int32_t c)
{
    switch (c) {
    case 5760: case 6158: case 8192: case 8198: case 8200: case 8202: case 8232: case 8233: case 8287: case 12288:
        return true;
    default:
        return c >= 1 && c <= 32;
    }
}

// The overlap of two rectangles as they stand (no reordering of corners); false when it has
// no width or no height.
bool Overlaps(const PdfRect& a, const PdfRect& b)
{
    const float x0 = std::max(a.x0, b.x0);
    const float x1 = std::min(a.x1, b.x1);
    const float y0 = std::max(a.y0, b.y0);
    const float y1 = std::min(a.y1, b.y1);
    return x1 > x0 && y1 > y0;
}

// The code points of a glyph as page text gives them: a ligature as its letters.
void AppendTextCodePoints(const std::vector<int32_t>& unicode, std::vector<int32_t>& out)
{
    for (int32_t u : unicode) {
        uint32_t letters[3];
        const int n = PdfTextSelector::LigatureLetters(static_cast<uint32_t>(u), letters);
        if (n == 0)
            out.push_back(u);
        for (int k = 0; k < n; ++k)
            out.push_back(static_cast<int32_t>(letters[k]));
    }
}

PdfTextCharInfo CharAt(const PdfPageText& run, const PdfTextObject& text, int index)
{
    PdfTextCharInfo info;
    AppendTextCodePoints(text.GetChars()[static_cast<size_t>(index)].unicode, info.codePoints);
    info.box = run.GetCharBox(index);
    return info;
}

// A character's box in PDF space, where the gaps between words run along x also on a turned page.
PdfRect PdfBoxOf(const PdfPageText& run, const PdfTextChar& ch)
{
    return FzGeometryMath::TransformRect(ch.box, run.GetHolderMatrix());
}

// A space over the gap between two PDF-space boxes, in the run's text frame as its boxes.
PdfTextCharInfo SpaceBetween(const PdfPageText& run, const PdfRect& left, const PdfRect& right)
{
    PdfTextCharInfo space;
    space.codePoints.push_back(32);
    const PdfRect gap{left.x1, std::min(left.y0, right.y0), right.x0, std::max(left.y1, right.y1)};
    space.box = run.GetPage() ? run.RotatedRectToFrame(run.GetPage()->PdfToRotatedRect(gap)) : gap;
    return space;
}

void CollectRunChars(const PdfPageText& run, std::vector<PdfTextCharInfo>& line)
{
    if (run.IsVirtualSpace()) {
        // One blank over the gap it fills; a line never starts with blanks.
        if (!line.empty())
            line.push_back(PdfTextCharInfo{run.GetCodePoints(0, 0), run.GetCharBox(0)});
        return;
    }
    const PdfTextObject* text = run.GetTextObject();
    if (!text)
        return;
    const std::vector<PdfTextChar>& chars = text->GetChars();
    const int count = text->GetCharCount();
    const bool vertical = text->GetTextState().IsVertical();
    // The PDF-space box of the character after the last one compared, for the next comparison.
    PdfRect carried;
    int carriedIndex = -1;
    for (int i = 0; i < count; ++i) {
        PdfTextCharInfo c = CharAt(run, *text, i);
        // A line never starts with blanks.
        if (line.empty() && !c.codePoints.empty() && IsBlankCodePoint(c.codePoints.front()))
            continue;
        line.push_back(std::move(c));
        // The gap after the first character counts too: "1" and "Introduction" set apart in
        // one string are two words.
        if (vertical || i > count - 2)
            continue;
        const std::vector<int32_t>& current = line.back().codePoints;
        const std::vector<int32_t>& next = chars[static_cast<size_t>(i + 1)].unicode;
        const PdfRect cb = carriedIndex == i ? carried : PdfBoxOf(run, chars[static_cast<size_t>(i)]);
        const PdfRect nb = PdfBoxOf(run, chars[static_cast<size_t>(i + 1)]);
        carried = nb;
        carriedIndex = i + 1;
        // A gap the content left without a blank glyph still separates words.
        if (nb.x0 - cb.x1 > 1.0f && !current.empty() && !IsBlankCodePoint(current.back()) && !next.empty() &&
            !IsBlankCodePoint(next.front()))
            line.push_back(SpaceBetween(run, cb, nb));
    }
}

// The lines hold no spaces of their own for the gaps the content leaves between two runs: a
// gap of a unit or more reads as one space, unless a blank already stands at it.
void AddGapSpace(const PdfPageText& left, const PdfPageText& right, std::vector<PdfTextCharInfo>& line)
{
    const PdfTextObject* l = left.GetTextObject();
    const PdfTextObject* r = right.GetTextObject();
    if (!l || !r || l->GetCharCount() == 0 || r->GetCharCount() == 0 || line.back().codePoints.empty() ||
        IsBlankCodePoint(line.back().codePoints.back()))
        return;
    const PdfTextChar& first = r->GetChars().front();
    if (first.unicode.empty() || IsBlankCodePoint(first.unicode.front()))
        return;
    const PdfRect lb = PdfBoxOf(left, l->GetChars().back());
    const PdfRect rb = PdfBoxOf(right, first);
    if (rb.x0 - lb.x1 >= 1.0f)
        line.push_back(SpaceBetween(right, lb, rb));
}

} // namespace

PdfPageTextExtractor::PdfPageTextExtractor(const PdfTextPage* page)
{
    if (page) {
        m_blocks = &page->GetTextBlocks();
        m_sources = &page->GetSourceTextBlocks();
    }
}

template <typename Visit>
void PdfPageTextExtractor::ForEachBlock(Visit visit) const
{
    for (const std::vector<PdfTextBlock*>* list : {m_blocks, m_sources}) {
        if (!list)
            continue;
        for (const PdfTextBlock* block : *list) {
            if (block)
                visit(*block);
        }
    }
}

void PdfPageTextExtractor::CollectBlockTextInRect(const PdfTextBlock& block, std::vector<uint32_t>& out,
                                                  const PdfRect& rect, const PdfPoint& centre)
{
    if (!Overlaps(block.GetRect(), rect))
        return;
    for (int p = 0, pn = block.GetParagraphCount(); p < pn; ++p) {
        const PdfTextParagraph* paragraph = block.GetParagraph(p);
        if (!paragraph || !Overlaps(paragraph->GetBBox(), rect))
            continue;
        for (int l = 0, ln = paragraph->GetLineCount(); l < ln; ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            if (!line)
                continue;
            const PdfRect box = line->GetBBox();
            const float middle = std::fabs(box.y1 - box.y0) * 0.5f + box.y0;
            if (!(rect.y0 <= middle && middle <= rect.y1 && box.y0 <= centre.y && centre.y <= box.y1))
                continue;
            for (int r = 0, rn = line->GetRunCount(); r < rn; ++r) {
                const PdfPageText* run = line->GetRun(r);
                // Through the element: a virtual space has no text object and reads as one blank.
                for (int g = 0, count = run ? run->GetCharCount() : 0; g < count; ++g) {
                    std::vector<int32_t> codePoints;
                    AppendTextCodePoints(run->GetCodePoints(g, g), codePoints);
                    for (int32_t c : codePoints)
                        out.push_back(static_cast<uint32_t>(c));
                }
            }
        }
    }
}

void PdfPageTextExtractor::CollectBlockLines(const PdfTextBlock& block, std::vector<std::vector<PdfTextCharInfo>>& out)
{
    std::vector<PdfTextCharInfo> chars;
    for (int p = 0, pn = block.GetParagraphCount(); p < pn; ++p) {
        const PdfTextParagraph* paragraph = block.GetParagraph(p);
        if (!paragraph)
            continue;
        for (int l = 0, ln = paragraph->GetLineCount(); l < ln; ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            if (!line || line->IsEmpty())
                continue;
            chars.clear();
            const PdfPageText* previous = nullptr;
            for (int r = 0, rn = line->GetRunCount(); r < rn; ++r) {
                const PdfPageText* run = line->GetRun(r);
                if (!run)
                    continue;
                if (previous && !chars.empty())
                    AddGapSpace(*previous, *run, chars);
                CollectRunChars(*run, chars);
                previous = run;
            }
            // The boxes leave the block's frame for rotated page space.
            if (block.GetFrame() >= 0) {
                for (PdfTextCharInfo& c : chars)
                    c.box = block.ToRotated(c.box);
            }
            // Copied out at its size: the scratch line keeps its room for the next one.
            if (!chars.empty())
                out.emplace_back(std::make_move_iterator(chars.begin()), std::make_move_iterator(chars.end()));
        }
    }
}

bool PdfPageTextExtractor::StandApart(const PdfPageText& left, int leftIndex, const PdfPageText& right, int rightIndex)
{
    const PdfTextObject* l = left.GetTextObject();
    const PdfTextObject* r = right.GetTextObject();
    if (!l || !r || leftIndex < 0 || leftIndex >= l->GetCharCount() || rightIndex < 0 ||
        rightIndex >= r->GetCharCount() || l->GetTextState().IsVertical() || r->GetTextState().IsVertical())
        return false;
    // Along the line as it is laid out, in rotated page space: text a turned page shows upright
    // runs along PDF y.
    const float gap = right.GetCharBox(rightIndex).x0 - left.GetCharBox(leftIndex).x1;
    return &left == &right ? gap > 1.0f : gap >= 1.0f;
}

std::vector<uint32_t> PdfPageTextExtractor::ExtractTextInRect(const PdfPoint& corner0, const PdfPoint& corner1) const
{
    const PdfRect onPage{corner0.x, corner0.y, corner1.x, corner1.y};
    std::vector<uint32_t> result;
    ForEachBlock([&](const PdfTextBlock& block) {
        // Measured in the block's frame, where its lines run along x; reversed corners meet
        // nothing there either.
        if (block.GetFrame() >= 0 && (onPage.x0 > onPage.x1 || onPage.y0 > onPage.y1))
            return;
        const PdfRect rect = block.GetFrame() < 0 ? onPage : block.FromRotated(onPage);
        const PdfPoint centre{std::fabs(rect.x1 - rect.x0) * 0.5f + rect.x0,
                              std::fabs(rect.y1 - rect.y0) * 0.5f + rect.y0};
        CollectBlockTextInRect(block, result, rect, centre);
    });
    return result;
}

std::vector<std::vector<PdfTextCharInfo>> PdfPageTextExtractor::ExtractPageText() const
{
    std::vector<std::vector<PdfTextCharInfo>> result;
    ForEachBlock([&](const PdfTextBlock& block) { CollectBlockLines(block, result); });
    return result;
}

} // namespace folvane
