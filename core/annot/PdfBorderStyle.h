#pragma once

#include <cstdint>
#include <vector>

namespace folvane {

// The border of an annotation, from BS (or Border without it) and BE.
struct PdfBorderStyle {
    float horizontalRadius = 0.0f;
    float verticalRadius = 0.0f;
    float width = 1.0f;
    std::vector<float> dash;
    // 0 S (solid, also any other name), 1 B, 2 D, 3 I, 4 U.
    int32_t style = 0;
    // 0 none, 1 cloudy.
    int32_t effect = 0;
    float intensity = 0.0f;
};

} // namespace folvane
