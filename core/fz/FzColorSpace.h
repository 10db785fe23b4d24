#pragma once

#include <cstddef>
#include <string>

#include "fz/FzObject.h"

namespace folvane {

// Colour conversion through the library's colour spaces.
class FzColorSpace {
public:
    // Converts the first n components (n = the space's component count) to RGB in 0..1.
    // `name` is a device space name ("DeviceGray", "DeviceRGB", "DeviceBGR", "DeviceCMYK"), or
    // otherwise `resource` is the colour space object to load (a ColorSpace resource value).
    // False, with rgb untouched, when the space cannot be loaded or converted or when fewer
    // components are given than it needs.
    static bool ToRgb(fz_context* ctx, const std::string& name, const FzObject& resource,
                      const float* components, size_t count, float rgb[3]);
};

} // namespace folvane
