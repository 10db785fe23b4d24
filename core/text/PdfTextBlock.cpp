/*
 * Edits the paragraphs of one block of page text and keeps its bounding box, its optional fixed
 * frame and its undo records in step. An edit such as AddTextLines or SetBold makes a composite
 * command, runs Apply methods that change the block at once and append a command for what they
 * did, and pushes the composite to the page. The caller's cursor carries caret, selection and
 * typing style through these steps. After a change of layout ApplyAdjustParagraphs stacks the
 * paragraphs again from the top, and KeepCursorBefore makes undo return to the user's own caret.
 * While layout is deferred, boxes and stacking are left alone.
 */
#include "text/PdfTextBlock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "model/PdfDocContext.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfTextPage.h"
#include "text/PdfPageText.h"
#include "resources/PdfFontCache.h"
#include "types/PdfString.h"
#include "text/PdfTextAddDeleteCharsCmd.h"
#include "text/PdfTextAddDeleteParagraphCmd.h"
#include "text/PdfTextAddDeleteTextsCmd.h"
#include "text/PdfTextAdjustParagraphsCmd.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextLineGapCmd.h"
#include "text/PdfTextMoveParagraphTextsCmd.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSelector.h"
#include "text/PdfTextSetBlockFixedRectCmd.h"
#include "text/PdfTextSplitTextCmd.h"
#include "text/PdfTextTranslateBlockCmd.h"
#include "text/PdfTextTranslateLineTextsCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

namespace folvane {

namespace {

// A rectangle without width or height stands for "not set", which is how m_fixedRect says that the
// block has no frame.
bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

// Strict comparisons: rectangles that share just an edge do not meet.
bool Meets(const PdfRect& a, const PdfRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

auto Key(const PdfTextPosition& p)
{
    return std::make_tuple(p.paragraph, p.line, p.run, p.character);
}

// Code points that are no character: typing drops them before any font is asked.
bool Typable(uint32_t u)
{
    return u != 0 && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

} // namespace

PdfTextBlock::PdfTextBlock(PdfTextPage* page, PdfPageObject* object)
    : m_page(page), m_object(object), m_selector(new PdfTextSelector(*this))
{
    // The block starts with one empty paragraph, and later code counts on there being a front one.
    // The unique_ptr owns it until the vector has taken the pointer, so a failing push_back leaks
    // nothing.
    std::unique_ptr<PdfTextParagraph> paragraph(new PdfTextParagraph(this));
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
    // One empty paragraph counts as empty because the block keeps at least that one after its text
    // is gone.
    return m_deleted || m_paragraphs.empty() || (m_paragraphs.size() == 1 && m_paragraphs.front()->IsEmpty());
}

PdfRect PdfTextBlock::GetRect() const
{
    return HasArea(m_fixedRect) ? m_fixedRect : m_bbox;
}

int PdfTextBlock::SetFixedRect(PdfTextCursor& cursor, const PdfRect& rect)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    const PdfTextCursor before = cursor;
    if (!ApplyFixedRect(cursor, composite.get(), rect)) {
        // A refused frame leaves nothing half done and no step.
        if (!composite->IsEmpty())
            composite->Undo();
        cursor = before;
        return 0;
    }
    Push(std::move(composite));
    return 1;
}

PdfTextParagraph* PdfTextBlock::GetParagraph(int index) const
{
    // Callers pass index - 1, index + 1 or a caret's -1 unchecked and rely on the null that comes
    // back.
    return index >= 0 && index < GetParagraphCount() ? m_paragraphs[static_cast<size_t>(index)] : nullptr;
}

void PdfTextBlock::AppendParagraph(PdfTextParagraph* paragraph)
{
    if (!paragraph)
        return;
    // Ownership passes to the block from here on, whichever way the method goes.
    std::unique_ptr<PdfTextParagraph> owned(paragraph);
    // The first real paragraph replaces the empty one the constructor made.
    if (m_paragraphs.size() == 1 && m_paragraphs.front()->IsEmpty()) {
        delete m_paragraphs.front();
        m_paragraphs.clear();
    }
    owned->SetOwner(this);
    // Stacking the paragraphs again keeps this distance.
    owned->UpdateBBox();
    // With y growing upwards, a paragraph above that ends at 700 and a new one whose top is 690
    // give a gap of 10. ApplyAdjustParagraphs subtracts the same gap when it stacks them.
    if (!m_paragraphs.empty() && !owned->IsEmpty())
        owned->paragraphGap = m_paragraphs.back()->GetBBox().y0 - owned->GetBBox().y1;
    m_paragraphs.push_back(owned.release());
}

void PdfTextBlock::UpdateBBox()
{
    if (m_layoutDeferred)
        return;
    // The paragraphs come first because the union below reads their boxes.
    for (PdfTextParagraph* paragraph : m_paragraphs)
        paragraph->UpdateBBox();
    UniteParagraphBoxes();
}

void PdfTextBlock::UniteParagraphBoxes()
{
    if (m_layoutDeferred)
        return;
    m_bbox = PdfRect();
    for (const PdfTextParagraph* paragraph : m_paragraphs)
        m_bbox = FzGeometryMath::UnionRect(m_bbox, paragraph->GetBBox());
    // The frame keeps its top and width; its height follows the text (an empty block keeps it).
    if (HasArea(m_fixedRect) && HasArea(m_bbox))
        m_fixedRect.y0 = m_fixedRect.y1 - std::fabs(m_bbox.y1 - m_bbox.y0);
}

int PdfTextBlock::GetFrame() const
{
    // -2 means not looked up yet. The frame of the first run found is kept for later calls; a
    // block without runs answers -1 and keeps nothing, so that it is asked again once it has text.
    if (m_frame != -2)
        return m_frame;
    for (const PdfTextParagraph* paragraph : m_paragraphs) {
        for (int l = 0; paragraph && l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            if (line && line->GetRunCount() > 0 && line->GetRun(0)) {
                m_frame = line->GetRun(0)->GetFrame();
                return m_frame;
            }
        }
    }
    return -1;
}

namespace {

PdfMatrix FrameOf(const PdfTextBlock& block)
{
    // Without a page the identity matrix comes back, and the four conversions below return their
    // input unchanged.
    return block.GetPage() ? block.GetPage()->GetTextFrameMatrix(block.GetFrame()) : PdfMatrix();
}

} // namespace

PdfRect PdfTextBlock::ToRotated(const PdfRect& rect) const
{
    // ToRotated goes through the inverse of the text frame's matrix and FromRotated through the
    // matrix itself, so one undoes the other.
    const PdfMatrix m = FrameOf(*this);
    return m.IsIdentity() ? rect : FzGeometryMath::TransformRect(rect, FzGeometryMath::Invert(m));
}

PdfPoint PdfTextBlock::ToRotated(const PdfPoint& point) const
{
    const PdfMatrix m = FrameOf(*this);
    return m.IsIdentity() ? point : FzGeometryMath::TransformPoint(point, FzGeometryMath::Invert(m));
}

PdfRect PdfTextBlock::FromRotated(const PdfRect& rect) const
{
    const PdfMatrix m = FrameOf(*this);
    return m.IsIdentity() ? rect : FzGeometryMath::TransformRect(rect, m);
}

PdfPoint PdfTextBlock::FromRotated(const PdfPoint& point) const
{
    const PdfMatrix m = FrameOf(*this);
    return m.IsIdentity() ? point : FzGeometryMath::TransformPoint(point, m);
}

bool PdfTextBlock::IsOverflowing() const
{
    if (m_holder || !m_page || !HasArea(m_bbox))
        return false;
    const PdfRect crop = FromRotated(m_page->GetCropRect());
    if (!HasArea(crop))
        return false;
    // Half a unit of slack: glyph boxes of text set flush with the edge round either way.
    constexpr float kSlack = 0.5f;
    // Only the bottom and the right edge are tested. With the crop's bottom at 0, text reaching
    // down to -0.4 still fits and text reaching down to -0.6 does not.
    return m_bbox.y0 < crop.y0 - kSlack || m_bbox.x1 > crop.x1 + kSlack;
}

void PdfTextBlock::SetFocusAtPos(PdfTextCursor& cursor, const PdfPoint& point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    if (m_clippedAway) {
        // Paragraph -1 is a caret with no place: GetParagraph gives null for it and the edits that
        // look the caret up stop there.
        cursor.caret.paragraph = -1;
        return;
    }
    // The text of a comment lives in its appearance and carries no edit marks.
    if (!m_holder) {
        for (PdfTextParagraph* paragraph : m_paragraphs)
            paragraph->BeginEdit();
    }
    if (m_paragraphs.empty()) {
        cursor.caret.paragraph = -1;
        return;
    }
    // Takes the first paragraph whose bottom is not above the point and whose left edge is not to
    // its right. With bottoms at 600 and 500, a point at y 550 falls to the second one. A point
    // below them all goes to the last.
    int index = GetParagraphCount() - 1;
    for (int p = 0; p < GetParagraphCount(); ++p) {
        const PdfRect& box = m_paragraphs[static_cast<size_t>(p)]->GetBBox();
        if (box.y0 <= point.y && box.x0 <= point.x) {
            index = p;
            break;
        }
    }
    cursor.caret.paragraph = index;
    m_paragraphs[static_cast<size_t>(index)]->SetCaretAtPos(cursor, point);
}

void PdfTextBlock::KillFocus()
{
    // The same condition as in SetFocusAtPos: where no edit marks were begun, none are ended.
    if (m_holder)
        return;
    for (PdfTextParagraph* paragraph : m_paragraphs)
        paragraph->EndEdit();
}

int PdfTextBlock::AddTextLines(PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& lines)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    const PdfTextCursor before = cursor;
    bool complete = false;
    // The return value is not enough here: it also tells of a deleted selection whose replacement
    // could not be typed. Success needs the complete flag.
    ApplyInsertTextLines(cursor, lines, *composite, &complete);
    if (!complete) {
        // Half the text is no success: what was made goes again and no step is left.
        if (!composite->IsEmpty())
            composite->Undo();
        cursor = before;
        return 0;
    }
    Push(std::move(composite));
    return 1;
}

void PdfTextBlock::RefreshSelection(PdfTextCursor& cursor) const
{
    m_selector->RefreshSelection(cursor, false);
}

PdfTextBlock* PdfTextBlock::ClipToNewBlock(PdfTextBlock& block, const PdfRect& rect, bool wholeRuns)
{
    const PdfRect own = block.GetRect();
    // The overlap has the larger of the lower edges and the smaller of the upper ones. The negated
    // tests below turn away an empty overlap and one with NaN alike.
    const float x0 = std::max(own.x0, rect.x0), x1 = std::min(own.x1, rect.x1);
    const float y0 = std::max(own.y0, rect.y0), y1 = std::min(own.y1, rect.y1);
    if (!(x0 < x1) || !(y0 < y1))
        return nullptr;
    // The new block shares the page of the old one. The caller owns what is returned.
    std::unique_ptr<PdfTextBlock> result(new PdfTextBlock(block.m_page));
    block.MoveTextInRectTo(*result, rect, wholeRuns);
    if (result->IsEmpty())
        return nullptr;
    // Paragraphs left without text go, but the block keeps one.
    for (size_t i = block.m_paragraphs.size(); i-- > 0 && block.m_paragraphs.size() > 1;) {
        if (block.m_paragraphs[i]->IsEmpty()) {
            delete block.m_paragraphs[i];
            block.m_paragraphs.erase(block.m_paragraphs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    block.UpdateBBox();
    return result.release();
}

void PdfTextBlock::RemoveTextInRect(const PdfRect& rect)
{
    // The erasing makes no undo command here, and a line that loses its text stays in its
    // paragraph.
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        for (int l = 0; l < paragraph->GetLineCount(); ++l)
            paragraph->GetLine(l)->EraseInRect(rect);
    }
    UpdateBBox();
}

void PdfTextBlock::ClipToRect(const PdfRect& rect)
{
    if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0) || !std::isfinite(rect.x1) || !std::isfinite(rect.y1))
        return;
    std::vector<PdfTextParagraph*> kept;
    // Room is made beforehand, so the push_back calls in the loop need not allocate once
    // paragraphs have started to be deleted.
    kept.reserve(m_paragraphs.size());
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        const PdfRect common = FzGeometryMath::IntersectRect(paragraph->GetBBox(), rect);
        bool keep = common.x0 < common.x1 && common.y0 < common.y1;
        // A paragraph that overlaps the rectangle but has no text left after the trim is dropped
        // like one wholly outside.
        if (keep) {
            paragraph->ClipToRect(rect);
            keep = !paragraph->IsEmpty();
        }
        if (keep) {
            kept.push_back(paragraph);
            continue;
        }
        // Text wholly outside leaves the content with its paragraph.
        paragraph->DetachRuns();
        delete paragraph;
    }
    // Clipped to nothing, the block keeps one empty paragraph that no edit reaches.
    if (kept.empty()) {
        kept.push_back(new PdfTextParagraph(this));
        // With this flag set, SetFocusAtPos, typing, line breaks, moves and a new fixed frame are
        // all refused.
        m_clippedAway = true;
    }
    m_paragraphs.swap(kept);
    if (HasArea(m_fixedRect))
        m_fixedRect.Intersect(rect);
    UpdateBBox();
}

int PdfTextBlock::AddChar(PdfTextCursor& cursor, uint32_t codePoint)
{
    // One piece with one code point, so a single key goes through the same all-or-nothing path as
    // pasted text.
    return AddTextLines(cursor, {{codePoint}});
}

int PdfTextBlock::AddLineBreak(PdfTextCursor& cursor)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    // The outcome is not passed on: 1 comes back even when the caret had no paragraph to break.
    ApplyLineBreak(cursor, *composite);
    Push(std::move(composite));
    return 1;
}

int PdfTextBlock::DeleteSelection(PdfTextCursor& cursor)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    ApplyDeleteSelection(cursor, *composite);
    Push(std::move(composite));
    return 1;
}

int PdfTextBlock::MoveBy(PdfTextCursor& cursor, float dx, float dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return 0;
    // A move by nothing succeeds without leaving a step. ApplyTranslate refuses the same move, so
    // the test has to come first.
    if (dx == 0 && dy == 0)
        return 1;
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    // A block that refuses the move reports it rather than a move that did not happen.
    if (!ApplyTranslate(cursor, *composite, dx, dy))
        return 0;
    Push(std::move(composite));
    return 1;
}

void PdfTextBlock::SelectAll(PdfTextCursor& cursor) const
{
    // The old selection goes first, so that none of its rectangles or code points are left among
    // the new ones.
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    m_selector->SelectAll(cursor);
}

void PdfTextBlock::SelectWordAtPos(PdfTextCursor& cursor, const PdfPoint& point) const
{
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    m_selector->SelectWordAtPos(cursor, point);
}

bool PdfTextBlock::FindText(PdfTextCursor& cursor, const std::vector<uint32_t>& text, uint32_t options) const
{
    return m_selector->FindText(cursor, text, options);
}

void PdfTextBlock::Push(std::unique_ptr<PdfCompositeUndoRedoCmd> composite)
{
    // The page receives the composite as a raw pointer. Without a page the composite is destroyed
    // here and the edit stands without an undo step.
    if (m_page)
        m_page->PushTextBlockStep(composite.release());
}

PdfPageObject* PdfTextBlock::GetObjectBefore(int paragraph, int line, int run) const
{
    // Inside a paragraph the paragraph answers. At its very start the search goes up through the
    // paragraphs above, nearest first, and asks each for what comes before the line after its
    // last, which is its last object.
    const PdfTextParagraph* p = GetParagraph(paragraph);
    if ((run > 0 || line > 0) && p)
        return p->GetObjectBefore(line, run);
    // The minimum lets the caller ask for an index past the end, where a new paragraph would go.
    for (int i = std::min(paragraph, GetParagraphCount()) - 1; i >= 0; --i) {
        const PdfTextParagraph* above = m_paragraphs[static_cast<size_t>(i)];
        if (PdfPageObject* last = above->GetObjectBefore(above->GetLineCount(), 0))
            return last;
    }
    return nullptr;
}

bool PdfTextBlock::PlaceCaret(PdfTextCursor& cursor) const
{
    const PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph);
    if (!paragraph)
        return false;
    // SetCaretAt fills the style from the text at the caret, which would discard a style chosen
    // for the next typed text, so the old one is put back. The layout values are copied after
    // that, or the restored style would overwrite them.
    const PdfTextStyle kept = cursor.style;
    const bool placed = paragraph->SetCaretAt(cursor, cursor.caret);
    cursor.style = kept;
    paragraph->CopyLayoutTo(cursor);
    return placed;
}

void PdfTextBlock::ApplyAdjustParagraphs(PdfTextCursor& cursor, const PdfTextCursor& before,
                                         PdfCompositeUndoRedoCmd& composite, bool boxesFresh)
{
    if (m_layoutDeferred)
        return;
    // A caller that passes boxesFresh vouches for the paragraph boxes, and just their union is
    // formed again.
    if (boxesFresh)
        UniteParagraphBoxes();
    else
        UpdateBBox();
    std::unique_ptr<PdfTextAdjustParagraphsCmd> command(new PdfTextAdjustParagraphsCmd(this));
    // With a frame the stack hangs from the frame's top, and a first paragraph that stands
    // elsewhere is pulled there. Without one it starts at the top of the text as it is.
    float top = HasArea(m_fixedRect) ? m_fixedRect.y1 : m_bbox.y1;
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        PdfTextParagraph* paragraph = m_paragraphs[i];
        if (!boxesFresh)
            paragraph->UpdateBBox();
        // A paragraph with no place of its own (no text, no line rectangle) stays put.
        const bool placed = HasArea(paragraph->GetBBox());
        // Example: the paragraph above ends at 700, the gap is 10 and this one's top is 685, so it
        // moves up by (700 - 10) - 685 = 5.
        float dy = (i == 0 ? top : top - paragraph->paragraphGap) - paragraph->GetBBox().y1;
        if (!placed || !std::isfinite(dy))
            dy = 0;
        DoTranslateParagraph(this, static_cast<int>(i), 0, dy);
        // An offset of 0 is recorded as well, because PdfTextAdjustParagraphsCmd refuses to run
        // unless it has one for every paragraph.
        command->offsets.push_back(dy);
        // Read after the move, so the next paragraph hangs from the new place. An unplaced
        // paragraph leaves the top where it was.
        if (placed)
            top = paragraph->GetBBox().y0;
    }
    // Caret and selection are brought to the new positions before the command stores them as the
    // state that redo returns to.
    PlaceCaret(cursor);
    RefreshSelection(cursor);
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    if (boxesFresh)
        UniteParagraphBoxes();
    else
        UpdateBBox();
}

bool PdfTextBlock::ApplyTranslateBlock(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, float dx, float dy)
{
    if (m_clippedAway || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    const PdfTextCursor before = cursor;
    // On refusal neither the cursor nor the composite has been touched.
    if (!DoTranslateBlock(this, dx, dy))
        return false;
    // A caret has no width: it moves when it has a height.
    if (cursor.caretRect.y0 < cursor.caretRect.y1)
        cursor.caretRect.Translate(dx, dy);
    RefreshSelection(cursor);
    std::unique_ptr<PdfTextTranslateBlockCmd> command(new PdfTextTranslateBlockCmd(this));
    command->dx = dx;
    command->dy = dy;
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    return true;
}

bool PdfTextBlock::ApplyTranslate(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return false;
    return ApplyTranslateBlock(cursor, composite, dx, dy);
}

bool PdfTextBlock::ApplyFixedRect(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd* composite, const PdfRect& rect)
{
    // The comparisons reject an empty, reversed or NaN rectangle, the isfinite tests an infinite
    // one.
    if (!composite || m_clippedAway || !(rect.x0 < rect.x1) || !(rect.y0 < rect.y1) || !std::isfinite(rect.x0) ||
        !std::isfinite(rect.x1) || !std::isfinite(rect.y0) || !std::isfinite(rect.y1) || m_paragraphs.empty())
        return false;
    // A new block only places its empty line there.
    if (m_deleted || (m_paragraphs.size() == 1 && m_paragraphs.front()->IsEmpty())) {
        PdfTextParagraph* first = m_paragraphs.front();
        if (first->GetLineCount() == 1 && first->GetLine(0)->IsEmpty()) {
            first->GetLine(0)->SetEmptyRect(rect);
            first->UpdateBBox();
        }
        // Run -2 marks a line without runs and character -2 a caret before the first glyph.
        cursor.caret = PdfTextPosition{0, 0, first->GetLine(0)->IsEmpty() ? -2 : 0, -2};
        UpdateBBox();
        PlaceCaret(cursor);
        return true;
    }
    // The text follows the frame's top left corner.
    const PdfRect frame = HasArea(m_fixedRect) ? m_fixedRect : m_bbox;
    // The left edges give dx and the tops give dy. A change of width or of the bottom alone moves
    // nothing.
    const float dx = rect.x0 - frame.x0;
    const float dy = rect.y1 - frame.y1;
    if (dx != 0 || dy != 0)
        ApplyTranslateBlock(cursor, *composite, dx, dy);
    // The new width, hanging from the new top, as tall as the content is now.
    const float height = std::fabs(m_bbox.y1 - m_bbox.y0);
    // For a rectangle from (100, 500) to (300, 700) and text 40 high the target runs from y 660 to
    // 700: the height asked for gives way to that of the text.
    PdfRect target{rect.x0, rect.y1 - height, rect.x1, rect.y1};
    std::unique_ptr<PdfTextSetBlockFixedRectCmd> command(new PdfTextSetBlockFixedRectCmd(this));
    // Read after the move above. Undo runs backwards, so this command has to give back the frame
    // as the move left it.
    command->oldRect = m_fixedRect;
    const PdfTextCursor before = cursor;
    bool changed = false;
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        // Relayout stands left of the ||, so it runs for each paragraph even after an earlier one
        // has changed.
        changed = m_paragraphs[i]->Relayout(cursor, static_cast<int>(i), *composite, PdfPoint{target.x0, target.y0},
                                            PdfPoint{target.x1, target.y1}) ||
                  changed;
    }
    if (changed) {
        UpdateBBox();
        // A word wider than the frame: the frame is as wide as the text.
        if (m_bbox.x1 > target.x1)
            target = m_bbox;
        ApplyAdjustParagraphs(cursor, before, *composite);
    } else if (!(std::fabs(rect.x1 - rect.x0) > std::fabs(m_bbox.x1 - m_bbox.x0))) {
        // Nothing flowed and the text is as wide: the frame stays as it was.
        return true;
    }
    // Still a success: the move and the reflow above stand and are in the composite.
    if (!DoSetBlockFixedRect(this, target))
        return true;
    // Read back from the block rather than copied from the target, so redo sets what the block
    // ended up with.
    command->newRect = m_fixedRect;
    composite->Append(command.release());
    return true;
}

PdfRect PdfTextBlock::GetNewLineRect(const PdfTextCursor& cursor, const PdfTextParagraph& paragraph) const
{
    const PdfTextLine* firstLine = paragraph.GetLine(0);
    const PdfTextLine* lastLine = paragraph.GetLine(paragraph.GetLineCount() - 1);
    // The rectangle is one unit wide and stands where a new line of this paragraph would begin.
    // With the text from x 100 to 300 that is 100 for alignment 0, 200 for alignment 1 and 299 for
    // alignment 2.
    const PdfPoint start = firstLine ? firstLine->GetOrigin() : PdfPoint{0, 0};
    PdfPoint end = lastLine ? lastLine->GetOrigin() : start;
    if (lastLine && !lastLine->IsEmpty()) {
        const PdfPageText* last = lastLine->GetRun(lastLine->GetRunCount() - 1);
        end = PdfPoint{last->GetRightEdge(), last->GetOrigin().y};
    }
    PdfPoint at{0, 0};
    switch (paragraph.alignment) {
    case 0: at = start; break;
    case 1: at = PdfPoint{start.x + std::fabs(end.x - start.x) * 0.5f, start.y}; break;
    case 2: at = PdfPoint{end.x - 1, end.y}; break;
    default: break;
    }
    // The caret gives the height, so the new line is as tall as the text being typed. A cursor
    // whose caret was not placed falls back on the last line.
    float height = std::fabs(cursor.caretRect.y1 - cursor.caretRect.y0);
    if (height == 0 && lastLine)
        height = std::fabs(lastLine->GetBBox().y1 - lastLine->GetBBox().y0);
    return PdfRect{at.x, at.y, at.x + 1, at.y + height};
}

// ---------------------------------------------------------------------------------------------
// Typing, deleting and Enter

PdfPageObjectHolder* PdfTextBlock::GetNewTextHolder() const
{
    // A holder given to the block comes first, then the form the block's object draws, then the
    // page itself.
    if (m_holder)
        return m_holder;
    if (m_object && m_object->AsForm())
        return m_object->AsForm()->GetForm();
    return m_page ? m_page->GetObjectHolder() : nullptr;
}

bool PdfTextBlock::HasValidSelection(const PdfTextCursor& cursor) const
{
    const PdfTextPosition& start = cursor.selectionStart;
    const PdfTextPosition& end = cursor.selectionEnd;
    // Both ends must name existing paragraphs and the start may not come after the end; lines and
    // runs are not checked. ApplyDeleteSelectedText indexes the paragraphs directly on the
    // strength of this test.
    return start.IsSet() && end.IsSet() && start.paragraph >= 0 && start.paragraph < GetParagraphCount() &&
           end.paragraph >= 0 && end.paragraph < GetParagraphCount() && !(Key(end) < Key(start));
}

void PdfTextBlock::KeepCursorBefore(PdfCompositeUndoRedoCmd& composite, size_t first, const PdfTextCursor& before)
{
    // Undo runs backwards: whichever command brings back its cursor last decides where the
    // user's caret and selection end up, and that is to be where they were before the edit.
    for (size_t i = first; i < composite.GetCount(); ++i) {
        if (auto* command = dynamic_cast<PdfTextBlockUndoRedoCmd*>(composite.GetCommand(i)))
            command->SetCursorBefore(before);
    }
}

bool PdfTextBlock::CanShowAll(const PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& pieces) const
{
    const PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(cursor.caret.line) : nullptr;
    // Nothing is judged without a line.
    if (!line)
        return true;
    // The fonts typing may use, as the paragraph chooses them: the caret run's when it wears
    // the cursor's style, a virtual space's, the cursor's font resource, then the document's
    // font of the style's name and the default font of each code point.
    const int kind = line->IsEmpty() ? 1 : line->GetPositionKind(cursor.caret.run, cursor.caret.character);
    const PdfPageText* run = kind == 0 ? nullptr : line->GetRun(kind == 1 ? 0 : cursor.caret.run);
    const PdfPageText* joined = nullptr;
    std::vector<PdfFont> fonts;
    // After a virtual space the typed text may join the next run instead, if that one wears the
    // cursor's style.
    if (run && run->IsVirtualSpace()) {
        const PdfPageText* next = kind != 1 ? line->GetRun(cursor.caret.run + 1) : nullptr;
        if (next && cursor.style.MatchesText(next))
            joined = next;
        fonts.push_back(run->GetFont());
    } else if (run && cursor.style.MatchesText(run)) {
        joined = run;
    }
    const PdfPageObjectHolder* holder = run ? run->GetHolder() : GetNewTextHolder();
    if (holder && !cursor.style.thirdFontName.empty())
        fonts.push_back(holder->LoadFontResource(cursor.style.thirdFontName));
    PdfDocContext* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFontCache* cache = document ? document->GetFontCache() : nullptr;
    // Each distinct code point is looked up once, so a long paste that repeats its letters does
    // not ask the fonts again.
    std::unordered_map<uint32_t, bool> known;
    for (const std::vector<uint32_t>& piece : pieces) {
        for (uint32_t u : piece) {
            if (!Typable(u))
                continue;
            auto found = known.find(u);
            if (found == known.end()) {
                bool shown = false;
                if (joined) {
                    std::vector<int32_t> one{static_cast<int32_t>(u)};
                    // An empty encoding means that the run's font has no code for the character.
                    shown = !joined->EncodeText(one).empty();
                }
                uint32_t code = 0;
                for (size_t f = 0; f < fonts.size() && !shown; ++f)
                    shown = fonts[f].IsLoaded() && fonts[f].UnicodeToCharCode(static_cast<int32_t>(u), &code) > 0;
                // The font cache is the last resort, asked when neither the run nor the loaded
                // fonts show the character.
                if (!shown && cache) {
                    shown = !cache->GetFontEntry(cursor.style.fontName, u).dictionary.IsEmpty() ||
                            !cache->GetDefaultFontEntry(u).dictionary.IsEmpty();
                }
                found = known.emplace(u, shown).first;
            }
            if (!found->second)
                return false;
        }
    }
    return true;
}

float PdfTextBlock::WordGapAfter(const PdfTextPosition& position) const
{
    // A word gap set as a TJ number after the glyph (TeX's way) rather than a blank: it
    // separates this glyph from the next one of its run.
    const PdfTextParagraph* paragraph = GetParagraph(position.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(position.line) : nullptr;
    return line ? line->GetWordGapNumber(position.run, position.character) : 0;
}

float PdfTextBlock::WordGapWidth(const PdfTextPosition& position, float gap) const
{
    const PdfTextParagraph* paragraph = GetParagraph(position.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(position.line) : nullptr;
    const PdfPageText* run = line ? line->GetRun(position.run) : nullptr;
    const PdfTextObject* text = run ? run->GetTextObject() : nullptr;
    if (!text || gap == 0)
        return 0;
    // TJ numbers count in thousandths and are subtracted from the advance, so a gap is negative:
    // -250 at a rendered width of 12 opens 250 / 1000 * 12 = 3. A positive number pulls glyphs
    // together and counts as no gap.
    const float width = -gap / 1000.0f * text->GetRenderedFontWidth();
    return std::isfinite(width) && width > 0 ? width : 0;
}

float PdfTextBlock::LineEndWordSpace(const PdfTextPosition& position) const
{
    const PdfTextParagraph* paragraph = GetParagraph(position.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(position.line) : nullptr;
    const PdfPageText* run = line ? line->GetRun(position.run) : nullptr;
    // The position must be the end of a line that merely wraps: the paragraph goes on below and
    // the line has no break of its own.
    if (!run || run->IsVirtualSpace() || position.line + 1 >= paragraph->GetLineCount() ||
        line->GetPositionKind(position.run, position.character) != 4 || line->EndsWithBreak())
        return 0;
    const float size = run->GetRenderedFontSize();
    // A quarter of the size but at least 1.5: size 12 gives 3, size 4 gives 1.5.
    return std::isfinite(size) ? std::max(0.25f * size, 1.5f) : 1.5f;
}

void PdfTextBlock::KeepWordGap(PdfTextCursor& cursor, float gap, float width, PdfCompositeUndoRedoCmd& composite)
{
    // The text typed over a selection stands where the selected word stood: when the glyphs
    // after it follow in the same run, the gap the word's last glyph carried goes to the last
    // typed glyph, or the two words would run together.
    const PdfTextPosition at = cursor.caret;
    PdfTextParagraph* paragraph = GetParagraph(at.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(at.line) : nullptr;
    if (!line)
        return;
    const int kind = line->GetPositionKind(at.run, at.character);
    if (kind == 3) {
        // A TJ number after a run's last glyph moves nothing: the runs after it take the room.
        const PdfPageText* next = line->GetRun(at.run + 1);
        if (width > 0 && next && !next->IsVirtualSpace() && !next->StartsWithBlank() &&
            paragraph->TranslateLineTexts(at, at.run + 1, composite, width, 0))
            PlaceCaret(cursor);
        return;
    }
    if (kind != 2)
        return;
    const PdfPageText* run = line->GetRun(at.run);
    // A copy, because SetGlyphAdjustment takes the glyph out of the run and puts it back.
    const std::vector<PdfGlyphItem> glyphs = run->GetGlyphRun().glyphs;
    // A glyph that already carries a number keeps it.
    if (at.character < 0 || static_cast<size_t>(at.character) >= glyphs.size() ||
        glyphs[static_cast<size_t>(at.character)].adjustment != 0)
        return;
    if (gap == 0) {
        // A gap known by its width alone (the selection ended a line), unless a blank follows:
        // in this run's units.
        if (line->EndsWordAt(at.run, at.character))
            return;
        const PdfTextObject* text = run->GetTextObject();
        const float unit = text ? text->GetRenderedFontWidth() : 0;
        // The reverse of WordGapWidth: a width of 3 at a unit of 12 becomes -250. A unit of 0
        // gives no gap instead of a division by zero.
        gap = unit > 0 ? -width * 1000.0f / unit : 0;
        if (!std::isfinite(gap) || gap == 0)
            return;
    }
    SetGlyphAdjustment(cursor, at, gap, composite);
}

float PdfTextBlock::WordGapBeforeSelection(const PdfTextCursor& cursor, PdfTextPosition& before) const
{
    const PdfTextPosition start = cursor.selectionStart;
    const PdfTextParagraph* paragraph = GetParagraph(start.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(start.line) : nullptr;
    if (!line)
        return 0;
    // The selection starts at a run's first glyph: the glyph before is the last of the run
    // before it.
    const PdfPageText* previous = start.character == 0 && start.run > 0 ? line->GetRun(start.run - 1) : nullptr;
    if (!previous || previous->GetCharCount() == 0)
        return 0;
    // Filled in before the gap is known. The caller uses the position when the returned gap is
    // above 0.
    before = start;
    before.run -= 1;
    before.character = previous->GetCharCount() - 1;
    if (line->GetPositionKind(before.run, before.character) != 3)
        return 0;
    const float gap = line->GetWordGapAfter(before.run, before.character);
    return std::isfinite(gap) && gap > 0 ? gap : 0;
}

void PdfTextBlock::KeepWordGapBefore(PdfTextCursor& cursor, const PdfTextPosition& before, float width,
                                     PdfCompositeUndoRedoCmd& composite)
{
    // Typed text goes at the end of the run before the hole; the room that parted that run from
    // the selected word's run went with the word, so the typed word would join the one before.
    PdfTextParagraph* paragraph = GetParagraph(before.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(before.line) : nullptr;
    const PdfPageText* run = line ? line->GetRun(before.run) : nullptr;
    // If the glyph already has room after it, adding the width would open the gap twice.
    if (!run || run->IsVirtualSpace() || !(width > 0) || line->GetWordGapAfter(before.run, before.character) > 0)
        return;
    const int kind = line->GetPositionKind(before.run, before.character);
    if (kind == 3) {
        const PdfPageText* next = line->GetRun(before.run + 1);
        // At the end of a run the later runs of the line move right by the width. A blank there
        // already separates the words.
        if (next && !next->IsVirtualSpace() && !next->StartsWithBlank() &&
            paragraph->TranslateLineTexts(before, before.run + 1, composite, width, 0))
            PlaceCaret(cursor);
        return;
    }
    if (kind != 2)
        return;
    const std::vector<PdfGlyphItem> glyphs = run->GetGlyphRun().glyphs;
    if (static_cast<size_t>(before.character) >= glyphs.size())
        return;
    const PdfTextObject* text = run->GetTextObject();
    const float unit = text ? text->GetRenderedFontWidth() : 0;
    const float gap = unit > 0 ? -width * 1000.0f / unit : 0;
    // The glyph's own kerning number stays within the gap.
    if (std::isfinite(gap) && gap != 0)
        SetGlyphAdjustment(cursor, before, glyphs[static_cast<size_t>(before.character)].adjustment + gap, composite);
}

bool PdfTextBlock::SetGlyphAdjustment(PdfTextCursor& cursor, const PdfTextPosition& at, float adjustment,
                                      PdfCompositeUndoRedoCmd& composite)
{
    if (!std::isfinite(adjustment))
        return false;
    // The change is recorded as a pair: the glyph is deleted with its old number and inserted with
    // the new one. Undo takes the new glyph out first and then puts the old one back.
    std::unique_ptr<PdfTextAddDeleteCharsCmd> taken(new PdfTextAddDeleteCharsCmd(this, 0));
    taken->held = DoDeleteChars(this, at, at.character);
    // With anything but exactly one glyph the edit is off, and what was taken returns to its
    // place.
    if (taken->held.size() != 1) {
        if (!taken->held.empty())
            DoInsertChars(this, at, taken->held);
        return false;
    }
    // A copy, since the delete command has to keep the glyph with its old number for undo.
    std::vector<PdfGlyphItem> spaced = taken->held;
    spaced.front().adjustment = adjustment;
    taken->start = at;
    taken->end = at;
    taken->SetCursors(cursor, cursor);
    composite.Append(taken.release());
    std::unique_ptr<PdfTextAddDeleteCharsCmd> put(new PdfTextAddDeleteCharsCmd(this, 1));
    if (!DoInsertChars(this, at, spaced))
        return false;
    put->start = at;
    put->end = at;
    PlaceCaret(cursor);
    put->SetCursors(cursor, cursor);
    composite.Append(put.release());
    return true;
}

bool PdfTextBlock::HandOverWordGap(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextPosition caret = cursor.caret;
    const PdfTextParagraph* paragraph = GetParagraph(caret.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(caret.line) : nullptr;
    // Numbers between glyphs matter inside a run only, and while layout is deferred the gap is not
    // handed over.
    if (!line || m_layoutDeferred || line->GetPositionKind(caret.run, caret.character) != 2)
        return false;
    // The glyph the deletion takes and the one before it, which stays.
    PdfTextPosition taken = caret;
    PdfTextPosition kept = caret;
    // The caret stands after the glyph it names. Backspace at character 4 takes glyph 4 and keeps
    // 3; a forward delete there takes 5 and keeps 4.
    if (forward)
        taken.character += 1;
    else
        kept.character -= 1;
    const float gap = kept.character >= 0 ? WordGapAfter(taken) : 0;
    // Nothing to hand over when the deleted glyph has no gap. If the glyph before has one already,
    // the words stay apart by that.
    if (gap == 0 || WordGapAfter(kept) != 0)
        return false;
    const std::vector<PdfGlyphItem> glyphs = line->GetRun(caret.run)->GetGlyphRun().glyphs;
    if (static_cast<size_t>(kept.character) >= glyphs.size())
        return false;
    return SetGlyphAdjustment(cursor, kept, glyphs[static_cast<size_t>(kept.character)].adjustment + gap, composite);
}

void PdfTextBlock::KeepWidth(const PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    // Typed text wraps inside the width the text has: a paragraph of several lines, or a line
    // that already runs past the page's edge, takes its box as its frame. A single line inside
    // the page may still grow up to the page's edge (the paragraph's own rule).
    if (HasArea(m_fixedRect) || !HasArea(m_bbox) || !m_page || m_holder || m_layoutDeferred)
        return;
    const PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph);
    if (!paragraph)
        return;
    // One unit short of the text frame's width already counts as past the page.
    const bool pastPage = m_bbox.x1 > m_page->GetTextFrameSize(GetFrame()).width - 1;
    if (paragraph->GetLineCount() < 2 && !pastPage)
        return;
    std::unique_ptr<PdfTextSetBlockFixedRectCmd> command(new PdfTextSetBlockFixedRectCmd(this));
    // Read before DoSetBlockFixedRect changes it, for undo.
    const PdfRect old = m_fixedRect;
    const PdfRect frame = m_bbox;
    if (!DoSetBlockFixedRect(this, frame))
        return;
    command->oldRect = old;
    command->newRect = frame;
    composite.Append(command.release());
}

bool PdfTextBlock::ApplyInsertTextLines(PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& pieces,
                                        PdfCompositeUndoRedoCmd& composite, bool* complete)
{
    // Two answers: the return value says whether the block changed in some way, complete whether
    // the pieces went in. Deleting a selection and then failing to type gives true and false.
    if (complete)
        *complete = false;
    if (m_clippedAway)
        return false;
    // A cursor that has no style yet types in the style of the text it stands in.
    const PdfTextStyle& style = cursor.style;
    // "No style" means no font name, no size and none of the flags; the colour alone does not
    // count as a style.
    if (style.fontName.empty() && !(style.fontSize > 0) && !style.bold && !style.italic && !style.underline &&
        !style.strikethrough && !style.superscript && !style.subscript) {
        if (const PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph))
            paragraph->SetCaretAt(cursor, cursor.caret);
    }
    // A character no font shows is not typed half: nothing changes.
    if (!CanShowAll(cursor, pieces))
        return false;
    // The gaps around the selection are measured from here on, before the deletion, because their
    // positions name glyphs that are about to go.
    const PdfTextCursor before = cursor;
    const size_t first = composite.GetCount();
    const bool selection = HasValidSelection(cursor);
    const float gap = selection ? WordGapAfter(cursor.selectionEnd) : 0;
    float gapWidth = WordGapWidth(cursor.selectionEnd, gap);
    // A selection that ends its line ends a word there: the reflow may bring the next line's
    // first word up behind the typed text, which must stay apart from it.
    if (selection && gapWidth == 0)
        gapWidth = LineEndWordSpace(cursor.selectionEnd);
    // A gap the content left between the selection's last glyph and the next run.
    if (selection && gapWidth == 0) {
        const PdfTextParagraph* paragraph = GetParagraph(cursor.selectionEnd.paragraph);
        const PdfTextLine* line = paragraph ? paragraph->GetLine(cursor.selectionEnd.line) : nullptr;
        const PdfPageText* run = line ? line->GetRun(cursor.selectionEnd.run) : nullptr;
        // Applies when the selection ends with its run's last glyph; further inside, a gap would
        // be a TJ number and was read above.
        if (run && cursor.selectionEnd.character + 1 == run->GetCharCount()) {
            const float apart = line->GetWordGapAfter(cursor.selectionEnd.run, cursor.selectionEnd.character);
            gapWidth = std::isfinite(apart) && apart > 0 ? apart : 0;
        }
    }
    PdfTextPosition glyphBefore;
    float gapBefore = selection ? WordGapBeforeSelection(cursor, glyphBefore) : 0;
    bool changed = ApplyDeleteSelectedText(cursor, composite);
    // Typed text goes on at the end of the run before the hole, which would push that gap
    // between the typed glyphs and the rest of the line: it closes here and opens again after
    // the glyph before once the text is in.
    if (changed && gapBefore > 0) {
        PdfTextParagraph* paragraph = GetParagraph(glyphBefore.paragraph);
        const PdfTextLine* line = paragraph ? paragraph->GetLine(glyphBefore.line) : nullptr;
        // The gap can be closed only when the deletion left the caret exactly on the glyph before
        // it, still at a run's end. Otherwise gapBefore is cleared, so that it is not opened a
        // second time further down.
        const bool atGap = line && cursor.caret.paragraph == glyphBefore.paragraph &&
                           cursor.caret.line == glyphBefore.line && cursor.caret.run == glyphBefore.run &&
                           cursor.caret.character == glyphBefore.character &&
                           line->GetPositionKind(glyphBefore.run, glyphBefore.character) == 3;
        if (!atGap || !paragraph->TranslateLineTexts(glyphBefore, glyphBefore.run + 1, composite, -gapBefore, 0))
            gapBefore = 0;
    }
    // New text starts at the caret's rectangle, which a caller may not have placed.
    PlaceCaret(cursor);
    // Before the typing, so that the new text already wraps within this frame.
    KeepWidth(cursor, composite);
    bool placed = true;
    if (PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph)) {
        // The pieces go in one after the other at the caret the previous one left. A piece that
        // fails does not stop the next, but it does clear placed.
        for (const std::vector<uint32_t>& piece : pieces) {
            if (piece.empty())
                continue;
            const bool inserted = paragraph->InsertCodePoints(cursor, piece, composite);
            changed = changed || inserted;
            placed = placed && inserted;
        }
    } else {
        placed = false;
    }
    if (complete)
        *complete = placed;
    // The gap behind the typed text comes first, while the caret still marks its last glyph.
    if (changed && placed && (gap != 0 || gapWidth > 0))
        KeepWordGap(cursor, gap, gapWidth, composite);
    if (changed && placed && gapBefore > 0)
        KeepWordGapBefore(cursor, glyphBefore, gapBefore, composite);
    if (changed) {
        // After plain typing the paragraph boxes are taken as current. A deleted selection may
        // have touched several paragraphs, so their boxes are computed again.
        ApplyAdjustParagraphs(cursor, before, composite, !selection);
        KeepCursorBefore(composite, first, before);
    }
    return changed;
}

bool PdfTextBlock::ApplyInsertChar(PdfTextCursor& cursor, uint32_t codePoint, PdfCompositeUndoRedoCmd& composite)
{
    return ApplyInsertTextLines(cursor, {{codePoint}}, composite);
}

bool PdfTextBlock::ApplyDeleteSelectedText(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    if (!HasValidSelection(cursor))
        return false;
    const PdfTextPosition start = cursor.selectionStart;
    const PdfTextPosition end = cursor.selectionEnd;
    const int s = start.paragraph;
    const int e = end.paragraph;
    PdfTextParagraph* first = m_paragraphs[static_cast<size_t>(s)];
    // The caret ends before the first deleted character.
    PdfTextCursor copy = cursor;
    copy.caret = start;
    copy.caret.paragraph = s;
    // A selection start names its first glyph, while a caret names the glyph it follows. Selecting
    // characters 3 to 5 therefore leaves the caret on character 2, or at the paragraph's start
    // when nothing lies to the left.
    if (!first->MoveCaretLeft(copy))
        first->SetCaretAtStart(copy);
    copy.caret.paragraph = s;
    bool changed = false;
    if (s == e) {
        if (first->DeleteTexts(start, end, composite)) {
            changed = true;
            // The line the caret was to stand in may have gone with its text.
            if (!first->GetLine(copy.caret.line))
                first->SetCaretAtEnd(copy);
            else if (first->IsEmpty())
                first->SetCaretAtStart(copy);
        }
    } else {
        std::vector<int> removed;
        bool join = false;
        // Across paragraphs the first loses its tail, those in between go whole and the last loses
        // its head. For a selection from paragraph 1 to 4, paragraphs 2 and 3 are removed, and 4
        // as well if it was selected to its end.
        if (first->DeleteTexts(start, first->GetEndPosition(s), composite)) {
            changed = true;
            if (!first->GetLine(copy.caret.line))
                first->SetCaretAtEnd(copy);
        }
        for (int i = s + 1; i < e; ++i)
            removed.push_back(i);
        PdfTextParagraph* last = m_paragraphs[static_cast<size_t>(e)];
        if (Key(end) == Key(last->GetEndPosition(e)) || last->IsEmpty())
            removed.push_back(e);
        else if (last->DeleteTexts(last->GetStartPosition(e), end, composite))
            join = true;
        // From the highest index down, so that a removal does not shift those still to come.
        for (auto i = removed.rbegin(); i != removed.rend(); ++i)
            changed = ApplyRemoveParagraph(*i, composite) || changed;
        if (join) {
            // What is left of the last paragraph follows the first.
            cursor.caret.paragraph = s;
            // With the paragraphs in between gone, the last one now lies directly below the first,
            // where ApplyJoinNextParagraph expects it. The caller's cursor marks the joint; the
            // copy keeps the final caret.
            first->SetCaretAtEnd(cursor);
            cursor.caret.paragraph = s;
            changed = ApplyJoinNextParagraph(cursor, composite) || changed;
        }
    }
    cursor.caret = copy.caret;
    cursor.caretRect = copy.caretRect;
    cursor.style = copy.style;
    cursor.findMatch = copy.findMatch;
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    // The caret stands where the selection began: past the word gap before it.
    cursor.PassGap(changed ? WordGapAfter(cursor.caret) : 0);
    if (changed)
        PlaceCaret(cursor);
    return changed;
}

bool PdfTextBlock::ApplyDeleteSelection(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    // An unusable selection is cleared, so the next edit does not meet it again.
    if (!HasValidSelection(cursor)) {
        cursor.selectionStart = PdfTextPosition();
        cursor.selectionEnd = PdfTextPosition();
        cursor.selectionRects.clear();
        cursor.selectionCodePoints.clear();
        return false;
    }
    const PdfTextCursor before = cursor;
    const size_t first = composite.GetCount();
    if (!ApplyDeleteSelectedText(cursor, composite))
        return false;
    ApplyAdjustParagraphs(cursor, before, composite);
    KeepCursorBefore(composite, first, before);
    return true;
}

bool PdfTextBlock::ApplyDeleteChar(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite)
{
    // With a selection set, Delete and Backspace do the same, and the direction is not used.
    if (cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet())
        return ApplyDeleteSelection(cursor, composite);
    const int p = cursor.caret.paragraph;
    PdfTextParagraph* paragraph = GetParagraph(p);
    if (!paragraph)
        return false;
    const PdfTextCursor before = cursor;
    const size_t first = composite.GetCount();
    // TeX parts words by TJ numbers: deleting a word's last letter must not join it to the next.
    const bool handedOver = HandOverWordGap(cursor, forward, composite);
    if (paragraph->DeleteAtCaret(cursor, forward, composite)) {
        // Back over a word's first letter the caret stays past the gap before it; where the
        // deleted letter's gap went to the letter before, the caret is at that word's end.
        if (!forward) {
            cursor.PassGap(handedOver ? 0 : WordGapAfter(cursor.caret));
            PlaceCaret(cursor);
        }
        ApplyAdjustParagraphs(cursor, before, composite);
        KeepCursorBefore(composite, first, before);
        return true;
    }
    // At the paragraph's edge the neighbour joins it.
    if (forward && paragraph->IsAtEnd(cursor.caret) && p + 1 < GetParagraphCount()) {
        if (ApplyJoinNextParagraph(cursor, composite)) {
            ApplyAdjustParagraphs(cursor, before, composite);
            KeepCursorBefore(composite, first, before);
            return true;
        }
    } else if (!forward && paragraph->IsAtStart(cursor.caret) && p > 0) {
        cursor.caret.paragraph = p - 1;
        m_paragraphs[static_cast<size_t>(p - 1)]->SetCaretAtEnd(cursor);
        cursor.caret.paragraph = p - 1;
        if (ApplyJoinNextParagraph(cursor, composite)) {
            ApplyAdjustParagraphs(cursor, before, composite);
            KeepCursorBefore(composite, first, before);
            return true;
        }
    }
    cursor = before;
    return false;
}

bool PdfTextBlock::ApplyJoinNextParagraph(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    const int p = cursor.caret.paragraph;
    PdfTextParagraph* upper = GetParagraph(p);
    PdfTextParagraph* lower = GetParagraph(p + 1);
    if (!upper || !lower || !upper->GetLine(cursor.caret.line))
        return false;
    // Taken before text moves: the end of the upper paragraph is where the joined text is to
    // start.
    const PdfPoint end = upper->GetEndPoint();
    // With no text to move, joining is just the removal of the empty paragraph.
    if (lower->IsEmpty())
        return ApplyRemoveParagraph(p + 1, composite);
    // The alignments are made equal while the lower text still is a paragraph of its own. The
    // scratch cursor keeps the caller's caret out of it.
    if (lower->alignment != upper->alignment) {
        PdfTextCursor scratch = cursor;
        lower->SetAlignment(scratch, lower->GetStartPosition(p + 1), upper->alignment, composite);
    }
    std::unique_ptr<PdfTextMoveParagraphTextsCmd> move(new PdfTextMoveParagraphTextsCmd(this));
    move->sourceStart = lower->GetStartPosition(p + 1);
    move->sourceEnd = lower->GetEndPosition(p + 1);
    // The text goes in behind the caret's run. In an empty line, where the run is -2, that is
    // place 0.
    move->destination =
        PdfTextPosition{p, cursor.caret.line, cursor.caret.run == -2 ? 0 : cursor.caret.run + 1, -1};
    if (!DoMoveParagraphTexts(this, move->sourceStart, move->sourceEnd, move->destination))
        return false;
    const PdfTextPosition destination = move->destination;
    composite.Append(move.release());
    // The joined text keeps the spacing of its lines; recorded, so that undo gives it back.
    if (upper->lineGap == 0 && lower->lineGap != 0) {
        std::unique_ptr<PdfTextLineGapCmd> gap(new PdfTextLineGapCmd(this));
        gap->paragraph = p;
        // Both gaps are read before DoSetLineGap changes the upper one.
        gap->oldGap = upper->lineGap;
        gap->newGap = lower->lineGap;
        if (DoSetLineGap(this, p, lower->lineGap))
            composite.Append(gap.release());
    }
    upper->MoveTextsToPoint(cursor, PdfTextPosition{p, destination.line, destination.run, 0}, composite, end);
    // The lower paragraph has given up its text and goes last. Its command follows the move in the
    // composite, so undo brings the paragraph back before the text returns to it.
    ApplyRemoveParagraph(p + 1, composite);
    return true;
}

bool PdfTextBlock::ApplyInsertParagraph(PdfTextCursor& cursor, int index, int alignment,
                                        PdfCompositeUndoRedoCmd& composite, const PdfRect& rect, float paragraphGap,
                                        float lineGap, float indent)
{
    std::unique_ptr<PdfTextParagraph> paragraph(new PdfTextParagraph(this));
    // Place and settings are complete before the paragraph enters the block, so a refused
    // insertion has nothing to reset.
    paragraph->GetLine(0)->SetEmptyRect(rect);
    paragraph->UpdateBBox();
    paragraph->paragraphGap = paragraphGap;
    paragraph->lineGap = lineGap;
    paragraph->indent = indent;
    paragraph->alignment = alignment;
    if (!DoInsertParagraph(this, index, paragraph))
        return false;
    cursor.caret = PdfTextPosition{index, 0, -2, -2};
    PlaceCaret(cursor);
    // Kind 1 holds nothing for now: the block owns the paragraph until an undo takes it out.
    composite.Append(new PdfTextAddDeleteParagraphCmd(this, 1, index));
    return true;
}

bool PdfTextBlock::ApplyRemoveParagraph(int index, PdfCompositeUndoRedoCmd& composite)
{
    // A block keeps one paragraph.
    if (GetParagraphCount() < 2 || !GetParagraph(index))
        return false;
    std::unique_ptr<PdfTextAddDeleteParagraphCmd> command(new PdfTextAddDeleteParagraphCmd(this, 0, index));
    std::unique_ptr<PdfTextParagraph> removed = DoRemoveParagraph(this, index);
    if (!removed)
        return false;
    // From here on the command owns the paragraph, together with what it contains.
    command->Hold(std::move(removed));
    composite.Append(command.release());
    return true;
}

bool PdfTextBlock::ApplyLineBreak(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    if (m_clippedAway || !GetParagraph(cursor.caret.paragraph))
        return false;
    const PdfTextCursor before = cursor;
    const size_t first = composite.GetCount();
    // A selection is replaced by the break, so index and paragraph are read after its deletion.
    bool changed = ApplyDeleteSelectedText(cursor, composite);
    const int index = cursor.caret.paragraph;
    PdfTextParagraph* paragraph = GetParagraph(index);
    if (paragraph && paragraph->GetLine(cursor.caret.line)) {
        const PdfTextPosition caret = cursor.caret;
        const bool atStart = paragraph->IsAtStart(caret);
        // At either edge no text needs to move: an empty paragraph goes in above or below. An
        // empty paragraph is at its start and its end at once, and there the start wins.
        if (atStart || paragraph->IsAtEnd(caret)) {
            const PdfRect rect = GetNewLineRect(cursor, *paragraph);
            // The new paragraph's gap above is the line gap of the one it comes from.
            const bool added = ApplyInsertParagraph(cursor, atStart ? index : index + 1, paragraph->alignment,
                                                    composite, rect, paragraph->lineGap, paragraph->lineGap,
                                                    paragraph->indent);
            if (added && atStart) {
                // The caret stays before the text it stood in.
                cursor.caret = paragraph->GetStartPosition(index + 1);
                if (!paragraph->IsEmpty())
                    cursor.caret.character = -2;
                PlaceCaret(cursor);
            }
            changed = added || changed;
        } else {
            changed = ApplySplitParagraph(cursor, composite) || changed;
        }
    }
    if (changed) {
        // One restacking after both the deletion and the break, so the paragraphs are placed once
        // for the whole step.
        ApplyAdjustParagraphs(cursor, before, composite);
        KeepCursorBefore(composite, first, before);
    }
    return changed;
}

bool PdfTextBlock::ApplySplitParagraph(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    const int p = cursor.caret.paragraph;
    PdfTextParagraph* paragraph = GetParagraph(p);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(cursor.caret.line) : nullptr;
    if (!line)
        return false;
    const PdfTextPosition caret = cursor.caret;
    // The insertion moves the caret into the new paragraph. That happens on a copy, so the
    // caller's cursor still marks the split if the method ends early.
    PdfTextCursor copy = cursor;
    const PdfRect rect = GetNewLineRect(cursor, *paragraph);
    if (!ApplyInsertParagraph(copy, p + 1, paragraph->alignment, composite, rect, paragraph->lineGap,
                              paragraph->lineGap, paragraph->indent))
        return false;
    // Where the text that goes down starts.
    const int kind = line->IsEmpty() ? 1 : line->GetPositionKind(caret.run, caret.character);
    int splitLine = caret.line;
    int splitRun = 0;
    if (kind == 4) {
        splitLine = caret.line + 1;
    } else if (kind == 3) {
        splitRun = caret.run + 1;
    } else if (kind == 2) {
        // From here on the early exits return true: the new paragraph is already in the block and
        // in the composite, so the caller has to restack and record.
        if (!paragraph->SplitText(caret, composite))
            return true;
        splitRun = caret.run + 1;
    } else if (kind != 1) {
        return true;
    }
    const int lastLine = paragraph->GetLineCount() - 1;
    // The caret ended the last line, so nothing is left to go down.
    if (splitLine > lastLine)
        return true;
    std::unique_ptr<PdfTextMoveParagraphTextsCmd> move(new PdfTextMoveParagraphTextsCmd(this));
    // Takes the rest of the split line and the lines after it, up to the last run of the
    // paragraph.
    move->sourceStart = PdfTextPosition{p, splitLine, splitRun, -1};
    move->sourceEnd = PdfTextPosition{p, lastLine, paragraph->GetLine(lastLine)->GetRunCount() - 1, -1};
    move->destination = PdfTextPosition{p + 1, 0, 0, -1};
    if (!DoMoveParagraphTexts(this, move->sourceStart, move->sourceEnd, move->destination))
        return true;
    composite.Append(move.release());
    // A centred or right-aligned line that lost its tail stands anew.
    if (paragraph->alignment == 1 || paragraph->alignment == 2) {
        const PdfRect frame = HasArea(m_fixedRect) ? m_fixedRect : m_bbox;
        const PdfTextLine* last = paragraph->GetLastLine();
        const float w = std::fabs(last->GetBBox().x1 - last->GetBBox().x0);
        // With a frame from 100 to 300 and 60 left of the line, centring puts it at (200 - 60) / 2
        // + 100 = 170 and right alignment at 300 - 60 = 240.
        const float x = paragraph->alignment == 1 ? (std::fabs(frame.x1 - frame.x0) - w) * 0.5f + frame.x0
                                                  : frame.x1 - w;
        paragraph->MoveTextsToPoint(copy, PdfTextPosition{p, paragraph->GetLineCount() - 1, 0, 0}, composite,
                                    PdfPoint{x, last->GetOrigin().y});
    }
    PdfTextParagraph* below = m_paragraphs[static_cast<size_t>(p + 1)];
    copy.caret = PdfTextPosition{p + 1, 0, 0, -2};
    below->SetCaretAtStart(copy);
    // The scratch cursor's results are copied member by member; the rest of the caller's cursor
    // stays.
    cursor.caret = copy.caret;
    cursor.caret.paragraph = p + 1;
    cursor.style = copy.style;
    cursor.selectionStart = copy.selectionStart;
    cursor.selectionEnd = copy.selectionEnd;
    // The new paragraph's first line starts where a new line of the paragraph would.
    below->MoveTextsToPoint(cursor, PdfTextPosition{p + 1, 0, 0, 0}, composite, PdfPoint{rect.x0, rect.y0});
    return true;
}

void PdfTextBlock::MoveTextInRectTo(PdfTextBlock& target, const PdfRect& rect, bool wholeRuns)
{
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        if (!Meets(paragraph->GetBBox(), rect))
            continue;
        // Made when the first covered text is found, so each paragraph gives at most one to the
        // target, and its lines stay lines.
        std::unique_ptr<PdfTextParagraph> taken;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            PdfTextLine* line = paragraph->GetLine(l);
            std::unique_ptr<PdfTextLine> takenLine;
            int r = 0;
            while (r < line->GetRunCount()) {
                const PdfPageText* run = line->GetRun(r);
                const int count = run->GetCharCount();
                int first = 0;
                // Finds the first character the rectangle covers. A run without one is passed
                // over.
                while (first < count && !PdfPageText::Covers(rect, run->GetCharBox(first)))
                    ++first;
                if (first == count) {
                    ++r;
                    continue;
                }
                // One covered character is enough to take the run whole. r stays, because taking
                // the run brings the next one to its index.
                if (wholeRuns) {
                    if (!takenLine)
                        takenLine.reset(new PdfTextLine());
                    takenLine->AppendRun(line->TakeRun(r));
                    continue;
                }
                if (first > 0) {
                    // The characters before the covered ones stay; the rest is met next round.
                    line->SplitRun(r, first - 1);
                    ++r;
                    continue;
                }
                int last = 0;
                while (last + 1 < count && PdfPageText::Covers(rect, run->GetCharBox(last + 1)))
                    ++last;
                // A run that cannot be cut after its covered part stays where it is.
                if (last + 1 < count && !line->SplitRun(r, last)) {
                    ++r;
                    continue;
                }
                if (!takenLine)
                    takenLine.reset(new PdfTextLine());
                takenLine->AppendRun(line->TakeRun(r));
            }
            if (!takenLine)
                continue;
            takenLine->UpdateBBox();
            line->UpdateBBox();
            if (!taken)
                taken.reset(new PdfTextParagraph());
            taken->AppendLine(takenLine.release());
        }
        // Emptied lines are dropped after the loop, because removing them inside it would shift
        // the index l.
        paragraph->RemoveEmptyLines();
        paragraph->UpdateBBox();
        if (taken && !taken->IsEmpty())
            target.AppendParagraph(taken.release());
    }
    UpdateBBox();
    if (target.IsEmpty())
        return;
    target.UpdateBBox();
    // Two or more paragraphs get their own box as frame, which gives the new block a width to wrap
    // in.
    if (target.GetParagraphCount() >= 2 && !HasArea(target.m_fixedRect))
        target.m_fixedRect = target.m_bbox;
}

// ---------------------------------------------------------------------------------------------
// Deleting, selecting, caret moves and styles

int PdfTextBlock::GetCharCount() const
{
    int count = 0;
    for (const PdfTextParagraph* paragraph : m_paragraphs) {
        for (int l = 0; l < paragraph->GetLineCount(); ++l)
            count += paragraph->GetLine(l)->GetCharCount();
    }
    return m_deleted ? 0 : count;
}

void PdfTextBlock::DeferLayout(PdfTextCursor& cursor, bool deferred)
{
    if (m_layoutDeferred == deferred)
        return;
    // Changed before the restacking below, which returns at once while the flag is set.
    m_layoutDeferred = deferred;
    if (deferred)
        return;
    // One restacking makes up for those left out. Its command goes into a composite that is thrown
    // away, so this move is no undo step.
    PdfCompositeUndoRedoCmd discarded;
    ApplyAdjustParagraphs(cursor, cursor, discarded);
}

void PdfTextBlock::SetFixedRectUnrecorded(const PdfRect& rect)
{
    // Appends no command, unlike ApplyFixedRect, and neither moves nor reflows the text.
    DoSetBlockFixedRect(this, rect);
}

void PdfTextBlock::UpdateSelection(PdfTextCursor& cursor, const PdfPoint& from, const PdfPoint& to) const
{
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    m_selector->SelectBetween(cursor, from, to);
}

bool PdfTextBlock::MoveCursor(PdfTextCursor& cursor, int direction) const
{
    const int index = cursor.caret.paragraph;
    const PdfTextParagraph* paragraph = GetParagraph(index);
    const PdfTextPosition& caret = cursor.caret;
    const PdfTextLine* line = paragraph ? paragraph->GetLine(caret.line) : nullptr;
    if (!line || line->GetPositionKind(caret.run, caret.character) == 0)
        return false;
    // On a scratch copy: a move that fails leaves the cursor as it was.
    PdfTextCursor moved = cursor;
    const PdfRect& rect = cursor.caretRect;
    // The column for a move up or down: the left edge at the start of a line, otherwise the middle
    // of the caret rectangle, so 103 for one from 100 to 106.
    const float x = paragraph->IsLineStart(caret) ? rect.x0 : rect.x0 + std::fabs(rect.x1 - rect.x0) * 0.5f;
    const PdfTextParagraph* above = GetParagraph(index - 1);
    const PdfTextParagraph* below = GetParagraph(index + 1);
    bool done = false;
    // The directions: 0 back, 1 up, 2 forward, 3 down. A move stays within the paragraph where it
    // can and crosses to the neighbour at its edge; at the block's own edge nothing happens and
    // false comes back.
    switch (direction) {
    case 0:
        if (!paragraph->IsAtStart(caret)) {
            done = paragraph->MoveCaret(moved, 0);
        } else if (above) {
            moved.caret.paragraph = index - 1;
            done = above->SetCaretAtEnd(moved);
        }
        break;
    case 2:
        if (!paragraph->IsAtEnd(caret)) {
            done = paragraph->MoveCaret(moved, 2);
        } else if (below) {
            moved.caret.paragraph = index + 1;
            done = below->SetCaretAtStart(moved);
        }
        break;
    case 1:
        if (!paragraph->IsFirstLine(caret)) {
            done = paragraph->MoveCaret(moved, 1);
        } else if (above && std::isfinite(x)) {
            // Onto the last line of the paragraph above.
            moved.caret.paragraph = index - 1;
            // The bottom edge of the paragraph above aims at its last line, as the top edge in
            // case 3 aims at the first line of the one below.
            done = above->SetCaretAtPos(moved, PdfPoint{x, above->GetBBox().y0});
        }
        break;
    case 3:
        if (!paragraph->IsLastLine(caret)) {
            done = paragraph->MoveCaret(moved, 3);
        } else if (below && std::isfinite(x)) {
            // Onto the first line of the paragraph below.
            moved.caret.paragraph = index + 1;
            done = below->SetCaretAtPos(moved, PdfPoint{x, below->GetBBox().y1});
        }
        break;
    default:
        break;
    }
    if (done)
        cursor = moved;
    return done;
}

bool PdfTextBlock::HasStyleSelection(const PdfTextCursor& cursor) const
{
    const PdfTextPosition& start = cursor.selectionStart;
    const PdfTextPosition& end = cursor.selectionEnd;
    // Looser than HasValidSelection: a reversed selection passes here, and StyleSelection turns it
    // away when its paragraphs are out of order.
    return start.IsSet() && end.IsSet() && start.paragraph >= 0 && start.paragraph < GetParagraphCount() &&
           end.paragraph < GetParagraphCount();
}

template <typename Style, typename Keep>
bool PdfTextBlock::StyleSelection(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, bool restack,
                                  Style style, Keep keep)
{
    // Without a selection the value goes into the cursor's style, for the next typed text. The
    // content is unchanged, hence false.
    if (!HasStyleSelection(cursor)) {
        keep(cursor.style);
        return false;
    }
    PdfTextCursor before;
    // The copy is needed for the restacking command alone, so it is skipped for settings that do
    // not move text.
    if (restack)
        before = cursor;
    const PdfTextPosition start = cursor.selectionStart;
    const PdfTextPosition end = cursor.selectionEnd;
    bool changed = false;
    // The style functor gets one paragraph at a time, since a range handed to a paragraph must lie
    // within it.
    if (start.paragraph == end.paragraph) {
        changed = style(*GetParagraph(start.paragraph), start, end);
    } else if (end.paragraph < start.paragraph) {
        return false;
    } else {
        // A paragraph's splits move the selection's end within it: read it again every time.
        for (int i = start.paragraph; i <= cursor.selectionEnd.paragraph && i < GetParagraphCount(); ++i) {
            PdfTextParagraph& paragraph = *GetParagraph(i);
            const PdfTextPosition from = i == start.paragraph ? cursor.selectionStart : paragraph.GetStartPosition(i);
            const PdfTextPosition to = i == cursor.selectionEnd.paragraph ? cursor.selectionEnd
                                                                          : paragraph.GetEndPosition(i);
            if (style(paragraph, from, to))
                changed = true;
        }
    }
    if (!changed)
        return false;
    if (restack)
        ApplyAdjustParagraphs(cursor, before, composite);
    // The caret stands at the selection's start, on text that now wears the value: what is typed
    // there next wears it too.
    keep(cursor.style);
    return true;
}

namespace {

bool Finite(float v)
{
    return std::isfinite(v);
}

float Channel(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

using Range = const PdfTextPosition&;

} // namespace

bool PdfTextBlock::ApplyFont(PdfTextCursor& cursor, const std::string& name, uint64_t fontValue,
                             const std::string& third, PdfCompositeUndoRedoCmd& composite)
{
    // Restacks, because another font changes the measure of the text. Colour, underline and
    // strikethrough pass false here: they leave the paragraphs where they are.
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetFontName(cursor, s, e, name, fontValue, third, composite); },
        [&](PdfTextStyle& style) {
            style.fontName = name;
            style.secondFontName = name;
            style.fontAttributes = fontValue;
            style.thirdFontName = third;
        });
}

bool PdfTextBlock::ApplyFontName(PdfTextCursor& cursor, const std::string& name, PdfCompositeUndoRedoCmd& composite)
{
    return ApplyFont(cursor, name, 0, std::string(), composite);
}

bool PdfTextBlock::ApplyFontSize(PdfTextCursor& cursor, float size, PdfCompositeUndoRedoCmd& composite)
{
    // Refused before the cursor too: the next typed run would carry it into the content.
    if (!(size > 0) || !Finite(size))
        return false;
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetFontSize(cursor, s, e, size, composite); },
        [&](PdfTextStyle& style) { style.fontSize = size; });
}

bool PdfTextBlock::ApplyFontColor(PdfTextCursor& cursor, float r, float g, float b, PdfCompositeUndoRedoCmd& composite)
{
    // Non-finite components are refused, while finite ones outside 0 to 1 are drawn in: 1.5
    // becomes 1.
    if (!Finite(r) || !Finite(g) || !Finite(b))
        return false;
    const float rgb[3] = {Channel(r), Channel(g), Channel(b)};
    return StyleSelection(
        cursor, composite, false,
        [&](PdfTextParagraph& p, Range s, Range e) {
            return p.SetFontColor(cursor, s, e, rgb[0], rgb[1], rgb[2], composite);
        },
        [&](PdfTextStyle& style) { std::copy(rgb, rgb + 3, style.color); });
}

bool PdfTextBlock::ApplyUnderline(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite)
{
    return StyleSelection(
        cursor, composite, false,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetUnderline(cursor, s, e, on, composite); },
        [&](PdfTextStyle& style) { style.underline = on; });
}

bool PdfTextBlock::ApplyStrikethrough(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite)
{
    return StyleSelection(
        cursor, composite, false,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetStrikethrough(cursor, s, e, on, composite); },
        [&](PdfTextStyle& style) { style.strikethrough = on; });
}

bool PdfTextBlock::ApplyBold(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite)
{
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetBold(cursor, s, e, on, composite); },
        [&](PdfTextStyle& style) { style.bold = on; });
}

bool PdfTextBlock::ApplyItalic(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite)
{
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetItalic(cursor, s, e, on, composite); },
        [&](PdfTextStyle& style) { style.italic = on; });
}

// Either script clears the other.
bool PdfTextBlock::ApplySuperscript(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite)
{
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetSuperscript(cursor, s, e, on, composite); },
        [&](PdfTextStyle& style) {
            style.superscript = on;
            style.subscript = false;
        });
}

bool PdfTextBlock::ApplySubscript(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite)
{
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetSubscript(cursor, s, e, on, composite); },
        [&](PdfTextStyle& style) {
            style.subscript = on;
            style.superscript = false;
        });
}

bool PdfTextBlock::ApplyCharScale(PdfTextCursor& cursor, float scale, PdfCompositeUndoRedoCmd& composite)
{
    // The negated test refuses zero, negative and NaN scales, before the cursor's style could take
    // them on.
    if (!(scale > 0) || !Finite(scale))
        return false;
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetCharScale(cursor, s, e, scale, composite); },
        [&](PdfTextStyle& style) { style.charScale = scale; });
}

bool PdfTextBlock::ApplyCharSpacing(PdfTextCursor& cursor, float spacing, PdfCompositeUndoRedoCmd& composite)
{
    // Zero and negative spacing are allowed; a negative value sets the characters closer together.
    if (!Finite(spacing))
        return false;
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetCharSpacing(cursor, s, e, spacing, composite); },
        [&](PdfTextStyle& style) { style.charSpacing = spacing; });
}

bool PdfTextBlock::ApplyTextStyle(PdfTextCursor& cursor, const PdfTextStyle& style, PdfCompositeUndoRedoCmd& composite)
{
    // Each member stands on its own: one that changes nothing does not stop the others.
    ApplyFontColor(cursor, style.color[0], style.color[1], style.color[2], composite);
    ApplyUnderline(cursor, style.underline, composite);
    ApplyStrikethrough(cursor, style.strikethrough, composite);
    ApplyFont(cursor, style.fontName, style.fontAttributes, style.thirdFontName, composite);
    ApplyFontSize(cursor, style.fontSize, composite);
    ApplyBold(cursor, style.bold, composite);
    ApplyItalic(cursor, style.italic, composite);
    ApplySuperscript(cursor, style.superscript, composite);
    ApplySubscript(cursor, style.subscript, composite);
    ApplyCharScale(cursor, style.charScale, composite);
    ApplyCharSpacing(cursor, style.charSpacing, composite);
    ApplyLineGap(cursor, style.lineGap, composite);
    ApplyParagraphGap(cursor, style.paragraphGap, composite);
    ApplyAlignment(cursor, style.alignment, composite);
    return true;
}

template <typename Setting>
bool PdfTextBlock::SetParagraphs(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, Setting setting)
{
    // Paragraph settings apply whole: to the caret's paragraph, or to those the selection touches,
    // however little of them is selected.
    int first = cursor.caret.paragraph;
    int last = first;
    if (cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet()) {
        first = cursor.selectionStart.paragraph;
        last = cursor.selectionEnd.paragraph;
    }
    // With an end before the start the loop below does not run, and nothing changes.
    if (first < 0 || first >= GetParagraphCount() || last >= GetParagraphCount())
        return false;
    const PdfTextCursor before = cursor;
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        PdfTextParagraph& paragraph = *GetParagraph(i);
        if (setting(paragraph, i, paragraph.GetStartPosition(i)))
            changed = true;
    }
    // One restacking for the whole range, after the last paragraph has its new setting.
    if (changed)
        ApplyAdjustParagraphs(cursor, before, composite);
    return changed;
}

bool PdfTextBlock::ApplyIndent(PdfTextCursor& cursor, float delta, PdfCompositeUndoRedoCmd& composite)
{
    if (!Finite(delta))
        return false;
    return SetParagraphs(cursor, composite, [&](PdfTextParagraph& p, int, const PdfTextPosition& first) {
        return p.SetIndent(cursor, first, composite, delta);
    });
}

bool PdfTextBlock::ApplyAlignment(PdfTextCursor& cursor, int alignment, PdfCompositeUndoRedoCmd& composite)
{
    // The numbers are the paragraph's own: 0 left, 1 centre, 2 right. They differ from those of
    // PdfRichTextStyle, where 1 and 2 are the other way round.
    if (alignment < 0 || alignment > 2)
        return false;
    return SetParagraphs(cursor, composite, [&](PdfTextParagraph& p, int, const PdfTextPosition& first) {
        return p.SetAlignment(cursor, first, alignment, composite);
    });
}

bool PdfTextBlock::ApplyLineGap(PdfTextCursor& cursor, float gap, PdfCompositeUndoRedoCmd& composite)
{
    if (!Finite(gap))
        return false;
    // The gap setters name the paragraph by index, while indent and alignment start from its first
    // position.
    return SetParagraphs(cursor, composite, [&](PdfTextParagraph& p, int index, const PdfTextPosition&) {
        return p.SetLineGap(cursor, index, composite, gap);
    });
}

bool PdfTextBlock::ApplyParagraphGap(PdfTextCursor& cursor, float gap, PdfCompositeUndoRedoCmd& composite)
{
    if (!Finite(gap))
        return false;
    return SetParagraphs(cursor, composite, [&](PdfTextParagraph& p, int index, const PdfTextPosition&) {
        return p.SetParagraphGap(cursor, index, composite, gap);
    });
}

PdfRichText PdfTextBlock::ToRichText() const
{
    PdfRichText rich;
    // An empty block gives no paragraphs at all, rather than one without runs.
    if (IsEmpty())
        return rich;
    for (const PdfTextParagraph* paragraph : m_paragraphs) {
        PdfRichTextParagraph out;
        // The lines of a paragraph are where it wraps, not breaks of the text: one line.
        PdfRichTextLine runs;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            // Blanks of virtual spaces before the first run of the line, for that run to take.
            std::string blanks;
            for (int r = 0; r < line->GetRunCount(); ++r) {
                const PdfPageText* run = line->GetRun(r);
                if (run->IsVirtualSpace()) {
                    // The blank takes the look of the text before it, as the space does.
                    (runs.empty() ? blanks : runs.back().text) += ' ';
                    continue;
                }
                const PdfTextObject* text = run->GetTextObject();
                if (!text || run->IsDetached() || text->GetCharCount() == 0)
                    continue;
                PdfRichTextRun item;
                // The swap puts the waiting blanks in front of this run's text and leaves the
                // holder empty for the next.
                item.text.swap(blanks);
                char bytes[4];
                for (const PdfTextChar& ch : text->GetChars()) {
                    // One glyph may stand for several code points, as a ligature does, and each is
                    // written out in turn. Values of 0 or below are no text.
                    for (int32_t u : ch.unicode) {
                        if (u > 0)
                            item.text.append(bytes, static_cast<size_t>(EncodeUtf8CodePoint(bytes, static_cast<uint32_t>(u))));
                    }
                }
                // The look the caret would give what is typed after the run's first glyph.
                PdfTextCursor probe;
                line->SetCaretAt(probe, r, 0);
                PdfTextStyle style = probe.style;
                // The name the file gives the font: a face standing in for it has a name of its own.
                if (!style.secondFontName.empty())
                    style.fontName = style.secondFontName;
                item.style = RichTextStyleFromTextStyle(style);
                // Paragraph alignment 1 is centre, 2 right; in CSS terms 2 and 1.
                item.style.alignment = paragraph->alignment == 1 ? 2 : paragraph->alignment == 2 ? 1 : 0;
                // Text that only another object holds reads as one span, as it does read back.
                if (!runs.empty() && runs.back().style == item.style)
                    runs.back().text += item.text;
                else
                    runs.push_back(std::move(item));
            }
        }
        out.push_back(std::move(runs));
        rich.paragraphs.push_back(std::move(out));
    }
    return rich;
}

// Undoable style and paragraph settings, deleting a character.

namespace {

bool AllFinite(std::initializer_list<float> values)
{
    for (float v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

template <typename Edit>
int PdfTextBlock::RunStep(Edit edit)
{
    // The edit runs at once and its composite is pushed afterwards. The edit's own answer is
    // dropped: 1 says that the step was run, not that the text changed.
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    edit(*composite);
    Push(std::move(composite));
    return 1;
}

int PdfTextBlock::DeleteChar(PdfTextCursor& cursor, bool forward)
{
    // The direction matters without a selection only; a selection is deleted whole.
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyDeleteChar(cursor, forward, c); });
}

int PdfTextBlock::SetFontName(PdfTextCursor& cursor, const std::string& name)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyFontName(cursor, name, c); });
}

int PdfTextBlock::SetFontSize(PdfTextCursor& cursor, float size)
{
    // Refused before a composite exists, so 0 comes back and no step is pushed. The other number
    // setters do the same.
    if (!AllFinite({size}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyFontSize(cursor, size, c); });
}

int PdfTextBlock::SetFontColor(PdfTextCursor& cursor, float r, float g, float b)
{
    if (!AllFinite({r, g, b}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyFontColor(cursor, r, g, b, c); });
}

int PdfTextBlock::SetBold(PdfTextCursor& cursor, bool on)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyBold(cursor, on, c); });
}

int PdfTextBlock::SetItalic(PdfTextCursor& cursor, bool on)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyItalic(cursor, on, c); });
}

int PdfTextBlock::SetUnderline(PdfTextCursor& cursor, bool on)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyUnderline(cursor, on, c); });
}

int PdfTextBlock::SetStrikethrough(PdfTextCursor& cursor, bool on)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyStrikethrough(cursor, on, c); });
}

int PdfTextBlock::SetSuperscript(PdfTextCursor& cursor, bool on)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplySuperscript(cursor, on, c); });
}

int PdfTextBlock::SetSubscript(PdfTextCursor& cursor, bool on)
{
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplySubscript(cursor, on, c); });
}

int PdfTextBlock::SetCharScale(PdfTextCursor& cursor, float scale)
{
    if (!AllFinite({scale}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyCharScale(cursor, scale, c); });
}

int PdfTextBlock::SetCharSpacing(PdfTextCursor& cursor, float spacing)
{
    if (!AllFinite({spacing}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyCharSpacing(cursor, spacing, c); });
}

int PdfTextBlock::SetTextStyle(PdfTextCursor& cursor, const PdfTextStyle& style)
{
    // One non-finite member refuses the whole style here. Past this test ApplyTextStyle applies
    // each member on its own, and one that is refused, such as a size of 0, does not stop the
    // others.
    if (!AllFinite({style.fontSize, style.color[0], style.color[1], style.color[2], style.charScale,
                    style.charSpacing, style.lineGap, style.paragraphGap}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyTextStyle(cursor, style, c); });
}

int PdfTextBlock::SetIndent(PdfTextCursor& cursor, float delta)
{
    if (!AllFinite({delta}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyIndent(cursor, delta, c); });
}

int PdfTextBlock::SetAlignment(PdfTextCursor& cursor, int alignment)
{
    // A number outside 0 to 2 is turned away in ApplyAlignment, after the step has begun, so it
    // still returns 1.
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyAlignment(cursor, alignment, c); });
}

int PdfTextBlock::SetLineGap(PdfTextCursor& cursor, float gap)
{
    if (!AllFinite({gap}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyLineGap(cursor, gap, c); });
}

int PdfTextBlock::SetParagraphGap(PdfTextCursor& cursor, float gap)
{
    if (!AllFinite({gap}))
        return 0;
    return RunStep([&](PdfCompositeUndoRedoCmd& c) { ApplyParagraphGap(cursor, gap, c); });
}

} // namespace folvane
