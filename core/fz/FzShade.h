#pragma once

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

// Library shading operations for shading objects. A shading pointer is one reference.
class FzShade {
public:
    // A new reference to the shading of a Shading resource; null when it cannot be loaded.
    static FzLibShade* Load(FzLibDoc document, const FzObject& shading);
    static FzLibShade* Keep(fz_context* ctx, FzLibShade* shade);
    static void Drop(fz_context* ctx, FzLibShade* shade);
    // The shading's box through its own matrix and then `matrix`; the empty rect on failure.
    static PdfRect Bound(fz_context* ctx, FzLibShade* shade, const PdfMatrix& matrix);
};

} // namespace folvane
