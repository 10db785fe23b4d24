// The header/footer and watermark settings handles: made from the exported records, read back
// into zeroed records, their size-first texts, the slot bounds and the null cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvaneWatermarkSettingsApi.h"

namespace {

// Every byte 0x5A: a member the engine does not fill must come back 0.
template <typename Record>
Record Scribbled()
{
    // The memset covers padding and each member, which is fine for plain C records like the ones
    // used here but would wreck a type with constructors. A getter that skips a member then leaves
    // a visible pattern in place of a lucky zero.
    Record record;
    std::memset(&record, 0x5A, sizeof record);
    return record;
}

// The member is taken by reference, so an array keeps its type and sizeof gives its full length,
// not that of a pointer. All bytes are looked at, including those after a string's first NUL.
template <typename Record>
bool AllZero(const Record& member)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&member);
    for (size_t i = 0; i < sizeof member; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// A filled record with differing values, so members that get mixed up show in the read-back. Some
// values are there to be dropped: italic 2 reads back as 0, and strikethrough does not come back
// at all.
FOLVANE_HEADER_FOOTER_INFO_s HeaderFooterRecord()
{
    FOLVANE_HEADER_FOOTER_INFO_s info = {};
    std::strcpy(info.textStyle.fontName, "Helvetica");
    info.textStyle.fontSize = 11;
    info.textStyle.bold = 1;
    info.textStyle.italic = 2; // only 1 means on
    info.textStyle.strikethrough = 1;
    info.green = 0.25f;
    info.margins[0] = 1;
    info.margins[1] = 2;
    info.margins[2] = 3;
    info.margins[3] = 4;
    info.pageNumberOffset = 3;
    info.pageStart = 1;
    info.pageEnd = 9;
    info.evenPages = 1;
    info.oddPages = 0;
    info.numberFormat = 4;
    info.dateFormat = 18;
    info.lastModified = FOLVANE_DATE_TIME_s{2024, 5, 6, 7, 8, 9};
    info.localeId = 2;
    return info;
}

// A handle released at the end of the scope.
struct HeaderFooter {
    // Creation can give a null handle. The destructor passes it on as it is, which the destroy
    // function accepts, as the null test shows.
    explicit HeaderFooter(const FOLVANE_HEADER_FOOTER_INFO_s& info)
        : handle(FOLVANE_CreateHeaderFooterSettings(&info))
    {
    }
    ~HeaderFooter() { FOLVANE_DestroyHeaderFooterSettings(handle); }
    folvane_header_footer_settings handle;
};

// The watermark counterpart of HeaderFooter, with the same ownership: made in the constructor,
// released when the scope ends.
struct Watermark {
    explicit Watermark(const FOLVANE_WATERMARK_INFO_s& info) : handle(FOLVANE_CreateWatermarkSettings(&info)) {}
    ~Watermark() { FOLVANE_DestroyWatermarkSettings(handle); }
    folvane_watermark_settings handle;
};

// Reads in two calls: a null buffer gives the length, then a string of that size is filled. An
// empty slot gives length 0, and taking the address of the first character is still valid, since a
// std::string has a terminator there.
std::string SlotText(folvane_header_footer_settings settings, uint32_t slot)
{
    const uint32_t length = FOLVANE_GetHeaderFooterSettingsText(settings, slot, nullptr, 0);
    std::string text(length, '\0');
    EXPECT_EQ(length, FOLVANE_GetHeaderFooterSettingsText(settings, slot, &text[0], length));
    return text;
}

} // namespace

TEST(FolvaneDecorationSettingsApiTest, NullHandlesAndRecords)
{
    EXPECT_EQ(nullptr, FOLVANE_CreateHeaderFooterSettings(nullptr));
    EXPECT_EQ(nullptr, FOLVANE_CreateWatermarkSettings(nullptr));
    FOLVANE_DestroyHeaderFooterSettings(nullptr);
    FOLVANE_DestroyWatermarkSettings(nullptr);

    // Filled with the pattern so that a failed getter can be seen to leave them alone. A zeroed
    // record would not show a getter that clears its output before it fails.
    FOLVANE_HEADER_FOOTER_INFO_s hf = Scribbled<FOLVANE_HEADER_FOOTER_INFO_s>();
    FOLVANE_WATERMARK_INFO_s wm = Scribbled<FOLVANE_WATERMARK_INFO_s>();
    char buffer[8];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(0, FOLVANE_GetHeaderFooterSettingsInfo(nullptr, &hf));
    EXPECT_EQ(0u, FOLVANE_GetHeaderFooterSettingsText(nullptr, 0, buffer, sizeof buffer));
    EXPECT_EQ(0, FOLVANE_SetHeaderFooterSettingsText(nullptr, 0, "x"));
    EXPECT_EQ(0, FOLVANE_GetWatermarkSettingsInfo(nullptr, &wm));
    EXPECT_EQ(0u, FOLVANE_GetWatermarkSettingsText(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(0, FOLVANE_SetWatermarkSettingsText(nullptr, "x"));
    EXPECT_EQ(0u, FOLVANE_GetWatermarkSettingsFilePath(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(0, FOLVANE_SetWatermarkSettingsFilePath(nullptr, "/tmp/a.png", 1));
    // One member stands for the whole record. The pattern 0x5A5A5A5A is an ordinary finite float,
    // so comparing with EXPECT_EQ works; a NaN would not equal itself.
    EXPECT_EQ(Scribbled<FOLVANE_HEADER_FOOTER_INFO_s>().red, hf.red);
    EXPECT_EQ(Scribbled<FOLVANE_WATERMARK_INFO_s>().red, wm.red);
    EXPECT_EQ(0x5A, buffer[0]);

    // A null out record is no failure and writes nothing; a null path is refused.
    HeaderFooter header(HeaderFooterRecord());
    EXPECT_EQ(1, FOLVANE_GetHeaderFooterSettingsInfo(header.handle, nullptr));
    // An all-zero record is enough to create a usable handle.
    Watermark watermark(FOLVANE_WATERMARK_INFO_s{});
    EXPECT_EQ(1, FOLVANE_GetWatermarkSettingsInfo(watermark.handle, nullptr));
    // Stored first so the refusal can be checked for side effects. The length of 8 read at the end
    // is that of \"kept.png\": the refused null path did not clear it.
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(watermark.handle, "kept.png", 1));
    EXPECT_EQ(0, FOLVANE_SetWatermarkSettingsFilePath(watermark.handle, nullptr, 1));
    EXPECT_EQ(8u, FOLVANE_GetWatermarkSettingsFilePath(watermark.handle, nullptr, 0));
}

// Reads into a record filled with the 0x5A pattern, so each zero checked here was written by the
// getter and was not there beforehand.
TEST(FolvaneDecorationSettingsApiTest, HeaderFooterRecordRoundTripsIntoAZeroedRecord)
{
    HeaderFooter header(HeaderFooterRecord());
    ASSERT_NE(nullptr, header.handle);
    FOLVANE_HEADER_FOOTER_INFO_s out = Scribbled<FOLVANE_HEADER_FOOTER_INFO_s>();
    ASSERT_EQ(1, FOLVANE_GetHeaderFooterSettingsInfo(header.handle, &out));
    EXPECT_STREQ("Helvetica", out.textStyle.fontName);
    // The last byte of the array must be 0 too. Copying the name and its NUL alone would leave the
    // pattern behind it.
    EXPECT_EQ(0, out.textStyle.fontName[sizeof out.textStyle.fontName - 1]);
    EXPECT_FLOAT_EQ(11, out.textStyle.fontSize);
    EXPECT_EQ(1, out.textStyle.bold);
    EXPECT_EQ(0, out.textStyle.italic);
    // Members the settings do not carry come back zero.
    EXPECT_TRUE(AllZero(out.textStyle.fontName2));
    EXPECT_TRUE(AllZero(out.textStyle.fontName3));
    EXPECT_TRUE(AllZero(out.textStyle.color));
    EXPECT_EQ(0, out.textStyle.strikethrough);
    EXPECT_FLOAT_EQ(0, out.textStyle.lineGap);
    EXPECT_FLOAT_EQ(0.25f, out.green);
    const float margins[4] = {1, 2, 3, 4};
    // Whole numbers this small are exact as floats, so the four margins can be compared byte by
    // byte.
    EXPECT_EQ(0, std::memcmp(margins, out.margins, sizeof margins));
    EXPECT_EQ(3, out.pageNumberOffset);
    EXPECT_EQ(1, out.pageStart);
    EXPECT_EQ(9, out.pageEnd);
    EXPECT_EQ(1, out.evenPages);
    EXPECT_EQ(0, out.oddPages);
    EXPECT_EQ(4, out.numberFormat);
    EXPECT_EQ(18, out.dateFormat);
    EXPECT_EQ(2024, out.lastModified.year);
    EXPECT_EQ(9, out.lastModified.second);
    EXPECT_EQ(2, out.localeId);
    // A new handle has six empty slots, because the record has no place for texts.
    for (uint32_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(0u, FOLVANE_GetHeaderFooterSettingsText(header.handle, slot, nullptr, 0)) << slot;
}

TEST(FolvaneDecorationSettingsApiTest, HeaderFooterLocaleCodesAndLongFontNames)
{
    // Runs past both ends of the accepted range. Codes 1 to 12 come back unchanged; -1, 0, 13 and
    // 14 come back as 0.
    for (int32_t code = -1; code <= 14; ++code) {
        FOLVANE_HEADER_FOOTER_INFO_s in = HeaderFooterRecord();
        in.localeId = code;
        HeaderFooter header(in);
        FOLVANE_HEADER_FOOTER_INFO_s out = Scribbled<FOLVANE_HEADER_FOOTER_INFO_s>();
        ASSERT_EQ(1, FOLVANE_GetHeaderFooterSettingsInfo(header.handle, &out));
        EXPECT_EQ(code >= 1 && code <= 12 ? code : 0, out.localeId) << code;
    }
    // A caller's name that fills its whole array (no NUL) comes back as 127 bytes and a NUL.
    FOLVANE_HEADER_FOOTER_INFO_s in = HeaderFooterRecord();
    // No NUL is left anywhere in the array, so a reader that looked for one would run into the
    // following members. The array has 128 bytes, and the last is given up for the terminator.
    std::memset(in.textStyle.fontName, 'f', sizeof in.textStyle.fontName);
    HeaderFooter header(in);
    FOLVANE_HEADER_FOOTER_INFO_s out = Scribbled<FOLVANE_HEADER_FOOTER_INFO_s>();
    ASSERT_EQ(1, FOLVANE_GetHeaderFooterSettingsInfo(header.handle, &out));
    EXPECT_EQ(std::string(127, 'f'), std::string(out.textStyle.fontName));
}

// Fixes the getter's contract: it returns the full length in each case, writes only if the buffer
// holds the whole text, and adds no NUL. Then come the slot bounds and the handling of null and
// malformed texts.
TEST(FolvaneDecorationSettingsApiTest, HeaderFooterSlotTexts)
{
    HeaderFooter header(HeaderFooterRecord());
    const std::string footer = "Page <<page_index>> of <<page_total_num>>";
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.handle, 4, footer.c_str()));
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.handle, 0, "left"));
    const uint32_t length = static_cast<uint32_t>(footer.size());
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // With a null buffer the capacity is ignored: 64 would be enough for the 41 bytes, and still
    // just the length is returned.
    EXPECT_EQ(length, FOLVANE_GetHeaderFooterSettingsText(header.handle, 4, nullptr, 64));
    // One byte too few. The length comes back as usual and the first byte stays '#', so no part of
    // the text was written.
    EXPECT_EQ(length, FOLVANE_GetHeaderFooterSettingsText(header.handle, 4, buffer, length - 1));
    EXPECT_EQ('#', buffer[0]);
    EXPECT_EQ(length, FOLVANE_GetHeaderFooterSettingsText(header.handle, 4, buffer, length));
    EXPECT_EQ(footer, std::string(buffer, length));
    // The byte after the text is still '#', which shows that an exact fit is enough and no
    // terminator follows.
    EXPECT_EQ('#', buffer[length]);
    EXPECT_EQ("left", SlotText(header.handle, 0));
    EXPECT_EQ("", SlotText(header.handle, 1));

    // Six slots: a higher index reads and changes nothing.
    for (uint32_t slot : {6u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
        // The large values matter as well as 6 and 7: 0x80000000 and 0xFFFFFFFF turn negative if
        // the index is treated as a signed int, and would slip under a plain upper bound.
        EXPECT_EQ(0u, FOLVANE_GetHeaderFooterSettingsText(header.handle, slot, buffer, sizeof buffer)) << slot;
        EXPECT_EQ(0, FOLVANE_SetHeaderFooterSettingsText(header.handle, slot, "x")) << slot;
    }
    // Reads the valid slots again after the refused writes, to show that no out-of-range index was
    // wrapped round onto one of them.
    for (uint32_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(slot == 0 ? "left" : slot == 4 ? footer : "", SlotText(header.handle, slot)) << slot;

    // A null text empties the slot; a malformed sequence does not reach the settings.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.handle, 4, nullptr));
    EXPECT_EQ("", SlotText(header.handle, 4));
    // The literal is split because \"b\" is a hex digit and would otherwise become part of the
    // escape. The lone 0xFF is not valid UTF-8 and comes back as EF BF BD, the replacement
    // character U+FFFD, with both letters kept.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.handle, 5, "a\xff" "b"));
    EXPECT_EQ("a\xef\xbf\xbd" "b", SlotText(header.handle, 5));
}

// Covers values that pass through and values that change on the way. The name without a NUL is cut
// to 127 bytes, superscript is dropped, the rotation loses its fraction, and an onTop of 2 reads
// as 0.
TEST(FolvaneDecorationSettingsApiTest, WatermarkRecordRoundTripsIntoAZeroedRecord)
{
    FOLVANE_WATERMARK_INFO_s in = {};
    in.sourceType = 1;
    std::memset(in.textStyle.fontName, 'w', sizeof in.textStyle.fontName);
    in.textStyle.fontSize = 48;
    in.textStyle.underline = 1;
    in.textStyle.superscript = 1;
    in.red = 0.5f;
    in.rotation = -10.5f;
    in.opacity = 0.3f;
    in.relativeScale = 0.4f;
    in.lines = 3;
    in.onTop = 2;
    in.vertAlign = 2;
    in.horizAlign = 0;
    in.vertValue = 5;
    in.horizValue = 6;
    in.unit = 10;
    in.pageStart = 2;
    in.pageEnd = 4;
    in.evenPages = 1;
    in.oddPages = 1;
    in.lastModified = FOLVANE_DATE_TIME_s{2023, 1, 2, 3, 4, 5};
    in.imageChanged = 1;
    // Object number and generation differ, so a swap of the two would show in the checks below.
    in.imageObjectId = FOLVANE_OBJECT_ID_s{12, 1};
    in.formObjectId = FOLVANE_OBJECT_ID_s{14, 0};
    Watermark watermark(in);
    ASSERT_NE(nullptr, watermark.handle);
    FOLVANE_WATERMARK_INFO_s out = Scribbled<FOLVANE_WATERMARK_INFO_s>();
    ASSERT_EQ(1, FOLVANE_GetWatermarkSettingsInfo(watermark.handle, &out));
    EXPECT_EQ(1, out.sourceType);
    EXPECT_EQ(std::string(127, 'w'), std::string(out.textStyle.fontName));
    EXPECT_TRUE(AllZero(out.textStyle.fontName2));
    EXPECT_EQ(0, out.textStyle.superscript);
    EXPECT_EQ(1, out.textStyle.underline);
    EXPECT_FLOAT_EQ(-10, out.rotation); // whole degrees, toward zero
    EXPECT_FLOAT_EQ(0.3f, out.opacity);
    EXPECT_EQ(3, out.lines);
    EXPECT_EQ(0, out.onTop);
    EXPECT_EQ(10, out.unit);
    EXPECT_EQ(2, out.pageStart);
    EXPECT_EQ(2023, out.lastModified.year);
    EXPECT_EQ(1, out.imageChanged);
    EXPECT_EQ(12, out.imageObjectId.objNum);
    EXPECT_EQ(1, out.imageObjectId.genNum);
    // This id was left at zero in the input. Since the output started as 0x5A bytes, the getter
    // must have written it.
    EXPECT_TRUE(AllZero(out.documentImageObjectId));
    EXPECT_EQ(14, out.formObjectId.objNum);
    // Text and path are not in the record.
    EXPECT_EQ(0u, FOLVANE_GetWatermarkSettingsText(watermark.handle, nullptr, 0));
    EXPECT_EQ(0u, FOLVANE_GetWatermarkSettingsFilePath(watermark.handle, nullptr, 0));
}

TEST(FolvaneDecorationSettingsApiTest, WatermarkTextAndPathAreSizeFirst)
{
    Watermark watermark(FOLVANE_WATERMARK_INFO_s{});
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(watermark.handle, "DRAFT"));
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(5u, FOLVANE_GetWatermarkSettingsText(watermark.handle, nullptr, 0));
    EXPECT_EQ(5u, FOLVANE_GetWatermarkSettingsText(watermark.handle, nullptr, 64));
    // The text has 5 bytes and the buffer is said to hold 4, so nothing is written. Offering 5 in
    // the next call is enough.
    EXPECT_EQ(5u, FOLVANE_GetWatermarkSettingsText(watermark.handle, buffer, 4));
    EXPECT_EQ('#', buffer[0]);
    EXPECT_EQ(5u, FOLVANE_GetWatermarkSettingsText(watermark.handle, buffer, 5));
    // The three '#' after the text show again that no NUL is added, so callers must use the
    // returned length.
    EXPECT_EQ("DRAFT###", std::string(buffer, 8));
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(watermark.handle, nullptr));
    EXPECT_EQ(0u, FOLVANE_GetWatermarkSettingsText(watermark.handle, buffer, 8));
    // 0xC3 opens a two-byte sequence, but \"(\" cannot continue it. Just the broken byte is
    // replaced, by three bytes, and the bracket stays: 4 bytes in all.
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(watermark.handle, "\xc3("));
    EXPECT_EQ(4u, FOLVANE_GetWatermarkSettingsText(watermark.handle, buffer, 8));
    EXPECT_EQ("\xef\xbf\xbd(", std::string(buffer, 4));

    // changed == 1 marks a new image; any other value stores the path and clears the mark.
    struct Step {
        // The same handle takes the steps in turn, so the mark has to go on, off, on again and
        // stay off. The last path holds a byte that is not UTF-8; unlike the text above, it must
        // not be replaced.
        const char* path;
        int32_t changed;
        int32_t imageChanged;
    } steps[] = {{"/tmp/one.png", 1, 1}, {"/tmp/two.png", 2, 0}, {"/tmp/three.png", 1, 1},
                 {"", 0, 0},            {"/tmp/\xff.png", -1, 0}};
    // Each step reads the mark from a fresh scribbled record, so a 0 from an earlier step cannot
    // be mistaken for the current answer.
    for (const Step& step : steps) {
        ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(watermark.handle, step.path, step.changed));
        FOLVANE_WATERMARK_INFO_s out = Scribbled<FOLVANE_WATERMARK_INFO_s>();
        ASSERT_EQ(1, FOLVANE_GetWatermarkSettingsInfo(watermark.handle, &out));
        EXPECT_EQ(step.imageChanged, out.imageChanged) << step.path;
        const uint64_t length = FOLVANE_GetWatermarkSettingsFilePath(watermark.handle, nullptr, 0);
        ASSERT_EQ(std::strlen(step.path), length);
        std::string path(length, '\0');
        // The empty path has no bytes to fetch, so the second read is skipped and the comparison
        // is made with an empty string.
        if (length > 0) {
            EXPECT_EQ(length, FOLVANE_GetWatermarkSettingsFilePath(watermark.handle, &path[0], 64));
        }
        // A local file name is kept byte for byte.
        EXPECT_EQ(step.path, path);
    }
}
