/*
 * Paints a form XObject with Do inside its own q/Q pair and keeps the object's box in step with
 * the form it owns.
 */
#include "content/PdfFormObject.h"

#include "fz/FzGeometryMath.h"
#include "content/PdfContentFormat.h"
#include "content/PdfForm.h"

namespace folvane {

PdfFormObject::PdfFormObject(PdfPageObjectHolder* holder, PdfForm* form) : PdfPageObject(holder), m_form(form)
{
    if (m_form)
        m_form->SetOwner(this);
}

PdfFormObject::~PdfFormObject()
{
    delete m_form;
    m_form = nullptr;
}

void PdfFormObject::SetExtGStateName(const std::string& name)
{
    m_extGStateName = name;
    GetGeneralState().AddExtGState(name, PdfMatrix());
}

void PdfFormObject::UpdateBounds(bool grow)
{
    if (!m_form)
        return;
    PdfRect box = m_form->UpdateBBox(grow);
    // The form's Matrix applies first, then the object's, the same order GetPageMatrix follows for
    // the objects inside the form.
    box = FzGeometryMath::TransformRect(box, m_form->GetMatrix());
    SetBBox(FzGeometryMath::TransformRect(box, GetMatrix()));
}

void PdfFormObject::WriteContent(std::ostream& out) const
{
    if (m_xobjectName.empty())
        return;
    WriteBeginMarks(out);
    out << "q ";
    WriteClip(out);
    // m is what the cm operators of the states already put in force; the object transform adds
    // only the rest.
    const PdfMatrix m = WriteExtGStates(out);
    WriteColors(out);
    WriteStrokeState(out);
    WriteObjectTransform(out, m);
    out << " /";
    PdfContentFormat::WriteName(out, m_xobjectName);
    out << " Do Q\n";
    WriteEndMarks(out);
}

} // namespace folvane
