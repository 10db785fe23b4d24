#include "text/PdfTextLine.h"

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
    for (const PdfPageText* run : m_runs)
        m_bbox = FzGeometryMath::UnionRect(m_bbox, run->GetBBox());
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

} // namespace folvane
