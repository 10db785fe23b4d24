// Converters between the interface records and the engine records: number and code tables,
// borders, text styles, dates under different zones, and comment, field, signing, cursor and
// decoration records through a page that is turned, cropped off the origin and scaled by its
// UserUnit, so that a converter using the wrong transform (or none) is seen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "ImageFileTestSupport.h"
#include "OnePageDocument.h"
#include "ZoneScope.h"
#include "api/FolvaneConvert.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using namespace folvane;

namespace {

// Crop box 400 x 700 at (100, 50), turned 90 degrees: rotated space is 700 wide and 400 high;
// device space is that flipped and doubled. Device (x, y) is rotated (x / 2, 400 - y / 2).
const char* const kTurnedBoxes = "/MediaBox [0 0 600 800] /CropBox [100 50 500 750] /Rotate 90 /UserUnit 2.0";

// Spells the fixture's device-to-rotated mapping out by hand, so expected values do not come from
// the page transform under test. Device (10, 20) gives (5, 390) and (110, 220) gives (55, 290),
// the corners that recur in the rectangles below.
PdfPoint Rotated(float x, float y)
{
    return PdfPoint{x / 2, 400 - y / 2};
}

void ExpectPoint(const PdfPoint& want, const PdfPoint& got)
{
    EXPECT_NEAR(want.x, got.x, 1e-3f);
    EXPECT_NEAR(want.y, got.y, 1e-3f);
}

// The device-space counterpart of the overload above. The wanted point is passed as two plain
// numbers, since the tests start from device coordinates.
void ExpectPoint(float x, float y, const FOLVANE_POINT_s& got)
{
    EXPECT_NEAR(x, got.x, 1e-3f);
    EXPECT_NEAR(y, got.y, 1e-3f);
}

// Compares the rectangles by their extents, not corner by corner. Rotated space has y going up and
// device space has it going down, so a round trip may swap y0 and y1 and still describe the same
// box.
void ExpectDeviceRect(const FOLVANE_DEVICE_RECT_F_s& want, const FOLVANE_DEVICE_RECT_F_s& got)
{
    EXPECT_NEAR(std::fmin(want.x0, want.x1), std::fmin(got.x0, got.x1), 1e-3f);
    EXPECT_NEAR(std::fmax(want.x0, want.x1), std::fmax(got.x0, got.x1), 1e-3f);
    EXPECT_NEAR(std::fmin(want.y0, want.y1), std::fmin(got.y0, got.y1), 1e-3f);
    EXPECT_NEAR(std::fmax(want.y0, want.y1), std::fmax(got.y0, got.y1), 1e-3f);
}

// Takes the result by value because Normalize changes it. The wanted rectangle is used as given,
// so callers must pass it with x0 <= x1 and y0 <= y1, as in {5, 290, 55, 390}.
void ExpectNormalRect(const PdfRect& want, PdfRect got)
{
    got.Normalize();
    EXPECT_NEAR(want.x0, got.x0, 1e-3f);
    EXPECT_NEAR(want.y0, got.y0, 1e-3f);
    EXPECT_NEAR(want.x1, got.x1, 1e-3f);
    EXPECT_NEAR(want.y1, got.y1, 1e-3f);
}

// Gives each test its own one-page document with the boxes above. Offset, turn, flip and scale all
// differ from the identity, so a converter that skips one of them lands on other coordinates.
class TurnedPage : public ::testing::Test {
protected:
    TurnedPage() : m_doc("turned.pdf", kTurnedBoxes, "") {}
    PdfDocument* Doc() const { return m_doc.Doc(); }
    const PdfAnnotPage& Page() const { return *m_doc.Page(); }
    // A fatal failure here keeps the test body from running, which matters because Page()
    // dereferences the pointer without a check. The geometry comparison after it is not fatal: it
    // reports a mismatch and lets the body go on.
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_doc.Page());
        // The fixture's geometry is what every expectation below is computed from.
        ExpectPoint(Rotated(10, 20), Page().DeviceToRotatedPoint(PdfPoint{10, 20}));
    }

private:
    // Owns the document and its page. Doc() and Page() only lend them out, so nothing taken from
    // them may outlive the fixture.
    pagetest::OnePageDocument m_doc;
};


} // namespace

// Halves round away from zero, values outside the 32-bit range stop at its ends, and NaN becomes
// 0. The entry 2147483648.0f is the tight one: INT32_MAX has no exact float and becomes this same
// value when converted, so a bound check written with "greater than" would let it through to an
// undefined cast.
TEST(FolvaneConvertTest, RoundToInt)
{
    const struct {
        float value;
        int32_t want;
    } cases[] = {
        {2.5f, 3},
        {-2.5f, -3},
        {2.49f, 2},
        {-0.4f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {3.0e9f, INT32_MAX},
        {2147483648.0f, INT32_MAX},
        {-3.0e9f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.want, RoundToInt(c.value));
    }
}

// The mapping is a table and not an offset: 3 goes to 6 while 4 goes to 5. Zero is the answer for
// "no such format" in both directions, so it can never serve as a real format.
TEST(FolvaneConvertTest, BitmapFormatsBothWays)
{
    // Interface value -> internal format, and back.
    const struct {
        int32_t api;
        uint32_t internal;
    } pairs[] = {{1, 3}, {2, 4}, {3, 6}, {4, 5}, {5, 7}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.api);
        EXPECT_EQ(p.internal, BitmapFormatFromApi(p.api));
        EXPECT_EQ(p.api, BitmapFormatToApi(p.internal));
    }
    // The first two values sit just outside the valid range 1 to 5; the others catch a table index
    // taken from an unchecked number.
    for (int32_t api : {0, 6, -1, INT32_MAX})
        EXPECT_EQ(0u, BitmapFormatFromApi(api)) << api;
    // The one-bit and plain gray formats have no interface value.
    for (uint32_t internal : {0u, 1u, 2u, 8u, 0xffffffffu})
        EXPECT_EQ(0, BitmapFormatToApi(internal)) << internal;
}

// Ids are one-based positions in the table, so id 1 is tags[0] and id 12 is tags[11]. An unknown
// tag gives 0 and an unknown id gives an empty string. The order is part of the interface, and
// other tests rely on it: 4 is "fr-FR" and 6 is "ja-JP".
TEST(FolvaneConvertTest, Locales)
{
    const char* const tags[] = {"de-DE", "en-US", "es-ES", "fr-FR", "it-IT", "ja-JP",
                                "ko-KR", "pl-PL", "pt-PT", "ru-RU", "zh-CN", "zh-TW"};
    for (int32_t id = 1; id <= 12; ++id) {
        EXPECT_EQ(tags[id - 1], LocaleFromApiId(id));
        EXPECT_EQ(id, LocaleToApiId(tags[id - 1]));
    }
    // Tags compare exactly.
    for (const char* tag : {"en-us", "en", "", "en-US ", "EN-US"})
        EXPECT_EQ(0, LocaleToApiId(tag)) << tag;
    // 0 and 13 are the neighbours of the valid range; a lookup at id - 1 without a check would
    // read outside the table for each of these.
    for (int32_t id : {0, 13, -1, INT32_MIN})
        EXPECT_EQ("", LocaleFromApiId(id)) << id;
}

TEST(FolvaneConvertTest, BorderDashes)
{
    FOLVANE_BORDER_s in = {};
    in.hRadius = 1;
    in.vRadius = 2;
    in.width = 3;
    // The list ends at the first negative value, so only the leading 3 survives and the valid
    // numbers after -1 are ignored.
    const float dashes[10] = {3, -1, 2, 4, 4, 4, 4, 4, 4, 4};
    std::memcpy(in.dash, dashes, sizeof dashes);
    // A value that must not travel: the border made from this record is converted back further
    // down, and reserved is 0 there.
    in.reserved = 99;
    in.style = 2;
    in.effect = 1;
    in.intensity = 0.5f;
    PdfBorderStyle border = ConvertBorderFromApi(in);
    EXPECT_EQ(std::vector<float>{3}, border.dash);
    EXPECT_FLOAT_EQ(1, border.horizontalRadius);
    EXPECT_FLOAT_EQ(2, border.verticalRadius);
    EXPECT_FLOAT_EQ(3, border.width);
    EXPECT_EQ(2, border.style);
    EXPECT_EQ(1, border.effect);
    EXPECT_FLOAT_EQ(0.5f, border.intensity);

    // Zero is a dash value; NaN ends the list like a negative one.
    in.dash[0] = 0;
    // NaN is neither below zero nor at least zero, so a converter that only tests for "less than
    // zero" would keep it and go on reading.
    in.dash[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(std::vector<float>{0}, ConvertBorderFromApi(in).dash);
    // With no negative value in it, the list is bounded by the array alone, and all ten entries
    // are taken.
    for (float& d : in.dash)
        d = 1;
    EXPECT_EQ(10u, ConvertBorderFromApi(in).dash.size());

    // Twelve values go out as the first ten; a short list is padded with -1.
    border.dash = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    FOLVANE_BORDER_s out = ConvertBorderToApi(border);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1), out.dash[i]);
    EXPECT_EQ(0, out.reserved);
    border.dash = {5, 6};
    out = ConvertBorderToApi(border);
    EXPECT_FLOAT_EQ(5, out.dash[0]);
    EXPECT_FLOAT_EQ(6, out.dash[1]);
    for (int i = 2; i < 10; ++i)
        EXPECT_FLOAT_EQ(-1.0f, out.dash[i]);
    // The -1 padding doubles as the end mark: {5, 6} goes out as 5, 6 and eight times -1, and
    // reads back as {5, 6}.
    EXPECT_EQ(border.dash, ConvertBorderFromApi(out).dash);
}

// The two directions are not mirror images. Everything is written to the interface record, but the
// third font name, the font attributes and the indent are not read back from it.
TEST(FolvaneConvertTest, TextStyleBothWays)
{
    PdfTextStyle style;
    // Longer than the 128-byte array can hold, so it has to be cut. The third name, with 127
    // characters, is the longest that fits whole beside its NUL.
    style.fontName = std::string(200, 'a');
    style.secondFontName = "Second";
    // Each byte has a different value, so the order in fontData can be checked: the lowest byte,
    // 0x01, must come first and 0x08 last.
    style.fontAttributes = 0x0807060504030201ull;
    style.thirdFontName = std::string(127, 'c');
    style.fontSize = 11.5f;
    style.color[0] = 0.1f;
    style.color[1] = 0.2f;
    style.color[2] = 0.3f;
    style.bold = true;
    style.subscript = true;
    style.charScale = 0.9f;
    style.charSpacing = 1.5f;
    style.alignment = 2;
    style.indent = 7;
    style.lineGap = 3;
    style.paragraphGap = 4;
    const FOLVANE_TEXT_STYLE_s out = ConvertTextStyleToApi(style);
    // Cut at 127 bytes, NUL-terminated.
    EXPECT_EQ(std::string(127, 'a'), std::string(out.fontName));
    EXPECT_EQ("Second", std::string(out.fontName2));
    EXPECT_EQ(std::string(127, 'c'), std::string(out.fontName3));
    const uint8_t attributes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(attributes, out.fontData, 8));
    EXPECT_EQ(1, out.bold);
    EXPECT_EQ(0, out.italic);
    EXPECT_EQ(1, out.subscript);
    EXPECT_FLOAT_EQ(0.2f, out.color.g);
    EXPECT_EQ(2, out.alignment);
    EXPECT_FLOAT_EQ(7, out.indent);

    // Starts from the record just written, so the 200-character name comes back as 127 characters;
    // the cut cannot be undone.
    const PdfTextStyle back = ConvertTextStyleFromApi(out);
    EXPECT_EQ(std::string(127, 'a'), back.fontName);
    EXPECT_EQ("Second", back.secondFontName);
    // Output-only members are not read.
    EXPECT_EQ("", back.thirdFontName);
    EXPECT_EQ(0u, back.fontAttributes);
    EXPECT_FLOAT_EQ(0, back.indent);
    EXPECT_TRUE(back.bold);
    EXPECT_TRUE(back.subscript);
    EXPECT_FLOAT_EQ(11.5f, back.fontSize);
    EXPECT_FLOAT_EQ(0.9f, back.charScale);
    EXPECT_FLOAT_EQ(1.5f, back.charSpacing);
    EXPECT_EQ(2, back.alignment);
    EXPECT_FLOAT_EQ(3, back.lineGap);
    EXPECT_FLOAT_EQ(4, back.paragraphGap);

    // Flags are true only when they equal 1; a name array without a NUL is read to its end and
    // no further.
    FOLVANE_TEXT_STYLE_s in = {};
    in.bold = 2;
    in.italic = -1;
    in.underline = 1;
    // The arrays are filled to the last byte, each with its own letter, so a read that strayed
    // from one into another would show in the result. All 128 characters are kept on reading,
    // although writing stores at most 127.
    std::memset(in.fontName, 'x', sizeof in.fontName);
    std::memset(in.fontName2, 'y', sizeof in.fontName2);
    std::memset(in.fontData, 'z', sizeof in.fontData);
    const PdfTextStyle read = ConvertTextStyleFromApi(in);
    EXPECT_FALSE(read.bold);
    EXPECT_FALSE(read.italic);
    EXPECT_TRUE(read.underline);
    EXPECT_EQ(std::string(128, 'x'), read.fontName);
    EXPECT_EQ(std::string(128, 'y'), read.secondFontName);
}

// The offset belongs to the date being converted and not to the moment the test runs, so under one
// zone the January and July dates can differ: +01'00' and +02'00' for the CET rule. The zone
// strings use the POSIX sign, where "CET-1" lies one hour ahead of UTC and "EST5" five hours
// behind. The 5:30 zone checks the minutes part.
TEST(FolvaneConvertTest, DatesCarryTheLocalOffset)
{
    const FOLVANE_DATE_TIME_s winter = {2024, 1, 31, 23, 59, 1};
    const FOLVANE_DATE_TIME_s summer = {2024, 7, 1, 12, 0, 0};
    const struct {
        const char* zone;
        const char* winterText;
        const char* summerText;
    } cases[] = {
        {"UTC0", "D:20240131235901+00'00'", "D:20240701120000+00'00'"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "D:20240131235901+01'00'", "D:20240701120000+02'00'"},
        {"EST5EDT,M3.2.0,M11.1.0", "D:20240131235901-05'00'", "D:20240701120000-04'00'"},
        {"IST-5:30", "D:20240131235901+05'30'", "D:20240701120000+05'30'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Must be set up before the conversions, because the offset they write depends on the
        // local zone in force.
        fzdoctest::ZoneScope zone(c.zone);
        const PdfDate date = ConvertDateTimeFromApi(winter);
        EXPECT_EQ(c.winterText, date.GetText());
        EXPECT_EQ(c.summerText, ConvertDateTimeFromApi(summer).GetText());
        // The text reads back as the same fields, and the fields go out unchanged.
        const FOLVANE_DATE_TIME_s out = ConvertDateTimeToApi(PdfDate(date.GetText()));
        EXPECT_EQ(0, std::memcmp(&winter, &out, sizeof out));
    }
    // Fields are not validated, and nothing out of range reaches the clock functions unguarded.
    fzdoctest::ZoneScope zone("UTC0");
    // Year and month sit at the lowest integer, where subtracting a base such as 1900 or 1 would
    // overflow. The remaining fields are out of range by less, apart from the last. All of them
    // must come back as they went in.
    const FOLVANE_DATE_TIME_s odd = {INT32_MIN, INT32_MIN, 99, -1, 61, 0};
    const PdfDate date = ConvertDateTimeFromApi(odd);
    const FOLVANE_DATE_TIME_s out = ConvertDateTimeToApi(date);
    EXPECT_EQ(0, std::memcmp(&odd, &out, sizeof out));
    // rfind with position 0 can only match at the start, so this checks the prefix. The rest of
    // the text is left open for such fields.
    EXPECT_EQ(0u, date.GetText().rfind("D:", 0));
}

// With no point lists, the points of a line are its start and end point, in that order.
TEST_F(TurnedPage, CommentPointsWithoutListsAndRectsRoundTrip)
{
    FOLVANE_COMMENT_INFO_s in = {};
    in.kind = FOLVANE_COMMENT_LINE;
    in.rect = FOLVANE_DEVICE_RECT_F_s{10, 20, 110, 220};
    in.innerRect = FOLVANE_DEVICE_RECT_F_s{20, 40, 100, 200};
    in.startPoint = FOLVANE_POINT_s{10, 20};
    in.endPoint = FOLVANE_POINT_s{30, 40};
    in.pointListCount = 0;
    const PdfPageComment::Data data = ConvertCommentInfoFromApi(Doc(), Page(), in);
    ASSERT_EQ(2u, data.points.size());
    ExpectPoint(Rotated(10, 20), data.points[0]);
    ExpectPoint(Rotated(30, 40), data.points[1]);
    // Device (10, 20)-(110, 220) has x halved to 5 and 55, and y taken as 400 - 110 = 290 and 400
    // - 10 = 390. The flip turns the top edge into the larger y, which is why the helper
    // normalises first.
    ExpectNormalRect(PdfRect{5, 290, 55, 390}, data.rect);
    ExpectNormalRect(PdfRect{10, 300, 50, 380}, data.innerRect);
    EXPECT_EQ(0u, data.id);
    // The page id comes from the page passed in; the one in the record was left zero.
    EXPECT_EQ(Page().GetObjectId(), data.pageId);

    const FOLVANE_COMMENT_INFO_s out = ConvertCommentInfoToApi(Doc(), Page(), data);
    ExpectDeviceRect(in.rect, out.rect);
    ExpectDeviceRect(in.innerRect, out.innerRect);
    ExpectPoint(10, 20, out.startPoint);
    ExpectPoint(30, 40, out.endPoint);
    EXPECT_EQ(static_cast<int32_t>(Page().GetObjectId()), out.pageId.objNum);
    // The two points are reported through startPoint and endPoint only. The list pointer stays
    // null although the data holds points, so a caller must not expect lists from this record.
    EXPECT_EQ(nullptr, out.pointLists);
    EXPECT_EQ(nullptr, out.contents);

    // A record with fewer than two points reports no line ends.
    PdfPageComment::Data single = data;
    // One point is the boundary case: the start point alone is not reported either, and both ends
    // stay at zero.
    single.points.resize(1);
    const FOLVANE_COMMENT_INFO_s none = ConvertCommentInfoToApi(Doc(), Page(), single);
    ExpectPoint(0, 0, none.startPoint);
    ExpectPoint(0, 0, none.endPoint);
}

TEST_F(TurnedPage, CommentPointLists)
{
    const FOLVANE_POINT_s first[] = {{10, 20}, {30, 40}, {50, 60}};
    const FOLVANE_POINT_s second[] = {{2, 4}};
    // The third list claims five points but has no array, so the count must not be trusted without
    // the pointer.
    const FOLVANE_POINT_LIST_s lists[] = {{first, 3}, {second, 1}, {nullptr, 5}};
    FOLVANE_COMMENT_INFO_s in = {};
    in.pointLists = lists;
    in.pointListCount = 3;
    // A start point that differs from all list points, so that it would be noticed if it were
    // added to the lists' points.
    in.startPoint = FOLVANE_POINT_s{1, 1};

    in.kind = FOLVANE_COMMENT_INK;
    PdfPageComment::Data ink = ConvertCommentInfoFromApi(Doc(), Page(), in);
    // Ink keeps one stroke for each list, even for the list without an array. It becomes an empty
    // stroke and is not dropped, so stroke indexes match list indexes.
    ASSERT_EQ(3u, ink.ink.size());
    ASSERT_EQ(3u, ink.ink[0].size());
    ExpectPoint(Rotated(50, 60), ink.ink[0][2]);
    ASSERT_EQ(1u, ink.ink[1].size());
    ExpectPoint(Rotated(2, 4), ink.ink[1][0]);
    EXPECT_TRUE(ink.ink[2].empty());
    EXPECT_TRUE(ink.points.empty());

    // Other kinds take the first list only, and never the start and end points.
    in.kind = FOLVANE_COMMENT_POLYGON;
    PdfPageComment::Data polygon = ConvertCommentInfoFromApi(Doc(), Page(), in);
    ASSERT_EQ(3u, polygon.points.size());
    ExpectPoint(Rotated(10, 20), polygon.points[0]);
    EXPECT_TRUE(polygon.ink.empty());
    // A count of 1 means lists were given, even though this one has no points. The result is empty
    // and does not fall back to the start and end points, which are used at a count of 0.
    in.pointLists = &lists[2];
    in.pointListCount = 1;
    EXPECT_TRUE(ConvertCommentInfoFromApi(Doc(), Page(), in).points.empty());
}

// Flags count as set only when they equal 1, so the 2 in hasInteriorColor and in italic must read
// as false. Each flag then goes out as 0 or 1, and the original 2 is lost.
TEST_F(TurnedPage, CommentFieldsBothWays)
{
    const char* contents = "Note text";
    FOLVANE_COMMENT_INFO_s in = {};
    in.kind = FOLVANE_COMMENT_FREE_TEXT;
    in.id = FOLVANE_OBJECT_ID_s{12, 3};
    in.color = FOLVANE_RGB_s{1, 0, 0};
    in.hasInteriorColor = 2; // not 1: no interior colour
    in.interiorColor = FOLVANE_RGB_s{0, 1, 0};
    in.opacity = 0.25f;
    in.creationDate = FOLVANE_DATE_TIME_s{2023, 5, 6, 7, 8, 9};
    in.reserved[0] = -7;
    in.reserved[1] = 42;
    in.attachmentId = FOLVANE_OBJECT_ID_s{30, 1};
    in.iconIndex = 4;
    in.localeId = 6;
    in.stampWidth = 120;
    in.stampHeight = 40;
    in.imageId = FOLVANE_OBJECT_ID_s{31, 0};
    // One text style in the record serves two places in the data: the comment's own font name and
    // the font name of its stamp.
    std::strcpy(in.textStyle.fontName, "Helvetica");
    in.textStyle.fontSize = 14;
    in.textStyle.color = FOLVANE_RGB_s{0, 0, 1};
    in.textStyle.bold = 1;
    in.textStyle.italic = 2;
    in.lineEndingStart = 3;
    in.lineEndingEnd = 5;
    in.leaderLength = 20;
    in.leaderExtension = 6;
    in.showCaption = 1;
    in.captionPosition = 1;
    in.captionOffset[0] = 1.5f;
    in.captionOffset[1] = -2.5f;
    // Entry 0 becomes the document unit, 1 the document value and 2 the real unit. The units are
    // floats here but integers in the data, so they need a guarded conversion, which the last part
    // of this test covers.
    const float scale[4] = {3, 2.5f, 8, 1};
    std::memcpy(in.measureScale, scale, sizeof scale);
    in.contents = contents;
    in.userName = "Ann";
    // A null string becomes an empty one, so the data does not tell "no subject" from "empty
    // subject".
    in.subject = nullptr;
    in.uniqueName = "nm-1";

    const PdfPageComment::Data data = ConvertCommentInfoFromApi(Doc(), Page(), in);
    // Object ids are packed into 64 bits, with the number in the low half and the generation in
    // the high half: {12, 3} becomes 12 + 3 * 2^32. The attachment id is kept as two separate
    // fields instead.
    EXPECT_EQ(12u | (3ull << 32), data.id);
    EXPECT_EQ(PdfColor(1, 0, 0), data.color);
    EXPECT_TRUE(data.interiorColor.empty());
    EXPECT_EQ(-7, data.reserved[0]);
    EXPECT_EQ(42, data.reserved[1]);
    EXPECT_EQ(30, data.fileSpecObjectNumber);
    EXPECT_EQ(1, data.fileSpecGeneration);
    EXPECT_EQ(4, data.icon);
    EXPECT_EQ("ja-JP", data.stamp.language);
    EXPECT_EQ(31u, data.stamp.imageObjectId);
    EXPECT_EQ("Helvetica", data.fontName);
    EXPECT_EQ("Helvetica", data.stamp.fontName);
    EXPECT_TRUE(data.bold);
    EXPECT_FALSE(data.italic);
    EXPECT_TRUE(data.caption);
    EXPECT_EQ(8, data.measure.realUnit);
    EXPECT_FLOAT_EQ(2.5f, data.measure.documentValue);
    EXPECT_EQ("Note text", data.contents);
    EXPECT_EQ("Ann", data.author);
    EXPECT_EQ("", data.subject);
    EXPECT_EQ("nm-1", data.uniqueName);
    EXPECT_EQ(2023, data.creationDate.GetYear());
    EXPECT_EQ(9, data.creationDate.GetSecond());

    const FOLVANE_COMMENT_INFO_s out = ConvertCommentInfoToApi(Doc(), Page(), data);
    EXPECT_EQ(FOLVANE_COMMENT_FREE_TEXT, out.kind);
    EXPECT_EQ(12, out.id.objNum);
    EXPECT_EQ(3, out.id.genNum);
    EXPECT_EQ(0, out.hasInteriorColor);
    // The green given on input was dropped together with the flag, so the colour fields are zero
    // and carry nothing over.
    EXPECT_FLOAT_EQ(0, out.interiorColor.g);
    EXPECT_NEAR(1, out.color.r, 1e-3f);
    EXPECT_FLOAT_EQ(0.25f, out.opacity);
    EXPECT_EQ(0, std::memcmp(&in.creationDate, &out.creationDate, sizeof out.creationDate));
    EXPECT_EQ(0, std::memcmp(in.reserved, out.reserved, sizeof out.reserved));
    EXPECT_EQ(30, out.attachmentId.objNum);
    EXPECT_EQ(4, out.iconIndex);
    EXPECT_EQ(6, out.localeId);
    EXPECT_EQ(120, out.stampWidth);
    EXPECT_EQ(31, out.imageId.objNum);
    EXPECT_STREQ("Helvetica", out.textStyle.fontName);
    EXPECT_EQ(1, out.textStyle.bold);
    EXPECT_EQ(0, out.textStyle.italic);
    EXPECT_NEAR(1, out.textStyle.color.b, 1e-3f);
    EXPECT_EQ(0, out.textStyle.fontName2[0]);
    EXPECT_EQ(3, out.lineEndingStart);
    EXPECT_EQ(5, out.lineEndingEnd);
    EXPECT_FLOAT_EQ(20, out.leaderLength);
    EXPECT_EQ(1, out.showCaption);
    EXPECT_FLOAT_EQ(-2.5f, out.captionOffset[1]);
    EXPECT_EQ(0, std::memcmp(scale, out.measureScale, sizeof scale));

    // An interior colour is reported when it converts to RGB, a gray one included.
    PdfPageComment::Data gray = data;
    // A single component is a gray value, and 0.5 turns into equal red, green and blue near 0.5.
    gray.interiorColor = PdfColor(std::vector<float>{0.5f});
    const FOLVANE_COMMENT_INFO_s grayOut = ConvertCommentInfoToApi(Doc(), Page(), gray);
    EXPECT_EQ(1, grayOut.hasInteriorColor);
    EXPECT_NEAR(0.5f, grayOut.interiorColor.g, 0.01f);
    // Two components are no colour: zeros, not a read past them.
    gray.color = PdfColor(std::vector<float>{0.5f, 0.5f});
    EXPECT_FLOAT_EQ(0, ConvertCommentInfoToApi(Doc(), Page(), gray).color.r);

    // A hostile measure unit does not reach an undefined conversion.
    in.measureScale[0] = std::numeric_limits<float>::quiet_NaN();
    in.measureScale[2] = 1e30f;
    const PdfPageComment::Data wild = ConvertCommentInfoFromApi(Doc(), Page(), in);
    // Casting NaN or 1e30 to an integer is undefined in C++. The results follow the same rule as
    // RoundToInt: NaN gives 0, and a value too large gives the highest integer.
    EXPECT_EQ(0, wild.measure.documentUnit);
    EXPECT_EQ(INT32_MAX, wild.measure.realUnit);
    // A number of 0 or less marks a new comment.
    in.id = FOLVANE_OBJECT_ID_s{-5, 7};
    // The whole id becomes 0; the generation 7 is dropped as well and does not stay behind in the
    // high half.
    EXPECT_EQ(0u, ConvertCommentInfoFromApi(Doc(), Page(), in).id);
}

// An icon of -1 is replaced by a default that depends on the kind: 0 for a text comment and 1 for
// a file attachment. Stamp and sound comments have no default and keep -1. The last case matters
// because 0 is a real icon: a test for "zero or less" would wrongly turn it into 1.
TEST_F(TurnedPage, CommentIconsWithoutName)
{
    const struct {
        int32_t kind;
        int32_t icon;
        int32_t want;
    } cases[] = {
        {FOLVANE_COMMENT_TEXT, -1, 0},
        {FOLVANE_COMMENT_FILE_ATTACHMENT, -1, 1},
        {FOLVANE_COMMENT_STAMP, -1, -1},
        {FOLVANE_COMMENT_SOUND, -1, -1},
        {FOLVANE_COMMENT_TEXT, 3, 3},
        {FOLVANE_COMMENT_FILE_ATTACHMENT, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        PdfPageComment::Data data;
        data.subtype = c.kind;
        data.icon = c.icon;
        EXPECT_EQ(c.want, ConvertCommentInfoToApi(Doc(), Page(), data).iconIndex);
    }
}

TEST_F(TurnedPage, StampImageComesFromTheCallersFile)
{
    // Kept in a named string because the record holds only a pointer to its characters. The same
    // goes for the other two paths below.
    const std::string png = imagefiletest::Fixture("gray.png");
    FOLVANE_COMMENT_INFO_s in = {};
    in.kind = FOLVANE_COMMENT_STAMP;
    in.filePath = png.c_str();
    PdfPageComment::Data stamp = ConvertCommentInfoFromApi(Doc(), Page(), in);
    // The image width serves as the sign that loading worked: the fixture picture is 4 pixels
    // wide, while an image that was not loaded has width 0.
    EXPECT_EQ(4, stamp.stamp.image.GetWidth());
    EXPECT_EQ(png, stamp.filePath);

    // Only a stamp loads its file; a file that does not load leaves no image.
    in.kind = FOLVANE_COMMENT_FILE_ATTACHMENT;
    EXPECT_EQ(0, ConvertCommentInfoFromApi(Doc(), Page(), in).stamp.image.GetWidth());
    in.kind = FOLVANE_COMMENT_STAMP;
    const std::string missing = png + ".missing";
    in.filePath = missing.c_str();
    EXPECT_EQ(0, ConvertCommentInfoFromApi(Doc(), Page(), in).stamp.image.GetWidth());
    // Names a text file and not a picture. The outcome must match that of the missing file: an
    // empty image, with the conversion still completing.
    const std::string notImage = std::string(TAVRIN_CORPUS_DIR) + "/README.md";
    in.filePath = notImage.c_str();
    EXPECT_EQ(0, ConvertCommentInfoFromApi(Doc(), Page(), in).stamp.image.GetWidth());
}

// The reply's own id and the root comment's id are held as number and generation, while the parent
// id is one packed 64-bit value. The record shows all three as number and generation.
TEST(FolvaneConvertTest, RepliesBothWays)
{
    PdfPageComment::ReplyData reply;
    reply.objectNumber = 40;
    reply.generation = 2;
    reply.inReplyTo = 12 | (1ull << 32);
    reply.commentObjectNumber = 10;
    reply.commentGeneration = 0;
    reply.creationDate = PdfDate("D:20200102030405Z");
    // The clock fields are copied as written and not moved to UTC or local time: hour 3 with
    // +02'00' is still hour 3 after both conversions.
    reply.modDate = PdfDate("D:20210102030405+02'00'");
    reply.contents = "kept inside";
    reply.stateModel = 1;
    reply.state = 3;
    const FOLVANE_COMMENT_REPLY_INFO_s out = ConvertCommentReplyInfoToApi(reply);
    EXPECT_EQ(40, out.id.objNum);
    EXPECT_EQ(2, out.id.genNum);
    EXPECT_EQ(0, out.reserved[0]);
    EXPECT_EQ(0, out.reserved[1]);
    EXPECT_EQ(12, out.parentId.objNum);
    EXPECT_EQ(1, out.parentId.genNum);
    EXPECT_EQ(10, out.rootId.objNum);
    EXPECT_EQ(2020, out.creationDate.year);
    EXPECT_EQ(5, out.creationDate.second);
    EXPECT_EQ(2021, out.modDate.year);
    EXPECT_EQ(1, out.stateModel);
    EXPECT_EQ(3, out.state);
    // The strings have their own getters.
    EXPECT_EQ(nullptr, out.contents);
    EXPECT_EQ(nullptr, out.userName);

    FOLVANE_COMMENT_REPLY_INFO_s in = out;
    // Strings travel inwards only. The outgoing record leaves them null, so a caller who sends the
    // record back must fill them in or they arrive empty, as the author does below.
    in.contents = "Agreed";
    const PdfPageComment::ReplyData back = ConvertCommentReplyFromApi(in);
    EXPECT_EQ(40, back.objectNumber);
    EXPECT_EQ(reply.inReplyTo, back.inReplyTo);
    EXPECT_EQ(10, back.commentObjectNumber);
    EXPECT_EQ(2020, back.creationDate.GetYear());
    EXPECT_EQ(3, back.modDate.GetHour());
    EXPECT_EQ("Agreed", back.contents);
    EXPECT_EQ("", back.author);
    EXPECT_EQ(3, back.state);
}

// The record written by one converter is fed to the other. Ids, rectangle and flags survive, but
// the name does not, because it is not written to the record.
TEST_F(TurnedPage, FieldsBothWays)
{
    PdfPageField::Data data;
    data.fieldId = 21 | (1ull << 32);
    data.kind = PdfPageField::kCheckBox;
    data.readOnly = true;
    data.noExport = true;
    data.widgetId = 22;
    data.pageId = Page().GetObjectId();
    data.rect = PdfRect{5, 290, 55, 390};
    data.name = "agree";
    const FOLVANE_FIELD_INFO_s out = ConvertFieldDataToApi(Page(), data);
    EXPECT_EQ(21, out.id.objNum);
    EXPECT_EQ(1, out.id.genNum);
    EXPECT_EQ(2, out.kind);
    EXPECT_EQ(1, out.readOnly);
    EXPECT_EQ(0, out.required);
    EXPECT_EQ(1, out.noExport);
    EXPECT_EQ(22, out.widgetId.objNum);
    ExpectDeviceRect(FOLVANE_DEVICE_RECT_F_s{10, 20, 110, 220}, out.rect);
    EXPECT_EQ(nullptr, out.name);

    FOLVANE_FIELD_INFO_s in = out;
    // Any value other than 1 reads as false, so 2 does not make the field required.
    in.required = 2;
    const PdfPageField::Data back = ConvertFieldInfoFromApi(Page(), in);
    EXPECT_EQ(data.fieldId, back.fieldId);
    EXPECT_EQ(data.widgetId, back.widgetId);
    EXPECT_EQ(data.pageId, back.pageId);
    EXPECT_TRUE(back.readOnly);
    EXPECT_FALSE(back.required);
    ExpectNormalRect(data.rect, back.rect);
    // A null name gives an empty string here, so an empty name in the result may only mean that
    // the caller supplied none.
    EXPECT_EQ("", back.name);
    in.name = "renamed";
    EXPECT_EQ("renamed", ConvertFieldInfoFromApi(Page(), in).name);
}

TEST(FolvaneConvertTest, SigningRecord)
{
    // The position decides which member a text fills, and the texts all differ, so two swapped
    // slots would be seen. The null in slot 7 must give an empty organizational unit.
    const char* texts[10] = {"Name", "Contact", "Here", "Because", "D:20240101",
                             "CN", "Org", nullptr, "a@b.c", "DE"};
    FOLVANE_FIELD_SIGN_INFO_s in = {};
    in.fieldId = FOLVANE_OBJECT_ID_s{50, 0};
    in.localeId = 1;
    std::memset(in.fontName, 'f', sizeof in.fontName); // no NUL inside the array
    // Set to 1 so that copying them would show. Both must stay false in the result, so a caller
    // cannot declare a signature valid through this record.
    in.isSigned = 1;
    in.digestValid = 1;
    std::memcpy(in.texts, texts, sizeof texts);
    const struct {
        int32_t visible;
        bool want;
    } flags[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& f : flags) {
        in.visible = f.visible;
        EXPECT_EQ(f.want, ConvertSignAppearanceFromApi(in).visible) << f.visible;
    }
    const PdfFieldInfo info = ConvertSignAppearanceFromApi(in);
    EXPECT_EQ(50, info.fieldObjectNumber);
    EXPECT_EQ("de-DE", info.language);
    EXPECT_EQ(std::string(128, 'f'), info.fontName);
    // Output flags of the record are not taken.
    EXPECT_FALSE(info.isSigned);
    EXPECT_FALSE(info.digestValid);
    // Listed in slot order, which is the order a maintainer must keep when changing the converter.
    const std::string got[10] = {info.name,       info.contactInfo,  info.location, info.reason,
                                 info.date,       info.commonName,   info.organization,
                                 info.organizationalUnit, info.email, info.country};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(texts[i] ? texts[i] : "", got[i]) << i;
}

// The caret is one vertical edge of the caret box. With character -2 it is the left edge at x =
// 10; with character 0 or 3 it is the right edge at x = 110, so 0 already counts as standing after
// a character.
TEST_F(TurnedPage, TextCursorCaret)
{
    PdfTextCursor cursor;
    cursor.blockIndex = 4;
    cursor.caretRect = PdfRect{5, 290, 55, 390};
    cursor.style.fontName = "Times";
    cursor.style.italic = true;
    const struct {
        int32_t character;
        float x;
    } cases[] = {{-2, 10}, {0, 110}, {3, 110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        cursor.caret.character = c.character;
        const FOLVANE_TEXT_CURSOR_s out = ConvertTextCursorToApi(Page(), cursor);
        EXPECT_EQ(4, out.blockIndex);
        // The caret box in device space is (10, 20)-(110, 220).
        ExpectPoint(c.x, 20, out.caretTop);
        ExpectPoint(c.x, 220, out.caretBottom);
        EXPECT_EQ(0, out.hasSelection);
        EXPECT_STREQ("Times", out.style.fontName);
        EXPECT_EQ(1, out.style.italic);
    }
    // Only the presence of a rectangle matters for the flag; its coordinates are arbitrary here.
    cursor.selectionRects.push_back(PdfRect{0, 0, 1, 1});
    EXPECT_EQ(1, ConvertTextCursorToApi(Page(), cursor).hasSelection);
}

// The four margins have different values because the record stores them in another order than the
// settings list them. A wrong index in either direction shows up as a swapped margin.
TEST(FolvaneConvertTest, HeaderFooterMarginsAndFlags)
{
    PdfHeaderFooterSettingsData data;
    data.font.name = std::string(200, 'h');
    data.font.size = 9;
    data.font.bold = true;
    data.color[2] = 0.5f;
    data.marginLeft = 1;
    data.marginRight = 2;
    data.marginTop = 3;
    data.marginBottom = 4;
    data.slotTexts[0] = "<<1>>";
    data.pageNumberOffset = 5;
    data.pageRange.start = 2;
    data.pageRange.end = 8;
    // Only the even flag is changed. The odd flag keeps its default of true, which the record then
    // shows as 1.
    data.pageRange.even = false;
    data.pageNumberFormat = 3;
    data.dateFormat = 20;
    data.lastModified = PdfDate("D:20240305060708Z");
    data.locale = "fr-FR";
    const FOLVANE_HEADER_FOOTER_INFO_s out = ConvertHeaderFooterInfoToApi(data);
    // Left, bottom, right, top.
    const float margins[4] = {1, 4, 2, 3};
    EXPECT_EQ(0, std::memcmp(margins, out.margins, sizeof margins));
    EXPECT_EQ(std::string(127, 'h'), std::string(out.textStyle.fontName));
    EXPECT_EQ(1, out.textStyle.bold);
    EXPECT_FLOAT_EQ(0.5f, out.blue);
    EXPECT_EQ(5, out.pageNumberOffset);
    EXPECT_EQ(2, out.pageStart);
    EXPECT_EQ(8, out.pageEnd);
    EXPECT_EQ(0, out.evenPages);
    EXPECT_EQ(1, out.oddPages);
    EXPECT_EQ(3, out.numberFormat);
    EXPECT_EQ(20, out.dateFormat);
    EXPECT_EQ(2024, out.lastModified.year);
    EXPECT_EQ(8, out.lastModified.second);
    EXPECT_EQ(4, out.localeId);

    FOLVANE_HEADER_FOOTER_INFO_s in = out;
    // Starts from 1 in the outgoing record, so a false result shows that 2 was read and refused.
    in.oddPages = 2;
    in.textStyle.italic = 2;
    const PdfHeaderFooterSettingsData back = ConvertHeaderFooterSettingsFromApi(in);
    EXPECT_FLOAT_EQ(1, back.marginLeft);
    EXPECT_FLOAT_EQ(2, back.marginRight);
    EXPECT_FLOAT_EQ(3, back.marginTop);
    EXPECT_FLOAT_EQ(4, back.marginBottom);
    EXPECT_FALSE(back.pageRange.odd);
    EXPECT_FALSE(back.pageRange.even);
    EXPECT_FALSE(back.font.italic);
    EXPECT_TRUE(back.font.bold);
    EXPECT_EQ("fr-FR", back.locale);
    // The slot texts are not carried by the record. Whoever rebuilds settings from it has to set
    // them separately or they are lost.
    EXPECT_EQ("", back.slotTexts[0]);
    EXPECT_EQ(6, back.lastModified.GetHour());
}

// The rotation is a float in the record and an integer in the settings, and it is cut towards
// zero, not rounded: 45.7 gives 45 where RoundToInt would give 46, and -10.5 gives -10. NaN and
// values out of range are still caught before the cast.
TEST(FolvaneConvertTest, WatermarkRotationAndDefaults)
{
    FOLVANE_WATERMARK_INFO_s in = {};
    in.sourceType = 1;
    in.textStyle.fontSize = 30;
    in.textStyle.underline = 1;
    in.opacity = 0.3f;
    in.relativeScale = 0.7f;
    in.lines = 3;
    in.onTop = 2;
    in.vertAlign = 2;
    in.horizValue = 12;
    in.unit = 10;
    in.evenPages = 1;
    in.imageChanged = 1;
    in.imageObjectId = FOLVANE_OBJECT_ID_s{60, 0};
    in.formObjectId = FOLVANE_OBJECT_ID_s{61, 2};
    const struct {
        float rotation;
        int32_t want;
    } rotations[] = {{45.7f, 45},
                     {45.9f, 45},
                     {-10.5f, -10},
                     {std::numeric_limits<float>::quiet_NaN(), 0},
                     {1e30f, INT32_MAX},
                     {-1e30f, INT32_MIN}};
    for (const auto& r : rotations) {
        in.rotation = r.rotation;
        EXPECT_EQ(r.want, ConvertWatermarkSettingsFromApi(in).rotation) << r.rotation;
    }
    in.rotation = 45.7f;
    const PdfWatermarkSettingsData data = ConvertWatermarkSettingsFromApi(in);
    EXPECT_EQ(1, data.sourceType);
    EXPECT_FLOAT_EQ(30, data.font.size);
    EXPECT_TRUE(data.font.underline);
    EXPECT_FALSE(data.onTop);
    EXPECT_TRUE(data.pageRange.even);
    EXPECT_FALSE(data.pageRange.odd);
    EXPECT_TRUE(data.imageChanged);
    EXPECT_EQ(60u, data.imageObjectId);
    // Both object ids are packed in the same way: number 61 with generation 2 becomes 61 + 2 *
    // 2^32. The image id has generation 0, so it equals its plain number.
    EXPECT_EQ(61u | (2ull << 32), data.formObjectId);
    EXPECT_EQ(2, data.alignment.vertAlign);
    EXPECT_FLOAT_EQ(12, data.alignment.horizValue);
    EXPECT_EQ(10, data.alignment.unit);
    // Not carried by the record.
    EXPECT_FLOAT_EQ(0, data.scale);
    EXPECT_EQ("", data.text);
    EXPECT_EQ("", data.filePath);

    const FOLVANE_WATERMARK_INFO_s out = ConvertWatermarkInfoToApi(data);
    // The fraction was lost on the way in, so 45.7 comes back as 45.0 and the round trip is not
    // exact.
    EXPECT_FLOAT_EQ(45.0f, out.rotation);
    EXPECT_EQ(0, out.onTop);
    EXPECT_EQ(3, out.lines);
    EXPECT_EQ(61, out.formObjectId.objNum);
    EXPECT_EQ(2, out.formObjectId.genNum);
    EXPECT_FLOAT_EQ(0.7f, out.relativeScale);
}

// Sets only some members, so the outgoing record also shows the defaults of the settings: opacity
// 1, vertical alignment 1, unit 3, first page -1 and even pages on.
TEST(FolvaneConvertTest, BackgroundRecord)
{
    PdfBackgroundSettingsData data;
    data.sourceType = 1;
    data.green = 0.25f;
    data.filePath = "/somewhere/picture.png";
    data.scale = 2;
    data.rotation = -90;
    data.alignment.horizAlign = 0;
    data.alignment.vertValue = 0.1f;
    data.pageRange.end = 4;
    data.imageChanged = true;
    data.imageObjectId = 70;
    // Of the three object ids only this one has a generation other than 0, which shows whether the
    // high half of the packed value is carried.
    data.documentImageObjectId = 71 | (1ull << 32);
    data.formObjectId = 72;
    const FOLVANE_BACKGROUND_INFO_s out = ConvertBackgroundInfoToApi(data);
    EXPECT_EQ(1, out.sourceType);
    EXPECT_FLOAT_EQ(0.25f, out.green);
    EXPECT_EQ(-90, out.rotation);
    EXPECT_FLOAT_EQ(1.0f, out.opacity);
    EXPECT_EQ(0, out.horizAlign);
    EXPECT_EQ(1, out.vertAlign);
    EXPECT_EQ(3, out.unit);
    EXPECT_EQ(-1, out.pageStart);
    EXPECT_EQ(4, out.pageEnd);
    EXPECT_EQ(1, out.evenPages);
    EXPECT_EQ(1, out.imageChanged);
    EXPECT_EQ(71, out.documentImageObjectId.objNum);
    EXPECT_EQ(1, out.documentImageObjectId.genNum);

    const PdfBackgroundSettingsData back = ConvertBackgroundSettingsFromApi(out);
    EXPECT_EQ(-90, back.rotation);
    EXPECT_FLOAT_EQ(0.1f, back.alignment.vertValue);
    EXPECT_EQ(data.documentImageObjectId, back.documentImageObjectId);
    EXPECT_EQ(72u, back.formObjectId);
    EXPECT_TRUE(back.imageChanged);
    // Scale and path do not travel through the record.
    EXPECT_FLOAT_EQ(0, back.scale);
    EXPECT_EQ("", back.filePath);
}

// The result says whether the page was found. The page is named by its object number, not by its
// index.
TEST(FolvaneConvertTest, RefreshCommentAfterUndoFindsThePage)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("annotated.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // The page id is packed like the other object ids, so the mask strips the generation and
    // leaves the number that the function expects.
    const int32_t pageNumber = static_cast<int32_t>(doc->GetPageId(0) & 0xffffffffu);
    // An unloaded page is refreshed on a temporary page that never enters the page map.
    EXPECT_EQ(1, RefreshCommentAfterUndo(doc.get(), pageNumber, 999999));
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    // Puts the page into the map, so the next call takes the path for a loaded page. The count
    // must stay at 1, which means that no second copy was added.
    ASSERT_NE(nullptr, doc->LoadPage(0));
    EXPECT_EQ(1, RefreshCommentAfterUndo(doc.get(), pageNumber, 999999));
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    // No page of that number.
    EXPECT_EQ(0, RefreshCommentAfterUndo(doc.get(), 1, 5));
    EXPECT_EQ(0, RefreshCommentAfterUndo(nullptr, pageNumber, 5));
}

// Code point 10 ends a line (kept when empty) and is not stored; a last line is kept only when
// it holds something.
TEST(FolvaneConvertTest, TextLinesSplitAtLineFeeds)
{
    using Lines = std::vector<std::vector<uint32_t>>;
    struct Case {
        std::vector<int32_t> text;
        Lines lines;
    };
    // The pairs to compare are {'a', 10} with {'a', 10, 10}: the first feed ends the line "a", and
    // only the second one adds an empty line. A lone feed gives one empty line, while empty text
    // gives no lines at all. Code point 13 is an ordinary character and stays in its line.
    const std::vector<Case> cases = {
        {{'a', 10, 'b'}, {{'a'}, {'b'}}},
        {{'a', 10}, {{'a'}}},
        {{10}, {{}}},
        {{'a', 10, 10}, {{'a'}, {}}},
        {{10, 'a'}, {{}, {'a'}}},
        {{'a', 13, 'b'}, {{'a', 13, 'b'}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        // For the empty case data() may be a null pointer, so the converter must go by the count
        // and read nothing when it is 0.
        EXPECT_EQ(c.lines, folvane::ConvertTextLinesFromApi(c.text.data(), static_cast<uint32_t>(c.text.size())));
    }
}
