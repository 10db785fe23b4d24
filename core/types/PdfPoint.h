#pragma once

namespace folvane {

// Same layout as fz_point.
struct PdfPoint {
    float x = 0;
    float y = 0;
};

} // namespace folvane
