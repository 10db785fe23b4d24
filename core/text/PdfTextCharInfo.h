#pragma once

#include <cstdint>
#include <vector>

#include "types/PdfRect.h"

namespace folvane {

// One character of extracted page text: its code points (none when the font maps the code to
// nothing, several for a ligature) and its box in rotated page space.
struct PdfTextCharInfo {
    std::vector<int32_t> codePoints;
    PdfRect box;
};

} // namespace folvane
