#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "decoration/HeaderFooterMacroPiece.h"
#include "decoration/PdfHeaderFooterSettingsData.h"
#include "types/PdfDate.h"

namespace folvane {

// The page-number and date macros of header/footer slot texts ("<<page_index>>",
// "<<dd.mm.yyyy>>", ...): finding them, their formats and the texts that replace them.
class PdfHeaderFooterMacros {
public:
    // The present local time; tests pass a fixed one.
    using Clock = std::function<PdfDate()>;

    static constexpr int32_t kPageNumberFormatCount = 5;
    static constexpr int32_t kDateFormatCount = 21;
    // Slot texts come from files too: an expansion reads at most this many bytes of a slot and
    // replaces at most this many macros in it; the rest stays as written.
    static constexpr size_t kMaxSlotTextBytes = 4096;
    static constexpr size_t kMaxSlotMacros = 64;

    // The macros of a text in order of position, at most kMaxSlotMacros. A "<<" without a later
    // ">>" and a name outside the tables stay text.
    static std::vector<HeaderFooterMacroPiece> SplitMacros(const std::string& text);

    // A whole macro text, brackets included, to its format; false without writing otherwise.
    static bool PageNumberFormatFromMacro(const std::string& macro, int32_t& format);
    static bool DateFormatFromMacro(const std::string& macro, int32_t& format);
    // Empty for a format outside the table.
    static std::string PageNumberMacroText(int32_t format);
    static std::string DateMacroText(int32_t format);

    // The text of a page-number macro for the (already shifted) 0-based page index and total,
    // worded for the locale; empty for a format outside 0 to 4.
    static std::string FormatPageNumberText(int32_t format, int64_t pageIndex, int64_t total,
                                            const std::string& locale);
    // The text of a date macro from the six date parts; empty for a format outside 0 to 20.
    static std::string FormatDateText(int32_t format, const std::string& yyyy, const std::string& yy,
                                      const std::string& mm, const std::string& m, const std::string& dd,
                                      const std::string& d);
    // The same from a date's calendar fields.
    static std::string FormatDateText(int32_t format, const PdfDate& date);

    // The page index and total shown for the page at pageIndex of pageCount pages: shifted by
    // the range start when the page is in the range, then by a positive offset. Computed in 64
    // bits and kept within 32-bit numbers.
    static void PageNumbers(const PdfHeaderFooterSettingsData& settings, int64_t pageIndex, int64_t pageCount,
                            int64_t& shownIndex, int64_t& shownTotal);

    // Expands the six slot texts for one page: fills slotMacros and expandedTexts. The clock is
    // read once. A slot text longer than kMaxSlotTextBytes is cut first (at a character start).
    static void Expand(PdfHeaderFooterSettingsData& settings, int64_t pageIndex, int64_t pageCount,
                       const Clock& clock);
    static PdfDate SystemClock();
};

} // namespace folvane
