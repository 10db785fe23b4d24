#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "element/PdfObjectLocation.h"
#include "resources/PdfImage.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfPageDocument;
class PdfImageObject;

// An image object added to or removed from its holder, or the image it shows exchanged. The
// object is named by its location, so the step also works on a page that is not loaded (through
// a temporary page whose holder content is stored at once); the exchange needs a loaded page.
// While the object is out of its holder the command owns it.
class PdfImageObjectCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t { kAdded = 0, kRemoved = 1, kImageExchanged = 2 };

    PdfImageObjectCmd(PdfPageDocument* document, int32_t kind, const PdfObjectLocation& location);
    ~PdfImageObjectCmd() override;

    // Kind 2: the image the next undo or redo puts into the object.
    void SetImage(const PdfImage& image) { m_image = image; }
    const PdfImage& GetImage() const { return m_image; }
    const PdfObjectLocation& GetLocation() const { return m_location; }
    int32_t GetKind() const { return m_kind; }
    PdfImageObject* GetHeldObject() const { return m_held; }

    // 1 when the object was taken out, put back or given the other image; 0 otherwise.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kPageContent; }
    uint64_t GetChangedPageId() const override { return m_location.pageId; }

private:
    int TakeOut();
    int PutBack();
    int Exchange();

    PdfPageDocument* m_document = nullptr;
    int32_t m_kind = 0;
    PdfObjectLocation m_location;
    PdfImageObject* m_held = nullptr;
    PdfImage m_image;
};

} // namespace folvane
