#pragma once

#include "types/PdfColor.h"

namespace folvane {

// How an outline item is drawn: C and F of its dictionary.
struct PdfOutlineItemStyle {
    // C missing or not 1, 3 or 4 numbers: the colour then reads as black.
    bool isDefaultColor = false;
    PdfColor color;
    bool bold = false;
    bool italic = false;
};

} // namespace folvane
