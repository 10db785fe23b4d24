#include "text/PdfTextParagraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <unordered_set>
#include <utility>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfTextObject.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfTextPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextAddDeleteCharsCmd.h"
#include "text/PdfTextAddDeleteLineCmd.h"
#include "text/PdfTextAddDeleteTextsCmd.h"
#include "text/PdfTextAdjustLinesCmd.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextDeleteParagraphTextsCmd.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextLineGapCmd.h"
#include "text/PdfTextMoveLineTextsCmd.h"
#include "text/PdfTextParagraphAlignCmd.h"
#include "text/PdfTextParagraphGapCmd.h"
#include "text/PdfTextParagraphIndentCmd.h"
#include "text/PdfTextSetBlockFixedRectCmd.h"
#include "text/PdfTextSplitTextCmd.h"
#include "text/PdfTextTranslateLineTextsCmd.h"
#include "text/PdfTextUpdateBoolValueCmd.h"
#include "text/PdfTextUpdateCharSpacingCmd.h"
#include "text/PdfTextUpdateFloatValueCmd.h"
#include "text/PdfTextUpdateFontColorCmd.h"
#include "resources/PdfFontEntry.h"
#include "text/PdfTextUpdateFontCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

namespace folvane {

namespace {

bool SamePosition(const PdfTextPosition& a, const PdfTextPosition& b)
{
    return a.paragraph == b.paragraph && a.line == b.line && a.run == b.run && a.character == b.character;
}

bool SelectionSet(const PdfTextCursor& cursor)
{
    return cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet();
}

bool Finite(float v)
{
    return std::isfinite(v);
}

// A word gap for text that has none to measure: a quarter of the size, and never less than
// readers need to see two words.
float WordSpace(const PdfPageText& run)
{
    const float size = run.GetRenderedFontSize();
    return std::isfinite(size) ? std::max(0.25f * size, 1.5f) : 1.5f;
}

bool FinitePoint(const PdfPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool FiniteRect(const PdfRect& r)
{
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

bool HasFrame(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

PdfTextPosition Position(int paragraph, int line, int run, int character)
{
    PdfTextPosition p;
    p.paragraph = paragraph;
    p.line = line;
    p.run = run;
    p.character = character;
    return p;
}

// A line word: the run half plays no part.
PdfTextPosition LineWord(int paragraph, int line)
{
    return Position(paragraph, line, 0, 0);
}

// Glyphs of runs first..last of the line.
int GlyphsIn(const PdfTextLine& line, int first, int last)
{
    int count = 0;
    for (int r = std::max(first, 0); r <= last && r < line.GetRunCount(); ++r)
        count += std::max(line.GetRun(r)->GetCharCount(), 0);
    return count;
}

// The right edge of the line's last glyph; the line's box edge when no run has glyphs. The
// boxes of runs can reach past their glyphs (advance, font box): a wrap is for glyphs only.
float LastGlyphRight(const PdfTextLine& line)
{
    for (int r = line.GetRunCount() - 1; r >= 0; --r) {
        const PdfPageText* run = line.GetRun(r);
        const int n = run->GetCharCount();
        if (n > 0 && !run->IsVirtualSpace())
            return run->GetCharBox(n - 1).x1;
    }
    return line.GetBBox().x1;
}

bool IsLeaderDotCode(int32_t c)
{
    return c == '.' || c == 0x00B7 || c == 0x2024 || c == 0x2026 || c == 0x22C5;
}

// 1 Arabic, 2 lower and 3 upper case Roman, 0 no numeral: a page number is of one kind.
int PageNumberKind(int32_t c)
{
    if (c >= '0' && c <= '9')
        return 1;
    if (c > 0 && c < 128 && std::strchr("ivxlcdm", static_cast<int>(c)))
        return 2;
    if (c > 0 && c < 128 && std::strchr("IVXLCDM", static_cast<int>(c)))
        return 3;
    return 0;
}

int32_t LastCode(const PdfPageText& run, int c)
{
    const std::vector<int32_t> codes = run.GetCodePoints(c, c);
    return codes.empty() ? 0 : codes.back();
}

// Where a contents entry's page number starts, when the room before it can give up `over`
// and still part it from what precedes: the line ends with a number after dot leaders or a gap
// of several characters (a tab to a right-aligned number). False when the line is no such
// entry or the room is too small.
bool FindStopNumber(const PdfTextLine& line, float over, PdfTextPosition& start)
{
    if (!(over > 0) || !Finite(over))
        return false;
    int digits = 0;
    int kind = 0;
    int run = -1;
    int character = -1;
    for (int r = line.GetRunCount() - 1; r >= 0; --r) {
        const PdfPageText& text = *line.GetRun(r);
        if (text.IsVirtualSpace())
            continue;
        for (int c = text.GetCharCount() - 1; c >= 0; --c) {
            const int32_t code = LastCode(text, c);
            if (digits == 0)
                kind = PageNumberKind(code);
            if (kind == 0 || PageNumberKind(code) != kind || digits >= 8) {
                if (digits == 0)
                    return false;
                const PdfRect head = line.GetRun(run)->GetCharBox(character);
                const float charWidth = head.x1 - head.x0;
                const float gap = head.x0 - text.GetCharBox(c).x1;
                if (!(charWidth > 0) || !Finite(gap) || !(gap - over > charWidth))
                    return false;
                if (!IsLeaderDotCode(code) && !(gap > 4 * charWidth))
                    return false;
                start.run = run;
                start.character = character;
                return true;
            }
            ++digits;
            run = r;
            character = c;
        }
    }
    return false;
}

// The first glyph of the line.
bool FirstGlyph(const PdfTextLine& line, PdfTextPosition& position)
{
    for (int r = 0; r < line.GetRunCount(); ++r) {
        if (line.GetRun(r)->GetCharCount() > 0) {
            position.run = r;
            position.character = 0;
            return true;
        }
    }
    return false;
}

} // namespace

PdfTextParagraph::PdfTextParagraph(PdfTextBlock* owner) : m_owner(owner)
{
    std::unique_ptr<PdfTextLine> line(new PdfTextLine());
    m_lines.push_back(line.get());
    line.release();
    UpdateBBox();
}

PdfTextParagraph::~PdfTextParagraph()
{
    for (PdfTextLine* line : m_lines)
        delete line;
}

PdfTextLine* PdfTextParagraph::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[static_cast<size_t>(index)] : nullptr;
}

void PdfTextParagraph::AppendLine(PdfTextLine* line)
{
    if (!line)
        return;
    std::unique_ptr<PdfTextLine> owned(line);
    if (IsEmpty()) {
        delete m_lines.front();
        m_lines.clear();
    }
    m_lines.push_back(owned.release());
}

void PdfTextParagraph::RemoveEmptyLines()
{
    for (size_t i = m_lines.size(); i-- > 0 && m_lines.size() > 1;) {
        if (m_lines[i]->IsEmpty()) {
            delete m_lines[i];
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool PdfTextParagraph::IsEmpty() const
{
    return m_lines.size() == 1 && m_lines.front()->IsEmpty();
}

void PdfTextParagraph::UpdateBBox()
{
    m_bbox = PdfRect();
    for (PdfTextLine* line : m_lines) {
        line->UpdateBBox();
        m_bbox = FzGeometryMath::UnionRect(m_bbox, line->GetBBox());
    }
}

void PdfTextParagraph::UniteLineBoxes()
{
    m_bbox = PdfRect();
    for (const PdfTextLine* line : m_lines)
        m_bbox = FzGeometryMath::UnionRect(m_bbox, line->GetBBox());
}

void PdfTextParagraph::Translate(float dx, float dy)
{
    for (PdfTextLine* line : m_lines)
        line->Translate(0, dx, dy);
    UpdateBBox();
}

PdfTextLine* PdfTextParagraph::TakeLine(int index)
{
    if (index < 0 || index >= GetLineCount() || m_lines.size() < 2)
        return nullptr;
    PdfTextLine* line = m_lines[static_cast<size_t>(index)];
    m_lines.erase(m_lines.begin() + index);
    return line;
}

void PdfTextParagraph::InsertLine(int index, PdfTextLine* line)
{
    if (!line)
        return;
    std::unique_ptr<PdfTextLine> owned(line);
    index = std::clamp(index, 0, GetLineCount());
    m_lines.insert(m_lines.begin() + index, owned.release());
}

void PdfTextParagraph::SetEmptyRect(const PdfRect& rect)
{
    if (!IsEmpty())
        return;
    m_lines.front()->SetEmptyRect(rect);
    UpdateBBox();
}

void PdfTextParagraph::BeginEdit()
{
    for (PdfTextLine* line : m_lines)
        line->BeginEdit();
}

void PdfTextParagraph::EndEdit()
{
    for (PdfTextLine* line : m_lines)
        line->EndEdit();
}

void PdfTextParagraph::EraseInRect(const PdfRect& rect)
{
    for (PdfTextLine* line : m_lines)
        line->EraseInRect(rect);
}

float PdfTextParagraph::GetWidestFirstGlyph() const
{
    float widest = 1.0f;
    for (const PdfTextLine* line : m_lines) {
        for (int r = 0; r < line->GetRunCount(); ++r) {
            const PdfPageText* run = line->GetRun(r);
            // A virtual space's one glyph spans the gap it fills: no glyph of the text.
            if (run->GetCharCount() == 0 || run->IsVirtualSpace())
                continue;
            const PdfRect box = run->GetCharBox(0);
            const float width = std::fabs(box.x1 - box.x0);
            // A glyph of a hostile font may have no finite width.
            if (std::isfinite(width))
                widest = std::max(widest, width);
        }
    }
    return widest;
}

PdfPoint PdfTextParagraph::GetStartPoint() const
{
    return GetFirstLine()->GetOrigin();
}

PdfPoint PdfTextParagraph::GetEndPoint() const
{
    const PdfTextLine* line = GetLastLine();
    const PdfPageText* run = line->GetLastText();
    if (!run)
        return line->GetOrigin();
    return PdfPoint{run->GetBBox().x1, run->GetOrigin().y};
}

PdfPageObject* PdfTextParagraph::GetObjectBefore(int line, int run) const
{
    if (run > 0) {
        const PdfTextLine* l = GetLine(line);
        const PdfPageText* previous = l ? l->GetRun(run - 1) : nullptr;
        return previous ? previous->GetPageObject() : nullptr;
    }
    for (int l = std::min(line, GetLineCount()) - 1; l >= 0; --l) {
        if (const PdfPageText* last = m_lines[static_cast<size_t>(l)]->GetLastText())
            return last->GetPageObject();
    }
    return nullptr;
}

// ---- Positions ----

bool PdfTextParagraph::IsFirstLine(const PdfTextPosition& position) const
{
    return position.line == 0;
}

bool PdfTextParagraph::IsLastLine(const PdfTextPosition& position) const
{
    return position.line == GetLineCount() - 1;
}

bool PdfTextParagraph::IsAtStart(const PdfTextPosition& position) const
{
    return position.line == 0 && GetFirstLine()->GetPositionKind(position.run, position.character) == 1;
}

bool PdfTextParagraph::IsAtEnd(const PdfTextPosition& position) const
{
    if (!IsLastLine(position))
        return false;
    const int kind = GetLastLine()->GetPositionKind(position.run, position.character);
    return kind == 4 || (kind == 1 && IsEmpty());
}

bool PdfTextParagraph::IsLineStart(const PdfTextPosition& position) const
{
    const PdfTextLine* line = GetLine(position.line);
    return line && line->GetPositionKind(position.run, position.character) == 1;
}

bool PdfTextParagraph::IsLineEnd(const PdfTextPosition& position) const
{
    const PdfTextLine* line = GetLine(position.line);
    return line && line->GetPositionKind(position.run, position.character) == 4;
}

PdfTextPosition PdfTextParagraph::GetStartPosition(int paragraph) const
{
    if (IsEmpty())
        return PdfTextPosition{paragraph, 0, -2, -2};
    return PdfTextPosition{paragraph, 0, 0, 0};
}

PdfTextPosition PdfTextParagraph::GetEndPosition(int paragraph) const
{
    const int last = GetLineCount() - 1;
    const PdfTextLine* line = GetLastLine();
    if (line->IsEmpty())
        return PdfTextPosition{paragraph, last, -2, -2};
    PdfTextCursor scratch;
    line->SetCaretAtEnd(scratch);
    return PdfTextPosition{paragraph, last, scratch.caret.run, scratch.caret.character};
}

// ---- Caret ----

void PdfTextParagraph::CopyLayoutTo(PdfTextCursor& cursor) const
{
    cursor.style.alignment = alignment;
    cursor.style.indent = indent;
    cursor.style.lineGap = lineGap;
    cursor.style.paragraphGap = paragraphGap;
}

const PdfTextLine* PdfTextParagraph::CaretLine(const PdfTextCursor& cursor) const
{
    return GetLine(cursor.caret.line);
}

bool PdfTextParagraph::SetCaretAtPos(PdfTextCursor& cursor, const PdfPoint& point) const
{
    CopyLayoutTo(cursor);
    cursor.caret.line = -1;
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    int index = GetLineCount() - 1;
    for (int l = 0; l < GetLineCount(); ++l) {
        if (m_lines[static_cast<size_t>(l)]->GetRect().y0 <= point.y) {
            index = l;
            break;
        }
    }
    cursor.caret.line = index;
    return m_lines[static_cast<size_t>(index)]->SetCaretAtPos(cursor, point);
}

bool PdfTextParagraph::SetCaretAt(PdfTextCursor& cursor, const PdfTextPosition& position) const
{
    CopyLayoutTo(cursor);
    const PdfTextLine* line = GetLine(position.line);
    if (!line)
        return false;
    cursor.caret.line = position.line;
    if (position.run == -2 || position.character == -2)
        return line->SetCaretAtStart(cursor);
    return line->SetCaretAt(cursor, position.run, position.character);
}

bool PdfTextParagraph::SetCaretAtStart(PdfTextCursor& cursor) const
{
    CopyLayoutTo(cursor);
    cursor.caret.line = 0;
    return GetFirstLine()->SetCaretAtStart(cursor);
}

bool PdfTextParagraph::SetCaretAtEnd(PdfTextCursor& cursor) const
{
    CopyLayoutTo(cursor);
    cursor.caret.line = GetLineCount() - 1;
    return GetLastLine()->SetCaretAtEnd(cursor);
}

bool PdfTextParagraph::MoveCaretLeft(PdfTextCursor& cursor) const
{
    CopyLayoutTo(cursor);
    const PdfTextLine* line = CaretLine(cursor);
    return line && line->MoveCaretLeft(cursor);
}

bool PdfTextParagraph::MoveCaret(PdfTextCursor& cursor, int direction) const
{
    const PdfTextLine* line = CaretLine(cursor);
    if (!line)
        return false;
    const int kind = line->GetPositionKind(cursor.caret.run, cursor.caret.character);
    if (kind == 0)
        return false;
    CopyLayoutTo(cursor);
    const int index = cursor.caret.line;
    const bool lineStart = kind == 1;
    switch (direction) {
    case 0:
        if (!lineStart)
            return line->MoveCaretLeft(cursor);
        if (index == 0)
            return false;
        cursor.caret.line = index - 1;
        return m_lines[static_cast<size_t>(index - 1)]->SetCaretAtEnd(cursor);
    case 2:
        if (kind != 4 && !line->IsEmpty())
            return line->MoveCaretRight(cursor);
        if (index == GetLineCount() - 1)
            return false;
        cursor.caret.line = index + 1;
        return m_lines[static_cast<size_t>(index + 1)]->SetCaretAtStart(cursor);
    case 1:
    case 3: {
        const int target = direction == 1 ? index - 1 : index + 1;
        if (target < 0 || target >= GetLineCount())
            return false;
        const PdfRect& caret = cursor.caretRect;
        const float x = lineStart ? caret.x0 : caret.x0 + 0.5f * std::fabs(caret.x1 - caret.x0);
        if (!std::isfinite(x))
            return false;
        cursor.caret.line = target;
        // A y of 0 keeps the point clear of the rule for points above a line.
        return m_lines[static_cast<size_t>(target)]->SetCaretAtPos(cursor, PdfPoint{x, 0});
    }
    default:
        return false;
    }
}

// ---- Cursor following ----

void PdfTextParagraph::UpdateCursorForSplit(PdfTextCursor& cursor, const PdfTextPosition& at)
{
    auto follow = [&](PdfTextPosition& p) {
        if (p.paragraph != at.paragraph || p.line != at.line)
            return;
        if (p.run > at.run) {
            p.run += 1;
        } else if (p.run == at.run && p.character > at.character) {
            p.run += 1;
            p.character -= at.character + 1;
        }
    };
    if (!SelectionSet(cursor)) {
        follow(cursor.caret);
        return;
    }
    const bool startOnLine = cursor.selectionStart.paragraph == at.paragraph && cursor.selectionStart.line == at.line;
    follow(cursor.selectionStart);
    follow(cursor.selectionEnd);
    if (startOnLine)
        cursor.caret = cursor.selectionStart;
}

void PdfTextParagraph::UpdateCursorForMove(PdfTextCursor& cursor, const PdfTextPosition& sourceStart,
                                           const PdfTextPosition& sourceEnd, const PdfTextPosition& destination,
                                           int destinationRun, bool pullUp)
{
    // Head or tail of the source line: positions inside one line resolve the same either way.
    (void)pullUp;
    const int paragraph = sourceStart.paragraph;
    const int source = sourceStart.line;
    const int target = destination.line;
    const int s = sourceStart.run, t = sourceEnd.run, k = destinationRun;
    const int moved = t - s + 1;
    if (moved <= 0)
        return;
    auto follow = [&](PdfTextPosition& p) {
        if (p.paragraph != paragraph)
            return;
        if (p.line == source) {
            if (p.run >= s && p.run <= t) {
                p.line = target;
                p.run = p.run - s + k;
            } else if (p.run > t) {
                p.run -= moved;
            }
        } else if (p.line == target) {
            // The caret before the first glyph (or of a line that had no runs) ends after the
            // moved text.
            const bool atStart = (p.run == 0 && p.character == -2) || (p.run == -2 && p.character == -2);
            if (atStart && k == 0) {
                p.run = k + t - s;
                p.character = sourceEnd.character;
            } else if (p.run >= k) {
                p.run += moved;
            }
        }
    };
    if (!SelectionSet(cursor)) {
        follow(cursor.caret);
        return;
    }
    follow(cursor.selectionStart);
    follow(cursor.selectionEnd);
    cursor.caret = cursor.selectionStart;
}

void PdfTextParagraph::ReplaceSelectionEnds(PdfTextCursor& cursor, const PdfTextPosition& oldStart,
                                            const PdfTextPosition& oldEnd, const PdfTextPosition& newStart,
                                            const PdfTextPosition& newEnd)
{
    if (!SelectionSet(cursor))
        return;
    if (SamePosition(cursor.selectionStart, oldStart)) {
        cursor.selectionStart = newStart;
        cursor.caret = newStart;
    }
    if (SamePosition(cursor.selectionEnd, oldEnd))
        cursor.selectionEnd = newEnd;
}

// ---- Recorded edits ----

bool PdfTextParagraph::IsAt(int index) const
{
    return m_owner && index >= 0 && m_owner->GetParagraph(index) == this;
}

bool PdfTextParagraph::HasLine(const PdfTextPosition& position) const
{
    return IsAt(position.paragraph) && GetLine(position.line) != nullptr;
}

int PdfTextParagraph::CountGlyphs() const
{
    int count = 0;
    for (const PdfTextLine* line : m_lines)
        count += GlyphsIn(*line, 0, line->GetRunCount() - 1);
    return count;
}

void PdfTextParagraph::RefreshCursorLayout(PdfTextCursor& cursor, int paragraph) const
{
    if (cursor.caret.paragraph == paragraph)
        CopyLayoutTo(cursor);
}

bool PdfTextParagraph::SplitText(const PdfTextPosition& at, PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextLine* line = HasLine(at) ? GetLine(at.line) : nullptr;
    if (!line || line->GetPositionKind(at.run, at.character) != 2)
        return false;
    std::unique_ptr<PdfTextSplitTextCmd> command(new PdfTextSplitTextCmd(m_owner));
    if (!DoSplitRun(m_owner, at))
        return false;
    command->position = at;
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::SplitAtSelection(PdfTextPosition& start, PdfTextPosition& end,
                                        PdfCompositeUndoRedoCmd& composite)
{
    if (!HasLine(start) || !HasLine(end) || start.paragraph != end.paragraph)
        return false;
    // An end before the start would split the run it names at a glyph of its own.
    if (end.line < start.line ||
        (end.line == start.line &&
         (end.run < start.run || (end.run == start.run && end.character < start.character))))
        return false;
    const int r = start.run;
    const int g = start.character;
    if (g > 0 && SplitText(Position(start.paragraph, start.line, r, g - 1), composite)) {
        start = Position(start.paragraph, start.line, r + 1, 0);
        if (end.line == start.line) {
            if (end.run == r)
                end = Position(end.paragraph, end.line, r + 1, end.character - g);
            else if (end.run > r)
                end.run += 1;
        }
    }
    return SplitText(end, composite);
}

bool PdfTextParagraph::DeleteLine(const PdfTextPosition& line, const PdfTextPosition& second,
                                  PdfCompositeUndoRedoCmd& composite)
{
    if (!HasLine(line))
        return false;
    std::unique_ptr<PdfTextAddDeleteLineCmd> command(new PdfTextAddDeleteLineCmd(m_owner, 0));
    std::unique_ptr<PdfTextLine> removed = DoRemoveLine(m_owner, line);
    if (!removed)
        return false;
    command->position = line;
    command->second = second;
    command->Hold(std::move(removed));
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::InsertLine(const PdfTextPosition& line, const PdfTextPosition& second,
                                  std::unique_ptr<PdfTextLine> added, PdfCompositeUndoRedoCmd& composite)
{
    if (!added || !IsAt(line.paragraph) || line.line < 0 || line.line > GetLineCount())
        return false;
    std::unique_ptr<PdfTextAddDeleteLineCmd> command(new PdfTextAddDeleteLineCmd(m_owner, 1));
    if (!DoInsertLine(m_owner, line, added))
        return false;
    command->position = line;
    command->second = second;
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::MoveLineTexts(const PdfTextPosition& sourceStart, const PdfTextPosition& sourceEnd,
                                     PdfCompositeUndoRedoCmd& composite, const PdfPoint& from, const PdfPoint& to,
                                     const PdfTextPosition& destination, int destinationRun)
{
    if (!HasLine(sourceStart) || sourceEnd.line != sourceStart.line || destination.paragraph != sourceStart.paragraph ||
        !GetLine(destination.line) || !FinitePoint(from) || !FinitePoint(to))
        return false;
    std::unique_ptr<PdfTextMoveLineTextsCmd> command(new PdfTextMoveLineTextsCmd(m_owner));
    if (!DoMoveLineTexts(m_owner, sourceStart, sourceStart.run, sourceEnd.run, to, destination, destinationRun))
        return false;
    command->oldOrigin = from;
    command->newOrigin = to;
    command->sourceStart = sourceStart;
    command->sourceEnd = sourceEnd;
    command->destination = destination;
    command->destination.run = destinationRun;
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::TranslateLineTexts(const PdfTextPosition& line, int first, PdfCompositeUndoRedoCmd& composite,
                                          float dx, float dy)
{
    if (!HasLine(line) || (dx == 0 && dy == 0) || !Finite(dx) || !Finite(dy))
        return false;
    std::unique_ptr<PdfTextTranslateLineTextsCmd> command(new PdfTextTranslateLineTextsCmd(m_owner));
    if (!DoTranslateLineTexts(m_owner, line, first, dx, dy))
        return false;
    command->position = Position(line.paragraph, line.line, first, -1);
    command->dx = dx;
    command->dy = dy;
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::FixBlockRectToPage(PdfCompositeUndoRedoCmd& composite)
{
    if (!m_owner || !m_owner->GetPage() || HasFrame(m_owner->GetFixedRect()))
        return false;
    const PdfRect box = m_owner->GetBBox();
    const PdfRect rect{box.x0, box.y0, m_owner->GetPage()->GetTextFrameSize(m_owner->GetFrame()).width - 1, box.y1};
    // A box that starts right of the page's edge has no frame to take.
    if (!FiniteRect(rect) || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0))
        return false;
    std::unique_ptr<PdfTextSetBlockFixedRectCmd> command(new PdfTextSetBlockFixedRectCmd(m_owner));
    const PdfRect old = m_owner->GetFixedRect();
    if (!DoSetBlockFixedRect(m_owner, rect))
        return false;
    command->oldRect = old;
    command->newRect = rect;
    composite.Append(command.release());
    return true;
}

// ---- Layout ----

bool PdfTextParagraph::AdjustLines(int paragraph, PdfCompositeUndoRedoCmd& composite, int from)
{
    if (!IsAt(paragraph))
        return false;
    from = std::max(from, 0);
    if (m_lines.size() < 2 || !Finite(lineGap) || static_cast<size_t>(from) >= m_lines.size()) {
        UpdateBBox();
        return false;
    }
    std::unique_ptr<PdfTextAdjustLinesCmd> command(new PdfTextAdjustLinesCmd(m_owner));
    command->first = from;
    if (from == 0)
        command->offsets.push_back(0);
    for (size_t i = std::max<size_t>(static_cast<size_t>(from), 1); i < m_lines.size(); ++i) {
        const float above = m_lines[i - 1]->GetBBox().y0;
        float dy = above - lineGap - m_lines[i]->GetBBox().y1;
        // A box of a hostile run must not turn into an offset that undo cannot take back.
        if (!Finite(dy))
            dy = 0;
        // A line that stays keeps its box: lines below an edit cost nothing to look at.
        if (dy != 0)
            m_lines[i]->Translate(0, 0, dy);
        command->offsets.push_back(dy);
    }
    command->paragraph = paragraph;
    composite.Append(command.release());
    // Below the first line the edits that came before left their lines' boxes up to date.
    if (from == 0) {
        UpdateBBox();
        m_owner->UpdateBBox();
    } else {
        UniteLineBoxes();
        m_owner->UniteParagraphBoxes();
    }
    return true;
}

bool PdfTextParagraph::Align(const PdfTextPosition& position, int a, PdfCompositeUndoRedoCmd& composite)
{
    const int k = position.paragraph;
    if (!IsAt(k))
        return false;
    std::unique_ptr<PdfTextParagraphAlignCmd> command(new PdfTextParagraphAlignCmd(m_owner));
    command->oldAlignment = alignment;
    const PdfRect rect = m_owner->GetRect();
    const float bx0 = rect.x0;
    const float bx1 = rect.x1;
    if (!Finite(bx0) || !Finite(bx1) || !DoSetAlignment(m_owner, k, a))
        return false;
    for (PdfTextLine* line : m_lines) {
        float dx = 0;
        if (!line->IsEmpty()) {
            const PdfRect box = line->GetBBox();
            const float w = std::fabs(box.x1 - box.x0);
            if (a == 0 || a == 1) {
                float target;
                if (a == 0) {
                    target = bx0 + indent;
                    if (target < bx0) {
                        indent = 0;
                        target = bx0;
                    }
                } else {
                    const float half = 0.5f * (std::fabs(bx1 - bx0) - w);
                    target = bx0 + half + indent;
                    if (target < bx0) {
                        indent = -half;
                        target = bx0;
                    }
                }
                const float left = target + w > bx1 ? bx1 - w : target;
                dx = left - box.x0;
            } else if (a == 2) {
                float target = bx1 + indent;
                if (target > bx1) {
                    indent = 0;
                    target = bx1;
                }
                const float right = bx0 > target - w ? bx0 + w : target;
                dx = right - box.x1;
            }
        }
        if (!Finite(dx))
            dx = 0;
        line->Translate(0, dx, 0);
        // Other alignments move nothing but still record a 0 per line, so that undo finds the
        // line count it expects and gives the old alignment back.
        command->offsets.push_back(dx);
    }
    UpdateBBox();
    m_owner->UpdateBBox();
    command->paragraph = k;
    command->newAlignment = a;
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::SetAlignment(PdfTextCursor& cursor, const PdfTextPosition& position, int a,
                                    PdfCompositeUndoRedoCmd& composite)
{
    if (!IsAt(position.paragraph) || !HasFrame(m_owner->GetFixedRect()) || a == alignment)
        return false;
    if (!Align(position, a, composite))
        return false;
    RefreshCursorLayout(cursor, position.paragraph);
    return true;
}

bool PdfTextParagraph::SetLineGap(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite,
                                  float gap)
{
    if (!IsAt(paragraph) || !Finite(gap) || gap == lineGap)
        return false;
    std::unique_ptr<PdfTextLineGapCmd> command(new PdfTextLineGapCmd(m_owner));
    const float old = lineGap;
    if (!DoSetLineGap(m_owner, paragraph, gap))
        return false;
    command->paragraph = paragraph;
    command->oldGap = old;
    command->newGap = gap;
    composite.Append(command.release());
    AdjustLines(paragraph, composite);
    RefreshCursorLayout(cursor, paragraph);
    return true;
}

bool PdfTextParagraph::SetParagraphGap(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite,
                                       float gap)
{
    if (!IsAt(paragraph) || !Finite(gap) || gap == paragraphGap)
        return false;
    std::unique_ptr<PdfTextParagraphGapCmd> command(new PdfTextParagraphGapCmd(m_owner));
    const float old = paragraphGap;
    if (!DoSetParagraphGap(m_owner, paragraph, gap))
        return false;
    command->paragraph = paragraph;
    command->oldGap = old;
    command->newGap = gap;
    composite.Append(command.release());
    RefreshCursorLayout(cursor, paragraph);
    return true;
}

bool PdfTextParagraph::SetIndent(PdfTextCursor& cursor, const PdfTextPosition& position,
                                 PdfCompositeUndoRedoCmd& composite, float dx)
{
    const int k = position.paragraph;
    if (!IsAt(k) || !Finite(dx) || dx == 0)
        return false;
    const PdfRect fixed = m_owner->GetFixedRect();
    if (!HasFrame(fixed) || !FiniteRect(fixed))
        return false;
    if (dx < 0) {
        const float room = fixed.x0 - m_bbox.x0;
        if (!(std::fabs(room) >= 0.1f))
            return false;
        dx = std::max(dx, room);
    } else {
        const float w = GetWidestFirstGlyph();
        if (w > fixed.x1 - (dx + m_bbox.x0))
            dx = fixed.x1 - w - m_bbox.x0;
        if (!(dx >= 0.1f))
            return false;
    }
    if (!Finite(dx) || !Finite(indent + dx))
        return false;
    std::unique_ptr<PdfTextParagraphIndentCmd> command(new PdfTextParagraphIndentCmd(m_owner));
    if (!DoTranslateParagraph(m_owner, k, dx, 0))
        return false;
    m_owner->UpdateBBox();
    DoAddIndent(m_owner, k, dx);
    command->paragraph = k;
    command->delta = dx;
    composite.Append(command.release());
    const PdfRect rect = m_owner->GetRect();
    const PdfTextPosition first = Position(k, 0, 0, 0);
    if (dx < 0)
        PullUpLines(cursor, first, composite, PdfPoint{rect.x1, rect.y1});
    else
        PushDownLines(cursor, first, composite, PdfPoint{rect.x0, rect.y0}, PdfPoint{rect.x1, rect.y1});
    AdjustLines(k, composite);
    return true;
}

// ---- Reflow ----

bool PdfTextParagraph::PullUpLines(PdfTextCursor& cursor, const PdfTextPosition& position,
                                   PdfCompositeUndoRedoCmd& composite, const PdfPoint& limit)
{
    const int p = position.paragraph;
    if (!HasLine(position) || !Finite(limit.x))
        return false;
    bool moved = false;
    // Each pass goes on to the next line or deletes one: twice the lines bounds them all.
    const int maxPasses = 2 * GetLineCount() + 4;
    int i = position.line;
    for (int pass = 0; pass < maxPasses && i >= 0 && i + 1 < GetLineCount(); ++pass) {
        const PdfTextLine* line = m_lines[static_cast<size_t>(i)];
        const PdfTextLine* next = m_lines[static_cast<size_t>(i + 1)];
        // Two words meeting where a line ended keep a word gap, as readers parted them there.
        const float gap = !line->IsEmpty() && !line->EndsWithBreak() && !next->StartsWithBreak()
                              ? WordSpace(*next->GetRun(0))
                              : 0.0f;
        const float room = limit.x - line->GetBBox().x1 - gap;
        PdfTextPosition found = Position(p, i + 1, -1, -1);
        // Only whole words go up: a cut word would stand on two lines.
        if (!(room > 0) || !next->FindBreakToFit(found, room) || !next->GetRun(found.run) || found.character < 0 ||
            !next->EndsWordAt(found.run, found.character)) {
            ++i;
            continue;
        }
        found.paragraph = p;
        found.line = i + 1;
        if (SplitText(found, composite))
            UpdateCursorForSplit(cursor, found);
        const int k = line->GetRunCount();
        const PdfPoint from = next->GetRun(0)->GetOrigin();
        PdfPoint to = line->GetOrigin();
        if (const PdfPageText* last = line->GetLastText())
            to = PdfPoint{last->GetBBox().x1 + gap, last->GetOrigin().y};
        if (!FinitePoint(from) || !FinitePoint(to)) {
            ++i;
            continue;
        }
        // The runs that stay below close up to the moved ones first: putting those back (undo)
        // pushes the rest to their right edge, so a word gap between them would be lost.
        float closed = 0;
        if (const PdfPageText* rest = next->GetRun(found.run + 1)) {
            const float close = next->GetRun(found.run)->GetBBox().x1 - rest->GetOrigin().x;
            if (close != 0 && Finite(close) && TranslateLineTexts(LineWord(p, i + 1), found.run + 1, composite, close, 0))
                closed = close;
        }
        const PdfTextPosition sourceStart = Position(p, i + 1, 0, 0);
        const PdfTextPosition destination = Position(p, i, -1, -1);
        if (!MoveLineTexts(sourceStart, found, composite, from, to, destination, k)) {
            // Nothing went up: the text below stands where it stood.
            if (closed != 0)
                TranslateLineTexts(LineWord(p, i + 1), found.run + 1, composite, -closed, 0);
            ++i;
            continue;
        }
        // A caret before the first moved glyph now stands after line i's last glyph; followed
        // as a run position it would keep a glyph of -2 on a later run.
        PdfTextPosition& caret = cursor.caret;
        if (!SelectionSet(cursor) && k > 0 && caret.paragraph == p && caret.line == i + 1 && caret.character == -2 &&
            (caret.run == 0 || caret.run == -2)) {
            caret = Position(p, i, k - 1, line->GetRun(k - 1)->GetCharCount() - 1);
        }
        UpdateCursorForMove(cursor, sourceStart, found, destination, k, true);
        moved = true;
        if (!m_lines[static_cast<size_t>(i + 1)]->IsEmpty()) {
            ++i;
            continue;
        }
        if (DeleteLine(LineWord(p, i + 1), Position(0, 0, 0, 0), composite)) {
            if (SelectionSet(cursor)) {
                for (PdfTextPosition* end : {&cursor.selectionStart, &cursor.selectionEnd}) {
                    if (end->paragraph == p && end->line > i + 1)
                        end->line -= 1;
                }
                if (cursor.selectionStart.paragraph == p)
                    cursor.caret = cursor.selectionStart;
            } else if (cursor.caret.paragraph == p && cursor.caret.line > i + 1) {
                cursor.caret.line -= 1;
            }
        } else {
            ++i;
        }
        // Line i again: it may take more from its new next line.
    }
    if (alignment == 1 || alignment == 2) {
        Align(position, alignment, composite);
        return true;
    }
    return moved;
}

int PdfTextParagraph::WrapOntoNewLines(PdfTextCursor& cursor, const PdfTextPosition& keep,
                                       PdfCompositeUndoRedoCmd& composite, const PdfPoint& max)
{
    const int p = keep.paragraph;
    const int i = keep.line;
    PdfTextLine* line = HasLine(keep) ? m_lines[static_cast<size_t>(i)] : nullptr;
    if (!line || !line->GetRun(line->GetRunCount() - 1))
        return 0;
    const float originX = line->GetOrigin().x;
    // The first run of each new line: the cuts are found left to right on this line, each as
    // a fresh line at the frame's left edge would break it.
    std::vector<int> starts;
    PdfTextPosition cut = keep;
    // Every cut keeps a glyph on the line before it: no more cuts than glyphs.
    for (int pass = 0, passes = GlyphsIn(*line, 0, line->GetRunCount() - 1) + 4; pass < passes; ++pass) {
        const bool splits = line->GetPositionKind(cut.run, cut.character) == 2;
        if (SplitText(cut, composite))
            UpdateCursorForSplit(cursor, cut);
        else if (splits)
            break;
        const int start = cut.run + 1;
        if (GlyphsIn(*line, start, line->GetRunCount() - 1) == 0)
            break;
        starts.push_back(start);
        const float dx = originX - line->GetRun(start)->GetOrigin().x;
        PdfTextPosition next;
        if (!Finite(dx) || !line->FindBreakFrom(start, max.x - dx, next) || next.run < start)
            break;
        cut = Position(p, i, next.run, next.character);
    }
    // Lines first; a line that cannot go in leaves its text and what follows on this one.
    size_t lines = 0;
    while (lines < starts.size() &&
           InsertLine(LineWord(p, i + 1 + static_cast<int>(lines)), Position(0, 0, 0, 0),
                      std::unique_ptr<PdfTextLine>(new PdfTextLine()), composite))
        ++lines;
    starts.resize(lines);
    if (starts.empty())
        return 0;
    // Each line one font size and gap below the one before; a paragraph of one line had no
    // gap yet: the one it gets goes with the undo too.
    auto sizeOf = [&](const PdfPageText* head) {
        float size = head->GetRenderedFontSize();
        if (!(size > 0) || !Finite(size))
            size = std::fabs(line->GetBBox().y1 - line->GetBBox().y0);
        return size;
    };
    const float firstSize = sizeOf(line->GetRun(starts[0]));
    if (lineGap == 0 && Finite(0.2f * firstSize)) {
        std::unique_ptr<PdfTextLineGapCmd> gap(new PdfTextLineGapCmd(m_owner));
        gap->paragraph = p;
        gap->oldGap = lineGap;
        gap->newGap = 0.2f * firstSize;
        if (DoSetLineGap(m_owner, p, gap->newGap))
            composite.Append(gap.release());
    }
    std::vector<float> ys(starts.size());
    float y = line->GetRun(starts[0])->GetOrigin().y;
    for (size_t k = 0; k < starts.size(); ++k) {
        y -= sizeOf(line->GetRun(starts[k])) + lineGap;
        ys[k] = y;
    }
    // Segment 0 is what stays on this line, segment m goes to line i + m. Runs per segment,
    // counted before anything moves.
    const size_t segments = starts.size() + 1;
    std::vector<int> runs(segments);
    for (size_t m = 0; m < segments; ++m) {
        const int begin = m == 0 ? 0 : starts[m - 1];
        const int end = m < starts.size() ? starts[m] : line->GetRunCount();
        runs[m] = end - begin;
    }
    // Halving: the later half of the segments a line holds goes, from the line's end, to the
    // line of its first segment; then each half is parted again. Taking off a line's end
    // leaves the runs before it where they are, and each line measured is half the one
    // before, so the whole costs the runs times the halvings, not the runs times the lines.
    std::vector<std::pair<size_t, size_t>> pending{{0, segments}};
    while (!pending.empty()) {
        const size_t a = pending.back().first;
        const size_t b = pending.back().second;
        pending.pop_back();
        if (b - a < 2)
            continue;
        const size_t mid = a + (b - a) / 2;
        const int source = i + static_cast<int>(a);
        const PdfTextLine* holder = m_lines[static_cast<size_t>(source)];
        int first = 0;
        for (size_t m = a; m < mid; ++m)
            first += runs[m];
        const int last = holder->GetRunCount() - 1;
        if (first > last)
            continue;
        const PdfTextPosition tailStart = Position(p, source, first, 0);
        const PdfTextPosition tailEnd = Position(p, source, last, holder->GetRun(last)->GetCharCount() - 1);
        const PdfPoint from = holder->GetRun(first)->GetOrigin();
        const PdfPoint to{originX, ys[mid - 1]};
        const PdfTextPosition destination = Position(p, i + static_cast<int>(mid), -1, -1);
        // A move that fails leaves that text, in order, at the end of the line it is on.
        if (!FinitePoint(from) || !FinitePoint(to) ||
            !MoveLineTexts(tailStart, tailEnd, composite, from, to, destination, 0))
            continue;
        UpdateCursorForMove(cursor, tailStart, tailEnd, destination, 0, false);
        pending.push_back({a, mid});
        pending.push_back({mid, b});
    }
    return static_cast<int>(starts.size());
}

bool PdfTextParagraph::PushDownLines(PdfTextCursor& cursor, const PdfTextPosition& position,
                                     PdfCompositeUndoRedoCmd& composite, const PdfPoint& min, const PdfPoint& max,
                                     bool settle)
{
    const int p = position.paragraph;
    if (!HasLine(position) || !Finite(min.x) || !Finite(max.x))
        return false;
    bool moved = false;
    // Every pass goes on one line and every line keeps a glyph: lines never outnumber glyphs.
    // Counted only when the passes outnumber the lines of the start, which keystrokes never do.
    const int cheapPasses = 2 * GetLineCount() + 4;
    int maxPasses = -1;
    auto withinBound = [&](int pass) {
        if (pass < cheapPasses)
            return true;
        if (maxPasses < 0)
            maxPasses = CountGlyphs() + GetLineCount() + 4;
        return pass < maxPasses;
    };
    // Whether the line before this pass took text from the one before it.
    bool fed = true;
    bool feeds = false;
    int i = position.line;
    for (int pass = 0; withinBound(pass) && i >= 0 && i < GetLineCount(); ++pass, ++i) {
        fed = feeds || pass == 0;
        feeds = false;
        const PdfTextLine* line = m_lines[static_cast<size_t>(i)];
        // Both the run boxes and the glyphs pass the edge: either alone can reach past the
        // other (a run's advance, a scripted run's full-size glyph boxes).
        if (!(LastGlyphRight(*line) > max.x) || !(line->GetBBox().x1 > max.x)) {
            // A line that took nothing and fits leaves the lines below as they were.
            if (settle && !fed)
                break;
            continue;
        }
        const float over = line->GetBBox().x1 - max.x;
        // A contents entry keeps its page number at the stop: the room before the number takes
        // what the entry grew by, as a tab to a right-aligned number does.
        PdfTextPosition number = Position(p, i, -1, -1);
        if (FindStopNumber(*line, over, number)) {
            if (number.character > 0) {
                PdfTextPosition head = Position(p, i, number.run, number.character - 1);
                if (SplitText(head, composite)) {
                    UpdateCursorForSplit(cursor, head);
                    number = Position(p, i, number.run + 1, 0);
                }
            }
            if (number.character == 0 && TranslateLineTexts(LineWord(p, i), number.run, composite, -over, 0)) {
                moved = true;
                continue;
            }
        }
        PdfTextPosition keep = Position(p, i, -1, -1);
        // A frame narrower than the first glyph still leaves that glyph on the line.
        if (!line->FindBreakToWrap(keep, over) && !FirstGlyph(*line, keep))
            continue;
        if (!line->GetRun(keep.run) || keep.character < 0)
            continue;
        keep.paragraph = p;
        keep.line = i;
        const int lastRun = line->GetRunCount() - 1;
        const int tailRun = keep.run + 1;
        const bool splits = line->GetPositionKind(keep.run, keep.character) == 2;
        // Nothing after the glyph that stays: nothing to wrap.
        if (!splits && GlyphsIn(*line, tailRun, lastRun) == 0)
            continue;
        // The last line: what passes the edge goes onto new lines, all of them at once, so that
        // every run moves once however many lines it fills.
        if (i + 1 >= GetLineCount()) {
            const int added = WrapOntoNewLines(cursor, keep, composite, max);
            if (added > 0)
                moved = true;
            i += added;
            continue;
        }
        if (SplitText(keep, composite))
            UpdateCursorForSplit(cursor, keep);
        else if (splits)
            continue;
        const int last = line->GetRunCount() - 1;
        const PdfTextPosition tailStart = Position(p, i, tailRun, 0);
        const PdfTextPosition tailEnd = Position(p, i, last, line->GetRun(last)->GetCharCount() - 1);
        const PdfPageText* head = line->GetRun(tailRun);
        const PdfPoint from = head->GetOrigin();
        // The gap that parted the tail from what stays, for the words it will meet below.
        float gap = line->GetWordGapAfter(keep.run, keep.character);
        const bool joins = !m_lines[static_cast<size_t>(i + 1)]->IsEmpty() &&
                           !m_lines[static_cast<size_t>(i + 1)]->StartsWithBreak() && !line->EndsWithBreak();
        if (!(gap > 0))
            gap = WordSpace(*head);
        if (alignment == 1 || alignment == 2) {
            const PdfTextLine* below = m_lines[static_cast<size_t>(i + 1)];
            TranslateLineTexts(LineWord(p, i + 1), 0, composite, min.x - below->GetBBox().x0, 0);
        }
        const PdfPoint to = m_lines[static_cast<size_t>(i + 1)]->GetOrigin();
        const PdfTextPosition destination = Position(p, i + 1, -1, -1);
        // Counted on the line below: a run the move leaves behind (one emptied by an edit) is
        // not among the moved ones.
        const int belowRuns = m_lines[static_cast<size_t>(i + 1)]->GetRunCount();
        if (!MoveLineTexts(tailStart, tailEnd, composite, from, to, destination, 0))
            continue;
        UpdateCursorForMove(cursor, tailStart, tailEnd, destination, 0, false);
        const int tailRuns = m_lines[static_cast<size_t>(i + 1)]->GetRunCount() - belowRuns;
        // The tail's last word and the first word below were parted by the line's end.
        if (joins && tailRuns > 0)
            TranslateLineTexts(LineWord(p, i + 1), tailRuns, composite, gap, 0);
        moved = true;
        feeds = true;
    }
    if (alignment == 1 || alignment == 2) {
        Align(position, alignment, composite);
        return true;
    }
    return moved;
}

bool PdfTextParagraph::Relayout(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite,
                                const PdfPoint& min, const PdfPoint& max)
{
    if (!IsAt(paragraph) || IsEmpty() || !FinitePoint(min) || !FinitePoint(max))
        return false;
    const float newWidth = std::fabs(max.x - min.x);
    const float width = std::fabs(m_bbox.x1 - m_bbox.x0);
    if (newWidth == width)
        return false;
    const PdfTextPosition first = Position(paragraph, 0, 0, 0);
    const bool done =
        newWidth > width ? PullUpLines(cursor, first, composite, max) : PushDownLines(cursor, first, composite, min, max);
    if (!done)
        return false;
    AdjustLines(paragraph, composite);
    return true;
}

bool PdfTextParagraph::MoveTextsToPoint(PdfTextCursor& cursor, const PdfTextPosition& position,
                                        PdfCompositeUndoRedoCmd& composite, const PdfPoint& point)
{
    if (!HasLine(position) || !FinitePoint(point))
        return false;
    const PdfTextLine* line = GetLine(position.line);
    const int kind = line->GetPositionKind(position.run, position.character);
    const int first = kind == 1 ? 0 : position.run;
    const PdfPageText* anchor = kind == 0 ? nullptr : line->GetRun(first);
    if (!anchor)
        return false;
    const PdfPoint origin = anchor->GetOrigin();
    if (!TranslateLineTexts(position, first, composite, point.x - origin.x, point.y - origin.y))
        return false;
    const PdfRect rect = m_owner->GetRect();
    if (point.x < origin.x)
        PullUpLines(cursor, position, composite, PdfPoint{rect.x1, rect.y1});
    else
        PushDownLines(cursor, position, composite, PdfPoint{rect.x0, rect.y0}, PdfPoint{rect.x1, rect.y1});
    AdjustLines(position.paragraph, composite);
    return true;
}

// ---- Styling and deleting ----

namespace {

// A selection the paragraph holds: its own index, both ends on its lines in order, on runs
// that exist and at glyphs those runs have.
bool HoldsRange(const PdfTextParagraph& paragraph, const PdfTextPosition& start, const PdfTextPosition& end)
{
    const PdfTextBlock* owner = paragraph.GetOwner();
    if (!owner || start.paragraph < 0 || owner->GetParagraph(start.paragraph) != &paragraph ||
        end.paragraph != start.paragraph)
        return false;
    for (const PdfTextPosition* p : {&start, &end}) {
        const PdfTextLine* line = paragraph.GetLine(p->line);
        const PdfPageText* run = line ? line->GetRun(p->run) : nullptr;
        if (!run || p->character < 0 || p->character >= std::max(run->GetCharCount(), 1))
            return false;
    }
    if (end.line != start.line)
        return end.line > start.line;
    return end.run > start.run || (end.run == start.run && end.character >= start.character);
}

float LineWidth(const PdfTextLine& line)
{
    const PdfRect box = line.GetBBox();
    return std::fabs(box.x1 - box.x0);
}

// The caret after the last glyph of run `run` or of the nearest run before it with glyphs; the
// line start when there is none.
bool CaretAfterRun(const PdfTextLine& line, PdfTextCursor& cursor, int run)
{
    for (int r = std::min(run, line.GetRunCount() - 1); r >= 0; --r) {
        const int count = line.GetRun(r)->GetCharCount();
        if (count > 0)
            return line.SetCaretAt(cursor, r, count - 1);
    }
    return line.SetCaretAtStart(cursor);
}

} // namespace

template <typename Record>
bool PdfTextParagraph::StyleRange(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end,
                                  PdfCompositeUndoRedoCmd& composite, bool reflow, Record record)
{
    if (!HoldsRange(*this, start, end))
        return false;
    const PdfTextPosition oldStart = start;
    const PdfTextPosition oldEnd = end;
    SplitAtSelection(start, end, composite);
    ReplaceSelectionEnds(cursor, oldStart, oldEnd, start, end);
    const PdfTextLine* line = GetLine(start.line);
    if (!line)
        return false;
    const float width = LineWidth(*line);
    // The body fills the command's old values; a command it did not make its change for goes.
    std::unique_ptr<PdfUndoRedoCmd> command = record(start, end);
    if (!command)
        return false;
    composite.Append(command.release());
    if (!reflow)
        return true;
    const PdfRect rect = m_owner->GetRect();
    if (LineWidth(*GetLine(start.line)) < width)
        PullUpLines(cursor, start, composite, PdfPoint{rect.x1, rect.y1});
    else
        PushDownLines(cursor, start, composite, PdfPoint{rect.x0, rect.y0}, PdfPoint{rect.x1, rect.y1});
    AdjustLines(start.paragraph, composite);
    return true;
}

bool PdfTextParagraph::SetFontName(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end,
                                   const std::string& fontName, uint64_t holderId, const std::string& resourceName,
                                   PdfCompositeUndoRedoCmd& composite)
{
    if (fontName.empty())
        return false;
    return StyleRange(cursor, start, end, composite, true,
                      [&](const PdfTextPosition& s, const PdfTextPosition& e) -> std::unique_ptr<PdfUndoRedoCmd> {
                          std::unique_ptr<PdfTextUpdateFontCmd> command(new PdfTextUpdateFontCmd(m_owner));
                          if (!DoSetFont(m_owner, s, e, fontName, holderId, resourceName, &command->oldRuns,
                                         &command->newRuns))
                              return nullptr;
                          command->start = s;
                          command->end = e;
                          return command;
                      });
}

bool PdfTextParagraph::SetFontSize(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float size,
                                   PdfCompositeUndoRedoCmd& composite)
{
    if (!(size > 0) || !Finite(size))
        return false;
    return StyleRange(cursor, start, end, composite, true,
                      [&](const PdfTextPosition& s, const PdfTextPosition& e) -> std::unique_ptr<PdfUndoRedoCmd> {
                          std::unique_ptr<PdfTextUpdateFloatValueCmd> command(
                              new PdfTextUpdateFloatValueCmd(m_owner, 0));
                          if (!DoSetFontSize(m_owner, s, e, &command->oldValues, size))
                              return nullptr;
                          command->start = s;
                          command->end = e;
                          command->value = size;
                          return command;
                      });
}

bool PdfTextParagraph::SetCharScale(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float scale,
                                    PdfCompositeUndoRedoCmd& composite)
{
    if (!(scale > 0) || !Finite(scale))
        return false;
    return StyleRange(cursor, start, end, composite, true,
                      [&](const PdfTextPosition& s, const PdfTextPosition& e) -> std::unique_ptr<PdfUndoRedoCmd> {
                          std::unique_ptr<PdfTextUpdateFloatValueCmd> command(
                              new PdfTextUpdateFloatValueCmd(m_owner, 1));
                          if (!DoSetCharScale(m_owner, s, e, &command->oldValues, scale))
                              return nullptr;
                          command->start = s;
                          command->end = e;
                          command->value = scale;
                          return command;
                      });
}

bool PdfTextParagraph::SetCharSpacing(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end,
                                      float spacing, PdfCompositeUndoRedoCmd& composite)
{
    if (!Finite(spacing))
        return false;
    return StyleRange(cursor, start, end, composite, true,
                      [&](const PdfTextPosition& s, const PdfTextPosition& e) -> std::unique_ptr<PdfUndoRedoCmd> {
                          std::unique_ptr<PdfTextUpdateCharSpacingCmd> command(new PdfTextUpdateCharSpacingCmd(m_owner));
                          if (!DoSetCharSpacing(m_owner, s, e, &command->oldSpacings, &command->oldGaps, spacing))
                              return nullptr;
                          command->start = s;
                          command->end = e;
                          command->spacing = spacing;
                          return command;
                      });
}

bool PdfTextParagraph::SetFontColor(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float r,
                                    float g, float b, PdfCompositeUndoRedoCmd& composite)
{
    if (!Finite(r) || !Finite(g) || !Finite(b))
        return false;
    const auto clamp = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
    r = clamp(r);
    g = clamp(g);
    b = clamp(b);
    return StyleRange(cursor, start, end, composite, false,
                      [&](const PdfTextPosition& s, const PdfTextPosition& e) -> std::unique_ptr<PdfUndoRedoCmd> {
                          std::unique_ptr<PdfTextUpdateFontColorCmd> command(new PdfTextUpdateFontColorCmd(m_owner));
                          if (!DoSetFontColor(m_owner, s, e, &command->oldColors, r, g, b))
                              return nullptr;
                          command->start = s;
                          command->end = e;
                          command->r = r;
                          command->g = g;
                          command->b = b;
                          return command;
                      });
}

namespace {

using FlagBody = bool (*)(PdfTextBlock*, const PdfTextPosition&, const PdfTextPosition&, std::vector<bool>*, bool);

// The body of each flag kind, in the command's kind order.
FlagBody FlagSetter(int kind)
{
    static const FlagBody setters[] = {DoSetBold,      DoSetItalic,      DoSetUnderline,
                                       DoSetStrikethrough, DoSetSuperscript, DoSetSubscript};
    return kind >= 0 && kind < 6 ? setters[kind] : nullptr;
}

} // namespace

bool PdfTextParagraph::SetFlag(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, int kind, bool on,
                               PdfCompositeUndoRedoCmd& composite)
{
    const FlagBody body = FlagSetter(kind);
    if (!body)
        return false;
    // Underline and strike-through draw lines over the glyphs and change no width.
    const bool reflow = kind != 2 && kind != 3;
    return StyleRange(cursor, start, end, composite, reflow,
                      [&](const PdfTextPosition& s, const PdfTextPosition& e) -> std::unique_ptr<PdfUndoRedoCmd> {
                          std::unique_ptr<PdfTextUpdateBoolValueCmd> command(
                              new PdfTextUpdateBoolValueCmd(m_owner, kind));
                          if (!body(m_owner, s, e, &command->oldFlags, on))
                              return nullptr;
                          command->start = s;
                          command->end = e;
                          command->value = on ? 1 : 0;
                          return command;
                      });
}

bool PdfTextParagraph::SetBold(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                               PdfCompositeUndoRedoCmd& composite)
{
    return SetFlag(cursor, start, end, 0, on, composite);
}

bool PdfTextParagraph::SetItalic(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                                 PdfCompositeUndoRedoCmd& composite)
{
    return SetFlag(cursor, start, end, 1, on, composite);
}

bool PdfTextParagraph::SetUnderline(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                                    PdfCompositeUndoRedoCmd& composite)
{
    return SetFlag(cursor, start, end, 2, on, composite);
}

bool PdfTextParagraph::SetStrikethrough(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                                        PdfCompositeUndoRedoCmd& composite)
{
    return SetFlag(cursor, start, end, 3, on, composite);
}

bool PdfTextParagraph::SetSuperscript(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                                      PdfCompositeUndoRedoCmd& composite)
{
    return SetFlag(cursor, start, end, 4, on, composite);
}

bool PdfTextParagraph::SetSubscript(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                                    PdfCompositeUndoRedoCmd& composite)
{
    return SetFlag(cursor, start, end, 5, on, composite);
}

bool PdfTextParagraph::DeleteTexts(PdfTextPosition start, PdfTextPosition end, PdfCompositeUndoRedoCmd& composite)
{
    if (!HoldsRange(*this, start, end))
        return false;
    SplitAtSelection(start, end, composite);
    const int p = start.paragraph;
    const int linesBefore = GetLineCount();
    std::unique_ptr<PdfTextDeleteParagraphTextsCmd> command(new PdfTextDeleteParagraphTextsCmd(m_owner));
    command->held = DoDeleteParagraphTexts(m_owner, start, end);
    size_t taken = 0;
    for (const PdfTextRunList& group : command->held.runs)
        taken += group.size();
    if (taken == 0 && GetLineCount() == linesBefore)
        return false;
    command->start = start;
    command->end = end;
    composite.Append(command.release());
    // The body leaves the boxes to its caller.
    UpdateBBox();
    m_owner->UpdateBBox();
    // The start line went when the range emptied it: the line now at its index, or the last.
    const int line = std::min(start.line, GetLineCount() - 1);
    PdfTextCursor scratch;
    scratch.blockIndex = -1;
    const int at = IsEmpty() ? -2 : 0;
    scratch.caret = Position(p, line, at, at);
    const PdfRect rect = m_owner->GetRect();
    PullUpLines(scratch, Position(p, line, 0, 0), composite, PdfPoint{rect.x1, rect.y1});
    AdjustLines(p, composite);
    return true;
}

bool PdfTextParagraph::DeleteAtCaret(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite)
{
    const int p = cursor.caret.paragraph;
    const int l = cursor.caret.line;
    if (!IsAt(p) || !GetLine(l) || IsEmpty())
        return false;
    // A caret step that finds nothing to delete leaves the cursor as it was.
    const PdfTextCursor before = cursor;
    const PdfTextLine* line = m_lines[static_cast<size_t>(l)];
    const int kind = line->GetPositionKind(cursor.caret.run, cursor.caret.character);
    // The run to delete from: -1 none; the direction is the caller's unless set below.
    int target = -1;
    bool dir = forward;
    bool done = false;
    switch (kind) {
    case 1:
        if (!forward && l > 0) {
            const PdfTextLine* above = m_lines[static_cast<size_t>(l - 1)];
            if (above->IsEmpty()) {
                // An empty line above has no glyph to take: the line itself goes.
                done = DeleteLine(LineWord(p, l - 1), Position(0, 0, 0, 0), composite);
                if (done)
                    cursor.caret.line = l - 1;
                break;
            }
            cursor.caret.line = l - 1;
            above->SetCaretAtEnd(cursor);
            target = cursor.caret.character == -2 ? 0 : cursor.caret.run;
        } else if (!forward) {
            // Only a first-line indent inside the frame goes; the block joins paragraphs.
            const PdfRect fixed = m_owner->GetFixedRect();
            const float dx = fixed.x0 - line->GetBBox().x0;
            // Less than a tenth of a point is no indent a reader sees.
            if (alignment == 0 && HasFrame(fixed) && dx <= -0.1f && Finite(dx)) {
                done = TranslateLineTexts(LineWord(p, l), 0, composite, dx, 0);
                if (done)
                    m_lines[static_cast<size_t>(l)]->SetCaretAtStart(cursor);
            }
        } else if (line->IsEmpty()) {
            // An empty line that has a line after it in the paragraph goes; the caret stays at
            // the start of the line that takes its place.
            if (l + 1 < GetLineCount()) {
                done = DeleteLine(LineWord(p, l), Position(0, 0, 0, 0), composite);
                if (done)
                    m_lines[static_cast<size_t>(l)]->SetCaretAtStart(cursor);
            }
        } else {
            target = 0;
        }
        break;
    case 2:
        done = DeleteChar(cursor, forward, composite);
        break;
    case 3:
        target = forward ? cursor.caret.run + 1 : cursor.caret.run;
        break;
    case 4:
        if (!forward) {
            target = cursor.caret.run;
        } else if (l + 1 < GetLineCount()) {
            const PdfTextLine* below = m_lines[static_cast<size_t>(l + 1)];
            if (below->IsEmpty()) {
                done = DeleteLine(LineWord(p, l + 1), Position(0, 0, 0, 0), composite);
                break;
            }
            cursor.caret.line = l + 1;
            below->SetCaretAtStart(cursor);
            target = 0;
        }
        break;
    default:
        break;
    }
    if (target >= 0) {
        const PdfPageText* run = GetLine(cursor.caret.line)->GetRun(target);
        if (run)
            done = run->GetCharCount() < 2 ? DeleteText(cursor, dir, composite) : DeleteChar(cursor, dir, composite);
    }
    if (!done) {
        cursor = before;
        return false;
    }
    const PdfRect rect = m_owner->GetRect();
    const int at = std::min(std::max(cursor.caret.line, 0), GetLineCount() - 1);
    PullUpLines(cursor, Position(p, at, 0, 0), composite, PdfPoint{rect.x1, rect.y1});
    AdjustLines(p, composite);
    return true;
}

bool PdfTextParagraph::DeleteChar(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextCursor before = cursor;
    const int p = cursor.caret.paragraph;
    const int l = cursor.caret.line;
    if (!IsAt(p) || !GetLine(l))
        return false;
    const PdfTextLine* line = m_lines[static_cast<size_t>(l)];
    const int kind = line->GetPositionKind(cursor.caret.run, cursor.caret.character);
    PdfTextPosition at = Position(p, l, cursor.caret.run, cursor.caret.character);
    if (kind == 0 || (!forward && kind == 1))
        return false;
    if (forward) {
        if (kind == 1)
            at = Position(p, l, 0, 0);
        else if (kind == 3)
            at = Position(p, l, at.run + 1, 0);
        else
            at.character += 1;
    }
    const PdfPageText* run = line->GetRun(at.run);
    if (!run || at.character < 0 || at.character >= run->GetCharCount())
        return false;
    std::unique_ptr<PdfTextAddDeleteCharsCmd> command(new PdfTextAddDeleteCharsCmd(m_owner, 0));
    command->held = DoDeleteChars(m_owner, at, at.character);
    if (command->held.empty())
        return false;
    if (!forward) {
        RefreshCursorLayout(cursor, p);
        if (at.character > 0)
            line->SetCaretAt(cursor, at.run, at.character - 1);
        else if (at.run > 0)
            CaretAfterRun(*line, cursor, at.run - 1);
        else
            line->SetCaretAtStart(cursor);
    }
    command->start = at;
    command->end = at;
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::DeleteText(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextCursor before = cursor;
    const int p = cursor.caret.paragraph;
    const int l = cursor.caret.line;
    if (!IsAt(p) || !GetLine(l))
        return false;
    const PdfTextLine* line = m_lines[static_cast<size_t>(l)];
    const int kind = line->GetPositionKind(cursor.caret.run, cursor.caret.character);
    if (kind == 0)
        return false;
    const int target = kind == 1 ? 0 : forward ? cursor.caret.run + 1 : cursor.caret.run;
    const PdfPageText* run = line->GetRun(target);
    if (!run)
        return false;
    const PdfPoint origin = run->GetOrigin();
    std::unique_ptr<PdfTextAddDeleteTextsCmd> command(new PdfTextAddDeleteTextsCmd(m_owner, 0));
    command->held = DoTakeTexts(m_owner, LineWord(p, l), target, target);
    if (command->held.empty())
        return false;
    RefreshCursorLayout(cursor, p);
    const bool emptied = line->IsEmpty();
    if (emptied && l > 0) {
        cursor.caret.line = l - 1;
        m_lines[static_cast<size_t>(l - 1)]->SetCaretAtEnd(cursor);
    } else if (emptied || kind == 1 || target == 0) {
        line->SetCaretAtStart(cursor);
    } else {
        CaretAfterRun(*line, cursor, target - 1);
    }
    command->origin = origin;
    command->start = Position(p, l, target, 0);
    command->end = command->start;
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    if (emptied && l > 0)
        DeleteLine(LineWord(p, l), Position(0, 0, 0, 0), composite);
    return true;
}

// ---- Rect operations ----

PdfTextParagraph* PdfTextParagraph::TakeTextsInRect(PdfTextBlock* target, const PdfRect& rect)
{
    if (!FiniteRect(rect))
        return nullptr;
    const PdfRect common = FzGeometryMath::IntersectRect(m_bbox, rect);
    if (common.x0 == common.x1 || common.y0 == common.y1)
        return nullptr;
    std::unique_ptr<PdfTextParagraph> taken(new PdfTextParagraph(target));
    for (PdfTextLine* line : m_lines) {
        std::unique_ptr<PdfTextLine> part(line->TakeTextsInRect(rect));
        if (part && !part->IsEmpty())
            taken->AppendLine(part.release());
    }
    UpdateBBox();
    if (taken->IsEmpty())
        return nullptr;
    taken->UpdateBBox();
    if (target && !target->IsEmpty() && target->GetParagraphCount() > 0) {
        const PdfTextParagraph* last = target->GetParagraph(target->GetParagraphCount() - 1);
        taken->paragraphGap = last->GetBBox().y0 - taken->GetBBox().y1;
    }
    return taken.release();
}

void PdfTextParagraph::ClipToRect(const PdfRect& rect)
{
    if (!FiniteRect(rect))
        return;
    std::vector<PdfTextLine*> kept;
    kept.reserve(m_lines.size());
    for (PdfTextLine* line : m_lines) {
        const PdfRect common = FzGeometryMath::IntersectRect(line->GetBBox(), rect);
        bool keep = common.x0 != common.x1 && common.y0 != common.y1;
        if (keep) {
            line->ClipToRect(rect);
            keep = false;
            for (int r = 0; r < line->GetRunCount() && !keep; ++r) {
                const PdfPageText* run = line->GetRun(r);
                keep = !run->IsVirtualSpace() && run->GetCharCount() > 0;
            }
        }
        if (keep) {
            kept.push_back(line);
            continue;
        }
        for (int r = 0; r < line->GetRunCount(); ++r)
            line->GetRun(r)->Detach();
        delete line;
    }
    m_lines.swap(kept);
    if (m_lines.empty())
        m_lines.push_back(new PdfTextLine());
    UpdateBBox();
}

void PdfTextParagraph::DetachRuns()
{
    for (PdfTextLine* line : m_lines) {
        for (int r = 0; r < line->GetRunCount(); ++r)
            line->GetRun(r)->Detach();
    }
}

// ---- Typing ----

namespace {

// Code points no text can carry: what a font would map them to is not the character typed.
bool Typable(uint32_t u)
{
    return u != 0 && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

// Encodes from `at` on while the run's font shows the code points, a window at a time, so that
// a long list costs what it converts rather than its length on every call.
std::vector<PdfGlyphItem> EncodeFrom(const PdfPageText& run, const std::vector<int32_t>& codePoints, size_t& at,
                                     size_t limit = SIZE_MAX)
{
    constexpr size_t kWindow = 256;
    limit = std::min(limit, codePoints.size());
    std::vector<PdfGlyphItem> glyphs;
    while (at < limit) {
        const size_t n = std::min(kWindow, limit - at);
        std::vector<int32_t> window(codePoints.begin() + static_cast<std::ptrdiff_t>(at),
                                    codePoints.begin() + static_cast<std::ptrdiff_t>(at + n));
        const std::vector<PdfGlyphItem> part = run.EncodeText(window);
        at += part.size();
        glyphs.insert(glyphs.end(), part.begin(), part.end());
        if (!window.empty())
            break;
    }
    return glyphs;
}

// When the caret's run shows letters in a face that stands in for another font: the nearest
// run before it in a font of its own, on its line or the lines above, whose letters that face
// stood in for; null otherwise. A few runs are looked at, not the paragraph.
const PdfPageText* OwnRunBefore(const PdfTextParagraph& paragraph, int caretLine, int caretRun)
{
    constexpr int kMaxRuns = 64;
    const PdfTextLine* line = paragraph.GetLine(caretLine);
    const PdfPageText* run = line ? line->GetRun(caretRun) : nullptr;
    PdfPageObjectHolder* holder = run ? run->GetHolder() : nullptr;
    if (!holder || run->IsVirtualSpace() || !holder->IsFontLikeAnother(run->GetFont()))
        return nullptr;
    int looked = 0;
    for (int l = caretLine, r = caretRun - 1; l >= 0 && looked < kMaxRuns; --l) {
        const PdfTextLine* at = paragraph.GetLine(l);
        if (l != caretLine)
            r = at->GetRunCount() - 1;
        for (; r >= 0 && looked < kMaxRuns; --r, ++looked) {
            const PdfPageText* before = at->GetRun(r);
            if (before->IsVirtualSpace() || before->GetCharCount() == 0)
                continue;
            if (before->GetHolder() != holder)
                return nullptr;
            if (!holder->IsFontLikeAnother(before->GetFont()))
                return before;
        }
    }
    return nullptr;
}

// 1 line start (any caret on a line without runs), 2 inside a run, 3 end of a run, 4 end of the
// line, 0 invalid.
int CaretKind(const PdfTextLine& line, const PdfTextPosition& caret)
{
    return line.IsEmpty() ? 1 : line.GetPositionKind(caret.run, caret.character);
}

float Channel(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// The glyphs and the look of the style on a new run.
void FinishRun(PdfPageText& run, const std::vector<PdfGlyphItem>& glyphs, const PdfTextStyle& style, PdfTextLine* line)
{
    run.AppendGlyphs(glyphs);
    run.SetColorRGB(Channel(style.color[0]), Channel(style.color[1]), Channel(style.color[2]));
    run.SetBold(style.bold);
    run.SetItalic(style.italic);
    run.SetUnderline(style.underline, line, -1);
    run.SetStrikeOut(style.strikethrough, line, -1);
    run.SetInEdit();
}

} // namespace

std::vector<std::unique_ptr<PdfPageText>> PdfTextParagraph::MakeTexts(PdfTextPage* page, PdfPageObjectHolder* holder,
                                                                      const PdfFont& font, const PdfTextStyle& style,
                                                                      const std::vector<int32_t>& codePoints,
                                                                      PdfTextLine* line, const PdfFont& like, int frame)
{
    std::vector<std::unique_ptr<PdfPageText>> runs;
    if (!holder)
        return runs;
    std::vector<int32_t> left;
    left.reserve(codePoints.size());
    for (int32_t u : codePoints) {
        if (Typable(static_cast<uint32_t>(u)))
            left.push_back(u);
    }
    size_t at = 0;
    // A run in the font that takes the code points from `at` on, up to `limit`; false when it
    // takes none.
    auto make = [&](const PdfFont& f, size_t limit) {
        if (!f.IsLoaded())
            return false;
        std::unique_ptr<PdfPageText> run(
            PdfPageText::CreateWithNewObject(page, holder, f, style.fontSize, frame));
        if (!run)
            return false;
        const std::vector<PdfGlyphItem> glyphs = EncodeFrom(*run, left, at, limit);
        if (glyphs.empty())
            return false;
        FinishRun(*run, glyphs, style, line);
        runs.push_back(std::move(run));
        return true;
    };
    PdfFont own;
    const int likeNumber = like.IsLoaded() ? like.GetFontDict().GetObjectNumber() : 0;
    if (at < left.size()) {
        // The caret's own font keeps what it shows even when it lacks the first letter.
        if (make(font, SIZE_MAX) || (likeNumber > 0 && font.GetFontDict().GetObjectNumber() == likeNumber)) {
            own = font;
        } else {
            // The named face embedded, as typing writes it: a font only named shows otherwise
            // in every reader with whatever face that machine has.
            const std::vector<uint32_t> wanted(left.begin() + static_cast<std::ptrdiff_t>(at), left.end());
            own = PdfFontEntry::IsStandard14Name(style.fontName)
                      ? holder->GetFont(style.fontName, static_cast<uint32_t>(left[at]))
                      : holder->GetEmbeddedFont(style.fontName, static_cast<uint32_t>(left[at]), wanted);
            if (!make(own, SIZE_MAX))
                own = PdfFont();
        }
    }
    // The font whose look stands in faces follow: the one typed in, else the caret's.
    const PdfFont& look = own.IsLoaded() ? own : like;
    // A code point no font shows is asked about once.
    std::unordered_set<int32_t> unshown;
    while (at < left.size()) {
        // The own font takes every letter it shows; another face only those it lacks.
        if (own.IsLoaded() && make(own, SIZE_MAX))
            continue;
        size_t lacking = at + 1;
        while (own.IsLoaded() && lacking < left.size() && own.CanShowUnicode(left[lacking]) != 1)
            ++lacking;
        if (!own.IsLoaded())
            lacking = SIZE_MAX;
        const int32_t u = left[at];
        const uint32_t c = static_cast<uint32_t>(u);
        const std::vector<uint32_t> wanted(left.begin() + static_cast<std::ptrdiff_t>(at),
                                           left.begin() + static_cast<std::ptrdiff_t>(std::min(lacking, left.size())));
        if (unshown.count(u) || !(make(holder->GetFontLike(look, c), lacking) ||
                                  make(holder->GetEmbeddedDefaultFont(c, wanted), lacking) ||
                                  make(holder->GetDefaultFont(c), lacking))) {
            unshown.insert(u);
            ++at;
        }
    }
    return runs;
}

bool PdfTextParagraph::InsertCharsAt(const PdfTextPosition& at, PdfTextCursor& cursor,
                                     const std::vector<PdfGlyphItem>& glyphs, PdfCompositeUndoRedoCmd& composite)
{
    if (glyphs.empty() || !HasLine(at))
        return false;
    const PdfTextLine* line = GetLine(at.line);
    const PdfPageText* run = line->GetRun(at.run);
    if (!run || run->IsVirtualSpace() || at.character < 0 || at.character > run->GetCharCount())
        return false;
    const PdfTextCursor before = cursor;
    std::unique_ptr<PdfTextAddDeleteCharsCmd> command(new PdfTextAddDeleteCharsCmd(m_owner, 1));
    if (!DoInsertChars(m_owner, at, glyphs))
        return false;
    command->start = at;
    command->end = Position(at.paragraph, at.line, at.run, at.character + static_cast<int>(glyphs.size()) - 1);
    cursor.caret = command->end;
    RefreshCursorLayout(cursor, at.paragraph);
    line->SetCaretAt(cursor, command->end.run, command->end.character);
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::InsertChars(PdfTextCursor& cursor, const std::vector<PdfGlyphItem>& glyphs,
                                   PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextPosition& caret = cursor.caret;
    if (!HasLine(caret))
        return false;
    const int kind = CaretKind(*GetLine(caret.line), caret);
    if (kind == 0)
        return false;
    const PdfTextPosition at = kind == 1 ? Position(caret.paragraph, caret.line, 0, 0)
                                         : Position(caret.paragraph, caret.line, caret.run, caret.character + 1);
    return InsertCharsAt(at, cursor, glyphs, composite);
}

bool PdfTextParagraph::InsertTexts(PdfTextCursor& cursor, std::vector<std::unique_ptr<PdfPageText>> runs,
                                   PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextPosition caret = cursor.caret;
    if (runs.empty() || !HasLine(caret))
        return false;
    for (const auto& run : runs) {
        if (!run || run->GetCharCount() <= 0)
            return false;
    }
    const PdfTextLine* line = GetLine(caret.line);
    const int kind = CaretKind(*line, caret);
    if (kind == 0)
        return false;
    const int p = caret.paragraph;
    const int l = caret.line;
    const int index = kind == 1 ? 0 : caret.run + 1;
    const int count = static_cast<int>(runs.size());
    const int lastGlyph = runs.back()->GetCharCount() - 1;
    const PdfPoint origin = runs.front()->GetOrigin();
    const PdfTextCursor before = cursor;
    std::unique_ptr<PdfTextAddDeleteTextsCmd> command(new PdfTextAddDeleteTextsCmd(m_owner, 1));
    // Runs the body does not take go with the list.
    if (!DoInsertTexts(m_owner, LineWord(p, l), index, runs, origin))
        return false;
    command->origin = origin;
    command->start = Position(p, l, index, 0);
    command->end = Position(p, l, index + count - 1, lastGlyph);
    cursor.caret = command->end;
    RefreshCursorLayout(cursor, p);
    line->SetCaretAt(cursor, command->end.run, command->end.character);
    command->SetCursors(before, cursor);
    composite.Append(command.release());
    return true;
}

bool PdfTextParagraph::InsertCodePoints(PdfTextCursor& cursor, const std::vector<uint32_t>& codePoints,
                                        PdfCompositeUndoRedoCmd& composite)
{
    // Spaces that the caret's font has no glyph for (TeX's fonts) become word gaps in the run,
    // as the page sets them, so that the words around them stay in the run's own face.
    bool gaps = false;
    if (HasLine(cursor.caret) && std::find(codePoints.begin(), codePoints.end(), 0x20u) != codePoints.end()) {
        const PdfTextLine* line = GetLine(cursor.caret.line);
        const int kind = CaretKind(*line, cursor.caret);
        const PdfPageText* run = kind == 2 ? line->GetRun(cursor.caret.run) : nullptr;
        std::vector<int32_t> space{0x20};
        gaps = run && !run->IsVirtualSpace() && run->EncodeText(space).empty();
    }
    if (!gaps)
        return InsertShownCodePoints(cursor, codePoints, composite);
    bool inserted = false;
    std::vector<uint32_t> piece;
    for (uint32_t u : codePoints) {
        if (u == 0x20) {
            if (!piece.empty()) {
                if (!InsertShownCodePoints(cursor, piece, composite))
                    return false;
                inserted = true;
                piece.clear();
            }
            if (InsertWordGap(cursor, composite)) {
                inserted = true;
                continue;
            }
        }
        piece.push_back(u);
    }
    if (piece.empty())
        return inserted;
    return InsertShownCodePoints(cursor, piece, composite);
}

bool PdfTextParagraph::InsertWordGap(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextPosition at = cursor.caret;
    if (!HasLine(at) || m_owner->IsLayoutDeferred())
        return false;
    const PdfTextLine* line = GetLine(at.line);
    // Inside a run only: a gap after a run's last glyph would not part it from a run that
    // starts at the run's pen.
    const int kind = CaretKind(*line, at);
    if (kind != 2)
        return false;
    const PdfPageText* run = line->GetRun(at.run);
    if (!run || run->IsVirtualSpace() || at.character < 0 || at.character >= run->GetCharCount() ||
        !cursor.style.MatchesText(run))
        return false;
    std::vector<int32_t> space{0x20};
    if (!run->EncodeText(space).empty())
        return false;
    const PdfTextCursor before = cursor;
    std::unique_ptr<PdfTextAddDeleteCharsCmd> taken(new PdfTextAddDeleteCharsCmd(m_owner, 0));
    taken->held = DoDeleteChars(m_owner, at, at.character);
    if (taken->held.size() != 1) {
        if (!taken->held.empty())
            DoInsertChars(m_owner, at, taken->held);
        return false;
    }
    std::vector<PdfGlyphItem> spaced = taken->held;
    // The caret goes past the typed gap; a word gap it stood before stays ahead of it, for the
    // text typed next to end with.
    const float old = spaced.front().adjustment;
    const float kept = old < -PdfTextLine::kWordGapNumber ? before.PassedGap() : old;
    const float adjustment = old - kTypedWordGap;
    spaced.front().adjustment = std::isfinite(adjustment) ? adjustment : -kTypedWordGap;
    const float passed = std::isfinite(kept) ? kept - kTypedWordGap : spaced.front().adjustment;
    taken->start = at;
    taken->end = at;
    taken->SetCursors(before, before);
    composite.Append(taken.release());
    std::unique_ptr<PdfTextAddDeleteCharsCmd> put(new PdfTextAddDeleteCharsCmd(m_owner, 1));
    if (!DoInsertChars(m_owner, at, spaced))
        return false;
    put->start = at;
    put->end = at;
    cursor.caret = at;
    cursor.PassGap(passed);
    RefreshCursorLayout(cursor, at.paragraph);
    line->SetCaretAt(cursor, at.run, at.character);
    put->SetCursors(before, cursor);
    composite.Append(put.release());
    const PdfRect rect = m_owner->GetRect();
    PushDownLines(cursor, Position(at.paragraph, at.line, 0, 0), composite, PdfPoint{rect.x0, rect.y0},
                  PdfPoint{rect.x1, rect.y1});
    AdjustLines(at.paragraph, composite, at.line + 1);
    return true;
}

void PdfTextParagraph::TakeWordGap(PdfTextCursor& cursor, const PdfTextPosition& from, float passed,
                                   PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextPosition& caret = cursor.caret;
    if (m_owner->IsLayoutDeferred() || !HasLine(caret) || caret.line != from.line || caret.run != from.run ||
        caret.character <= from.character)
        return;
    const PdfTextLine* line = GetLine(caret.line);
    const float gap = line->GetWordGapNumber(from.run, from.character);
    const std::vector<PdfGlyphItem> glyphs = line->GetRun(caret.run)->GetGlyphRun().glyphs;
    if (gap == 0 || static_cast<size_t>(caret.character) >= glyphs.size())
        return;
    const float before = std::isfinite(passed) ? std::min(0.0f, std::max(gap, passed)) : 0;
    const float ahead = gap - before;
    if (!(ahead < 0))
        return;
    const float last = glyphs[static_cast<size_t>(caret.character)].adjustment + ahead;
    if (!std::isfinite(last))
        return;
    if (SetGlyphAdjustment(cursor, from, before, composite) && !SetGlyphAdjustment(cursor, caret, last, composite))
        SetGlyphAdjustment(cursor, from, gap, composite);
}

bool PdfTextParagraph::SetGlyphAdjustment(PdfTextCursor& cursor, const PdfTextPosition& at, float adjustment,
                                          PdfCompositeUndoRedoCmd& composite)
{
    const PdfTextCursor before = cursor;
    std::unique_ptr<PdfTextAddDeleteCharsCmd> taken(new PdfTextAddDeleteCharsCmd(m_owner, 0));
    taken->held = DoDeleteChars(m_owner, at, at.character);
    if (taken->held.size() != 1) {
        if (!taken->held.empty())
            DoInsertChars(m_owner, at, taken->held);
        return false;
    }
    std::vector<PdfGlyphItem> changed = taken->held;
    changed.front().adjustment = adjustment;
    taken->start = at;
    taken->end = at;
    taken->SetCursors(before, before);
    composite.Append(taken.release());
    std::unique_ptr<PdfTextAddDeleteCharsCmd> put(new PdfTextAddDeleteCharsCmd(m_owner, 1));
    if (!DoInsertChars(m_owner, at, changed))
        return false;
    put->start = at;
    put->end = at;
    RefreshCursorLayout(cursor, at.paragraph);
    GetLine(cursor.caret.line)->SetCaretAt(cursor, cursor.caret.run, cursor.caret.character);
    put->SetCursors(before, cursor);
    composite.Append(put.release());
    return true;
}

bool PdfTextParagraph::InsertShownCodePoints(PdfTextCursor& cursor, const std::vector<uint32_t>& codePoints,
                                             PdfCompositeUndoRedoCmd& composite)
{
    const int p = cursor.caret.paragraph;
    const int l = cursor.caret.line;
    if (codePoints.empty() || !HasLine(cursor.caret) || !m_owner->GetPage())
        return false;
    std::vector<int32_t> left;
    left.reserve(codePoints.size());
    for (uint32_t u : codePoints) {
        if (Typable(u))
            left.push_back(static_cast<int32_t>(u));
    }
    if (left.empty())
        return false;
    PdfTextLine* line = GetLine(l);
    const int kind = CaretKind(*line, cursor.caret);
    if (kind == 0)
        return false;
    const size_t firstCommand = composite.GetCount();
    size_t at = 0;
    bool inserted = false;
    PdfFont font;
    bool fontChosen = false;
    // After letters a face stood in for, the text's own font takes the letters it shows again.
    const PdfPageText* own = kind == 1 ? nullptr : OwnRunBefore(*this, l, cursor.caret.run);
    if (own && own->GetFont().CanShowUnicode(left.front()) != 1)
        own = nullptr;
    if (own) {
        font = own->GetFont();
        fontChosen = true;
    } else if (const PdfPageText* run = line->GetRun(kind == 1 ? 0 : cursor.caret.run)) {
        if (run->IsVirtualSpace()) {
            const int nextIndex = cursor.caret.run + 1;
            const PdfPageText* next = kind != 1 ? line->GetRun(nextIndex) : nullptr;
            bool took = false;
            if (next && cursor.style.MatchesText(next)) {
                size_t end = at;
                const std::vector<PdfGlyphItem> glyphs = EncodeFrom(*next, left, end);
                if (!glyphs.empty() && InsertCharsAt(Position(p, l, nextIndex, 0), cursor, glyphs, composite)) {
                    at = end;
                    inserted = took = true;
                }
            }
            if (!took) {
                font = run->GetFont();
                fontChosen = true;
            }
        } else if (cursor.style.MatchesText(run)) {
            size_t end = at;
            const std::vector<PdfGlyphItem> glyphs = EncodeFrom(*run, left, end);
            const PdfTextPosition from = cursor.caret;
            const float passed = cursor.PassedGap();
            if (!glyphs.empty() && InsertChars(cursor, glyphs, composite)) {
                at = end;
                inserted = true;
                if (kind == 2)
                    TakeWordGap(cursor, from, passed, composite);
            }
        }
    }
    if (at < left.size()) {
        // Where the caret stands now: the insertion may have moved it into another run.
        const PdfTextPosition caret = cursor.caret;
        const int now = CaretKind(*line, caret);
        const PdfPageText* run = now == 0 ? nullptr : line->GetRun(now == 1 ? 0 : caret.run);
        PdfPageObjectHolder* holder = nullptr;
        if (run)
            holder = run->GetHolder();
        else if (now == 1)
            holder = m_owner->GetNewTextHolder();
        if (holder) {
            if (!fontChosen && !cursor.style.thirdFontName.empty())
                font = holder->LoadFontResource(cursor.style.thirdFontName);
            // Typing in the look of the caret's run: its own font first, whatever name it has.
            if (!font.IsLoaded() && run && !run->IsVirtualSpace() && cursor.style.MatchesText(run))
                font = run->GetFont();
            const std::vector<int32_t> rest(left.begin() + static_cast<std::ptrdiff_t>(at), left.end());
            // A cursor without a size (never placed on text) types at the size of the text it
            // stands in.
            PdfTextStyle style = cursor.style;
            if (!(style.fontSize > 0) || !std::isfinite(style.fontSize)) {
                style.fontSize = run ? run->GetRenderedFontSize() : 0;
                if (run && (run->IsSuperscript() || run->IsSubscript()))
                    style.fontSize *= 2;
                if (!(style.fontSize > 0) || !std::isfinite(style.fontSize))
                    style.fontSize = 12;
            }
            std::vector<std::unique_ptr<PdfPageText>> runs = MakeTexts(
                m_owner->GetPage(), holder, font, style, rest, line, own ? own->GetFont() : run ? run->GetFont() : PdfFont(),
                m_owner->GetFrame());
            // Text typed into a marked sequence (a tagged paragraph) belongs to it, so that the
            // sequence and its MCID stay whole; a span opened inside BT (ActualText) does not
            // take it.
            const PdfPageText* marked = run && !run->IsVirtualSpace() ? run : own;
            const PdfTextObject* markedText = marked ? marked->GetTextObject() : nullptr;
            if (markedText && markedText->GetMarks().HasMarks() && markedText->GetHolder() == holder) {
                const PdfContentMarks outside = markedText->GetMarks().OutsideText();
                for (const std::unique_ptr<PdfPageText>& made : runs) {
                    if (PdfTextObject* text = made ? made->GetTextObject() : nullptr)
                        text->SetMarks(outside);
                }
            }
            // At a word's end the word gap after it (a TJ number) goes behind the new runs: the
            // glyphs after it come up to the word, then move on by the gap once the new runs
            // stand there.
            float gapWidth = 0;
            float gapNumber = 0;
            if (now == 2 && !runs.empty() && run && !m_owner->IsLayoutDeferred()) {
                const float gap = line->GetWordGapNumber(caret.run, caret.character);
                const float passed = cursor.PassedGap();
                const float kept = std::isfinite(passed) ? std::min(0.0f, std::max(gap, passed)) : 0;
                const PdfTextObject* text = run->GetTextObject();
                const float width = text && gap < kept ? -(gap - kept) / 1000.0f * text->GetRenderedFontWidth() : 0;
                if (std::isfinite(width) && width > 0 && SetGlyphAdjustment(cursor, caret, kept, composite)) {
                    gapWidth = width;
                    gapNumber = gap;
                }
            }
            // Inside a run the new runs go between its two parts; split only once there is
            // something to put there.
            const bool split = !runs.empty() && now == 2 && SplitText(caret, composite);
            bool placed = !runs.empty() && (now != 2 || split);
            // Where the new text starts: at a line start the first run's origin, else where the
            // text after it stands (so that taking it out again puts that text back), else the
            // pen after the caret's run, which follows text that runs in any direction.
            PdfPoint point;
            if (run) {
                const PdfPageText* after = now == 1 ? nullptr : line->GetRun(caret.run + 1);
                point = now == 1 ? run->GetOrigin() : after ? after->GetOrigin() : run->GetEndPoint();
                if (now != 1 && !after && run->IsVirtualSpace())
                    point.x = cursor.caretRect.x1;
                // New text starts on the baseline, not where a raised or lowered run stands.
                if (run->IsSuperscript())
                    point.y -= run->GetSuperscriptOffset();
                else if (run->IsSubscript())
                    point.y += run->GetSubscriptOffset();
            } else {
                point = PdfPoint{line->GetBBox().x0, line->GetBBox().y0};
            }
            placed = placed && FinitePoint(point);
            for (size_t i = 0; i < runs.size() && placed; ++i) {
                PdfPageText& made = *runs[i];
                // Next to text of the same holder it runs that text's way at its scale.
                if (run && !run->IsVirtualSpace() && made.FollowMatrices(*run, style.fontSize))
                    placed = made.MoveTo(point);
                else
                    placed = made.PlaceUpright(point, style.fontSize);
                // Scripted before the next one is placed: it follows the run as it is shown.
                if (cursor.style.superscript)
                    made.SetSuperscript(true);
                else if (cursor.style.subscript)
                    made.SetSubscript(true);
                // The next one goes on from the baseline.
                point = made.GetEndPoint();
                if (made.IsSuperscript())
                    point.y -= made.GetSuperscriptOffset();
                else if (made.IsSubscript())
                    point.y += made.GetSubscriptOffset();
                placed = placed && FinitePoint(point);
            }
            const bool took = placed && InsertTexts(cursor, std::move(runs), composite);
            inserted = took || inserted;
            if (gapWidth > 0) {
                // The gap moves on with the text after the new runs; without them it goes back.
                if (took || split) {
                    const int first = took ? cursor.caret.run + 1 : caret.run + 1;
                    if (line->GetRun(first))
                        TranslateLineTexts(took ? cursor.caret : caret, first, composite, gapWidth, 0);
                } else {
                    SetGlyphAdjustment(cursor, caret, gapNumber, composite);
                }
            }
        }
    }
    if (!inserted)
        return false;
    // A block built in bulk flows once at the end, against boxes that are up to date then.
    if (m_owner->IsLayoutDeferred())
        return true;
    const PdfTextPage* page = m_owner->GetPage();
    if (!HasFrame(m_owner->GetFixedRect()) && line->GetBBox().x1 > page->GetTextFrameSize(m_owner->GetFrame()).width)
        FixBlockRectToPage(composite);
    const PdfRect rect = m_owner->GetRect();
    PushDownLines(cursor, Position(p, l, 0, 0), composite, PdfPoint{rect.x0, rect.y0}, PdfPoint{rect.x1, rect.y1},
                  true);
    // The lines down to the caret's stand where they stood; those below follow it.
    AdjustLines(p, composite, l + 1);
    // The reflow moves the caret but its commands carry no cursor: redo is to leave the caret
    // where the wrap put it, not on a glyph the line no longer has.
    for (size_t i = composite.GetCount(); i > firstCommand; --i) {
        PdfUndoRedoCmd* command = composite.GetCommand(i - 1);
        auto* chars = dynamic_cast<PdfTextAddDeleteCharsCmd*>(command);
        auto* texts = chars ? nullptr : dynamic_cast<PdfTextAddDeleteTextsCmd*>(command);
        if (PdfTextBlockUndoRedoCmd* typed = chars ? static_cast<PdfTextBlockUndoRedoCmd*>(chars) : texts) {
            typed->SetCursors(typed->GetCursorBefore(), cursor);
            break;
        }
    }
    return true;
}

} // namespace folvane
