#include "text/PdfTextBlock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "document/PdfDocument.h"
#include "fz/FzGeometryMath.h"
#include "page/PdfPage.h"
#include "page/PdfPageText.h"
#include "resources/PdfFontCache.h"
#include "types/PdfString.h"
#include "text/PdfTextAddDeleteCharsCmd.h"
#include "text/PdfTextAddDeleteParagraphCmd.h"
#include "text/PdfTextAddDeleteTextsCmd.h"
#include "text/PdfTextAdjustParagraphsCmd.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextLine.h"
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

bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

bool Meets(const PdfRect& a, const PdfRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// One glyph left or right within the line, through a scratch cursor: the block places the
// caret's rectangle itself. False at the line's ends and on a line without runs.
bool StepInLine(const PdfTextLine& line, PdfTextPosition& position, bool right)
{
    if (line.IsEmpty())
        return false;
    PdfTextCursor step;
    step.caret = position;
    if (!(right ? line.MoveCaretRight(step) : line.MoveCaretLeft(step)))
        return false;
    position = step.caret;
    return true;
}

auto Key(const PdfTextPosition& p)
{
    return std::make_tuple(p.paragraph, p.line, p.run, p.character);
}

// Typed text joins a run only when the run wears the cursor's decorations (text read from
// content wears none), and a run typed earlier also its size and colour. Size and colour are read
// from the run itself: a restyle or its undo changes them there.
bool LooksAsTyped(const PdfPageText& run, const PdfTextStyle& style)
{
    const PdfTextStyle* own = run.GetRunStyle();
    const PdfTextStyle plain;
    const PdfTextStyle& worn = own ? *own : plain;
    if (worn.bold != style.bold || worn.italic != style.italic || worn.underline != style.underline ||
        worn.strikethrough != style.strikethrough || worn.superscript != style.superscript ||
        worn.subscript != style.subscript)
        return false;
    if (!own)
        return true;
    if (style.fontSize > 0 && std::fabs(run.GetFontSizeOnPage() - style.fontSize) > 0.001f)
        return false;
    float rgb[3] = {0, 0, 0};
    run.GetColorRGB(&rgb[0], &rgb[1], &rgb[2]);
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(rgb[i] - style.color[i]) > 0.001f)
            return false;
    }
    return true;
}

} // namespace

PdfTextBlock::PdfTextBlock(PdfPage* page, PdfPageObject* object)
    : m_page(page), m_object(object), m_selector(new PdfTextSelector(*this))
{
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
    return m_deleted || m_paragraphs.empty() || (m_paragraphs.size() == 1 && m_paragraphs.front()->IsEmpty());
}

PdfRect PdfTextBlock::GetRect() const
{
    return HasArea(m_fixedRect) ? m_fixedRect : m_bbox;
}

int PdfTextBlock::SetFixedRect(PdfTextCursor& cursor, const PdfRect& rect)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    ApplyFixedRect(cursor, composite.get(), rect);
    Push(std::move(composite));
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
    owned->SetOwner(this);
    // Stacking the paragraphs again keeps this distance.
    owned->UpdateBBox();
    if (!m_paragraphs.empty() && !owned->IsEmpty())
        owned->paragraphGap = m_paragraphs.back()->GetBBox().y0 - owned->GetBBox().y1;
    m_paragraphs.push_back(owned.release());
}

void PdfTextBlock::UpdateBBox()
{
    if (m_layoutDeferred)
        return;
    m_bbox = PdfRect();
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        paragraph->UpdateBBox();
        m_bbox = FzGeometryMath::UnionRect(m_bbox, paragraph->GetBBox());
    }
    // The frame keeps its top and width; its height follows the text (an empty block keeps it).
    if (HasArea(m_fixedRect) && HasArea(m_bbox))
        m_fixedRect.y0 = m_fixedRect.y1 - std::fabs(m_bbox.y1 - m_bbox.y0);
}

void PdfTextBlock::SetFocusAtPos(PdfTextCursor& cursor, const PdfPoint& point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    // The text of a comment lives in its appearance and carries no edit marks.
    if (!m_holder) {
        for (PdfTextParagraph* paragraph : m_paragraphs)
            paragraph->BeginEdit();
    }
    if (m_paragraphs.empty()) {
        cursor.caret.paragraph = -1;
        return;
    }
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
    const bool changed = ApplyInsertTextLines(cursor, lines, *composite, &complete);
    if (!changed || !complete) {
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

PdfTextBlock* PdfTextBlock::ClipToNewBlock(PdfTextBlock& block, const PdfRect& rect)
{
    const PdfRect own = block.GetRect();
    const float x0 = std::max(own.x0, rect.x0), x1 = std::min(own.x1, rect.x1);
    const float y0 = std::max(own.y0, rect.y0), y1 = std::min(own.y1, rect.y1);
    if (!(x0 < x1) || !(y0 < y1))
        return nullptr;
    std::unique_ptr<PdfTextBlock> result(new PdfTextBlock(block.m_page));
    block.MoveTextInRectTo(*result, rect);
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
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        for (int l = 0; l < paragraph->GetLineCount(); ++l)
            paragraph->GetLine(l)->EraseInRect(rect);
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

int PdfTextBlock::AddChar(PdfTextCursor& cursor, uint32_t codePoint)
{
    return AddTextLines(cursor, {{codePoint}});
}

int PdfTextBlock::AddLineBreak(PdfTextCursor& cursor)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    ApplyLineBreak(cursor, *composite);
    Push(std::move(composite));
    return 1;
}

int PdfTextBlock::DeleteSelection(PdfTextCursor& cursor)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    if (!ApplyDeleteSelection(cursor, *composite))
        return 0;
    Push(std::move(composite));
    return 1;
}

int PdfTextBlock::MoveBy(PdfTextCursor& cursor, float dx, float dy)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    if (!ApplyTranslateBlock(cursor, *composite, dx, dy))
        return 0;
    Push(std::move(composite));
    return 1;
}

void PdfTextBlock::SelectAll(PdfTextCursor& cursor) const
{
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
    if (m_page)
        m_page->PushUndoCommand(composite.release());
}

bool PdfTextBlock::ApplyInsertTextLines(PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& pieces,
                                        PdfCompositeUndoRedoCmd& composite, bool* complete)
{
    if (complete)
        *complete = false;
    // Every character typed is shown, or nothing changes.
    if (!CanShowAll(cursor, pieces))
        return false;
    const PdfTextCursor before = cursor;
    bool changed = ApplyDeleteSelectedText(cursor, composite);
    bool placed = true;
    for (const std::vector<uint32_t>& piece : pieces) {
        if (!InsertText(cursor, piece, composite, changed)) {
            placed = false;
            break;
        }
    }
    if (complete)
        *complete = placed;
    if (changed)
        ApplyAdjustParagraphs(cursor, before, composite);
    return changed;
}

bool PdfTextBlock::CanShowAll(const PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& pieces) const
{
    // The fonts that show what was checked so far, the last found first in line.
    std::vector<PdfFont> fonts;
    const PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(cursor.caret.line) : nullptr;
    const bool atStart = cursor.caret.run < 0 || cursor.caret.character == -2;
    const PdfPageText* run = line ? line->GetRun(atStart ? 0 : cursor.caret.run) : nullptr;
    const PdfTextObject* text = run ? run->GetTextObject() : nullptr;
    if (text && !run->IsDetached() && LooksAsTyped(*run, cursor.style) && text->GetTextState().GetFontRef().IsLoaded())
        fonts.push_back(text->GetTextState().GetFontRef());
    PdfDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFontCache* cache = document ? document->GetFontCache() : nullptr;
    size_t last = 0;
    for (const std::vector<uint32_t>& piece : pieces) {
        for (uint32_t c : piece) {
            uint32_t code = 0;
            if (!fonts.empty() && fonts[last].UnicodeToCharCode(static_cast<int32_t>(c), &code) > 0)
                continue;
            bool shown = false;
            for (size_t f = 0; f < fonts.size() && !shown; ++f) {
                if (fonts[f].UnicodeToCharCode(static_cast<int32_t>(c), &code) > 0) {
                    shown = true;
                    last = f;
                }
            }
            if (shown)
                continue;
            const PdfFontEntry entry = cache ? cache->GetFontEntryShowing(cursor.style.fontName, c) : PdfFontEntry();
            if (entry.dictionary.IsEmpty())
                return false;
            fonts.emplace_back(FzFont(entry.dictionary, FzObject(), std::string()));
            last = fonts.size() - 1;
        }
    }
    return true;
}

bool PdfTextBlock::ApplyInsertChar(PdfTextCursor& cursor, uint32_t codePoint, PdfCompositeUndoRedoCmd& composite)
{
    return ApplyInsertTextLines(cursor, {{codePoint}}, composite);
}

bool PdfTextBlock::InsertText(PdfTextCursor& cursor, const std::vector<uint32_t>& codePoints,
                              PdfCompositeUndoRedoCmd& composite, bool& changed)
{
    if (codePoints.empty())
        return true;
    PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph);
    if (!paragraph || !paragraph->GetLine(cursor.caret.line))
        return false;
    const int p = cursor.caret.paragraph;
    const int l = cursor.caret.line;
    size_t i = 0;
    while (i < codePoints.size()) {
        const PdfTextLine* line = paragraph->GetLine(l);
        const PdfTextPosition& caret = cursor.caret;
        const bool atStart = caret.run < 0 || caret.character == -2 || line->GetRunCount() == 0;
        const int runIndex = atStart ? 0 : caret.run;
        PdfPageText* run = line->GetRun(runIndex);
        PdfTextObject* text = run ? run->GetTextObject() : nullptr;
        // The caret's run takes what its font can show, when it is dressed as the cursor says.
        if (text && !run->IsDetached() && LooksAsTyped(*run, cursor.style)) {
            const PdfFont& font = text->GetTextState().GetFontRef();
            std::vector<PdfTextChar> chars;
            for (size_t j = i; j < codePoints.size() && font.IsLoaded(); ++j) {
                PdfTextChar ch;
                ch.codeLength = font.UnicodeToCharCode(static_cast<int32_t>(codePoints[j]), &ch.code);
                if (ch.codeLength <= 0)
                    break;
                ch.unicode = {static_cast<int32_t>(codePoints[j])};
                chars.push_back(ch);
            }
            const int at = atStart ? 0 : caret.character + 1;
            if (!chars.empty() && at >= 0 && at <= run->GetCharCount()) {
                const PdfTextCursor prior = cursor;
                const PdfTextPosition start{p, l, runIndex, at};
                std::vector<PdfGlyphItem> glyphs;
                glyphs.reserve(chars.size());
                for (const PdfTextChar& ch : chars)
                    glyphs.push_back(PdfGlyphItem{static_cast<int32_t>(ch.code), ch.codeLength, ch.adjustment});
                // The line moves the runs after the grown one itself.
                if (!DoInsertChars(this, start, glyphs))
                    return false;
                std::unique_ptr<PdfTextAddDeleteCharsCmd> command(new PdfTextAddDeleteCharsCmd(this, 1));
                command->start = start;
                command->end = PdfTextPosition{p, l, runIndex, at + static_cast<int32_t>(chars.size()) - 1};
                cursor.caret = command->end;
                PlaceCaret(cursor);
                command->SetCursors(prior, cursor);
                composite.Append(command.release());
                changed = true;
                i += chars.size();
                continue;
            }
        }
        // A run of its own, after the caret's character: a caret inside a run splits it.
        const int newIndex = atStart ? 0 : caret.run + 1;
        if (!atStart && run && caret.character >= 0 && caret.character + 1 < run->GetCharCount()) {
            const PdfTextPosition at = caret;
            if (!DoSplitRun(this, at))
                return false;
            std::unique_ptr<PdfTextSplitTextCmd> split(new PdfTextSplitTextCmd(this));
            split->position = at;
            composite.Append(split.release());
        }
        PdfPageObject* anchor = nullptr;
        PdfPageObject* next = nullptr;
        PdfPageObjectHolder* holder = HolderFor(p, l, newIndex, anchor, next);
        if (!holder)
            return false;
        // No font shows it: the insertion fails rather than leave the character out.
        const PdfFont font = holder->GetFontShowing(cursor.style.fontName, codePoints[i]);
        if (!font.IsLoaded())
            return false;
        size_t end = i + 1;
        uint32_t code = 0;
        while (end < codePoints.size() && font.UnicodeToCharCode(static_cast<int32_t>(codePoints[end]), &code) > 0)
            ++end;
        if (!InsertNewRun(cursor, newIndex, font, codePoints, i, end, composite))
            return false;
        changed = true;
        i = end;
    }
    return true;
}

bool PdfTextBlock::InsertNewRun(PdfTextCursor& cursor, int run, const PdfFont& font,
                                const std::vector<uint32_t>& codePoints, size_t from, size_t to,
                                PdfCompositeUndoRedoCmd& composite)
{
    const int p = cursor.caret.paragraph;
    const int l = cursor.caret.line;
    PdfTextLine* line = GetParagraph(p)->GetLine(l);
    PdfPoint origin = line->GetOrigin();
    if (run > 0 && line->GetRun(run - 1))
        origin = line->GetRun(run - 1)->GetEndPoint();
    PdfPageObject* anchor = nullptr;
    PdfPageObject* next = nullptr;
    PdfPageObjectHolder* holder = HolderFor(p, l, run, anchor, next);
    if (!holder || !m_page)
        return false;

    std::unique_ptr<PdfTextObject> text(new PdfTextObject(holder));
    text->SetMadeByEditing(true);
    const PdfTextStyle& style = cursor.style;
    PdfTextState& state = text->GetTextState();
    state.SetFont(font);
    // The run the new text continues (or goes in front of). Sizes are page sizes: its font size
    // (Tf) only means something under its text and object matrices, which TeX output scales
    // (1 Tf with a scaled Tm) and other producers put in a scaled cm.
    const PdfPageText* beside = line->GetRun(run > 0 ? run - 1 : 0);
    const PdfTextObject* besideText = beside && !beside->IsDetached() ? beside->GetTextObject() : nullptr;
    const float besidePageSize = besideText ? beside->GetFontSizeOnPage() : 0;
    float pageSize = style.fontSize > 0 && std::isfinite(style.fontSize) ? style.fontSize : besidePageSize;
    if (!(pageSize > 0) || !std::isfinite(pageSize))
        pageSize = 12.0f;
    // In the same holder the new text takes the neighbour's matrices, so that it runs the same
    // way at the same scale; Tf carries the rest of the page size.
    bool follows = false;
    if (besideText && besideText->GetHolder() == holder && besidePageSize > 0) {
        const float besideSize = besideText->GetTextState().GetFontSize();
        const float size = std::copysign(pageSize * std::fabs(besideSize) / besidePageSize, besideSize);
        if (std::isfinite(size) && size != 0) {
            state.SetFontSize(size);
            state.SetTextMatrix(besideText->GetTextState().GetTextMatrix());
            text->SetMatrix(besideText->GetMatrix());
            follows = true;
        }
    }
    if (!follows)
        state.SetFontSize(pageSize);
    if (style.charScale > 0 && style.charScale != 1.0f)
        state.SetHorizontalScale(style.charScale);
    if (style.charSpacing != 0)
        state.SetCharSpacing(style.charSpacing);
    const float color[3] = {std::clamp(style.color[0], 0.0f, 1.0f), std::clamp(style.color[1], 0.0f, 1.0f),
                            std::clamp(style.color[2], 0.0f, 1.0f)};
    text->GetColorState().SetColor("DeviceRGB", color, 3, false);
    text->GetColorState().SetColor("DeviceRGB", color, 3, true);
    if (style.bold)
        state.SetRenderMode(2);
    std::vector<PdfTextChar> chars;
    for (size_t i = from; i < to; ++i) {
        PdfTextChar ch;
        ch.codeLength = font.UnicodeToCharCode(static_cast<int32_t>(codePoints[i]), &ch.code);
        // Every character typed is shown, or none is.
        if (ch.codeLength <= 0)
            return false;
        ch.unicode = {static_cast<int32_t>(codePoints[i])};
        chars.push_back(ch);
    }
    if (chars.empty())
        return false;
    text->AppendChars(chars);
    std::unique_ptr<PdfPageText> element(new PdfPageText(m_page, text.get()));
    PdfTextStyle typed = style;
    typed.fontSize = pageSize;
    std::copy(color, color + 3, typed.color);
    element->SetRunStyle(&typed);
    const PdfPoint o = element->PagePointToObject(origin);
    if (follows) {
        if (!std::isfinite(o.x) || !std::isfinite(o.y))
            return false;
    } else {
        // Upright in the rotated page: the object's matrix maps rotated directions into the holder.
        const PdfPoint ox = element->PagePointToObject(PdfPoint{origin.x + 1, origin.y});
        const PdfPoint oy = element->PagePointToObject(PdfPoint{origin.x, origin.y + 1});
        // A holder whose placement cannot be inverted gives no place to write at.
        for (float v : {o.x, o.y, ox.x, ox.y, oy.x, oy.y}) {
            if (!std::isfinite(v))
                return false;
        }
        text->SetMatrix(PdfMatrix{ox.x - o.x, ox.y - o.y, oy.x - o.x, oy.y - o.y, 0, 0});
    }
    text->SetOrigin(o);

    const PdfTextCursor prior = cursor;
    if (anchor)
        holder->InsertObjectAfter(anchor, text.release());
    else if (next)
        holder->InsertObjectBefore(next, text.release());
    else
        holder->AppendObject(text.release());
    element->MarkHoldersModified(true);
    // The decorations the run style names are drawn: the run shows what it tells.
    element->SetItalic(style.italic);
    element->SetUnderline(style.underline, line, -1);
    element->SetStrikeOut(style.strikethrough, line, -1);
    const PdfPoint placed = element->GetOrigin();
    // Undo takes the new run out and closes the runs after it up to its origin; redo puts it
    // back and pushes them to its right edge. A gap they had to its origin is recorded as line
    // moves around that, so it survives both ways.
    const PdfPageText* after = line->GetRun(run);
    const float gap = after ? after->GetOrigin().x - placed.x : 0;
    if (after)
        MoveLineRuns(p, l, run, -gap, 0, composite);
    if (run < line->GetRunCount()) {
        std::vector<PdfPageText*> runs{element.release()};
        line->InsertTexts(run, runs);
    } else {
        line->InsertRun(run, element.release());
    }
    UpdateBBox();

    std::unique_ptr<PdfTextAddDeleteTextsCmd> command(new PdfTextAddDeleteTextsCmd(this, 1));
    command->origin = placed;
    command->start = PdfTextPosition{p, l, run, 0};
    command->end = PdfTextPosition{p, l, run, static_cast<int32_t>(chars.size()) - 1};
    cursor.caret = command->end;
    PlaceCaret(cursor);
    command->SetCursors(prior, cursor);
    composite.Append(command.release());
    if (after)
        MoveLineRuns(p, l, run + 1, gap, 0, composite);
    return true;
}

PdfPageObjectHolder* PdfTextBlock::HolderFor(int paragraph, int line, int run, PdfPageObject*& anchor,
                                             PdfPageObject*& next) const
{
    anchor = GetObjectBefore(paragraph, line, run);
    next = nullptr;
    if (anchor && anchor->GetHolder())
        return anchor->GetHolder();
    anchor = nullptr;
    // Before the first text that follows in the block.
    for (int p = std::max(paragraph, 0); p < GetParagraphCount() && !next; ++p) {
        const PdfTextParagraph* par = m_paragraphs[static_cast<size_t>(p)];
        for (int l = p == paragraph ? std::max(line, 0) : 0; l < par->GetLineCount() && !next; ++l) {
            const PdfTextLine* ln = par->GetLine(l);
            for (int r = p == paragraph && l == line ? std::max(run, 0) : 0; r < ln->GetRunCount(); ++r) {
                PdfPageObject* object = ln->GetRun(r)->GetPageObject();
                if (object && object->GetHolder() && !ln->GetRun(r)->IsDetached()) {
                    next = object;
                    break;
                }
            }
        }
    }
    if (next)
        return next->GetHolder();
    return m_holder ? m_holder : m_page;
}

PdfPageObject* PdfTextBlock::GetObjectBefore(int paragraph, int line, int run) const
{
    const PdfTextParagraph* p = GetParagraph(paragraph);
    if ((run > 0 || line > 0) && p)
        return p->GetObjectBefore(line, run);
    for (int i = std::min(paragraph, GetParagraphCount()) - 1; i >= 0; --i) {
        const PdfTextParagraph* above = m_paragraphs[static_cast<size_t>(i)];
        if (PdfPageObject* last = above->GetObjectBefore(above->GetLineCount(), 0))
            return last;
    }
    return nullptr;
}

void PdfTextBlock::MoveLineRuns(int paragraph, int line, int first, float dx, float dy,
                                PdfCompositeUndoRedoCmd& composite)
{
    if (!DoTranslateLineTexts(this, PdfTextPosition{paragraph, line, first, -1}, first, dx, dy))
        return;
    std::unique_ptr<PdfTextTranslateLineTextsCmd> command(new PdfTextTranslateLineTextsCmd(this));
    command->position = PdfTextPosition{paragraph, line, first, 0};
    command->dx = dx;
    command->dy = dy;
    composite.Append(command.release());
}

bool PdfTextBlock::PlaceCaret(PdfTextCursor& cursor) const
{
    const PdfTextParagraph* paragraph = GetParagraph(cursor.caret.paragraph);
    if (!paragraph)
        return false;
    const PdfTextStyle kept = cursor.style;
    const bool placed = paragraph->SetCaretAt(cursor, cursor.caret);
    cursor.style = kept;
    paragraph->CopyLayoutTo(cursor);
    return placed;
}

bool PdfTextBlock::ApplyDeleteSelectedText(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextPosition start = cursor.selectionStart;
    const PdfTextPosition end = cursor.selectionEnd;
    if (!start.IsSet() || !end.IsSet() || start.paragraph < 0 || start.paragraph >= GetParagraphCount() ||
        end.paragraph < 0 || end.paragraph >= GetParagraphCount() || Key(end) < Key(start))
        return false;
    const PdfTextCursor before = cursor;
    PdfTextPosition caret = start;
    const PdfTextLine* startLine = m_paragraphs[static_cast<size_t>(start.paragraph)]->GetLine(start.line);
    if (!startLine || !StepInLine(*startLine, caret, false))
        caret = PdfTextPosition{start.paragraph, std::max(start.line, 0), 0, -2};
    std::vector<PdfTextBlockUndoRedoCmd*> made;
    // From the end, so that the positions still to come keep their meaning.
    for (int p = end.paragraph; p >= start.paragraph; --p) {
        const PdfTextParagraph* paragraph = m_paragraphs[static_cast<size_t>(p)];
        const int lastLine = p == end.paragraph ? std::min(end.line, paragraph->GetLineCount() - 1)
                                                : paragraph->GetLineCount() - 1;
        const int firstLine = p == start.paragraph ? std::max(start.line, 0) : 0;
        for (int l = lastLine; l >= firstLine; --l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            const bool endHere = p == end.paragraph && l == end.line;
            const bool startHere = p == start.paragraph && l == start.line;
            const int lastRun = endHere ? std::min(end.run, line->GetRunCount() - 1) : line->GetRunCount() - 1;
            const int firstRun = startHere ? std::max(start.run, 0) : 0;
            for (int r = lastRun; r >= firstRun; --r) {
                const PdfPageText* run = line->GetRun(r);
                const int count = run->GetCharCount();
                const int from = startHere && r == start.run ? std::max(start.character, 0) : 0;
                const int to = endHere && r == end.run ? std::min(end.character, count - 1) : count - 1;
                if (from > to)
                    continue;
                std::unique_ptr<PdfTextAddDeleteCharsCmd> command(new PdfTextAddDeleteCharsCmd(this, 0));
                command->start = PdfTextPosition{p, l, r, from};
                command->end = PdfTextPosition{p, l, r, to};
                // The line closes up the text after the deleted glyphs itself.
                command->held = DoDeleteChars(this, command->start, to);
                if (command->held.empty())
                    continue;
                made.push_back(command.get());
                composite.Append(command.release());
            }
        }
    }
    if (made.empty())
        return false;
    cursor.caret = caret;
    PlaceCaret(cursor);
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    for (PdfTextBlockUndoRedoCmd* command : made)
        command->SetCursors(before, cursor);
    return true;
}

void PdfTextBlock::ApplyAdjustParagraphs(PdfTextCursor& cursor, const PdfTextCursor& before,
                                         PdfCompositeUndoRedoCmd& composite)
{
    if (m_layoutDeferred)
        return;
    UpdateBBox();
    std::unique_ptr<PdfTextAdjustParagraphsCmd> command(new PdfTextAdjustParagraphsCmd(this));
    float top = HasArea(m_fixedRect) ? m_fixedRect.y1 : m_bbox.y1;
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        PdfTextParagraph* paragraph = m_paragraphs[i];
        paragraph->UpdateBBox();
        // A paragraph with no place of its own (no text, no line rectangle) stays put.
        const bool placed = HasArea(paragraph->GetBBox());
        float dy = (i == 0 ? top : top - paragraph->paragraphGap) - paragraph->GetBBox().y1;
        if (!placed || !std::isfinite(dy))
            dy = 0;
        DoTranslateParagraph(this, static_cast<int>(i), 0, dy);
        command->offsets.push_back(dy);
        if (placed)
            top = paragraph->GetBBox().y0;
    }
    PlaceCaret(cursor);
    RefreshSelection(cursor);
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    UpdateBBox();
}

bool PdfTextBlock::ApplyTranslateBlock(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, float dx, float dy)
{
    const PdfTextCursor before = cursor;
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

bool PdfTextBlock::ApplyFixedRect(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd* composite, const PdfRect& rect)
{
    if (!composite || !(rect.x0 < rect.x1) || !(rect.y0 < rect.y1) || m_paragraphs.empty())
        return false;
    if (IsEmpty()) {
        PdfTextParagraph* first = m_paragraphs.front();
        if (first->GetLineCount() == 1 && first->GetLine(0)->IsEmpty()) {
            first->GetLine(0)->SetEmptyRect(rect);
            first->UpdateBBox();
        }
        cursor.caret = PdfTextPosition{0, 0, first->GetLine(0)->IsEmpty() ? -2 : 0, -2};
        UpdateBBox();
        PlaceCaret(cursor);
        return true;
    }
    const PdfRect frame = HasArea(m_fixedRect) ? m_fixedRect : m_bbox;
    const float dx = rect.x0 - frame.x0;
    const float dy = rect.y1 - frame.y1;
    if (dx != 0 || dy != 0)
        ApplyTranslateBlock(cursor, *composite, dx, dy);
    const float height = std::fabs(m_bbox.y1 - m_bbox.y0);
    const PdfRect target{rect.x0, rect.y1 - height, rect.x1, rect.y1};
    // Lines are not broken anew: a frame narrower than the text leaves the frame as it was.
    if (!(rect.x1 - rect.x0 > m_bbox.x1 - m_bbox.x0))
        return true;
    std::unique_ptr<PdfTextSetBlockFixedRectCmd> command(new PdfTextSetBlockFixedRectCmd(this));
    command->oldRect = m_fixedRect;
    if (!DoSetBlockFixedRect(this, target))
        return true;
    command->newRect = m_fixedRect;
    composite->Append(command.release());
    return true;
}

PdfRect PdfTextBlock::GetNewLineRect(const PdfTextCursor& cursor, const PdfTextParagraph& paragraph) const
{
    const PdfTextLine* firstLine = paragraph.GetLine(0);
    const PdfTextLine* lastLine = paragraph.GetLine(paragraph.GetLineCount() - 1);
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
    float height = std::fabs(cursor.caretRect.y1 - cursor.caretRect.y0);
    if (height == 0 && lastLine)
        height = std::fabs(lastLine->GetBBox().y1 - lastLine->GetBBox().y0);
    return PdfRect{at.x, at.y, at.x + 1, at.y + height};
}

bool PdfTextBlock::InsertParagraphAt(PdfTextCursor& cursor, int index, const PdfTextParagraph& like,
                                     const PdfRect& lineRect, PdfCompositeUndoRedoCmd& composite)
{
    std::unique_ptr<PdfTextParagraph> paragraph(new PdfTextParagraph());
    paragraph->GetLine(0)->SetEmptyRect(lineRect);
    paragraph->UpdateBBox();
    paragraph->alignment = like.alignment;
    paragraph->indent = like.indent;
    paragraph->lineGap = like.lineGap;
    paragraph->paragraphGap = like.lineGap;
    if (!DoInsertParagraph(this, index, paragraph))
        return false;
    cursor.caret = PdfTextPosition{index, 0, -2, -2};
    PlaceCaret(cursor);
    composite.Append(new PdfTextAddDeleteParagraphCmd(this, 1, index));
    return true;
}

bool PdfTextBlock::ApplyLineBreak(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    if (!GetParagraph(cursor.caret.paragraph))
        return false;
    const PdfTextCursor before = cursor;
    bool changed = ApplyDeleteSelectedText(cursor, composite);
    const int index = cursor.caret.paragraph;
    const PdfTextParagraph* paragraph = GetParagraph(index);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(cursor.caret.line) : nullptr;
    if (!line)
        return changed;
    const PdfTextPosition caret = cursor.caret;
    const bool lineStart = line->GetCharCount() == 0 || caret.run < 0 || caret.character == -2;
    PdfTextPosition probe = caret;
    const bool lineEnd = line->GetCharCount() == 0 || (!lineStart && !StepInLine(*line, probe, true));
    const PdfRect rect = GetNewLineRect(cursor, *paragraph);
    if (caret.line == 0 && lineStart) {
        // A new paragraph above; the caret stays before the text it stood in.
        if (InsertParagraphAt(cursor, index, *paragraph, rect, composite)) {
            const PdfTextParagraph* moved = GetParagraph(index + 1);
            cursor.caret = PdfTextPosition{index + 1, 0, moved->GetLine(0)->IsEmpty() ? -2 : 0, -2};
            PlaceCaret(cursor);
            changed = true;
        }
    } else if (caret.line == paragraph->GetLineCount() - 1 && lineEnd) {
        changed |= InsertParagraphAt(cursor, index + 1, *paragraph, rect, composite);
    } else {
        changed |= ApplySplitParagraph(cursor, rect, lineStart, lineEnd, composite);
    }
    if (changed)
        ApplyAdjustParagraphs(cursor, before, composite);
    return changed;
}

void PdfTextBlock::MoveTextInRectTo(PdfTextBlock& target, const PdfRect& rect)
{
    for (PdfTextParagraph* paragraph : m_paragraphs) {
        if (!Meets(paragraph->GetBBox(), rect))
            continue;
        std::unique_ptr<PdfTextParagraph> taken;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            PdfTextLine* line = paragraph->GetLine(l);
            std::unique_ptr<PdfTextLine> takenLine;
            int r = 0;
            while (r < line->GetRunCount()) {
                const PdfPageText* run = line->GetRun(r);
                const int count = run->GetCharCount();
                int first = 0;
                while (first < count && !PdfPageText::Covers(rect, run->GetCharBox(first)))
                    ++first;
                if (first == count) {
                    ++r;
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
        paragraph->RemoveEmptyLines();
        paragraph->UpdateBBox();
        if (taken && !taken->IsEmpty())
            target.AppendParagraph(taken.release());
    }
    UpdateBBox();
    if (target.IsEmpty())
        return;
    target.UpdateBBox();
    if (target.GetParagraphCount() >= 2 && !HasArea(target.m_fixedRect))
        target.m_fixedRect = target.m_bbox;
}

bool PdfTextBlock::ApplySplitParagraph(PdfTextCursor& cursor, const PdfRect& rect, bool lineStart, bool lineEnd,
                                       PdfCompositeUndoRedoCmd& composite)
{
    const int index = cursor.caret.paragraph;
    const PdfTextParagraph* paragraph = GetParagraph(index);
    const PdfTextLine* line = paragraph->GetLine(cursor.caret.line);
    const PdfTextPosition caret = cursor.caret;
    // Where the text that goes down starts.
    int splitLine = caret.line;
    int splitRun = 0;
    if (lineStart) {
        splitRun = 0;
    } else if (lineEnd) {
        splitLine = caret.line + 1;
    } else if (!line->GetRun(caret.run)) {
        return false;
    } else if (caret.character + 1 >= line->GetRun(caret.run)->GetCharCount()) {
        splitRun = caret.run + 1;
    } else {
        if (!DoSplitRun(this, caret))
            return false;
        std::unique_ptr<PdfTextSplitTextCmd> split(new PdfTextSplitTextCmd(this));
        split->position = caret;
        composite.Append(split.release());
        splitRun = caret.run + 1;
    }
    PdfTextCursor working = cursor;
    if (!InsertParagraphAt(working, index + 1, *paragraph, rect, composite))
        return false;
    // Past the paragraph's text nothing goes down: the new paragraph stays empty.
    const int lastLine = paragraph->GetLineCount() - 1;
    const PdfTextLine* from = paragraph->GetLine(splitLine);
    if (!from || (splitRun >= from->GetRunCount() && splitLine == lastLine))
        return true;
    const PdfTextLine* last = paragraph->GetLine(lastLine);
    std::unique_ptr<PdfTextMoveParagraphTextsCmd> move(new PdfTextMoveParagraphTextsCmd(this));
    move->sourceStart = PdfTextPosition{index, splitLine, splitRun, -1};
    move->sourceEnd = PdfTextPosition{index, lastLine, last->GetRunCount() - 1, -1};
    move->destination = PdfTextPosition{index + 1, 0, 0, -1};
    if (!DoMoveParagraphTexts(this, move->sourceStart, move->sourceEnd, move->destination))
        return true;
    composite.Append(move.release());
    // The new paragraph's first line starts where a new line of the paragraph would.
    const PdfPoint start = GetParagraph(index + 1)->GetLine(0)->GetOrigin();
    MoveLineRuns(index + 1, 0, 0, rect.x0 - start.x, rect.y0 - start.y, composite);
    cursor.caret = PdfTextPosition{index + 1, 0, 0, -2};
    PlaceCaret(cursor);
    return true;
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
    m_layoutDeferred = deferred;
    if (deferred)
        return;
    PdfCompositeUndoRedoCmd discarded;
    ApplyAdjustParagraphs(cursor, cursor, discarded);
}

void PdfTextBlock::SetFixedRectUnrecorded(const PdfRect& rect)
{
    DoSetBlockFixedRect(this, rect);
}

std::vector<PdfTextPosition> PdfTextBlock::CharPositions() const
{
    std::vector<PdfTextPosition> positions;
    for (int p = 0; p < GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = m_paragraphs[static_cast<size_t>(p)];
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; r < line->GetRunCount(); ++r) {
                for (int c = 0, n = line->GetRun(r)->GetCharCount(); c < n; ++c)
                    positions.push_back(PdfTextPosition{p, l, r, c});
            }
        }
    }
    return positions;
}

int PdfTextBlock::CaretOrdinal(const std::vector<PdfTextPosition>& positions, const PdfTextPosition& caret) const
{
    // After the caret's character, or before the first character of the caret's line.
    const auto key = caret.character >= 0 ? Key(caret) : std::make_tuple(caret.paragraph, caret.line, -1, -1);
    const auto at = std::upper_bound(positions.begin(), positions.end(), key,
                                     [](const auto& k, const PdfTextPosition& p) { return k < Key(p); });
    return static_cast<int>(at - positions.begin());
}

bool PdfTextBlock::ApplyDeleteSelection(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    if (!cursor.selectionStart.IsSet() || !cursor.selectionEnd.IsSet())
        return false;
    const PdfTextCursor before = cursor;
    if (!ApplyDeleteSelectedText(cursor, composite))
        return false;
    ApplyAdjustParagraphs(cursor, before, composite);
    return true;
}

bool PdfTextBlock::RemoveParagraphRecorded(PdfTextCursor& cursor, int index, const PdfTextPosition& caret,
                                           PdfCompositeUndoRedoCmd& composite)
{
    if (GetParagraphCount() < 2 || !GetParagraph(index))
        return false;
    const PdfTextCursor before = cursor;
    std::unique_ptr<PdfTextAddDeleteParagraphCmd> command(new PdfTextAddDeleteParagraphCmd(this, 0, index));
    std::unique_ptr<PdfTextParagraph> removed = DoRemoveParagraph(this, index);
    if (!removed)
        return false;
    command->Hold(std::move(removed));
    cursor.caret = caret;
    PlaceCaret(cursor);
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    ApplyAdjustParagraphs(cursor, before, composite);
    return true;
}

bool PdfTextBlock::JoinParagraphRecorded(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite)
{
    PdfTextParagraph* upper = GetParagraph(paragraph - 1);
    PdfTextParagraph* lower = GetParagraph(paragraph);
    if (!upper || !lower || upper->GetLineCount() == 0 || lower->GetLineCount() == 0)
        return false;
    const int lastLine = upper->GetLineCount() - 1;
    const PdfTextLine* tail = upper->GetLine(lastLine);
    const PdfTextLine* head = lower->GetLine(0);
    const PdfPageText* end = tail->GetRun(tail->GetRunCount() - 1);
    const PdfPageText* first = head->GetRun(0);
    if (!end || !first)
        return false;
    // The lower text moves up behind the upper text's end, on its baseline.
    const float dx = end->GetRightEdge() - first->GetOrigin().x;
    const float dy = end->GetOrigin().y - first->GetOrigin().y;
    const int runs = tail->GetRunCount();
    const int lines = lower->GetLineCount();
    const PdfTextPosition caret{paragraph - 1, lastLine, runs - 1, end->GetCharCount() - 1};
    std::unique_ptr<PdfTextMoveParagraphTextsCmd> move(new PdfTextMoveParagraphTextsCmd(this));
    move->sourceStart = PdfTextPosition{paragraph, 0, 0, -1};
    move->sourceEnd = PdfTextPosition{paragraph, lines - 1, lower->GetLine(lines - 1)->GetRunCount() - 1, -1};
    move->destination = PdfTextPosition{paragraph - 1, lastLine, runs, -1};
    if (!DoMoveParagraphTexts(this, move->sourceStart, move->sourceEnd, move->destination))
        return false;
    composite.Append(move.release());
    // Moved first, placed after: undone last, the move leaves the block's box as it found it.
    MoveLineRuns(paragraph - 1, lastLine, runs, dx, dy, composite);
    for (int l = 1; l < lines; ++l)
        MoveLineRuns(paragraph - 1, lastLine + l, 0, 0, dy, composite);
    return RemoveParagraphRecorded(cursor, paragraph, caret, composite);
}

bool PdfTextBlock::ApplyDeleteChar(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite)
{
    if (cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet())
        return ApplyDeleteSelection(cursor, composite);
    const PdfTextPosition caret = cursor.caret;
    const PdfTextParagraph* paragraph = GetParagraph(caret.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(caret.line) : nullptr;
    if (!line)
        return false;
    const std::vector<PdfTextPosition> positions = CharPositions();
    const int ordinal = CaretOrdinal(positions, caret);
    auto sameParagraph = [&](int index) {
        return index >= 0 && index < static_cast<int>(positions.size()) &&
               positions[static_cast<size_t>(index)].paragraph == caret.paragraph;
    };
    const int target = forward ? ordinal : ordinal - 1;
    if (sameParagraph(target)) {
        cursor.selectionStart = positions[static_cast<size_t>(target)];
        cursor.selectionEnd = positions[static_cast<size_t>(target)];
        return ApplyDeleteSelection(cursor, composite);
    }
    // At the paragraph's edge: an empty paragraph beside it, or this one when empty, goes; two
    // paragraphs with text become one.
    const int neighbour = caret.paragraph + (forward ? 1 : -1);
    const PdfTextParagraph* other = GetParagraph(neighbour);
    if (!other)
        return false;
    if (other->IsEmpty()) {
        PdfTextPosition kept = caret;
        if (!forward)
            kept.paragraph -= 1;
        return RemoveParagraphRecorded(cursor, neighbour, kept, composite);
    }
    if (!paragraph->IsEmpty())
        return JoinParagraphRecorded(cursor, forward ? neighbour : caret.paragraph, composite);
    // The caret goes to the end of the paragraph before, or the start of the one after.
    PdfTextPosition moved{forward ? caret.paragraph : neighbour, 0, 0, -2};
    if (!forward) {
        const PdfTextLine* last = other->GetLine(other->GetLineCount() - 1);
        moved.line = other->GetLineCount() - 1;
        if (last && last->GetRunCount() > 0) {
            moved.run = last->GetRunCount() - 1;
            moved.character = last->GetRun(moved.run)->GetCharCount() - 1;
        }
    }
    return RemoveParagraphRecorded(cursor, caret.paragraph, moved, composite);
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
    const float x = paragraph->IsLineStart(caret) ? rect.x0 : rect.x0 + std::fabs(rect.x1 - rect.x0) * 0.5f;
    const PdfTextParagraph* above = GetParagraph(index - 1);
    const PdfTextParagraph* below = GetParagraph(index + 1);
    bool done = false;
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
    return start.IsSet() && end.IsSet() && start.paragraph >= 0 && start.paragraph < GetParagraphCount() &&
           end.paragraph < GetParagraphCount();
}

template <typename Style, typename Keep>
bool PdfTextBlock::StyleSelection(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, bool restack,
                                  Style style, Keep keep)
{
    if (!HasStyleSelection(cursor)) {
        keep(cursor.style);
        return false;
    }
    PdfTextCursor before;
    if (restack)
        before = cursor;
    const PdfTextPosition start = cursor.selectionStart;
    const PdfTextPosition end = cursor.selectionEnd;
    bool changed = false;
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
    if (!(scale > 0) || !Finite(scale))
        return false;
    return StyleSelection(
        cursor, composite, true,
        [&](PdfTextParagraph& p, Range s, Range e) { return p.SetCharScale(cursor, s, e, scale, composite); },
        [&](PdfTextStyle& style) { style.charScale = scale; });
}

bool PdfTextBlock::ApplyCharSpacing(PdfTextCursor& cursor, float spacing, PdfCompositeUndoRedoCmd& composite)
{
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
    int first = cursor.caret.paragraph;
    int last = first;
    if (cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet()) {
        first = cursor.selectionStart.paragraph;
        last = cursor.selectionEnd.paragraph;
    }
    if (first < 0 || first >= GetParagraphCount() || last >= GetParagraphCount())
        return false;
    const PdfTextCursor before = cursor;
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        PdfTextParagraph& paragraph = *GetParagraph(i);
        if (setting(paragraph, i, paragraph.GetStartPosition(i)))
            changed = true;
    }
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
    if (IsEmpty())
        return rich;
    for (const PdfTextParagraph* paragraph : m_paragraphs) {
        PdfRichTextParagraph out;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            PdfRichTextLine runs;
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
                item.text.swap(blanks);
                char bytes[4];
                for (const PdfTextChar& ch : text->GetChars()) {
                    for (int32_t u : ch.unicode) {
                        if (u > 0)
                            item.text.append(bytes, static_cast<size_t>(EncodeUtf8CodePoint(bytes, static_cast<uint32_t>(u))));
                    }
                }
                PdfTextStyle style;
                if (const PdfTextStyle* own = run->GetRunStyle())
                    style = *own;
                // The typed name only while the run still shows that font.
                if (!run->IsRunStyleFontWorn()) {
                    style.fontName.clear();
                    style.secondFontName.clear();
                    style.thirdFontName.clear();
                    style.fontAttributes = 0;
                }
                style.fontSize = text->GetTextState().GetFontSize();
                style.charScale = run->GetHorizontalScale();
                style.charSpacing = run->GetCharSpacing();
                if (style.fontName.empty())
                    style.fontName = text->GetTextState().GetFontRef().GetName();
                float rgb[3] = {0, 0, 0};
                text->GetColorState().GetFillColorRGB(text->GetHolder(), &rgb[0], &rgb[1], &rgb[2]);
                std::copy(rgb, rgb + 3, style.color);
                item.style = RichTextStyleFromTextStyle(style);
                // Paragraph alignment 1 is centre, 2 right; in CSS terms 2 and 1.
                item.style.alignment = paragraph->alignment == 1 ? 2 : paragraph->alignment == 2 ? 1 : 0;
                runs.push_back(std::move(item));
            }
            out.push_back(std::move(runs));
        }
        rich.paragraphs.push_back(std::move(out));
    }
    return rich;
}

} // namespace folvane
