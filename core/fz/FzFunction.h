#pragma once

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfTransferTables.h"

namespace folvane {

// Library functions (PDF function objects) evaluated into lookup tables.
class FzFunction {
public:
    // A transfer function (TR/TR2 value) sampled at 256 points: an array of four functions
    // fills the tables in order, one function fills all four. Each entry is
    // (int)(255 * f(j / 255) + 0.5), clamped to 0..255. False, `out` untouched, for a name,
    // an array of fewer than four functions or a function the library cannot load.
    static bool LoadTransferTables(FzLibDoc document, const FzObject& function, PdfTransferTables* out);
};

} // namespace folvane
