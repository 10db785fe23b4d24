#pragma once

#include <cstdint>

#include "page/PdfPageElement.h"

namespace folvane {

// The element over one path object of the page or of a form on it.
class PdfPagePath : public PdfPageElement {
public:
    PdfPagePath(PdfPage* page, int32_t id, PdfPageObject* object) : PdfPageElement(page, object), m_id(id) {}
    // Deletes the object while it is detached.
    ~PdfPagePath() override;

    int GetType() const override { return 4; }
    PdfPagePath* AsPath() override { return this; }
    // Back into its holder before the anchor (appended without one).
    void Attach() override;
    void Detach() override;

    int32_t GetId() const { return m_id; }
    PdfPageObject* GetAnchor() const { return m_anchor; }
    void SetAnchor(PdfPageObject* anchor) { m_anchor = anchor; }
    bool IsDetached() const { return m_detached != nullptr; }

private:
    int32_t m_id = 0;
    PdfPageObject* m_anchor = nullptr;
    PdfPageObject* m_detached = nullptr;
};

} // namespace folvane
