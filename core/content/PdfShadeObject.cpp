#include "content/PdfShadeObject.h"

#include "fz/FzShade.h"
#include "content/PdfContentFormat.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

PdfShadeObject::PdfShadeObject(PdfPageObjectHolder* holder) : PdfPageObject(holder) {}

PdfShadeObject::~PdfShadeObject()
{
    FzShade::Drop(Context(), m_shade);
}

fz_context* PdfShadeObject::Context() const
{
    return GetHolder() ? GetHolder()->GetLibraryContext() : nullptr;
}

void PdfShadeObject::SetShade(fz_shade* shade)
{
    fz_context* ctx = Context();
    if (shade == m_shade)
        return;
    fz_shade* kept = FzShade::Keep(ctx, shade);
    FzShade::Drop(ctx, m_shade);
    m_shade = kept;
}

void PdfShadeObject::UpdateBounds()
{
    SetBBox(m_shade ? FzShade::Bound(Context(), m_shade, GetMatrix()) : PdfRect());
}

void PdfShadeObject::WriteContent(std::ostream& out) const
{
    if (m_shadingName.empty())
        return;
    WriteBeginMarks(out);
    out << "q ";
    WriteClip(out);
    const PdfMatrix m = WriteExtGStates(out);
    WriteObjectTransform(out, m);
    out << " /";
    PdfContentFormat::WriteName(out, m_shadingName);
    out << " sh Q\n";
    WriteEndMarks(out);
}

} // namespace folvane
