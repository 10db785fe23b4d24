/*
 * Passes document changes on to a C callback record. Each notification has its packed page id
 * split into an object id, then goes out with the change kinds unaltered, which works because the
 * compile-time checks tie both sets of bits together.
 */
#include "SdkChangeClient.h"

namespace folvane {

// The exported bits are the engine's own.
constexpr bool Same(FOLVANE_DOC_CHANGE exported, PdfDocChange::Kind kind)
{
    return static_cast<int>(exported) == static_cast<int>(kind);
}
static_assert(Same(FOLVANE_DOC_CHANGE_PAGE_CONTENT, PdfDocChange::kPageContent) &&
                  Same(FOLVANE_DOC_CHANGE_ANNOTATIONS, PdfDocChange::kAnnotations) &&
                  Same(FOLVANE_DOC_CHANGE_FIELDS, PdfDocChange::kFields) && Same(FOLVANE_DOC_CHANGE_LINKS, PdfDocChange::kLinks) &&
                  Same(FOLVANE_DOC_CHANGE_PAGE_LIST, PdfDocChange::kPageList) &&
                  Same(FOLVANE_DOC_CHANGE_OUTLINE, PdfDocChange::kOutline) &&
                  Same(FOLVANE_DOC_CHANGE_ATTACHMENTS, PdfDocChange::kAttachments) &&
                  Same(FOLVANE_DOC_CHANGE_SAVED, PdfDocChange::kSaved),
              "the change bits of the interface follow the engine's");

void SdkChangeClient::OnDocumentChanged(const PdfDocChange& change)
{
    if (!m_client || !m_client->changed)
        return;
    // The low half of pageId is the object number and the high half the generation:
    // 0x0000000200000007 gives objNum 7, genNum 2.
    FOLVANE_OBJECT_ID_s page{};
    page.objNum = static_cast<int32_t>(change.pageId & 0xffffffffu);
    page.genNum = static_cast<int32_t>(change.pageId >> 32);
    m_client->changed(m_client, change.kinds, page);
}

} // namespace folvane
