#pragma once

#include <cstdint>

namespace folvane {

// Where a decoration stands on the page: 0 top/left, 1 middle, 2 bottom/right, with offsets in
// points, or in fractions of the page with unit 10.
struct PdfSettingsAlignment {
    int32_t vertAlign = 1;
    int32_t horizAlign = 1;
    float vertValue = 0.0f;
    float horizValue = 0.0f;
    int32_t unit = 3;
};

} // namespace folvane
