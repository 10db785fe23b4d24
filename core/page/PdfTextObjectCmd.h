#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "element/PdfObjectLocation.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfPageDocument;
class PdfTextObject;

// A text object added to or removed from its holder, named by its location so that the step
// also works on a page that is not loaded (through a temporary page whose holder content is
// stored at once). While the object is out of its holder the command owns it.
class PdfTextObjectCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t { kAdded = 0, kRemoved = 1 };

    PdfTextObjectCmd(PdfPageDocument* document, int32_t kind, const PdfObjectLocation& location);
    ~PdfTextObjectCmd() override;

    const PdfObjectLocation& GetLocation() const { return m_location; }
    int32_t GetKind() const { return m_kind; }
    PdfTextObject* GetHeldObject() const { return m_held; }

    // 1 when the object was taken out or put back; 0 otherwise.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kPageContent; }
    uint64_t GetChangedPageId() const override { return m_location.pageId; }

private:
    int TakeOut();
    int PutBack();

    PdfPageDocument* m_document = nullptr;
    int32_t m_kind = 0;
    PdfObjectLocation m_location;
    PdfTextObject* m_held = nullptr;
};

} // namespace folvane
