#pragma once

#include "types/PdfRect.h"

namespace folvane {

// A straight path that keeps text apart: a rule, a thin filled bar or a frame (neither flag).
// Rotated page space.
struct PdfTextSeparator {
    PdfRect rect;
    bool horizontal = false;
    bool vertical = false;
};

} // namespace folvane
