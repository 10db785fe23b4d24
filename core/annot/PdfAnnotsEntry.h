#pragma once

#include <cstdint>
#include <vector>

namespace folvane {

// One reference taken out of a page's Annots and where it stood. A list holds them in the order
// they were taken out: put back last to first, each at its index, they give the array as it was.
struct PdfAnnotsEntry {
    int32_t index = 0;
    int32_t objectNumber = 0;
    int32_t generation = 0;
    // The page whose Annots held it when that is another page than the list's (a reply there);
    // 0 for the list's own page.
    int32_t pageObjectNumber = 0;
};

using PdfAnnotsEntries = std::vector<PdfAnnotsEntry>;

} // namespace folvane
