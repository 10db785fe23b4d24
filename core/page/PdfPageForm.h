#pragma once

#include <cstdint>

#include "page/PdfPageElement.h"

namespace folvane {

// The element over a form object the engine placed on the page: a white-out (kind 1) or a
// cipher text (kind 2).
class PdfPageForm : public PdfPageElement {
public:
    PdfPageForm(PdfPage* page, PdfPageObject* object, int32_t kind = 0)
        : PdfPageElement(page, object), m_kind(kind) {}
    // Deletes the object while it is detached.
    ~PdfPageForm() override;

    int GetType() const override { return 1; }
    PdfPageForm* AsForm() override { return this; }
    // Appended at the end of the page's objects: a restored cover is drawn on top.
    void Attach() override;
    // Out of the page's objects, kept by the element.
    void Detach() override;

    int32_t GetKind() const { return m_kind; }
    bool IsDetached() const { return m_detached != nullptr; }
    // Number | generation << 32 of the placed form; 0 without a form object.
    uint64_t GetFormObjectId() const;

private:
    int32_t m_kind = 0;
    PdfPageObject* m_detached = nullptr;
};

} // namespace folvane
