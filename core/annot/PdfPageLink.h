#pragma once

#include <cstdint>
#include <vector>

#include "annot/PdfBorderStyle.h"
#include "navigation/PdfActionInfo.h"
#include "annot/PdfAnnotElement.h"
#include "types/PdfColor.h"

namespace folvane {

class PdfAnnotPage;

// The element over one Link annotation of the page.
class PdfPageLink : public PdfAnnotElement {
public:
    // One link as the page's operations exchange it; rectangle and points in rotated page space.
    struct Data {
        Data() = default;
        // The record of a link element: the destination first, then A, then AA U, then AA D.
        explicit Data(const PdfPageLink& element);

        uint64_t id = 0;
        PdfRect rect;
        PdfBorderStyle border;
        PdfColor color;
        std::vector<PdfPoint> quadPoints;
        PdfActionInfo action;
    };

    PdfPageLink(PdfAnnotPage* page, PdfAnnot* annot);

    int GetType() const override { return 3; }
    // The annotation's Rect in rotated page space.
    PdfRect GetBBox() const override;

    int32_t GetObjectNumber() const { return m_objectNumber; }
    int32_t GetGeneration() const { return m_generation; }
    Data GetData() const { return Data(*this); }

private:
    int32_t m_objectNumber = 0;
    int32_t m_generation = 0;
};

} // namespace folvane
