/*
 * Undo and Redo choose by kind among three helpers that remove, insert or rewrite one link from
 * the records kept in the command. Each helper asks the document for the loaded page first and
 * otherwise works on a temporary page that lives only for the call. What comes back is 1 or 0, so
 * a vanished page or link ends the step quietly.
 */
#include "annot/PdfLinkUndoRedoCmd.h"

#include <memory>

#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfLinkEditor.h"
#include "annot/PdfAnnotDocument.h"
#include "annot/PdfAnnotPage.h"

namespace folvane {

namespace {

// Ids hold the object number in the low 32 bits and the generation above them: 0x200000011 gives
// 17. A low half of 2^31 or more turns negative, which the tests for <= 0 reject.
int LowNumber(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

} // namespace

PdfLinkUndoRedoCmd::PdfLinkUndoRedoCmd(PdfAnnotDocument* document, uint64_t pageId, int32_t kind)
    : m_document(document), m_pageId(pageId), m_kind(kind)
{
}

// The caller owns the page returned; each helper puts it in a unique_ptr at once.
PdfAnnotPage* PdfLinkUndoRedoCmd::TempPage() const
{
    const int number = LowNumber(m_pageId);
    if (!m_document || number <= 0)
        return nullptr;
    const int index = m_document->GetPageIndexById(number);
    return index >= 0 ? m_document->CreateTempAnnotPage(index) : nullptr;
}

int PdfLinkUndoRedoCmd::Remove(const PdfPageLink::Data& record) const
{
    const int number = LowNumber(record.id);
    if (number <= 0 || !m_document)
        return 0;
    if (PdfAnnotPage* page = m_document->GetLoadedAnnotPageById(LowNumber(m_pageId)))
        return page->GetAnnotManager()->RemoveLink(number) ? 1 : 0;
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() && temp->GetAnnotManager()->RemoveLink(number) ? 1 : 0;
}

int PdfLinkUndoRedoCmd::Add(const PdfPageLink::Data& record) const
{
    if (!m_document)
        return 0;
    // The record carries the link's id: the same Link object goes back.
    PdfPageLink::Data copy = record;
    if (PdfAnnotPage* page = m_document->GetLoadedAnnotPageById(LowNumber(m_pageId)))
        return page->GetAnnotManager()->InsertLink(copy) ? 1 : 0;
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() && temp->GetAnnotManager()->InsertLink(copy) ? 1 : 0;
}

int PdfLinkUndoRedoCmd::Update(const PdfPageLink::Data& record, const PdfLinkActionState& state) const
{
    if (!m_document || LowNumber(record.id) <= 0)
        return 0;
    // The record gives the box and looks; the kept entries give the action exactly.
    auto apply = [&](PdfPageAnnotManager& manager) {
        // The order matters: WriteLink may write A from the record, so the captured entries must
        // come last to win.
        if (!manager.GetLinkEditor()->WriteLink(record))
            return 0;
        if (state.captured)
            manager.GetLinkEditor()->SetLinkActionState(LowNumber(record.id), state);
        return 1;
    };
    if (PdfAnnotPage* page = m_document->GetLoadedAnnotPageById(LowNumber(m_pageId))) {
        // The record may move the link, so the boxes cached for the loaded page must be built
        // again.
        page->GetAnnotManager()->InvalidateElementBoxes();
        return apply(*page->GetAnnotManager());
    }
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() ? apply(*temp->GetAnnotManager()) : 0;
}

int PdfLinkUndoRedoCmd::Undo()
{
    // The reverse of Redo: an added link is removed, a deleted one inserted, and an update writes
    // the earlier record with the earlier action entries.
    switch (m_kind) {
    case kAdd:
        return Remove(link);
    case kUpdate:
        return Update(oldLink, oldActionState);
    case kDelete:
        return Add(link);
    default:
        return 0;
    }
}

int PdfLinkUndoRedoCmd::Redo()
{
    switch (m_kind) {
    case kAdd:
        return Add(link);
    case kUpdate:
        return Update(link, actionState);
    case kDelete:
        return Remove(link);
    default:
        return 0;
    }
}

} // namespace folvane
