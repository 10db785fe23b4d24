#pragma once

#include "types/PdfIntRect.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

// Matrix and rectangle arithmetic on the engine values, done as the library does it so that
// engine results agree with what the library draws. None of these can fail.
class FzGeometryMath {
public:
    // Applies `first`, then `second` (row vectors).
    static PdfMatrix Concat(const PdfMatrix& first, const PdfMatrix& second);
    // Single-precision inverse; a matrix whose determinant lies within FLT_EPSILON of zero is
    // returned unchanged.
    static PdfMatrix Invert(const PdfMatrix& m);
    static PdfPoint TransformPoint(const PdfPoint& p, const PdfMatrix& m);
    // Bounding box of the transformed corners.
    static PdfRect TransformRect(const PdfRect& r, const PdfMatrix& m);
    // Union where an empty rectangle (x0 == x1 or y0 == y1) adds nothing and an infinite one
    // (x0 > x1 or y0 > y1) absorbs the other.
    static PdfRect UnionRect(const PdfRect& a, const PdfRect& b);
    // Moves a rectangle that is neither empty nor infinite; returns the others unchanged.
    static PdfRect TranslateRect(const PdfRect& r, float dx, float dy);
    // The common part; the zero rectangle when there is none or either side is empty. An
    // infinite side gives the other one.
    static PdfRect IntersectRect(const PdfRect& a, const PdfRect& b);
    // Whole pixels covering the rectangle, as the library rounds a box before it allocates
    // (edges within a thousandth of a pixel count as on it).
    static PdfIntRect RoundRect(const PdfRect& r);
    // A rotation by the angle in degrees, exact for multiples of 90.
    static PdfMatrix Rotation(float degrees);
};

} // namespace folvane
