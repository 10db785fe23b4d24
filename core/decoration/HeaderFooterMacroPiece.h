#pragma once

#include <cstdint>

namespace folvane {

// One macro inside a header/footer slot text: the bytes from start to end, both included.
struct HeaderFooterMacroPiece {
    enum Kind : int32_t { kPageNumber = 1, kDate = 2 };

    int32_t kind = kPageNumber;
    // 0 to 4 for a page-number macro, else 0.
    int32_t pageNumberFormat = 0;
    // 0 to 20 for a date macro, else 0.
    int32_t dateFormat = 0;
    uint64_t start = 0;
    uint64_t end = 0;

    bool operator==(const HeaderFooterMacroPiece& other) const
    {
        return kind == other.kind && pageNumberFormat == other.pageNumberFormat &&
               dateFormat == other.dateFormat && start == other.start && end == other.end;
    }
};

} // namespace folvane
