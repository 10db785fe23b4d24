#pragma once

#include "types/PdfIntRect.h"
#include "types/PdfPoint.h"

namespace folvane {

// Same layout as fz_rect. Rectangles built by the engine need not be normalised.
struct PdfRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }

    void Clear();
    bool ContainsPoint(const PdfPoint& p) const;
    bool ContainsRect(const PdfRect& r) const;
    void Normalize();
    void Intersect(const PdfRect& r);
    void Union(const PdfRect& r);
    void Scale(float sx, float sy);
    void Translate(float dx, float dy);
    void IncludePoint(const PdfPoint& p);
    void Inflate(float dx, float dy);
    void InflateSides(float left, float bottom, float right, float top);
    PdfIntRect RoundOut() const;
    PdfIntRect RoundIn() const;
    // Every coordinate finite and within +-2^30: not the library's infinite rectangle, and a
    // box every reader takes when it is written.
    bool IsBounded() const;
};

} // namespace folvane
