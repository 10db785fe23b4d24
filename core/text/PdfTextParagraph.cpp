#include "text/PdfTextParagraph.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "fz/FzGeometryMath.h"
#include "page/PdfPageText.h"
#include "text/PdfTextLine.h"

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

} // namespace

PdfTextParagraph::PdfTextParagraph(PdfTextBlock* owner) : m_owner(owner)
{
    std::unique_ptr<PdfTextLine> line(new PdfTextLine());
    m_lines.push_back(line.get());
    line.release();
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

} // namespace folvane
