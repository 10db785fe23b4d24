#pragma once

#include <cstdint>
#include <vector>

#include "model/PdfDocChange.h"
#include "fz/FzObject.h"
#include "annot/PdfPageField.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfAnnotPage;
class PdfAnnotDocument;

// One change of a page's form fields, replayed through the page's annotation manager and the
// document's field registry from copies of the records. The page is the one the first record
// names; a page that is not loaded is changed through a temporary page.
class PdfFieldUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t { kAdd = 0, kUpdate = 1, kDelete = 2 };

    PdfFieldUndoRedoCmd(PdfAnnotDocument* document, int32_t kind);

    // 1 when the field was changed, 0 when nothing could be done.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kFields; }
    uint64_t GetChangedPageId() const override { return field.pageId; }

    int32_t GetKind() const { return m_kind; }

    // Add: the field added (with its ids); update: the record after it; delete: the field deleted.
    PdfPageField::Data field;
    // Update: the record before it.
    PdfPageField::Data oldField;

    // Update: the dictionaries the change wrote (widget and terminal field), each with deep
    // copies of its entries before and after, so that undo and redo put back exactly what
    // was there. Without them the records are written again.
    struct DictState {
        FzObject dict;
        FzObject before;
        FzObject after;
    };
    std::vector<DictState> states;
    // Copies the current entries of the dictionaries into before (or after).
    static std::vector<DictState> Capture(const std::vector<FzObject>& dicts);
    static void Recapture(std::vector<DictState>& states);

private:
    int Remove(const PdfPageField::Data& record) const;
    int Add(const PdfPageField::Data& record) const;
    int Update(const PdfPageField::Data& record) const;
    int PutBack(bool before) const;
    PdfAnnotPage* TempPage() const;

    PdfAnnotDocument* m_document = nullptr;
    int32_t m_kind = 0;
};

} // namespace folvane
