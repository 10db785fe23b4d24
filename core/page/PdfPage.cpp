#include "page/PdfPage.h"

#include "fz/FzPage.h"
#include "page/PdfAllStates.h"

namespace folvane {

PdfPage::PdfPage(PdfDocument* document, FzPage* page)
    : PdfPageObjectHolder(document, page ? page->GetDocument() : FzLibDoc()), m_page(page)
{
    PdfTransparencyGroup group;
    ReadTransparencyGroup(group, *this);
    SetTransparencyGroup(group);
}

PdfPage::~PdfPage() = default;

uint64_t PdfPage::GetObjectId() const
{
    if (!m_page)
        return 0;
    const FzObject& dict = m_page->GetPageDict();
    const uint32_t number = static_cast<uint32_t>(dict.GetObjectNumber());
    const uint32_t generation = static_cast<uint32_t>(dict.GetGeneration());
    return static_cast<uint64_t>(number) | (static_cast<uint64_t>(generation) << 32);
}

FzObject PdfPage::GetDictionary() const
{
    return m_page ? m_page->GetPageDict() : FzObject();
}

FzObject PdfPage::GetContents() const
{
    return m_page ? m_page->GetContents() : FzObject();
}

int PdfPage::WriteContentStream(const char* bytes, size_t length)
{
    return m_page && m_page->WriteContents(bytes, length) ? 1 : 0;
}

FzObject PdfPage::GetResources() const
{
    return m_page ? m_page->GetResources() : FzObject();
}

void PdfPage::SetResources(const FzObject& resources)
{
    if (m_page)
        m_page->SetResources(resources);
}

void PdfPage::DumpContent()
{
    // The dump goes beside the document's file, which the document object provides.
}

} // namespace folvane
