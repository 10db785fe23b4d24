/*
 * Constructs the element without a page object, through a null typed as PdfPageObject*.
 */
#include "annot/PdfAnnotElement.h"

#include "annot/PdfAnnotPage.h"

namespace folvane {

PdfAnnotElement::PdfAnnotElement(PdfAnnotPage* page, PdfAnnot* annot)
    : PdfPageElement(page, static_cast<PdfPageObject*>(nullptr)), m_annotPage(page), m_annot(annot)
{
}

} // namespace folvane
