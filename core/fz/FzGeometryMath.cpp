#include "fz/FzGeometryMath.h"

#include "fz/FzGeometry.h"

#include <algorithm>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

PdfMatrix FzGeometryMath::Concat(const PdfMatrix& first, const PdfMatrix& second)
{
    return FromFz(fz_concat(ToFz(first), ToFz(second)));
}

PdfMatrix FzGeometryMath::Invert(const PdfMatrix& m)
{
    return FromFz(fz_invert_matrix(ToFz(m)));
}

PdfIntRect FzGeometryMath::RoundRect(const PdfRect& r)
{
    const fz_irect i = fz_round_rect(fz_make_rect(r.x0, r.y0, r.x1, r.y1));
    return PdfIntRect{i.x0, i.y0, i.x1, i.y1};
}

PdfPoint FzGeometryMath::TransformPoint(const PdfPoint& p, const PdfMatrix& m)
{
    return FromFz(fz_transform_point(ToFz(p), ToFz(m)));
}

// Written out rather than taken from the library: its newer versions treat inverted rectangles
// as empty, while the engine's rule is "x0 == x1 or y0 == y1 is empty, x0 > x1 or y0 > y1 is
// infinite", and a transformed rectangle is always the box of its corners.
PdfRect FzGeometryMath::TransformRect(const PdfRect& r, const PdfMatrix& m)
{
    const PdfPoint corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
    PdfPoint p = TransformPoint(corners[0], m);
    PdfRect out{p.x, p.y, p.x, p.y};
    for (int i = 1; i < 4; ++i) {
        p = TransformPoint(corners[i], m);
        out.x0 = std::min(out.x0, p.x);
        out.y0 = std::min(out.y0, p.y);
        out.x1 = std::max(out.x1, p.x);
        out.y1 = std::max(out.y1, p.y);
    }
    return out;
}

PdfRect FzGeometryMath::UnionRect(const PdfRect& a, const PdfRect& b)
{
    auto isEmpty = [](const PdfRect& r) { return r.x0 == r.x1 || r.y0 == r.y1; };
    auto isInfinite = [](const PdfRect& r) { return r.x0 > r.x1 || r.y0 > r.y1; };
    if (isEmpty(b))
        return a;
    if (isEmpty(a))
        return b;
    if (isInfinite(a))
        return a;
    if (isInfinite(b))
        return b;
    return PdfRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PdfRect FzGeometryMath::TranslateRect(const PdfRect& r, float dx, float dy)
{
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return r;
    return PdfRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

PdfRect FzGeometryMath::IntersectRect(const PdfRect& a, const PdfRect& b)
{
    auto isEmpty = [](const PdfRect& r) { return r.x0 == r.x1 || r.y0 == r.y1; };
    auto isInfinite = [](const PdfRect& r) { return r.x0 > r.x1 || r.y0 > r.y1; };
    if (isEmpty(a) || isEmpty(b))
        return PdfRect();
    if (isInfinite(b))
        return a;
    if (isInfinite(a))
        return b;
    const PdfRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // NaN corners fail these tests too and give the zero rectangle.
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0))
        return PdfRect();
    return r;
}

PdfMatrix FzGeometryMath::Rotation(float degrees)
{
    return FromFz(fz_rotate(degrees));
}

} // namespace folvane
