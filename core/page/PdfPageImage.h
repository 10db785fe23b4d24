#pragma once

#include <cstdint>

#include "page/PdfPageElement.h"

namespace folvane {

// The element over one image object of the page or of a form on it.
class PdfPageImage : public PdfPageElement {
public:
    PdfPageImage(PdfPage* page, int32_t id, PdfPageObject* object) : PdfPageElement(page, object), m_id(id) {}
    // Deletes the object while it is detached.
    ~PdfPageImage() override;

    int GetType() const override { return 2; }
    PdfPageImage* AsImage() override { return this; }
    // Back into its holder at the index it was taken from (appended when out of range).
    void Attach() override;
    // Out of its holder, kept by the element.
    void Detach() override;

    int32_t GetId() const { return m_id; }
    bool IsDetached() const { return m_detached != nullptr; }

private:
    int32_t m_id = 0;
    PdfPageObject* m_detached = nullptr;
    int32_t m_index = -1;
};

} // namespace folvane
