// Header/footer slot macros: which bracket groups are macros, the page numbers a page shows,
// their wording per locale, the date formats, one page's expansion and the bounds on texts
// that come from files.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "decoration/PdfHeaderFooterMacros.h"

using folvane::HeaderFooterMacroPiece;
using folvane::PdfDate;
using folvane::PdfHeaderFooterMacros;
using folvane::PdfHeaderFooterSettingsData;

namespace {

// The clock handed to Expand in these tests, so that date macros give a known day. The lambda
// copies its captures, the pointer `calls` among them, so the counter it points at must outlive
// the clock. With a null `calls` the readings are simply not counted. The time of day is fixed at
// 10:20:30, which no date format shows.
PdfHeaderFooterMacros::Clock FixedClock(int32_t year, int32_t month, int32_t day, int* calls = nullptr)
{
    return [=]() {
        if (calls)
            ++*calls;
        return PdfDate(year, month, day, 10, 20, 30);
    };
}

// The expanded text of slot 0 holding `text`, on the page at `index` of `count` pages.
std::string ExpandOne(const std::string& text, int64_t index = 0, int64_t count = 1, const std::string& locale = "")
{
    // Expand works in place on the settings, so a fresh object per call keeps one case from
    // leaking into the next. `index` is zero-based: index 2 of 7 pages expands to "3" and "3/7".
    // The empty default locale selects the Chinese page wording, which does not matter to callers
    // that expand dates only.
    PdfHeaderFooterSettingsData settings;
    settings.slotTexts[0] = text;
    settings.locale = locale;
    PdfHeaderFooterMacros::Expand(settings, index, count, FixedClock(2025, 3, 4));
    return settings.expandedTexts[0];
}

} // namespace

TEST(PdfHeaderFooterMacrosTest, WhichBracketGroupsAreMacros)
{
    // A piece holds the kind (1 page number, 2 date), the page number format, the date format, and
    // the first and last byte of the macro, both inclusive. In "Page <<page_index>> of ..." the
    // macro starts at byte 5 and is 14 bytes long, so it ends at byte 18. The format that does not
    // belong to the kind stays 0.
    struct Case {
        const char* text;
        std::vector<HeaderFooterMacroPiece> pieces;
        const char* expanded; // page 3 of 7, en-US, 2025-03-04
    } cases[] = {
        // A stray "<<" before a macro does not hide it.
        {"<<<<page_index>>", {{1, 0, 0, 2, 15}}, "<<3"},
        // The second group is no macro and stays literal.
        {"Page <<page_index>> of <<page_total>>", {{1, 0, 0, 5, 18}}, "Page 3 of <<page_total>>"},
        {"<<page_index", {}, "<<page_index"},
        {"<<page_index>", {}, "<<page_index>"},
        {"<<Page_Index>> <<d/m>>", {}, "<<Page_Index>> <<d/m>>"},
        {"<<unknown>><<yyyy-mm-dd>>!", {{2, 0, 20, 11, 24}}, "<<unknown>>2025-03-04!"},
        {"<<m/d>><<page_index_/_page_total_num>>", {{2, 0, 0, 0, 6}, {1, 2, 0, 7, 37}}, "3/43/7"},
        {"x>> <<page_page_index_of_page_total_num>>", {{1, 4, 0, 4, 40}}, "x>> Page 3 of 7"},
        {">><<", {}, ">><<"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        // The split and the expansion are checked on the same text, since a piece that is one byte
        // off would leave or swallow a bracket. Two adjacent macros show this best: pieces 0 to 6
        // and 7 to 37 must give "3/4" and "3/7" with nothing between them, hence "3/43/7".
        EXPECT_EQ(c.pieces, PdfHeaderFooterMacros::SplitMacros(c.text)) << c.text;
        EXPECT_EQ(c.expanded, ExpandOne(c.text, 2, 7, "en-US")) << c.text;
    }
}

TEST(PdfHeaderFooterMacrosTest, EveryMacroTextMapsToItsFormatAndBack)
{
    // The loop runs to the declared count, so a new format is covered as soon as the count grows,
    // and it must then have a macro text that reads back to the same number.
    for (int32_t format = 0; format < PdfHeaderFooterMacros::kPageNumberFormatCount; ++format) {
        const std::string macro = PdfHeaderFooterMacros::PageNumberMacroText(format);
        // Starting at -1 makes a lookup that returns true without storing a format fail, even for
        // format 0.
        int32_t back = -1;
        ASSERT_TRUE(PdfHeaderFooterMacros::PageNumberFormatFromMacro(macro, back)) << macro;
        EXPECT_EQ(format, back);
        // The two families must stay apart: a page number macro that also read as a date would
        // make the kind of its piece ambiguous.
        EXPECT_FALSE(PdfHeaderFooterMacros::DateFormatFromMacro(macro, back));
        const HeaderFooterMacroPiece piece{1, format, 0, 0, macro.size() - 1};
        EXPECT_EQ(std::vector<HeaderFooterMacroPiece>{piece}, PdfHeaderFooterMacros::SplitMacros(macro));
    }
    for (int32_t format = 0; format < PdfHeaderFooterMacros::kDateFormatCount; ++format) {
        const std::string macro = PdfHeaderFooterMacros::DateMacroText(format);
        int32_t back = -1;
        ASSERT_TRUE(PdfHeaderFooterMacros::DateFormatFromMacro(macro, back)) << macro;
        EXPECT_EQ(format, back);
        // The prefix "ab " moves the macro to byte 3. For "<<m/d>>", 7 bytes long, the last byte
        // is 3 + 7 - 1 = 9.
        const HeaderFooterMacroPiece piece{2, 0, format, 3, 3 + macro.size() - 1};
        EXPECT_EQ(std::vector<HeaderFooterMacroPiece>{piece}, PdfHeaderFooterMacros::SplitMacros("ab " + macro));
    }
    // One variable goes through every refused lookup and is checked once at the end: a lookup that
    // fails must not write its output. The texts show that the match is exact, with the brackets
    // required, case significant and no trailing space allowed.
    int32_t untouched = 77;
    for (const char* other : {"", "<<>>", "<<d.m.yy>>", "<<page_index>> ", "page_index", "<<M/D>>"}) {
        EXPECT_FALSE(PdfHeaderFooterMacros::PageNumberFormatFromMacro(other, untouched)) << other;
        EXPECT_FALSE(PdfHeaderFooterMacros::DateFormatFromMacro(other, untouched)) << other;
    }
    EXPECT_EQ(77, untouched);
    // The valid date formats are 0 to 20, so 21 is the first one past the end. The extreme values
    // guard against an index that is checked on one side only.
    for (int32_t outside : {-1, 21, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ("", PdfHeaderFooterMacros::DateMacroText(outside));
    for (int32_t outside : {-1, 5, std::numeric_limits<int32_t>::max()})
        EXPECT_EQ("", PdfHeaderFooterMacros::PageNumberMacroText(outside));
}

TEST(PdfHeaderFooterMacrosTest, PageNumbersFollowRangeStartAndPositiveOffset)
{
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // From the range start on, the start is subtracted from both index and total; before it, both
    // stay. A positive offset is then added to both. With start 2, offset 5 and index 5 of 10: 5 -
    // 2 + 5 = 8 and 10 - 2 + 5 = 13.
    struct Case {
        int32_t rangeStart;
        int32_t offset;
        int64_t index;
        int64_t count;
        int64_t shownIndex;
        int64_t shownTotal;
    } cases[] = {
        {-1, 0, 4, 10, 4, 10},
        {2, 0, 5, 10, 3, 8},   // page 4 of 8
        {2, 0, 1, 10, 1, 10},  // before the range: page 2 of 10
        {2, 0, 2, 10, 0, 8},
        {0, 0, 3, 10, 3, 10},
        {-1, -3, 4, 10, 4, 10}, // a negative offset is ignored
        {-1, 5, 0, 3, 5, 8},
        {2, 5, 5, 10, 8, 13},
        // Near the 32-bit limit nothing overflows; the numbers stay 32-bit.
        {-1, kMax, 0, 10, kMax - 1, kMax},
        {-1, kMax, 9, 10, kMax - 1, kMax},
        {kMax, 0, 9, 10, 9, 10},
        {kMax, kMax, 9, 10, kMax - 1, kMax},
    };
    for (const Case& c : cases) {
        PdfHeaderFooterSettingsData settings;
        settings.pageRange.start = c.rangeStart;
        settings.pageNumberOffset = c.offset;
        // No row expects -7, so an output that is left unwritten shows up as a failure.
        int64_t index = -7;
        int64_t total = -7;
        PdfHeaderFooterMacros::PageNumbers(settings, c.index, c.count, index, total);
        EXPECT_EQ(c.shownIndex, index) << c.rangeStart << " " << c.offset << " " << c.index;
        EXPECT_EQ(c.shownTotal, total) << c.rangeStart << " " << c.offset << " " << c.index;
    }
    // The index is capped one below the total's cap because the shown number is index + 1. Here 5
    // + kMax is capped at kMax - 1, and the page prints as 2147483647 rather than wrapping to a
    // negative number.
    PdfHeaderFooterSettingsData settings;
    settings.pageNumberOffset = kMax;
    settings.slotTexts[3] = "<<page_index_/_page_total_num>>";
    PdfHeaderFooterMacros::Expand(settings, 5, 10, FixedClock(2025, 3, 4));
    EXPECT_EQ("2147483647/2147483647", settings.expandedTexts[3]);
}

TEST(PdfHeaderFooterMacrosTest, PageNumberWordingInEveryLocale)
{
    // Page 3 (index 2) of 10, formats 1, 3 and 4.
    struct Row {
        // Locale names match exactly, so "en-us" falls back to the Chinese wording just as an
        // unknown or empty locale does. Some wordings put the total first, as in "10 の 3 ページ目", so
        // the text cannot be built by joining index and total in a fixed order.
        const char* locale;
        const char* format1;
        const char* format3;
        const char* format4;
    } rows[] = {
        {"en-US", "3/10 Page", "Page 3", "Page 3 of 10"},
        {"de-DE", "3/10 Seite", "Seite 3", "Seite 3 von 10"},
        {"es-ES", "3/10 Página", "Página 3", "Página 3 of 10"},
        {"fr-FR", "3/10 Page", "Page 3", "Page 3 de 10"},
        {"ja-JP", "3/10 ページ", "ページ 3", "10 の 3 ページ目"},
        {"ko-KR", "3/10 페이지", "페이지 3", "10 중 페이지 3"},
        {"pl-PL", "3/10 Strona", "Strona 3", "Strona 3 z 10"},
        {"pt-PT", "3/10 Página", "Página 3", "Página 3 de 10"},
        {"zh-TW", "3/10 頁", "第 3 頁", "第 3 頁的 10"},
        {"", "第 3/10 页", "第 3 页", "第 3 页，共 10 页"},
        {"it-IT", "第 3/10 页", "第 3 页", "第 3 页，共 10 页"},
        {"ru-RU", "第 3/10 页", "第 3 页", "第 3 页，共 10 页"},
        {"zh-CN", "第 3/10 页", "第 3 页", "第 3 页，共 10 页"},
        {"en-us", "第 3/10 页", "第 3 页", "第 3 页，共 10 页"},
    };
    for (const Row& row : rows) {
        // Formats 0 and 2 carry no words and must be the same in every row, the fallback rows
        // included. The index is zero-based and the total is not: 2 and 10 give "3/10".
        EXPECT_EQ("3", PdfHeaderFooterMacros::FormatPageNumberText(0, 2, 10, row.locale)) << row.locale;
        EXPECT_EQ(row.format1, PdfHeaderFooterMacros::FormatPageNumberText(1, 2, 10, row.locale)) << row.locale;
        EXPECT_EQ("3/10", PdfHeaderFooterMacros::FormatPageNumberText(2, 2, 10, row.locale)) << row.locale;
        EXPECT_EQ(row.format3, PdfHeaderFooterMacros::FormatPageNumberText(3, 2, 10, row.locale)) << row.locale;
        EXPECT_EQ(row.format4, PdfHeaderFooterMacros::FormatPageNumberText(4, 2, 10, row.locale)) << row.locale;
        EXPECT_EQ("", PdfHeaderFooterMacros::FormatPageNumberText(5, 2, 10, row.locale)) << row.locale;
        EXPECT_EQ("", PdfHeaderFooterMacros::FormatPageNumberText(-1, 2, 10, row.locale)) << row.locale;
    }
    // No digit grouping.
    EXPECT_EQ("Page 12346 of 100000", PdfHeaderFooterMacros::FormatPageNumberText(4, 12345, 100000, "en-US"));
}

TEST(PdfHeaderFooterMacrosTest, TheTwentyOneDateFormats)
{
    // The position in the table is the format number. A one-digit day and month tell padded from
    // unpadded formats: format 1 gives "3/4/25" and format 3 gives "03/04/25". Reordering the
    // formats would break these rows.
    const char* const march4th2025[21] = {
        "3/4",      "3/4/25",    "3/4/2025",  "03/04/25",  "03/04/2025", "4/3/25",     "4/3/2025",
        "04/03/25", "04/03/2025", "03/25",    "03/2025",   "3.4.25",     "3.4.2025",   "03.04.25",
        "03.04.2025", "03.25",   "4.3.2025",  "04.03.25",  "04.03.2025", "25-03-04",   "2025-03-04",
    };
    // Two-digit day and month must come out whole in the unpadded formats too, and the short year
    // keeps its leading zero: 2007 gives "07", not "7".
    const char* const december25th2007[21] = {
        "12/25",      "12/25/07",   "12/25/2007", "12/25/07",   "12/25/2007", "25/12/07",   "25/12/2007",
        "25/12/07",   "25/12/2007", "12/07",      "12/2007",    "12.25.07",   "12.25.2007", "12.25.07",
        "12.25.2007", "12.07",      "25.12.2007", "25.12.07",   "25.12.2007", "07-12-25",   "2007-12-25",
    };
    for (int32_t format = 0; format < 21; ++format) {
        const std::string macro = PdfHeaderFooterMacros::DateMacroText(format);
        EXPECT_EQ(march4th2025[format], ExpandOne(macro)) << macro;
        PdfHeaderFooterSettingsData settings;
        // Literal brackets around the macro in the last slot check that the text on both sides
        // survives the replacement.
        settings.slotTexts[5] = "[" + macro + "]";
        PdfHeaderFooterMacros::Expand(settings, 0, 1, FixedClock(2007, 12, 25));
        EXPECT_EQ(std::string("[") + december25th2007[format] + "]", settings.expandedTexts[5]) << macro;
    }
    // The parts arrive as ready-made strings: long and short year, then padded and plain month,
    // then padded and plain day. An unknown format gives an empty text.
    EXPECT_EQ("", PdfHeaderFooterMacros::FormatDateText(21, "2025", "25", "03", "3", "04", "4"));
    EXPECT_EQ("", PdfHeaderFooterMacros::FormatDateText(-1, "2025", "25", "03", "3", "04", "4"));
    EXPECT_EQ("Printed 04.03.2025 by the office", ExpandOne("Printed <<dd.mm.yyyy>> by the office"));
}

TEST(PdfHeaderFooterMacrosTest, ExpansionFillsEverySlotAndReadsTheClockOnce)
{
    // Slot 3 is left without text on purpose, to show that an empty slot clears its old expansion.
    // The others mix plain text, one macro and several macros.
    PdfHeaderFooterSettingsData settings;
    settings.locale = "de-DE";
    settings.slotTexts[0] = "<<m/d>> <<yyyy-mm-dd>>";
    settings.slotTexts[1] = "plain";
    settings.slotTexts[2] = "<<page_page_index_of_page_total_num>>";
    settings.slotTexts[4] = "<<dd/mm/yy>> | <<page_index>>";
    settings.slotTexts[5] = "<<mm.yy>>";
    // Left from an expansion of another page: replaced, not appended to.
    settings.slotMacros[1] = {{1, 0, 0, 0, 3}};
    settings.expandedTexts[3] = "stale";
    int calls = 0;
    PdfHeaderFooterMacros::Expand(settings, 1, 4, FixedClock(2025, 3, 4, &calls));
    // Four date macros in three slots share one reading of the clock, so a page expanded around
    // midnight cannot show two different dates.
    EXPECT_EQ(1, calls);
    const char* const expanded[6] = {"3/4 2025-03-04", "plain", "Seite 2 von 4", "", "04/03/25 | 2", "03.25"};
    const size_t macroCounts[6] = {2, 0, 1, 0, 2, 1};
    for (size_t slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(expanded[slot], settings.expandedTexts[slot]) << slot;
        EXPECT_EQ(macroCounts[slot], settings.slotMacros[slot].size()) << slot;
    }
    // The slot texts keep their macros.
    EXPECT_EQ("<<page_page_index_of_page_total_num>>", settings.slotTexts[2]);
    // Expanding the same settings for the next page works only because the slot texts still hold
    // their macros. Index 3 of 4 then gives "Seite 4 von 4".
    calls = 0;
    PdfHeaderFooterMacros::Expand(settings, 3, 4, FixedClock(2025, 3, 4, &calls));
    EXPECT_EQ(1, calls);
    EXPECT_EQ("Seite 4 von 4", settings.expandedTexts[2]);
}

TEST(PdfHeaderFooterMacrosTest, SlotTextsFromFilesAreBounded)
{
    // Thousands of macros in megabytes of text: cut before the expansion, the rest stays text.
    std::string huge;
    while (huge.size() < 2 * 1024 * 1024)
        huge += "<<page_index>>";
    PdfHeaderFooterSettingsData settings;
    // Slot texts can come from a file, so their length is not under the program's control. Expand
    // shortens the slot text itself, not just a copy, which is why the size is checked on the
    // settings afterwards.
    settings.slotTexts[1] = huge;
    PdfHeaderFooterMacros::Expand(settings, 0, 1, FixedClock(2025, 3, 4));
    EXPECT_LE(settings.slotTexts[1].size(), PdfHeaderFooterMacros::kMaxSlotTextBytes);
    // This has to stop the test on failure: the substr below throws if fewer macro bytes than
    // `replaced` are left in the slot text.
    ASSERT_EQ(PdfHeaderFooterMacros::kMaxSlotMacros, settings.slotMacros[1].size());
    // Each replaced macro takes 14 bytes of the slot text and gives one "1". What follows the last
    // replaced macro must appear unchanged, even though it is still made of macro texts.
    const size_t replaced = PdfHeaderFooterMacros::kMaxSlotMacros * std::string("<<page_index>>").size();
    EXPECT_EQ(std::string(PdfHeaderFooterMacros::kMaxSlotMacros, '1') + settings.slotTexts[1].substr(replaced),
              settings.expandedTexts[1]);

    // The cut never splits a character.
    settings.slotTexts[2] = "a";
    // The leading one-byte "a" puts every two-byte character at an odd offset, so a cut at the
    // even byte limit would fall inside one. The text must therefore end one byte short of the
    // limit, on the second byte of a whole character.
    while (settings.slotTexts[2].size() < 3 * PdfHeaderFooterMacros::kMaxSlotTextBytes)
        settings.slotTexts[2] += "\xc3\xa9";
    PdfHeaderFooterMacros::Expand(settings, 0, 1, FixedClock(2025, 3, 4));
    EXPECT_EQ(PdfHeaderFooterMacros::kMaxSlotTextBytes - 1, settings.slotTexts[2].size());
    EXPECT_EQ('\xa9', settings.slotTexts[2].back());

    // Many "<<" before one far ">>", and many without any: one pass each, no macro.
    const std::string opens(1024 * 1024, '<');
    // Searching ahead for ">>" afresh from each "<<" would take quadratic time on a megabyte of
    // openings. The last pair does close, as "<<>>", but an empty group is no macro.
    EXPECT_TRUE(PdfHeaderFooterMacros::SplitMacros(opens + ">>").empty());
    EXPECT_TRUE(PdfHeaderFooterMacros::SplitMacros(opens).empty());
    std::string alternating;
    while (alternating.size() < 1024 * 1024)
        alternating += "<<x";
    EXPECT_TRUE(PdfHeaderFooterMacros::SplitMacros(alternating + ">>").empty());
}
