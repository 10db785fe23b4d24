#pragma once

#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

// The matrices between a page's device space (top-left origin, y down, its /Rotate applied) and
// the view of it at a scale and a view rotation, as the interface functions use them.
class PdfViewMatrix {
public:
    // Device space of a w x h page -> view space turned clockwise by rotate x 90 degrees (taken
    // modulo 4) and scaled by (sx, sy), placed so that the turned page starts in pixel (0, 0)
    // (a side that is not whole pixels leaves the rest of its last pixel beside the same page
    // edge at every turn). A matrix that collapses the plane (a scale of 0) gives the identity.
    static PdfMatrix MakePageViewMatrix(int rotate, float w, float h, float sx, float sy);
    // The inverse; a matrix too close to singular to invert is returned as it is.
    static PdfMatrix Invert(const PdfMatrix& m);
    static PdfPoint Apply(const PdfPoint& p, const PdfMatrix& m);
    // The box of the four transformed corners.
    static PdfRect Bound(const PdfRect& r, const PdfMatrix& m);
};

} // namespace folvane
