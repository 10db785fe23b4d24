#pragma once

#include "types/PdfMatrix.h"

namespace folvane {

// What a form needs of the annotation whose appearance it is: the placement of the form's
// space on the page, after the form's own Matrix.
class PdfFormOwner {
public:
    virtual ~PdfFormOwner() = default;
    virtual PdfMatrix GetAppearanceMatrix() const = 0;
};

} // namespace folvane
