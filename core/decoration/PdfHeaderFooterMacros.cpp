/*
 * Finds the page-number and date macros in header and footer slot texts and replaces them with the
 * text for one page. Expand drives the work: it gets the shown page numbers and the date, then
 * cuts, splits and rebuilds one slot after the other. SplitMacros gives pieces with byte positions
 * in the cut text, and a piece's format number is an index into one of the two macro tables. That
 * number then picks the localized wording or the date pattern. Nothing is kept between calls; the
 * results go into the settings record passed in.
 */
#include "decoration/PdfHeaderFooterMacros.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace folvane {

namespace {

// The position in the table is the format number, which FormatPageNumberText switches on, so
// reordering entries changes what a macro prints.
const char* const kPageNumberMacros[PdfHeaderFooterMacros::kPageNumberFormatCount] = {
    "<<page_index>>",
    "<<page_index_of_page_total_num>>",
    "<<page_index_/_page_total_num>>",
    "<<page_page_index>>",
    "<<page_page_index_of_page_total_num>>",
};

// The position is the format number here too. The letters also serve as the pattern that
// FormatDateText reads, so an entry needs two bytes of bracket at each end and runs of y, m and d
// between separators.
const char* const kDateMacros[PdfHeaderFooterMacros::kDateFormatCount] = {
    "<<m/d>>",        "<<m/d/yy>>",     "<<m/d/yyyy>>",   "<<mm/dd/yy>>",   "<<mm/dd/yyyy>>",
    "<<d/m/yy>>",     "<<d/m/yyyy>>",   "<<dd/mm/yy>>",   "<<dd/mm/yyyy>>", "<<mm/yy>>",
    "<<mm/yyyy>>",    "<<m.d.yy>>",     "<<m.d.yyyy>>",   "<<mm.dd.yy>>",   "<<mm.dd.yyyy>>",
    "<<mm.yy>>",      "<<d.m.yyyy>>",   "<<dd.mm.yy>>",   "<<dd.mm.yyyy>>", "<<yy-mm-dd>>",
    "<<yyyy-mm-dd>>",
};

// No macro is longer; longer candidates are not compared at all.
constexpr size_t kLongestMacro = 37;

// Cells of the wording table: "%n" is the page number, "%t" the total.
struct PageWording {
    const char* locale;
    const char* indexOfTotalSlash; // format 1
    const char* pageIndex;         // format 3
    const char* pageIndexOfTotal;  // format 4
};

// The rows carry placeholders instead of fixed prefixes because word order differs: the ja-JP and
// ko-KR cells of format 4 name the total before the page number.
const PageWording kWordings[] = {
    {"en-US", "%n/%t Page", "Page %n", "Page %n of %t"},
    {"de-DE", "%n/%t Seite", "Seite %n", "Seite %n von %t"},
    // " of " as the English row, as stored files and callers have it.
    {"es-ES", "%n/%t P\xc3\xa1gina", "P\xc3\xa1gina %n", "P\xc3\xa1gina %n of %t"},
    {"fr-FR", "%n/%t Page", "Page %n", "Page %n de %t"},
    {"ja-JP", "%n/%t \xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8", "\xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8 %n",
     "%t \xe3\x81\xae %n \xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8\xe7\x9b\xae"},
    {"ko-KR", "%n/%t \xed\x8e\x98\xec\x9d\xb4\xec\xa7\x80", "\xed\x8e\x98\xec\x9d\xb4\xec\xa7\x80 %n",
     "%t \xec\xa4\x91 \xed\x8e\x98\xec\x9d\xb4\xec\xa7\x80 %n"},
    {"pl-PL", "%n/%t Strona", "Strona %n", "Strona %n z %t"},
    {"pt-PT", "%n/%t P\xc3\xa1gina", "P\xc3\xa1gina %n", "P\xc3\xa1gina %n de %t"},
    {"zh-TW", "%n/%t \xe9\xa0\x81", "\xe7\xac\xac %n \xe9\xa0\x81", "\xe7\xac\xac %n \xe9\xa0\x81\xe7\x9a\x84 %t"},
};

const PageWording kDefaultWording = {
    "", "\xe7\xac\xac %n/%t \xe9\xa1\xb5", "\xe7\xac\xac %n \xe9\xa1\xb5",
    "\xe7\xac\xac %n \xe9\xa1\xb5\xef\xbc\x8c\xe5\x85\xb1 %t \xe9\xa1\xb5"};

// The locale must match a row exactly, case and region included: "en" or "en-us" gets the default
// wording, not the "en-US" row. The reference is to a static table, so it stays valid after the
// call.
const PageWording& WordingFor(const std::string& locale)
{
    for (const PageWording& wording : kWordings) {
        if (locale == wording.locale)
            return wording;
    }
    return kDefaultWording;
}

// Fills a wording cell in one pass: "Page %n of %t" with 3 and 10 gives "Page 3 of 10". A percent
// sign before any other character is copied as it is, and one at the end only peeks at the
// terminating zero.
std::string FillWording(const char* cell, int64_t number, int64_t total)
{
    std::string out;
    for (const char* c = cell; *c; ++c) {
        if (c[0] == '%' && (c[1] == 'n' || c[1] == 't')) {
            out += std::to_string(c[1] == 'n' ? number : total);
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// Pads with zeros to at least the width and never shortens: 7 at width 2 gives "07", 2024 at width
// 2 would give "2024". The buffer has room for any 32-bit value at the widths used here, 2 and 4.
std::string Digits(int32_t value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

int64_t ClampToInt32(int64_t value)
{
    // Negative values become 0 here, not the lowest 32-bit number.
    return std::min<int64_t>(std::max<int64_t>(value, 0), std::numeric_limits<int32_t>::max());
}

// The length of a prefix of at most limit bytes that ends before a UTF-8 continuation byte.
size_t CutAtCharacter(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    // text[cut] is the first byte dropped, and it exists because the text is longer than the
    // limit. If a three-byte character takes bytes 4094 to 4096 and the limit is 4096, the loop
    // steps back from 4096 to 4094 and the whole character goes.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

std::vector<HeaderFooterMacroPiece> PdfHeaderFooterMacros::SplitMacros(const std::string& text)
{
    std::vector<HeaderFooterMacroPiece> pieces;
    size_t pos = text.find("<<");
    // The first ">>" at or after pos only moves forward with pos: one search serves every "<<"
    // before it, so a text of many "<<" stays linear.
    size_t close = std::string::npos;
    // Tells "not searched yet" apart from "searched and not found", since both leave close at
    // npos.
    bool closeKnown = false;
    while (pos != std::string::npos && pieces.size() < kMaxSlotMacros) {
        if (!closeKnown || close < pos) {
            close = text.find(">>", pos);
            closeKnown = true;
        }
        // With no ">>" after this "<<" there is none after a later one either, so the scan can
        // end.
        if (close == std::string::npos)
            break;
        // Counts both brackets: "<<page_index>>" at position 5 has its ">>" at 17, which gives 17
        // + 2 - 5 = 14 bytes.
        const size_t length = close + 2 - pos;
        if (length <= kLongestMacro) {
            const std::string candidate = text.substr(pos, length);
            HeaderFooterMacroPiece piece;
            piece.start = pos;
            // The end is inclusive, on the second ">"; Expand adds 1 to it to go on behind the
            // macro.
            piece.end = close + 1;
            int32_t format = 0;
            if (PageNumberFormatFromMacro(candidate, format)) {
                piece.kind = HeaderFooterMacroPiece::kPageNumber;
                piece.pageNumberFormat = format;
                pieces.push_back(piece);
            } else if (DateFormatFromMacro(candidate, format)) {
                piece.kind = HeaderFooterMacroPiece::kDate;
                piece.dateFormat = format;
                pieces.push_back(piece);
            }
        }
        // Two bytes on, not past the ">>": a stray "<<" before a macro does not hide it.
        pos = text.find("<<", pos + 2);
    }
    return pieces;
}

bool PdfHeaderFooterMacros::PageNumberFormatFromMacro(const std::string& macro, int32_t& format)
{
    for (int32_t i = 0; i < kPageNumberFormatCount; ++i) {
        // The whole text is compared, brackets and case included, so "<<Page_Index>>" is not a
        // macro.
        if (macro == kPageNumberMacros[i]) {
            format = i;
            return true;
        }
    }
    return false;
}

bool PdfHeaderFooterMacros::DateFormatFromMacro(const std::string& macro, int32_t& format)
{
    for (int32_t i = 0; i < kDateFormatCount; ++i) {
        if (macro == kDateMacros[i]) {
            format = i;
            return true;
        }
    }
    return false;
}

std::string PdfHeaderFooterMacros::PageNumberMacroText(int32_t format)
{
    return format >= 0 && format < kPageNumberFormatCount ? kPageNumberMacros[format] : std::string();
}

std::string PdfHeaderFooterMacros::DateMacroText(int32_t format)
{
    return format >= 0 && format < kDateFormatCount ? kDateMacros[format] : std::string();
}

std::string PdfHeaderFooterMacros::FormatPageNumberText(int32_t format, int64_t pageIndex, int64_t total,
                                                        const std::string& locale)
{
    // Page indexes count from 0 and shown numbers from 1. For index 2 of 10 with "en-US", formats
    // 0 to 4 give "3", "3/10 Page", "3/10", "Page 3" and "Page 3 of 10".
    const int64_t number = pageIndex + 1;
    switch (format) {
    case 0:
        return std::to_string(number);
    case 1:
        return FillWording(WordingFor(locale).indexOfTotalSlash, number, total);
    case 2:
        return std::to_string(number) + "/" + std::to_string(total);
    case 3:
        return FillWording(WordingFor(locale).pageIndex, number, total);
    case 4:
        return FillWording(WordingFor(locale).pageIndexOfTotal, number, total);
    default:
        return std::string();
    }
}

std::string PdfHeaderFooterMacros::FormatDateText(int32_t format, const std::string& yyyy, const std::string& yy,
                                                  const std::string& mm, const std::string& m,
                                                  const std::string& dd, const std::string& d)
{
    if (format < 0 || format >= kDateFormatCount)
        return std::string();
    // The macro's letters between the brackets, run by run; separators stay.
    const std::string macro = kDateMacros[format];
    // Takes two bytes off each end: "<<dd.mm.yyyy>>" becomes "dd.mm.yyyy".
    const std::string pattern = macro.substr(2, macro.size() - 4);
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char letter = pattern[i];
        if (letter != 'y' && letter != 'm' && letter != 'd') {
            out += letter;
            ++i;
            continue;
        }
        // The length of a run picks the part: four y give yyyy and other y runs yy, while two m or
        // d give the padded part and a single one the unpadded. "d/m/yy" for 5 March 2024 gives
        // "5/3/24".
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == letter)
            ++run;
        if (letter == 'y')
            out += run == 4 ? yyyy : yy;
        else if (letter == 'm')
            out += run == 2 ? mm : m;
        else
            out += run == 2 ? dd : d;
        i += run;
    }
    return out;
}

std::string PdfHeaderFooterMacros::FormatDateText(int32_t format, const PdfDate& date)
{
    // The clamp keeps the year at exactly four digits and its remainder by 100 from being
    // negative. For 2005 the parts are "2005" and "05".
    const int32_t year = std::min(std::max(date.GetYear(), 0), 9999);
    return FormatDateText(format, Digits(year, 4), Digits(year % 100, 2), Digits(date.GetMonth(), 2),
                          std::to_string(date.GetMonth()), Digits(date.GetDay(), 2), std::to_string(date.GetDay()));
}

void PdfHeaderFooterMacros::PageNumbers(const PdfHeaderFooterSettingsData& settings, int64_t pageIndex,
                                        int64_t pageCount, int64_t& shownIndex, int64_t& shownTotal)
{
    // With a range start of 2 and an offset of 5, page index 4 of 10 becomes 2 of 8 and then 7 of
    // 13, which is shown as page 8 of 13. Index and total shift together, so their distance stays
    // the same. A page before the start, or a negative start, skips the first shift.
    int64_t i = pageIndex;
    int64_t t = pageCount;
    const int64_t start = settings.pageRange.start;
    if (start >= 0 && i >= start) {
        i -= start;
        t -= start;
    }
    if (settings.pageNumberOffset > 0) {
        i += settings.pageNumberOffset;
        t += settings.pageNumberOffset;
    }
    // The shown number is i + 1: keep it a 32-bit number too.
    shownIndex = std::min<int64_t>(ClampToInt32(i), std::numeric_limits<int32_t>::max() - 1);
    shownTotal = ClampToInt32(t);
}

void PdfHeaderFooterMacros::Expand(PdfHeaderFooterSettingsData& settings, int64_t pageIndex, int64_t pageCount,
                                   const Clock& clock)
{
    int64_t shownIndex = 0;
    int64_t shownTotal = 0;
    // The numbers depend only on the page and the settings, so one result serves the six slots.
    PageNumbers(settings, pageIndex, pageCount, shownIndex, shownTotal);
    const PdfDate now = clock ? clock() : SystemClock();
    for (size_t slot = 0; slot < 6; ++slot) {
        std::string& text = settings.slotTexts[slot];
        // The cut changes the caller's slot text itself. It has to come before the split, because
        // the pieces hold positions in this text.
        text.resize(CutAtCharacter(text, kMaxSlotTextBytes));
        // This is already the final result for a slot without macros, which leaves the loop body
        // early below.
        settings.expandedTexts[slot] = text;
        settings.slotMacros[slot] = SplitMacros(text);
        const std::vector<HeaderFooterMacroPiece>& pieces = settings.slotMacros[slot];
        if (pieces.empty())
            continue;
        std::string expanded;
        // The first byte of the text not copied yet. For "Page <<page_index>>!" the piece spans 5
        // to 18: "Page " is copied, then the number, and prev becomes 19, where the tail "!"
        // starts. Inserted text is not searched for macros again.
        size_t prev = 0;
        for (const HeaderFooterMacroPiece& piece : pieces) {
            expanded.append(text, prev, static_cast<size_t>(piece.start) - prev);
            if (piece.kind == HeaderFooterMacroPiece::kPageNumber)
                expanded += FormatPageNumberText(piece.pageNumberFormat, shownIndex, shownTotal, settings.locale);
            else
                expanded += FormatDateText(piece.dateFormat, now);
            prev = static_cast<size_t>(piece.end) + 1;
        }
        if (prev < text.size())
            expanded.append(text, prev, std::string::npos);
        settings.expandedTexts[slot] = expanded;
    }
}

PdfDate PdfHeaderFooterMacros::SystemClock()
{
    return PdfDate::Now();
}

} // namespace folvane
