#include "api/PdfViewMatrix.h"

#include <cmath>

#include "fz/FzGeometryMath.h"

namespace folvane {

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
    // Then move the turned page back into the positive quadrant.
    float tx = 0, ty = 0;
    switch (((rotate % 4) + 4) % 4) {
    case 1: ty = -h; break;
    case 2: tx = -w; ty = -h; break;
    case 3: tx = -w; break;
    default: break;
    }
    m.e += m.a * tx + m.c * ty;
    m.f += m.b * tx + m.d * ty;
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
