#include "text/PdfTextBlock.h"

#include <cmath>
#include <memory>
#include <tuple>

#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "fz/FzGeometryMath.h"
#include "page/PdfPage.h"
#include "page/PdfPageText.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

namespace {

bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

bool Meets(const PdfRect& a, const PdfRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool CentreInside(const PdfRect& box, const PdfRect& rect)
{
    const float cx = (box.x0 + box.x1) * 0.5f;
    const float cy = (box.y0 + box.y1) * 0.5f;
    return cx >= rect.x0 && cx <= rect.x1 && cy >= rect.y0 && cy <= rect.y1;
}

// Vertical distance of y from the box; 0 inside.
float DistanceY(const PdfRect& box, float y)
{
    if (y < box.y0)
        return box.y0 - y;
    if (y > box.y1)
        return y - box.y1;
    return 0;
}

auto Key(const PdfTextPosition& p)
{
    return std::make_tuple(p.paragraph, p.line, p.run, p.character);
}

} // namespace

PdfTextBlock::PdfTextBlock(PdfPage* page, PdfPageObject* object) : m_page(page), m_object(object)
{
    std::unique_ptr<PdfTextParagraph> paragraph(new PdfTextParagraph());
    m_paragraphs.push_back(paragraph.get());
    paragraph.release();
    UpdateBBox();
}

PdfTextBlock::~PdfTextBlock()
{
    for (PdfTextParagraph* paragraph : m_paragraphs)
        delete paragraph;
}

bool PdfTextBlock::IsEmpty() const
{
    return m_deleted || m_paragraphs.empty() || (m_paragraphs.size() == 1 && m_paragraphs.front()->IsEmpty());
}

PdfRect PdfTextBlock::GetRect() const
{
    return HasArea(m_fixedRect) ? m_fixedRect : m_bbox;
}

int PdfTextBlock::SetFixedRect(PdfTextCursor& /*cursor*/, const PdfRect& rect)
{
    m_fixedRect = rect;
    UpdateBBox();
    return 1;
}

PdfTextParagraph* PdfTextBlock::GetParagraph(int index) const
{
    return index >= 0 && index < GetParagraphCount() ? m_paragraphs[static_cast<size_t>(index)] : nullptr;
}

void PdfTextBlock::AppendParagraph(PdfTextParagraph* paragraph)
{
    if (!paragraph)
        return;
    std::unique_ptr<PdfTextParagraph> owned(paragraph);
    if (m_paragraphs.size() == 1 && m_paragraphs.front()->IsEmpty()) {
        delete m_paragraphs.front();
        m_paragraphs.clear();
    }
    m_paragraphs.push_back(owned.release());
}

void PdfTextBlock::UpdateBBox()
{
    m_bbox = PdfRect();
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        paragraph->UpdateBBox();
        m_bbox = FzGeometryMath::UnionRect(m_bbox, paragraph->GetBBox());
    }
    // The frame keeps its top and width; its height follows the text (an empty block keeps it).
    if (HasArea(m_fixedRect) && HasArea(m_bbox))
        m_fixedRect.y0 = m_fixedRect.y1 - std::fabs(m_bbox.y1 - m_bbox.y0);
}

void PdfTextBlock::SetFocusAtPos(PdfTextCursor& cursor, const PdfPoint& point) const
{
    cursor.caret = PdfTextPosition();
    cursor.caretRect = PdfRect();
    int best = -1;
    float bestDistance = 0;
    for (int p = 0; p < GetParagraphCount(); ++p) {
        const float d = DistanceY(m_paragraphs[static_cast<size_t>(p)]->GetBBox(), point.y);
        if (best < 0 || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    if (best < 0)
        return;
    const PdfTextParagraph* paragraph = m_paragraphs[static_cast<size_t>(best)];
    int lineIndex = -1;
    float lineDistance = 0;
    for (int l = 0; l < paragraph->GetLineCount(); ++l) {
        const float d = DistanceY(paragraph->GetLine(l)->GetBBox(), point.y);
        if (lineIndex < 0 || d < lineDistance) {
            lineIndex = l;
            lineDistance = d;
        }
    }
    const PdfTextLine* line = paragraph->GetLine(lineIndex);
    if (!line)
        return;
    cursor.caret.paragraph = best;
    cursor.caret.line = lineIndex;
    if (line->GetCharCount() == 0) {
        const PdfRect r = GetRect();
        cursor.caret.run = -2;
        cursor.caret.character = -2;
        cursor.caretRect = PdfRect{r.x0, r.y0, r.x0, r.y1};
        return;
    }
    const PdfRect& lb = line->GetBBox();
    cursor.caret.run = 0;
    cursor.caret.character = -2;
    cursor.caretRect = PdfRect{lb.x0, lb.y0, lb.x0, lb.y1};
    // After the last character whose centre lies left of the point.
    for (int r = 0; r < line->GetRunCount(); ++r) {
        const PdfPageText* run = line->GetRun(r);
        for (int c = 0; c < run->GetCharCount(); ++c) {
            const PdfRect box = run->GetCharBox(c);
            if ((box.x0 + box.x1) * 0.5f > point.x)
                return;
            cursor.caret.run = r;
            cursor.caret.character = c;
            cursor.caretRect = PdfRect{box.x1, lb.y0, box.x1, lb.y1};
        }
    }
}

bool PdfTextBlock::AddTextLines(PdfTextCursor& /*cursor*/, const std::vector<std::vector<uint32_t>>& /*lines*/)
{
    // Typing needs glyphs from the run's font or a new one: not done by this block yet.
    return false;
}

void PdfTextBlock::UpdateSelectionRects(PdfTextCursor& cursor) const
{
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    if (!cursor.selectionStart.IsSet() || !cursor.selectionEnd.IsSet())
        return;
    const auto first = Key(cursor.selectionStart);
    const auto last = Key(cursor.selectionEnd);
    for (int p = 0; p < GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = m_paragraphs[static_cast<size_t>(p)];
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            PdfRect rect;
            std::vector<uint32_t> codePoints;
            for (int r = 0; r < line->GetRunCount(); ++r) {
                const PdfPageText* run = line->GetRun(r);
                const PdfTextObject* text = run->GetTextObject();
                for (int c = 0; c < run->GetCharCount(); ++c) {
                    const auto at = std::make_tuple(p, l, r, c);
                    if (at < first || last < at)
                        continue;
                    rect = FzGeometryMath::UnionRect(rect, run->GetCharBox(c));
                    for (int32_t u : text->GetChars()[static_cast<size_t>(c)].unicode)
                        codePoints.push_back(static_cast<uint32_t>(u));
                }
            }
            if (HasArea(rect)) {
                cursor.selectionRects.push_back(rect);
                cursor.selectionCodePoints.push_back(std::move(codePoints));
            }
        }
    }
}

PdfTextBlock* PdfTextBlock::ClipToNewBlock(PdfTextBlock& block, const PdfRect& rect)
{
    if (!Meets(block.GetRect(), rect))
        return nullptr;
    std::unique_ptr<PdfTextBlock> result(new PdfTextBlock(block.m_page));
    bool moved = false;
    for (PdfTextParagraph* paragraph : block.m_paragraphs) {
        std::unique_ptr<PdfTextParagraph> taken;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            PdfTextLine* line = paragraph->GetLine(l);
            std::unique_ptr<PdfTextLine> takenLine;
            for (int r = 0; r < line->GetRunCount();) {
                if (!CentreInside(line->GetRun(r)->GetBBox(), rect)) {
                    ++r;
                    continue;
                }
                if (!takenLine)
                    takenLine.reset(new PdfTextLine());
                takenLine->AppendRun(line->TakeRun(r));
            }
            if (!takenLine)
                continue;
            if (!taken)
                taken.reset(new PdfTextParagraph());
            taken->AppendLine(takenLine.release());
        }
        if (!taken)
            continue;
        paragraph->RemoveEmptyLines();
        result->AppendParagraph(taken.release());
        moved = true;
    }
    if (!moved)
        return nullptr;
    // Paragraphs left without text go, but the block keeps one.
    for (size_t i = block.m_paragraphs.size(); i-- > 0 && block.m_paragraphs.size() > 1;) {
        if (block.m_paragraphs[i]->IsEmpty()) {
            delete block.m_paragraphs[i];
            block.m_paragraphs.erase(block.m_paragraphs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    result->UpdateBBox();
    return result.release();
}

void PdfTextBlock::RemoveTextInRect(const PdfRect& rect)
{
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; r < line->GetRunCount(); ++r) {
                PdfPageText* run = line->GetRun(r);
                const PdfRect local = run->IsInForm()
                                          ? FzGeometryMath::TransformRect(rect, FzGeometryMath::Invert(run->GetHolderMatrix()))
                                          : rect;
                if (run->RemoveCharsInHolderRect(local))
                    run->MarkHoldersModified(true);
            }
        }
    }
    UpdateBBox();
}

void PdfTextBlock::CropToRect(const PdfRect& rect)
{
    for (size_t i = m_paragraphs.size(); i-- > 0 && m_paragraphs.size() > 1;) {
        if (!Meets(m_paragraphs[i]->GetBBox(), rect)) {
            delete m_paragraphs[i];
            m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (HasArea(m_fixedRect))
        m_fixedRect.Intersect(rect);
    UpdateBBox();
}

} // namespace folvane
