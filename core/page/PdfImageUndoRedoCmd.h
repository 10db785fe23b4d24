#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "resources/PdfImage.h"
#include "types/PdfMatrix.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfPage;
class PdfPageImage;

// One edit of an image element of a loaded page. It keeps the page itself, so the history
// drops it before the page goes. An element is either in the page's list or held here.
class PdfImageUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t {
        kAdd = 0, kDelete = 1, kFlip = 2, kReplace = 3, kRotate = 4, kRect = 5, kOpacity = 6, kOrder = 7,
    };

    PdfImageUndoRedoCmd(PdfPage* page, int32_t kind);
    ~PdfImageUndoRedoCmd() override;

    // Takes a detached element (any held before is deleted) and its id.
    void SetElement(PdfPageImage* element);
    PdfPageImage* GetHeldElement() const { return m_held; }

    // 1 when the element was changed, 0 when it was not found or nothing was held.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kPageContent; }
    uint64_t GetChangedPageId() const override;
    bool HoldsPage(const PdfUndoPage* page) const override;

    PdfPage* GetPage() const { return m_page; }
    int32_t GetKind() const { return m_kind; }

    int32_t elementId = 0;
    // Replace: the image the next undo or redo shows.
    PdfImage image;
    PdfMatrix oldMatrix;
    PdfMatrix newMatrix;
    // Rotate and rect: the transform the edit applied (the clip path follows it).
    PdfMatrix applied;
    float oldOpacity = 1.0f;
    float newOpacity = 1.0f;
    int32_t oldIndex = -1;
    int32_t newIndex = -1;

private:
    PdfPageImage* Find() const;
    int Remove();
    int Restore();
    int SwapImage();
    int SetMatrix(const PdfMatrix& matrix, const PdfMatrix* clip);
    int SetOpacity(float opacity);
    int SetOrder(int32_t index);

    PdfPage* m_page = nullptr;
    int32_t m_kind = 0;
    PdfPageImage* m_held = nullptr;
};

} // namespace folvane
