#include "text/PdfTextLine.h"

#include <algorithm>

#include "fz/FzGeometryMath.h"
#include "page/PdfPageText.h"

namespace folvane {

PdfTextLine::~PdfTextLine()
{
    for (PdfPageText* run : m_runs)
        delete run;
}

PdfPageText* PdfTextLine::GetRun(int index) const
{
    return index >= 0 && index < GetRunCount() ? m_runs[static_cast<size_t>(index)] : nullptr;
}

void PdfTextLine::AppendRun(PdfPageText* run)
{
    if (run)
        m_runs.push_back(run);
}

PdfPageText* PdfTextLine::TakeRun(int index)
{
    if (index < 0 || index >= GetRunCount())
        return nullptr;
    PdfPageText* run = m_runs[static_cast<size_t>(index)];
    m_runs.erase(m_runs.begin() + index);
    return run;
}

int PdfTextLine::GetCharCount() const
{
    int count = 0;
    for (const PdfPageText* run : m_runs)
        count += run->GetCharCount();
    return count;
}

void PdfTextLine::UpdateBBox()
{
    m_bbox = PdfRect();
    for (const PdfPageText* run : m_runs) {
        if (run->GetCharCount() > 0)
            m_bbox = FzGeometryMath::UnionRect(m_bbox, run->GetBBox());
    }
    if (m_bbox.x0 < m_bbox.x1 && m_bbox.y0 < m_bbox.y1)
        m_textRect = m_bbox;
    else if (!m_runs.empty() && m_textRect.x0 < m_textRect.x1)
        m_bbox = m_textRect;
    else
        m_bbox = m_emptyRect;
}

bool PdfTextLine::MoveCaretLeft(PdfTextPosition& position) const
{
    const PdfPageText* run = GetRun(position.run);
    if (!run || position.character == -2)
        return false;
    if (position.character < 0 || position.character >= run->GetCharCount())
        return false;
    if (position.character > 0) {
        --position.character;
        return true;
    }
    // After the first character of a run: the end of the previous non-empty run, or the
    // line's start.
    for (int r = position.run - 1; r >= 0; --r) {
        const int count = m_runs[static_cast<size_t>(r)]->GetCharCount();
        if (count > 0) {
            position.run = r;
            position.character = count - 1;
            return true;
        }
    }
    position.run = 0;
    position.character = -2;
    return true;
}

bool PdfTextLine::MoveCaretRight(PdfTextPosition& position) const
{
    const PdfPageText* run = GetRun(position.run);
    if (!run)
        return false;
    const int start = position.character == -2 ? -1 : position.character;
    if (start < -1 || start >= run->GetCharCount())
        return false;
    if (start + 1 < run->GetCharCount()) {
        position.character = start + 1;
        return true;
    }
    for (int r = position.run + 1; r < GetRunCount(); ++r) {
        if (m_runs[static_cast<size_t>(r)]->GetCharCount() > 0) {
            position.run = r;
            position.character = 0;
            return true;
        }
    }
    return false;
}

void PdfTextLine::InsertRun(int index, PdfPageText* run)
{
    if (!run)
        return;
    index = std::clamp(index, 0, GetRunCount());
    m_runs.insert(m_runs.begin() + index, run);
}

PdfPoint PdfTextLine::GetStartPoint() const
{
    if (!m_runs.empty())
        return m_runs.front()->GetOrigin();
    return PdfPoint{m_emptyRect.x0, m_emptyRect.y0};
}

void PdfTextLine::TranslateRuns(int first, float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (int r = std::max(first, 0); r < GetRunCount(); ++r)
        m_runs[static_cast<size_t>(r)]->MoveBy(dx, dy);
    if (first <= 0) {
        m_emptyRect.Translate(dx, dy);
        m_textRect.Translate(dx, dy);
    }
    UpdateBBox();
}

bool PdfTextLine::SplitRun(int run, int character)
{
    PdfPageText* source = GetRun(run);
    PdfPageText* tail = source ? source->SplitAfter(character) : nullptr;
    if (!tail)
        return false;
    m_runs.insert(m_runs.begin() + run + 1, tail);
    return true;
}

bool PdfTextLine::MergeRuns(int run)
{
    PdfPageText* first = GetRun(run);
    PdfPageText* next = GetRun(run + 1);
    if (!first || !next || !first->MergeNext(*next))
        return false;
    m_runs.erase(m_runs.begin() + run + 1);
    delete next;
    return true;
}

} // namespace folvane
