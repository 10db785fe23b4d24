#pragma once

#include <cstdint>

namespace folvane {

// A point in whole pixels.
struct PdfIntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace folvane
