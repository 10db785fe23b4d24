#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoration/HeaderFooterMacroPiece.h"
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
    // The macros of each slot text in order of position, as the last expansion or the XML
    // reader found them.
    std::vector<HeaderFooterMacroPiece> slotMacros[6];
    // The slot texts with their macros replaced, for the page expanded last.
    std::string expandedTexts[6];
    // The form XObject each slot placed last (number | generation << 32); number 0 is none.
    uint64_t slotXObjectIds[6] = {0, 0, 0, 0, 0, 0};
    // Every form XObject the record placed in the document, page-number forms included: what
    // an update or a removal with the record may take off a page.
    std::vector<uint64_t> placedXObjectIds;
    int32_t pageNumberOffset = 0;
    PdfSettingsPageRange pageRange;
    int32_t pageNumberFormat = 0;
    int32_t dateFormat = 0;
    PdfDate lastModified;
    std::string locale;
};

} // namespace folvane
