/*
 * Float rectangle arithmetic done in place, with containment tests and conversion to whole-pixel
 * rectangles. The containment tests accept corners in either order, and Intersect, Union and the
 * two inflating methods normalise first. IncludePoint, RoundOut and RoundIn take the corners as
 * they stand, so a rectangle that may be flipped needs Normalize before them.
 */
#include "types/PdfRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "types/Geometry.h"

namespace folvane {

void PdfRect::Clear()
{
    x0 = y0 = x1 = y1 = 0;
}

bool PdfRect::ContainsPoint(const PdfPoint& p) const
{
    return std::min(x0, x1) <= p.x && p.x <= std::max(x0, x1)
        && std::min(y0, y1) <= p.y && p.y <= std::max(y0, y1);
}

bool PdfRect::ContainsRect(const PdfRect& r) const
{
    return std::min(x0, x1) <= std::min(r.x0, r.x1) && std::max(x0, x1) >= std::max(r.x0, r.x1)
        && std::min(y0, y1) <= std::min(r.y0, r.y1) && std::max(y0, y1) >= std::max(r.y0, r.y1);
}

void PdfRect::Normalize()
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
}

void PdfRect::Intersect(const PdfRect& r)
{
    Normalize();
    PdfRect o = r;
    o.Normalize();
    x0 = std::max(x0, o.x0);
    y0 = std::max(y0, o.y0);
    x1 = std::min(x1, o.x1);
    y1 = std::min(y1, o.y1);
    // Touching edges pass this test, so a shared edge gives a zero-width or zero-height rectangle
    // at its real position.
    if (x0 > x1 || y0 > y1)
        Clear();
}

void PdfRect::Union(const PdfRect& r)
{
    Normalize();
    PdfRect o = r;
    o.Normalize();
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

// A negative factor reverses the order of the corners, and they stay reversed.
void PdfRect::Scale(float sx, float sy)
{
    x0 *= sx;
    y0 *= sy;
    x1 *= sx;
    y1 *= sy;
}

void PdfRect::Translate(float dx, float dy)
{
    x0 += dx;
    y0 += dy;
    x1 += dx;
    y1 += dy;
}

// With x0 = 10, x1 = 0 and p.x = 5 both edges become 5. A cleared rectangle still counts the
// origin as included.
void PdfRect::IncludePoint(const PdfPoint& p)
{
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
}

void PdfRect::Inflate(float dx, float dy)
{
    // Order matters here because the amounts move x0 down and x1 up. Negative amounts shrink the
    // box and can leave it flipped.
    Normalize();
    x0 -= dx;
    y0 -= dy;
    x1 += dx;
    y1 += dy;
}

void PdfRect::InflateSides(float left, float bottom, float right, float top)
{
    Normalize();
    x0 -= left;
    y0 -= bottom;
    x1 += right;
    y1 += top;
}

PdfIntRect PdfRect::RoundOut() const
{
    PdfIntRect r;
    // Lower edges go down and upper edges up: 1.2 to 3.1 becomes 1 to 4, where RoundIn gives 2 to
    // 3.
    r.x0 = TruncateToInt32(std::floor(x0));
    r.y0 = TruncateToInt32(std::floor(y0));
    r.x1 = TruncateToInt32(std::ceil(x1));
    r.y1 = TruncateToInt32(std::ceil(y1));
    r.Normalize();
    return r;
}

PdfIntRect PdfRect::RoundIn() const
{
    PdfIntRect r;
    r.x0 = TruncateToInt32(std::ceil(x0));
    r.y0 = TruncateToInt32(std::ceil(y0));
    r.x1 = TruncateToInt32(std::floor(x1));
    r.y1 = TruncateToInt32(std::floor(y1));
    r.Normalize();
    return r;
}

bool PdfRect::IsBounded() const
{
    const float limit = 1073741824.0f; // 2^30
    for (float v : {x0, y0, x1, y1}) {
        if (!(std::fabs(v) <= limit)) // NaN fails too
            return false;
    }
    return true;
}

} // namespace folvane
