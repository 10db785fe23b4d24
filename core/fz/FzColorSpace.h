#pragma once

#include <cstddef>
#include <string>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfColor.h"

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
    // Device components by their count (1 gray, 3 RGB, 4 CMYK) as RGB; no colour for other
    // counts or without a context.
    static PdfColor DeviceToRgb(fz_context* ctx, const PdfColor& color);

    // Colour-space references for the renderer; every non-null result is one reference that
    // the caller drops.
    static fz_colorspace* DeviceGray(fz_context* ctx);
    static fz_colorspace* DeviceRgb(fz_context* ctx);
    static fz_colorspace* DeviceCmyk(fz_context* ctx);
    // A ColorSpace resource value loaded through the library (cached in its store); null when
    // it cannot be loaded.
    static fz_colorspace* Load(FzLibDoc document, const FzObject& colorSpace);
    static fz_colorspace* Keep(fz_context* ctx, fz_colorspace* cs);
    static void Drop(fz_context* ctx, fz_colorspace* cs);
    // 0 for null.
    static int ComponentCount(fz_context* ctx, fz_colorspace* cs);
    static bool IsIndexed(fz_context* ctx, fz_colorspace* cs);
    static bool IsLab(fz_context* ctx, fz_colorspace* cs);
    // Separation and DeviceN: spaces with a tint transform.
    static bool HasTintTransform(fz_context* ctx, fz_colorspace* cs);
    // "DeviceGray", "DeviceRGB", ... as the library names the space; empty for null.
    static std::string Name(fz_context* ctx, fz_colorspace* cs);
};

} // namespace folvane
