#pragma once

#include "types/PdfRect.h"

namespace folvane {

// Rectangles as the library's device calls take them.
class FzRect {
public:
    // The library's infinite rectangle: the bounds of what covers the whole device.
    static PdfRect Infinite();
};

} // namespace folvane
