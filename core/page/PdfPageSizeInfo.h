#pragma once

#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

// The old boxes and the content matrix of a page's latest resize. Empty: zero rectangles and
// the identity matrix.
struct PdfPageSizeInfo {
    PdfRect mediaBox;
    PdfRect cropBox;
    PdfMatrix matrix;
};

} // namespace folvane
