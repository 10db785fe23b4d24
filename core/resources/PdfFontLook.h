#pragma once

#include <string>
#include <vector>

#include "fz/FzFont.h"
#include "resources/PdfSubstituteFontStyle.h"

namespace folvane {

// How a font looks, for the face of the machine that shows what the font lacks: serif, sans
// or fixed pitch, bold, italic.
class PdfFontLook {
public:
    // From the descriptor's flags, weight, stem and angle and from the words of the font's name
    // (TeX's short names included: CMR, CMBX, CMTT, CMSS, ...).
    static PdfSubstituteFontStyle Of(const FzFont& font);
    // The same from a name and the descriptor's values; 0 for a value the font does not give.
    static PdfSubstituteFontStyle FromName(const std::string& name, int flags, int weight, float stemV,
                                           float italicAngle);
    // Face names of the machine for the look, best first.
    static std::vector<std::string> FaceNames(const PdfSubstituteFontStyle& look);
    // A key that tells looks apart which get different faces.
    static int Key(const PdfSubstituteFontStyle& look);
};

} // namespace folvane
