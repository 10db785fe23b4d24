#pragma once

#include <cstdint>

namespace folvane {

// The pages the caller meant a decoration for; stored and returned, not applied by the engine.
struct PdfSettingsPageRange {
    int32_t start = -1;
    int32_t end = -1;
    bool even = true;
    bool odd = true;
};

} // namespace folvane
