#include "text/PdfTextParagraph.h"

#include <algorithm>
#include <memory>

#include "fz/FzGeometryMath.h"
#include "text/PdfTextLine.h"

namespace folvane {

PdfTextParagraph::PdfTextParagraph()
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

} // namespace folvane
