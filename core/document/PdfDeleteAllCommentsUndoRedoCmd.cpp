/*
 * Undoes and redoes a bulk comment deletion by exchanging whole Annots values, checking every
 * recorded page first and replacing second.
 */
#include "document/PdfDeleteAllCommentsUndoRedoCmd.h"

#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"
#include "page/PdfPage.h"

namespace folvane {

int PdfDeleteAllCommentsUndoRedoCmd::Undo()
{
    return Swap(true);
}

int PdfDeleteAllCommentsUndoRedoCmd::Redo()
{
    return Swap(false);
}

int PdfDeleteAllCommentsUndoRedoCmd::Swap(bool undo)
{
    FzDocument* library = m_document ? m_document->GetFzDocument() : nullptr;
    if (!library || m_pages.empty())
        return 0;
    // All pages are checked before any changes: a step half undone matches no state.
    std::vector<FzPage*> pages;
    pages.reserve(m_pages.size());
    for (const PageState& state : m_pages) {
        // The object number still finds a page that was moved since; a page no longer listed gives
        // -1 and the step fails.
        const int index = m_document->GetPageIndexById(state.pageNumber);
        FzPage* page = index >= 0 ? library->GetPage(index) : nullptr;
        // Undo expects the value the deletion left and redo the one it replaced, so a later edit
        // of Annots stops the step.
        if (!page || !page->HoldsAnnotsValue(undo ? state.after : state.before))
            return 0;
        pages.push_back(page);
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const PageState& state = m_pages[i];
        if (!pages[i]->ReplaceAnnotsValue(undo ? state.after : state.before, undo ? state.before : state.after))
            return 0;
        // Null for a page that is not loaded, which has no annotation elements to rebuild.
        if (PdfPage* loaded = m_document->GetLoadedPageById(state.pageNumber))
            loaded->GetAnnotManager()->RebuildAnnotElements();
    }
    return 1;
}

} // namespace folvane
