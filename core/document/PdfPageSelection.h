#pragma once

#include <vector>

namespace folvane {

// A choice of pages, resolved to 0-based indices by PdfDocument::GetPageIndexList. The first
// rule that applies wins: all, then the range (when valid), then the list, then parity alone.
struct PdfPageSelection {
    bool all = false;
    // Odd page numbers: the even 0-based indices (1st, 3rd, ...).
    bool odd = false;
    // Even page numbers: the odd 0-based indices; ignored when odd is set.
    bool even = false;
    // Inclusive range of 0-based indices; the default selects nothing.
    int from = -1;
    int to = -1;
    std::vector<int> indices;
};

} // namespace folvane
