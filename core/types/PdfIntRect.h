#pragma once

#include <cstdint>

namespace folvane {

// Same layout as fz_irect.
struct PdfIntRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    void Clear();
    void Normalize();
    void Intersect(const PdfIntRect& other);
    void Union(const PdfIntRect& other);
};

} // namespace folvane
