#include "page/PdfTextBlockCmd.h"

#include "page/PdfPageDocument.h"
#include "page/PdfPage.h"

namespace folvane {

int PdfTextBlockCmd::Run(bool undo) const
{
    if (!m_document || (m_kind != 0 && m_kind != 1))
        return 0;
    const uint64_t number = m_pageId & 0xffffffffu;
    if (number == 0 || number > static_cast<uint64_t>(INT32_MAX))
        return 0;
    PdfPage* page = m_document->GetLoadedPageById(static_cast<int>(number));
    if (!page)
        return 0;
    // Added blocks go on undo and come back on redo; deleted ones the other way round.
    const bool deleted = (m_kind == 0) == undo;
    return page->SetTextBlocksDeleted(m_first, m_count, deleted) ? 1 : 0;
}

int PdfTextBlockCmd::Undo()
{
    return Run(true);
}

int PdfTextBlockCmd::Redo()
{
    return Run(false);
}

} // namespace folvane
