/*
 * Integer rectangle operations that change the rectangle in place. Intersect and Union first put
 * the corners of both operands in ascending order, so flipped rectangles may be passed.
 */
#include "types/PdfIntRect.h"

#include <algorithm>
#include <utility>

namespace folvane {

void PdfIntRect::Clear()
{
    x0 = y0 = x1 = y1 = 0;
}

void PdfIntRect::Normalize()
{
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
}

void PdfIntRect::Intersect(const PdfIntRect& other)
{
    Normalize();
    PdfIntRect r = other;
    r.Normalize();
    x0 = std::max(x0, r.x0);
    y0 = std::max(y0, r.y0);
    x1 = std::min(x1, r.x1);
    y1 = std::min(y1, r.y1);
    // Rectangles that only touch keep a zero-width or zero-height result; disjoint ones become all
    // zeros.
    if (x1 < x0 || y1 < y0)
        Clear();
}

void PdfIntRect::Union(const PdfIntRect& other)
{
    Normalize();
    PdfIntRect r = other;
    r.Normalize();
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
}

} // namespace folvane
