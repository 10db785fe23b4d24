#pragma once

#include <string>

#include "types/PdfColor.h"

namespace folvane {

// One localized stamp label: its code points (zero-terminated) and font size.
struct PdfStampLabel {
    const char32_t* text;
    float size;
};

// The labels of the standard, dynamic and sign-here stamps (indices 0 to 28) in twelve
// languages, with their font sizes and the colour of each index. The tables are generated
// (make_stamp_labels.py writes PdfStampLabels.cpp).
class PdfStampLabels {
public:
    // In the order the locale tags are matched; kChinese serves every other tag.
    enum Table {
        kEnUS, kDeDE, kFrFR, kItIT, kRuRU, kJaJP, kZhTW, kKoKR, kEsES, kPtPT, kPlPL, kChinese, kTableCount
    };

    // Exact, case-sensitive match; kChinese for "zh-CN", the empty tag and any other.
    static Table TableForLocale(const std::string& tag);
    // Null when the index has no label in the table (symbols, AsIs, ... and indices out of range).
    static const PdfStampLabel* Find(Table table, int index);
    // The index's colour as RGB; empty for an index without a label colour.
    static PdfColor ColorOf(int index);
};

} // namespace folvane
