#pragma once

#include <cstdint>

namespace folvane {

// Internal bitmap formats 3, 4, 5, 6, 7 are the interface's 1, 2, 4, 3, 5; the one-bit and
// plain gray formats have no interface value (0).
int32_t BitmapFormatToApi(uint32_t format);
// 0 for a value outside 1 to 5.
uint32_t BitmapFormatFromApi(int32_t format);

} // namespace folvane
