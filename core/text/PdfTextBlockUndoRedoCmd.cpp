/*
 * Connects an undo command to its block's page, handing it the cursor, naming it as changed and
 * refreshing boxes. Without a block these calls do nothing or answer false or 0.
 */
#include "text/PdfTextBlockUndoRedoCmd.h"

#include "content/PdfPageObjectHolder.h"
#include "text/PdfTextPage.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

bool PdfTextBlockUndoRedoCmd::HoldsPage(const PdfUndoPage* page) const
{
    return m_block && page && m_block->GetPage() == page;
}

void PdfTextBlockUndoRedoCmd::RestoreCursor(bool undo) const
{
    if (m_block && m_block->GetPage())
        m_block->GetPage()->SetTextCursor(undo ? m_before : m_after);
}

void PdfTextBlockUndoRedoCmd::RefreshBoxes(int paragraph) const
{
    // A deferring block gets its boxes later. Otherwise the paragraph's box is renewed before the
    // block's.
    if (!m_block || m_block->IsLayoutDeferred())
        return;
    if (PdfTextParagraph* p = m_block->GetParagraph(paragraph))
        p->UpdateBBox();
    m_block->UpdateBBox();
}

uint64_t PdfTextBlockUndoRedoCmd::GetChangedPageId() const
{
    return m_block && m_block->GetPage() ? m_block->GetPage()->GetObjectId() : 0;
}

} // namespace folvane
