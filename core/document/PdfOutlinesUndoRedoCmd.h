#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "fz/FzObject.h"
#include "navigation/PdfOutlineItemInfo.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfDocument;

// One change of the outline tree, replayed through the document's tree.
class PdfOutlinesUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t {
        kAdd = 0,
        kDelete = 1,
        kDeleteAll = 2,
        kMove = 3,
        kTitle = 4,
        kDestination = 5,
        kAction = 6,
        kStyle = 7,
        kExtract = 8,
    };

    PdfOutlinesUndoRedoCmd(PdfDocument* document, int32_t kind) : m_document(document), m_kind(kind) {}

    int Undo() override;
    int Redo() override;
    // The whole document.
    uint32_t GetChangeKinds() const override { return PdfDocChange::kOutline; }

    int32_t GetKind() const { return m_kind; }
    // The added or deleted item, or the item before the change.
    PdfOutlineItemInfo& Item() { return m_item; }
    const PdfOutlineItemInfo& Item() const { return m_item; }
    // The new title, destination, action or style.
    PdfOutlineItemInfo& NewValues() { return m_new; }
    void SetNewPlace(uint64_t parent, uint64_t prev, uint64_t next);
    uint64_t GetNewParent() const { return m_newParent; }
    uint64_t GetNewPrev() const { return m_newPrev; }
    uint64_t GetNewNext() const { return m_newNext; }
    // The top-level list's ends (delete all, extraction).
    void SetRootEnds(uint64_t first, uint64_t last);
    // The item's A and Dest before an action or destination change, put back by its undo.
    void SetOldTarget(const FzObject& action, const FzObject& destination);

private:
    int Run(bool undo);

    PdfDocument* m_document;
    int32_t m_kind;
    PdfOutlineItemInfo m_item;
    PdfOutlineItemInfo m_new;
    uint64_t m_newParent = 0;
    uint64_t m_newPrev = 0;
    uint64_t m_newNext = 0;
    uint64_t m_first = 0;
    uint64_t m_last = 0;
    bool m_hasOldTarget = false;
    FzObject m_oldAction;
    FzObject m_oldDestination;
};

} // namespace folvane
