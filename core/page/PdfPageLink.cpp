/*
 * Copies the annotation's object number and generation at construction, so the id in GetData needs
 * no further dictionary access.
 */
#include "page/PdfPageLink.h"

#include "annot/PdfAnnot.h"

namespace folvane {

PdfPageLink::PdfPageLink(PdfPage* page, PdfAnnot* annot) : PdfPageElement(page, annot)
{
    if (annot) {
        m_objectNumber = annot->GetDictionary().GetObjectNumber();
        m_generation = annot->GetDictionary().GetGeneration();
    }
}

PdfPageLink::Data PdfPageLink::GetData() const
{
    Data data;
    // Generation 0 makes the id equal the object number; a null annotation gives 0.
    data.id = static_cast<uint32_t>(m_objectNumber) |
              (static_cast<uint64_t>(static_cast<uint32_t>(m_generation)) << 32);
    data.rect = GetBBox();
    return data;
}

} // namespace folvane
