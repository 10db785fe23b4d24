#pragma once

#include <vector>

#include "text/PdfGlyphItem.h"
#include "resources/PdfFont.h"

namespace folvane {

// The glyphs of one text element with the font that shows them; what a font change takes and
// its undo gives back.
struct PdfGlyphRun {
    PdfFont font;
    std::vector<PdfGlyphItem> glyphs;
};

} // namespace folvane
