#pragma once

#include "page/PdfPageElement.h"

namespace folvane {

// The element over one text object that a text block's line lays out.
class PdfPageText : public PdfPageElement {
public:
    PdfPageText(PdfPage* page, PdfPageObject* object) : PdfPageElement(page, object) {}

    int GetType() const override { return 7; }
    PdfPageText* AsText() override { return this; }
};

} // namespace folvane
