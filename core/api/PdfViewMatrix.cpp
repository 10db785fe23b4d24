#include "api/PdfViewMatrix.h"

#include <cmath>

#include "fz/FzGeometryMath.h"

namespace folvane {

namespace {

// The whole pixel a box starting at value starts in, with the library's slack of a thousandth
// of a pixel against rounding errors.
float PixelOrigin(float value)
{
    return std::floor(value + 0.001f);
}

} // namespace

PdfMatrix PdfViewMatrix::MakePageViewMatrix(int rotate, float w, float h, float sx, float sy)
{
    PdfMatrix m;
    switch (((rotate % 4) + 4) % 4) {
    case 1: m.a = 0; m.b = 1; m.c = -1; m.d = 0; break;
    case 2: m.a = -1; m.b = 0; m.c = 0; m.d = -1; break;
    case 3: m.a = 0; m.b = -1; m.c = 1; m.d = 0; break;
    default: break;
    }
    // Scale first, then the turn: x by sx, y by sy in device space.
    m.a *= sx;
    m.b *= sx;
    m.c *= sy;
    m.d *= sy;
    // Then move the turned page into the positive quadrant by whole pixels: the pixel its
    // top-left corner falls in, rounded as the library rounds a pixmap's bounds, becomes the
    // origin. When a side is not a whole number of pixels, the spare part of the last pixel then
    // stays beside the same page edge at every turn, and a turned rendering is the upright one
    // turned, as the library places it.
    const PdfRect bound = FzGeometryMath::TransformRect(PdfRect{0, 0, w, h}, m);
    m.e = 0.0f - PixelOrigin(bound.x0);
    m.f = 0.0f - PixelOrigin(bound.y0);
    if (std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) == 0.0f)
        return PdfMatrix();
    return m;
}

PdfMatrix PdfViewMatrix::Invert(const PdfMatrix& m)
{
    return FzGeometryMath::Invert(m);
}

PdfPoint PdfViewMatrix::Apply(const PdfPoint& p, const PdfMatrix& m)
{
    return FzGeometryMath::TransformPoint(p, m);
}

PdfRect PdfViewMatrix::Bound(const PdfRect& r, const PdfMatrix& m)
{
    return FzGeometryMath::TransformRect(r, m);
}

} // namespace folvane
