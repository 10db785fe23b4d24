#pragma once

#include <mupdf/fitz.h>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

// Library shading operations for shading objects. A shading pointer is one reference.
class FzShade {
public:
    // A new reference to the shading of a Shading resource; null when it cannot be loaded.
    static fz_shade* Load(FzLibDoc document, const FzObject& shading);
    static fz_shade* Keep(fz_context* ctx, fz_shade* shade);
    static void Drop(fz_context* ctx, fz_shade* shade);
    // The shading's box through its own matrix and then `matrix`; the empty rect on failure.
    static PdfRect Bound(fz_context* ctx, fz_shade* shade, const PdfMatrix& matrix);
};

} // namespace folvane
