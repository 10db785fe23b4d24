#pragma once

#include "element/PdfPageElement.h"

namespace folvane {

// The element over one shading object (sh) of the page or of a form on it.
class PdfPageShade : public PdfPageElement {
public:
    PdfPageShade(PdfPageContext* page, PdfPageObject* object) : PdfPageElement(page, object) {}

    int GetType() const override { return 5; }
    PdfPageShade* AsShade() override { return this; }
};

} // namespace folvane
