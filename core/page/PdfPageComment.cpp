/*
 * Takes the annotation's object number and generation once, at construction, and later packs them
 * with the page id and box into a record.
 */
#include "page/PdfPageComment.h"

#include "annot/PdfAnnot.h"
#include "page/PdfPage.h"

namespace folvane {

PdfPageComment::PdfPageComment(PdfPage* page, PdfAnnot* annot, Subtype subtype)
    : PdfPageElement(page, annot), m_subtype(subtype)
{
    if (annot) {
        m_objectNumber = annot->GetDictionary().GetObjectNumber();
        m_generation = annot->GetDictionary().GetGeneration();
    }
}

PdfPageComment::Data PdfPageComment::GetData() const
{
    Data data;
    // Number in the low half, generation in the high: 12 and 1 give 0x10000000C. The uint32_t
    // casts keep a negative value from sign-extending into the other half.
    data.id = static_cast<uint32_t>(m_objectNumber) |
              (static_cast<uint64_t>(static_cast<uint32_t>(m_generation)) << 32);
    data.pageId = GetPage() ? GetPage()->GetObjectId() : 0;
    data.subtype = m_subtype;
    data.rect = GetBBox();
    return data;
}

} // namespace folvane
