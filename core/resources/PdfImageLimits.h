#pragma once

#include <cstdint>

namespace folvane {

// Decoders refuse images of more pixels than this before allocating anything: a hostile
// header must not make the engine reserve gigabytes. 2^27 pixels is 512 MB at 4 bytes.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 27;

inline bool ImageSizeAllowed(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= 0x7fffffff && height <= 0x7fffffff &&
           width * height <= kMaxImagePixels;
}

} // namespace folvane
