#pragma once

#include <cstdint>
#include <string>

#include "decoration/PdfSettingsFont.h"
#include "decoration/PdfSettingsPageRange.h"
#include "types/PdfDate.h"

namespace folvane {

// The settings of one header/footer: six slot texts (header left, centre, right, footer left,
// centre, right) in one font.
struct PdfHeaderFooterSettingsData {
    PdfSettingsFont font;
    float color[3] = {0.0f, 0.0f, 0.0f};
    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    float marginTop = 0.0f;
    float marginBottom = 0.0f;
    std::string slotTexts[6];
    int32_t pageNumberOffset = 0;
    PdfSettingsPageRange pageRange;
    int32_t pageNumberFormat = 0;
    int32_t dateFormat = 0;
    PdfDate lastModified;
    std::string locale;
};

} // namespace folvane
