/*
 * Reads a Link annotation into a record with its place, its look and one action. The constructor
 * keeps the object number and generation, which Data packs into the id. Whichever way the link
 * states its target, it ends up as a PdfActionInfo.
 */
#include "annot/PdfPageLink.h"

#include <memory>

#include "annot/PdfAnnot.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "annot/PdfAnnotPage.h"

namespace folvane {

PdfPageLink::PdfPageLink(PdfAnnotPage* page, PdfAnnot* annot) : PdfAnnotElement(page, annot)
{
    if (annot) {
        m_objectNumber = annot->GetId();
        m_generation = annot->GetIdGeneration();
    }
}

PdfPageLink::Data::Data(const PdfPageLink& element)
{
    id = static_cast<uint32_t>(element.GetObjectNumber()) |
         (static_cast<uint64_t>(static_cast<uint32_t>(element.GetGeneration())) << 32);
    rect = element.GetBBox();
    const PdfAnnot* annot = element.GetAnnot();
    if (!annot)
        return;
    border = annot->GetBorderStyle();
    color = annot->GetColor();
    quadPoints = annot->GetQuadPoints();

    // The first source found wins and returns, so an action is looked at only when there is no
    // destination.
    if (const PdfDestination* dest = annot->GetDestination()) {
        PdfAction goTo(1);
        // The action gets a copy, so the annotation's own destination is not shared with it.
        goTo.destination = new PdfDestination(*dest);
        action = PdfActionInfo(goTo);
        return;
    }
    if (const PdfAction* held = annot->GetAction()) {
        action = PdfActionInfo(*held);
        return;
    }
    const FzObject aa = annot->GetAdditionalActions();
    if (!aa.IsDict())
        return;
    // Mouse up when there is one, else mouse down.
    FzObject entry = aa.DictGet("U");
    if (entry.IsEmpty() || entry.IsNull())
        entry = aa.DictGet("D");
    const PdfPageContext* page = element.GetPage();
    // The action read here is a temporary that the unique_ptr frees; without a page it is read
    // with a null document.
    std::unique_ptr<PdfAction> read(PdfAction::ReadFromObject(page ? page->GetDocument() : nullptr, entry));
    if (read)
        action = PdfActionInfo(*read);
}

PdfRect PdfPageLink::GetBBox() const
{
    if (!GetPageObject() && GetAnnot() && GetPage())
        return GetPage()->PdfToRotatedRect(GetAnnot()->GetRect());
    return PdfPageElement::GetBBox();
}

} // namespace folvane
