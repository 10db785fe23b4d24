#include "annot/PdfAnnot.h"

#include "fz/FzGeometryMath.h"
#include "content/PdfForm.h"

namespace folvane {

PdfAnnot::PdfAnnot(PdfPage* page, const FzObject& dict) : m_dict(dict), m_page(page)
{
}

PdfAnnot::~PdfAnnot() = default;

PdfRect PdfAnnot::GetRect() const
{
    const FzObject rect = m_dict.DictGet("Rect");
    if (!rect.IsArray())
        return PdfRect();
    PdfRect r = rect.ToRect();
    r.Normalize();
    return r;
}

void PdfAnnot::SetAppearanceForm(PdfForm* form)
{
    if (m_appearance && m_appearance.get() != form)
        m_appearance->SetOwnerAnnot(nullptr);
    m_appearance.reset(form);
    if (form)
        form->SetOwnerAnnot(this);
}

PdfMatrix PdfAnnot::GetAppearanceMatrix() const
{
    const PdfForm* form = m_appearance.get();
    if (!form)
        return PdfMatrix();
    const PdfRect r = GetRect();
    const PdfRect b = FzGeometryMath::TransformRect(form->GetBBox(), form->GetMatrix());
    const float sx = b.x1 != b.x0 ? (r.x1 - r.x0) / (b.x1 - b.x0) : 0.0f;
    const float sy = b.y1 != b.y0 ? (r.y1 - r.y0) / (b.y1 - b.y0) : 0.0f;
    PdfMatrix m;
    m.a = sx;
    m.b = 0;
    m.c = 0;
    m.d = sy;
    m.e = r.x0 - b.x0 * sx;
    m.f = r.y0 - b.y0 * sy;
    return m;
}

} // namespace folvane
