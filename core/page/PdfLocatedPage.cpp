/*
 * Finds the page for one operation, preferring the loaded one and otherwise parsing a temporary
 * page that lives as long as this value. A temporary page's changes exist nowhere else, so Commit
 * writes them at once; on a loaded page it has nothing to do.
 */
#include "page/PdfLocatedPage.h"

#include "content/PdfContentWriter.h"
#include "page/PdfPageDocument.h"
#include "page/PdfPage.h"

namespace folvane {

PdfLocatedPage::PdfLocatedPage(PdfPageDocument* document, uint64_t pageId, bool allowTemporary)
{
    const int number = static_cast<int>(static_cast<uint32_t>(pageId & 0xffffffffu));
    if (!document || number <= 0)
        return;
    m_page = document->GetLoadedPageById(number);
    if (m_page || !allowTemporary)
        return;
    const int index = document->GetPageIndexById(number);
    if (index < 0)
        return;
    m_temporary.reset(document->CreatePage(index));
    if (!m_temporary || !m_temporary->ReloadPageObjects(0)) {
        m_temporary.reset();
        return;
    }
    m_page = m_temporary.get();
}

PdfLocatedPage::~PdfLocatedPage() = default;

bool PdfLocatedPage::Commit(PdfPageObjectHolder* holder) const
{
    if (!m_temporary)
        return true;
    // Forced, so the content is written whether or not the holder is marked modified.
    return holder && PdfContentWriter(holder).Write(true) == 1;
}

PdfPageObjectHolder* PdfLocatedPage::ResolveHolder(const PdfObjectLocation& location) const
{
    return m_page ? m_page->ResolveHolder(location) : nullptr;
}

} // namespace folvane
