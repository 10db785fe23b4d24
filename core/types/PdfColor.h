#pragma once

#include <utility>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

namespace folvane {

class PdfDocument;

// Colour components in a device colour space chosen by their count: 1 gray, 3 RGB, 4 CMYK.
// Empty means no colour. Other counts can be held but convert to nothing.
class PdfColor : public std::vector<float> {
public:
    PdfColor() = default;
    PdfColor(float r, float g, float b) : std::vector<float>{r, g, b} {}
    explicit PdfColor(std::vector<float> components) : std::vector<float>(std::move(components)) {}

    // The array's elements as reals, any length; empty when the handle is not an array.
    static PdfColor FromPdfArray(const FzObject& array);
    // A new array of reals in the document; an empty handle for an empty colour.
    FzObject ToPdfArray(FzLibDoc document) const;
    // RGB through the library's device conversion; empty for counts other than 1, 3, 4.
    PdfColor ToRgb(FzLibDoc document) const;
    // The same through the engine document's library document; empty without one.
    FzObject ToPdfArray(const PdfDocument* document) const;
    PdfColor ToRgb(const PdfDocument* document) const;
};

} // namespace folvane
