#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "undo/PdfLinkActionState.h"
#include "annot/PdfPageLink.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfAnnotPage;
class PdfAnnotDocument;

// One change of a page's links, replayed through the page's annotation manager from copies of
// the records. The page is found again by object number; a page that is not loaded is changed
// through a temporary page, so the step still does what it says.
class PdfLinkUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t { kAdd = 0, kUpdate = 1, kDelete = 2 };

    PdfLinkUndoRedoCmd(PdfAnnotDocument* document, uint64_t pageId, int32_t kind);

    // 1 when the link was changed, 0 when nothing could be done.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kLinks; }
    uint64_t GetChangedPageId() const override { return m_pageId; }

    uint64_t GetPageId() const { return m_pageId; }
    int32_t GetKind() const { return m_kind; }

    // Add: the link added (with its id); update: the record after it; delete: the link deleted.
    PdfPageLink::Data link;
    // Update: the record before it.
    PdfPageLink::Data oldLink;
    // Update: the link's action entries after and before it, put back after the record.
    PdfLinkActionState actionState;
    PdfLinkActionState oldActionState;

private:
    int Remove(const PdfPageLink::Data& record) const;
    int Add(const PdfPageLink::Data& record) const;
    int Update(const PdfPageLink::Data& record, const PdfLinkActionState& state) const;
    PdfAnnotPage* TempPage() const;

    PdfAnnotDocument* m_document = nullptr;
    uint64_t m_pageId = 0;
    int32_t m_kind = 0;
};

} // namespace folvane
