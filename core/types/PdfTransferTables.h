#pragma once

#include <cstdint>

namespace folvane {

// Four 8-bit lookup tables of a transfer function: tables 0 to 2 map the colour channels of a
// colour layer (3 also the fourth of CMYK), table 3 the gray of a gray layer and the values of a
// mask. A single function fills all four alike.
struct PdfTransferTables {
    uint8_t table[4][256];
};

} // namespace folvane
