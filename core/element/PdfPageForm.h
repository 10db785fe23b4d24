#pragma once

#include <cstdint>
#include <vector>

#include "element/PdfPageElement.h"
#include "types/PdfColor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPathObject;

// The element over a form object the engine placed on the page: a white-out (kind 1) or a
// cipher text (kind 2).
class PdfPageForm : public PdfPageElement {
public:
    // The white-out record; points and rectangles in rotated page space.
    struct Data {
        Data() = default;
        // Only the id and the box of an existing element.
        explicit Data(const PdfPageForm& element);

        int32_t objectNumber = 0;
        int32_t generation = 0;
        PdfColor color;
        int32_t lineCap = 0;
        float lineWidth = 1.0f;
        // A filled rectangle; otherwise a smoothed stroke through the points.
        bool rectangle = false;
        std::vector<PdfPoint> points;
        // The rectangle to fill on input, the box of the made form on output.
        PdfRect rect;

        uint64_t GetId() const;
    };

    PdfPageForm(PdfPageContext* page, PdfPageObject* object = nullptr, int32_t kind = 0)
        : PdfPageElement(page, object), m_kind(kind) {}
    // Deletes the object while it is detached.
    ~PdfPageForm() override;

    // Builds the white-out on top of the page; writes its id and box into the record. False,
    // with nothing changed, without points or when the element already holds an object.
    bool CreateWhiteOut(Data& data);
    // Builds a rectangle in the interior colour over rect, on top of the page.
    bool CreateCipherText(const PdfRect& rect, const PdfColor& interior);

    int GetType() const override { return 1; }
    PdfPageForm* AsForm() override { return this; }
    // Back at the position it was taken from, so a restored cover keeps its stacking (appended
    // when that position no longer exists).
    void Attach() override;
    // Out of the page's objects, kept by the element.
    void Detach() override;

    int32_t GetKind() const { return m_kind; }
    bool IsDetached() const { return m_detached != nullptr; }
    // Number | generation << 32 of the placed form; 0 without a form object.
    uint64_t GetFormObjectId() const;

private:
    // A new form XObject holding one path, placed on the page and attached; the path is set
    // up by `fill`. Null form id on failure.
    template <typename Fill>
    bool CreateCover(int32_t kind, uint64_t* formId, Fill fill);

    int32_t m_kind = 0;
    PdfPageObject* m_detached = nullptr;
    int32_t m_index = -1;
};

} // namespace folvane
