#pragma once

#include <cstdint>

namespace folvane {

// When a decoration shows: on screen, in print, at a fixed size in print; and its line count.
struct PdfSettingsAppearance {
    bool onScreen = true;
    bool onPrint = true;
    bool fixedPrint = false;
    int32_t lines = 0;
};

} // namespace folvane
