/*
 * Maps boxes and points between the space of a page object's holder and the space the element
 * reports in, and passes changes up through nested forms. Going out, a coordinate runs through the
 * holder matrix, the page's PDF-to-rotated transform and the frame matrix; coming back, the
 * inverses run in the opposite order. After an edit, MarkHoldersModified flags the holder chain
 * and then has the enclosing form objects recompute their boxes.
 */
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
    if (m_object)
        return ObjectRectToPage(m_object->GetBBox());
    return PdfRect();
}

PdfRect PdfPageElement::ObjectRectToPage(const PdfRect& rect) const
{
    // The holder matrix has to come first because the page's transform expects PDF space; without
    // a page the result stays in PDF space.
    PdfRect r = IsInForm() ? FzGeometryMath::TransformRect(rect, GetHolderMatrix()) : rect;
    if (!m_page)
        return r;
    r = m_page->PdfToRotatedRect(r);
    const PdfMatrix frame = GetFrameMatrix();
    return frame.IsIdentity() ? r : FzGeometryMath::TransformRect(r, frame);
}

PdfPoint PdfPageElement::ObjectPointToPage(const PdfPoint& point) const
{
    PdfPoint p = IsInForm() ? FzGeometryMath::TransformPoint(point, GetHolderMatrix()) : point;
    if (!m_page)
        return p;
    p = m_page->PdfToRotatedPoint(p);
    const PdfMatrix frame = GetFrameMatrix();
    return frame.IsIdentity() ? p : FzGeometryMath::TransformPoint(p, frame);
}

// Undoes ObjectPointToPage step by step, last transform first; changing the order in only one of
// the two breaks the round trip for text frames and for objects in forms.
PdfPoint PdfPageElement::PagePointToObject(const PdfPoint& point) const
{
    PdfPoint p = point;
    if (m_page) {
        const PdfMatrix frame = GetFrameMatrix();
        if (!frame.IsIdentity())
            p = FzGeometryMath::TransformPoint(p, FzGeometryMath::Invert(frame));
        p = m_page->RotatedToPdfPoint(p);
    }
    if (IsInForm())
        p = FzGeometryMath::TransformPoint(p, FzGeometryMath::Invert(GetHolderMatrix()));
    return p;
}

PdfRect PdfPageElement::PageRectToObject(const PdfRect& rect) const
{
    PdfRect r = rect;
    if (m_page) {
        const PdfMatrix frame = GetFrameMatrix();
        if (!frame.IsIdentity())
            r = FzGeometryMath::TransformRect(r, FzGeometryMath::Invert(frame));
        r = m_page->RotatedToPdfRect(r);
    }
    if (IsInForm())
        r = FzGeometryMath::TransformRect(r, FzGeometryMath::Invert(GetHolderMatrix()));
    return r;
}

void PdfPageElement::SetHolderChainModified(PdfPageObjectHolder* holder, bool flag)
{
    // A holder that already carries the flag ends the walk, so the holders outside it are taken to
    // carry it too and are not visited.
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
        // Works from the inside out: an outer form's box depends on what lies within it, so the
        // inner object must be current first.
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
