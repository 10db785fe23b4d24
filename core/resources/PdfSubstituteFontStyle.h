#pragma once

#include <cstdint>

namespace folvane {

// The style of a font for which a face of the machine is wanted.
struct PdfSubstituteFontStyle {
    int32_t weight = 400;     // 100 to 900
    int32_t italicAngle = 0;
    bool forceBold = false;
    bool italic = false;
    bool serif = false;
    bool fixedPitch = false;
    bool script = false;
};

} // namespace folvane
