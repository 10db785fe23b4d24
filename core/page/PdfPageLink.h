#pragma once

#include <cstdint>

#include "page/PdfPageElement.h"

namespace folvane {

// The element over one Link annotation of the page.
class PdfPageLink : public PdfPageElement {
public:
    // One link as the page's operations exchange it; the rectangle in rotated page space.
    struct Data {
        uint64_t id = 0;
        PdfRect rect;
    };

    PdfPageLink(PdfPage* page, PdfAnnot* annot);

    int GetType() const override { return 3; }
    PdfPageLink* AsLink() override { return this; }

    int32_t GetObjectNumber() const { return m_objectNumber; }
    int32_t GetGeneration() const { return m_generation; }
    Data GetData() const;

private:
    int32_t m_objectNumber = 0;
    int32_t m_generation = 0;
};

} // namespace folvane
