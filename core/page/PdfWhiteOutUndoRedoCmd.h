#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfPage;
class PdfPageForm;

// A white-out added to or deleted from a loaded page. It keeps the page itself, so the
// history drops it before the page goes. The element is either in the page's list or held here.
class PdfWhiteOutUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t { kAdd = 0, kDelete = 1 };

    PdfWhiteOutUndoRedoCmd(PdfPage* page, int32_t kind);
    ~PdfWhiteOutUndoRedoCmd() override;

    // Takes a detached element (any held before is deleted) and its form's object number.
    void SetElement(PdfPageForm* element);
    PdfPageForm* GetHeldElement() const { return m_held; }

    // 1 when the white-out was taken off or put back, 0 when not found or nothing was held.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kPageContent; }
    uint64_t GetChangedPageId() const override;
    bool HoldsPage(const PdfUndoPage* page) const override;

    int32_t GetKind() const { return m_kind; }

    // The object number of the form the element places.
    int32_t elementId = 0;

private:
    int Remove();
    int Restore();

    PdfPage* m_page = nullptr;
    int32_t m_kind = 0;
    PdfPageForm* m_held = nullptr;
};

} // namespace folvane
