#include "element/PdfPageElement.h"

#include "fz/FzGeometryMath.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "element/PdfPageContext.h"
#include "content/PdfPageObject.h"

namespace folvane {

PdfPageObjectHolder* PdfPageElement::GetHolder() const
{
    return m_object ? m_object->GetHolder() : nullptr;
}

bool PdfPageElement::IsInForm() const
{
    if (!m_object || !m_object->GetHolder())
        return false;
    return !m_object->GetHolder()->IsPage();
}

PdfMatrix PdfPageElement::GetHolderMatrix() const
{
    PdfMatrix m;
    if (IsInForm())
        PdfPageObjectHolder::ConcatPageMatrixWithAnnot(m_object->GetHolder(), m);
    return m;
}

PdfRect PdfPageElement::GetBBox() const
{
    if (!m_page)
        return PdfRect();
    if (m_object) {
        PdfRect r = m_object->GetBBox();
        if (IsInForm())
            r = FzGeometryMath::TransformRect(r, GetHolderMatrix());
        return m_page->PdfToRotatedRect(r);
    }
    return PdfRect();
}

PdfRect PdfPageElement::ObjectRectToPage(const PdfRect& rect) const
{
    PdfRect r = IsInForm() ? FzGeometryMath::TransformRect(rect, GetHolderMatrix()) : rect;
    return m_page ? m_page->PdfToRotatedRect(r) : r;
}

PdfPoint PdfPageElement::ObjectPointToPage(const PdfPoint& point) const
{
    PdfPoint p = IsInForm() ? FzGeometryMath::TransformPoint(point, GetHolderMatrix()) : point;
    return m_page ? m_page->PdfToRotatedPoint(p) : p;
}

PdfPoint PdfPageElement::PagePointToObject(const PdfPoint& point) const
{
    PdfPoint p = m_page ? m_page->RotatedToPdfPoint(point) : point;
    if (IsInForm())
        p = FzGeometryMath::TransformPoint(p, FzGeometryMath::Invert(GetHolderMatrix()));
    return p;
}

PdfRect PdfPageElement::PageRectToObject(const PdfRect& rect) const
{
    PdfRect r = m_page ? m_page->RotatedToPdfRect(rect) : rect;
    if (IsInForm())
        r = FzGeometryMath::TransformRect(r, FzGeometryMath::Invert(GetHolderMatrix()));
    return r;
}

void PdfPageElement::SetHolderChainModified(PdfPageObjectHolder* holder, bool flag)
{
    while (holder && holder->IsModified() != flag) {
        holder->SetModified(flag);
        PdfForm* form = holder->AsForm();
        PdfFormObject* owner = form ? form->GetOwner() : nullptr;
        holder = owner ? owner->GetHolder() : nullptr;
    }
}

void PdfPageElement::UpdateEnclosingFormBounds(PdfPageObjectHolder* holder)
{
    while (holder) {
        PdfForm* form = holder->AsForm();
        PdfFormObject* owner = form ? form->GetOwner() : nullptr;
        if (!owner)
            break;
        owner->UpdateBounds(true);
        holder = owner->GetHolder();
    }
}

PdfPageObjectHolder* PdfPageElement::MarkHoldersModified(bool flag) const
{
    PdfPageObjectHolder* holder = GetHolder();
    if (!holder)
        return nullptr;
    SetHolderChainModified(holder, flag);
    UpdateEnclosingFormBounds(holder);
    return holder;
}

} // namespace folvane
