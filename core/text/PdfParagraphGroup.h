#pragma once

#include <memory>
#include <vector>

#include "text/PdfTextLine.h"
#include "types/PdfRect.h"

namespace folvane {

// The lines of one paragraph while a holder's text is segmented.
struct PdfParagraphGroup {
    bool largeInitial = false;
    // Between the last two lines; 0 while there is one.
    float baselineStep = 0;
    float lineGap = 0;
    // Into the holder's line groups, top to bottom.
    std::vector<int> lineIndices;
    PdfRect rect;
    std::vector<std::unique_ptr<PdfTextLine>> lines;
};

} // namespace folvane
