#pragma once

#include <utility>
#include <vector>

namespace folvane {

// Colour components in a device colour space chosen by their count: 1 gray, 3 RGB, 4 CMYK.
// Empty means no colour. Other counts can be held but convert to nothing. The conversions to
// and from library objects are FzObject::ToColor / NewColor and FzColorSpace::DeviceToRgb.
class PdfColor : public std::vector<float> {
public:
    PdfColor() = default;
    PdfColor(float r, float g, float b) : std::vector<float>{r, g, b} {}
    explicit PdfColor(std::vector<float> components) : std::vector<float>(std::move(components)) {}
};

} // namespace folvane
