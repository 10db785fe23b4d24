// The Measure dictionary of dimension comments: unit labels, number formats and the scale
// ratio written and read back, and the measured value a dimension comment gets as Contents.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfMeasureInfo.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "types/PdfString.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfMeasureInfo;
using folvane::PdfNumberFormat;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPoint;

namespace {

// The expected labels are spelled as UTF-8 bytes, so they do not depend on the encoding the
// compiler assumes for this source.
const std::string kFt = "ft";
const std::string kFtZh = "\xE8\x8B\xB1\xE5\xB0\xBA";       // 英尺
const std::string kInZh = "\xE8\x8B\xB1\xE5\xAF\xB8";       // 英寸
// Goes in front of the unit in a Chinese area label, whereas the raised two below follows the unit
// in the others.
const std::string kSquare = "\xE5\xB9\xB3\xE6\x96\xB9";     // 平方
const std::string kSup2 = "\xC2\xB2";

// Used to compare whole dictionaries at once, and to search the written text for numbers that are
// not finite.
std::string PrintOf(const FzObject& o)
{
    std::ostringstream s;
    o.Print(s);
    return s.str();
}

// A missing key reads as an empty string, the same as an empty value. Where the difference
// matters, the tests also check IsEmpty on the key.
std::string TextOf(const FzObject& dict, const char* key)
{
    return dict.DictGet(key).ToPdfString().ToUtf8();
}

// 1 inch on the page stands for 10 feet.
PdfMeasureInfo InchToTenFeet()
{
    // Unit code 8 is the inch and 9 the foot. An inch is 72 points, so one point stands for 10 /
    // 72 = 0.1388889 ft, the factor expected in the X list.
    PdfMeasureInfo m;
    m.documentUnit = 8;
    m.documentValue = 1;
    m.realUnit = 9;
    m.realValue = 10;
    return m;
}

// An empty one-page document that lends its object store to the writers.
struct Store {
    // The order of the members matters: doc is opened in dir, so dir must be built first, and
    // since members are destroyed in reverse the document is gone before its directory.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 612 792]", {});
    // Dereferences doc, so each test asserts that the document opened before it calls this.
    folvane::FzLibDoc Lib() const { return doc->GetLibraryDocument(); }
};

// An empty locale gives the Chinese label, just as zh-CN does, while en-US and de-DE get the Latin
// one. Codes without a unit give an empty string in each locale tried.
TEST(PdfMeasureDictTest, UnitLabelsByLocale)
{
    EXPECT_EQ(kFtZh, folvane::MeasureUnitLabel(9, ""));
    EXPECT_EQ(kFtZh, folvane::MeasureUnitLabel(9, "zh-CN"));
    EXPECT_EQ(kFt, folvane::MeasureUnitLabel(9, "en-US"));
    for (int32_t code : {0, 12, -1})
        for (const char* locale : {"", "zh-CN", "en-US"})
            EXPECT_EQ("", folvane::MeasureUnitLabel(code, locale)) << code << ' ' << locale;
    EXPECT_EQ(kSquare + "\xE7\xB1\xB3", folvane::MeasureAreaLabel(6, "zh-CN"));
    EXPECT_EQ("m" + kSup2, folvane::MeasureAreaLabel(6, "de-DE"));
    EXPECT_EQ(6, folvane::MeasureUnitFromName(folvane::MeasureUnitChineseName(6)));
    // 0x110000 is one past the last Unicode code point, 0x10FFFF, and is dropped without
    // disturbing the two characters before it.
    EXPECT_EQ(std::string("\xF0\x9F\x98\x80") + "A", folvane::CodePointsToUtf8({0x1F600, 'A', 0x110000}));
}

// Writes a record that has just units and values, and checks what the writer fills in: the ratio
// text R, the X factor and the unit labels of X, D and A. The two zero cases show that no infinite
// or undefined factor reaches the file.
TEST(PdfMeasureDictTest, DictionaryWrittenFromTheRecord)
{
    Store s;
    ASSERT_TRUE(s.doc);
    struct Case {
        const char* name;
        PdfMeasureInfo info;
        const char* locale;
        std::string ratio; // empty: no R
        float xFactor;
        std::string unit, area;
    };
    PdfMeasureInfo noUnit = InchToTenFeet();
    // Without a document unit there is no ratio to state, so R is left out and the factor is 0.
    // The real unit is still known, so the labels stay ft.
    noUnit.documentUnit = 0;
    PdfMeasureInfo zeroValue = InchToTenFeet();
    // With the value 0 the units are still known, so R is written as "0.000 in = 10.000 ft" and
    // the factor falls back to 0.
    zeroValue.documentValue = 0; // an infinite factor
    const Case cases[] = {
        {"en-US", InchToTenFeet(), "en-US", "1.000 in = 10.000 ft", 0.1388889f, kFt, kFt + kSup2},
        {"zh-CN", InchToTenFeet(), "zh-CN", "1.000 " + kInZh + " = 10.000 " + kFtZh, 0.1388889f, kFtZh,
         kSquare + kFtZh},
        {"no locale", InchToTenFeet(), "", "1.000 " + kInZh + " = 10.000 " + kFtZh, 0.1388889f, kFtZh,
         kSquare + kFtZh},
        {"document unit 0", noUnit, "en-US", "", 0.0f, kFt, kFt + kSup2},
        {"document value 0", zeroValue, "en-US", "0.000 in = 10.000 ft", 0.0f, kFt, kFt + kSup2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because WriteMeasureDict fills in the record it is given, scaleRatio included,
        // while c.info is needed unchanged for the comparison at the end.
        PdfMeasureInfo info = c.info;
        const FzObject m = folvane::WriteMeasureDict(s.Lib(), info, c.locale);
        ASSERT_TRUE(m.IsDict());
        EXPECT_EQ("RL", m.DictGet("Subtype").ToName());
        EXPECT_EQ(c.ratio, info.scaleRatio);
        // Tells a missing R from an empty one, which the text comparison below cannot do.
        EXPECT_EQ(!c.ratio.empty(), !m.DictGet("R").IsEmpty());
        EXPECT_EQ(c.ratio, TextOf(m, "R"));
        for (const char* absent : {"Type", "Y", "T", "S", "O", "CYX"})
            EXPECT_TRUE(m.DictGet(absent).IsEmpty()) << absent;
        const FzObject x = m.DictGet("X").ArrayGet(0);
        // The tolerance absorbs the rounding of the decimal number in the dictionary.
        EXPECT_NEAR(c.xFactor, x.DictGet("C").ToReal(), 1e-6);
        EXPECT_TRUE(std::isfinite(x.DictGet("C").ToReal()));
        EXPECT_EQ(c.unit, TextOf(x, "U"));
        EXPECT_TRUE(x.DictGet("F").IsEmpty());
        EXPECT_TRUE(x.DictGet("D").IsEmpty());
        // X already converts points into the real unit, so the distance and area formats have the
        // factor 1 and add just their labels.
        const FzObject d = m.DictGet("D").ArrayGet(0), a = m.DictGet("A").ArrayGet(0);
        EXPECT_EQ(c.unit, TextOf(d, "U"));
        EXPECT_EQ(1.0f, d.DictGet("C").ToReal());
        EXPECT_EQ(c.area, TextOf(a, "U"));
        EXPECT_EQ(1.0f, a.DictGet("C").ToReal());
        EXPECT_EQ(std::string::npos, PrintOf(m).find("nan"));
        EXPECT_EQ(std::string::npos, PrintOf(m).find("inf"));

        // The completed record writes the same dictionary, and reading it back gives it again.
        const FzObject again = folvane::WriteMeasureDict(s.Lib(), info, c.locale);
        EXPECT_EQ(PrintOf(m), PrintOf(again));
        // Without R the reader takes centimetres, so only a dictionary with R comes back whole.
        PdfMeasureInfo back = folvane::ReadMeasureDict(m);
        if (!c.ratio.empty()) {
            EXPECT_EQ(PrintOf(m), PrintOf(folvane::WriteMeasureDict(s.Lib(), back, c.locale)));
            EXPECT_EQ(c.info.documentUnit, back.documentUnit);
            EXPECT_EQ(c.info.realUnit, back.realUnit);
            EXPECT_FLOAT_EQ(c.info.documentValue, back.documentValue);
            EXPECT_FLOAT_EQ(c.info.realValue, back.realValue);
        }
    }
}

// A list the caller supplies must be written as given, while each empty list beside it is still
// completed from the units.
TEST(PdfMeasureDictTest, GivenListsAndCyx)
{
    Store s;
    ASSERT_TRUE(s.doc);
    PdfMeasureInfo info = InchToTenFeet();
    PdfNumberFormat given;
    given.label = "yd";
    given.factor = 0.5f;
    given.format = "F";
    given.precision = 8;
    info.x = {given};
    // CYX relates the Y scale to the X scale, so the value waits in the record and is not written
    // until a Y list exists.
    info.cyx = 2.5f;
    FzObject m = folvane::WriteMeasureDict(s.Lib(), info, "en-US");
    ASSERT_EQ(1, m.DictGet("X").ArrayLength());
    const FzObject x = m.DictGet("X").ArrayGet(0);
    EXPECT_EQ("yd", TextOf(x, "U"));
    EXPECT_FLOAT_EQ(0.5f, x.DictGet("C").ToReal());
    EXPECT_EQ(8, x.DictGet("D").ToInt());
    // D and A are completed on their own.
    EXPECT_EQ(kFt, TextOf(m.DictGet("D").ArrayGet(0), "U"));
    EXPECT_EQ(kFt + kSup2, TextOf(m.DictGet("A").ArrayGet(0), "U"));
    EXPECT_TRUE(m.DictGet("CYX").IsEmpty()); // no Y list

    info.y = {given};
    // The same record is written again; the first call has already completed it, and the new Y
    // list is what now lets CYX through.
    m = folvane::WriteMeasureDict(s.Lib(), info, "en-US");
    EXPECT_FLOAT_EQ(2.5f, m.DictGet("CYX").ToReal());
    EXPECT_FLOAT_EQ(2.5f, folvane::ReadMeasureDict(m).cyx);
    EXPECT_EQ(1, m.DictGet("Y").ArrayLength());
}

// Looks at when the precision key D is written and what the reader supplies when it is missing.
// The cases leave the factor at 0, which must come back as 0.
TEST(PdfMeasureDictTest, NumberFormatsWrittenAndReadBack)
{
    Store s;
    ASSERT_TRUE(s.doc);
    struct Case {
        const char* format;
        int32_t precision;
        bool dKey;
        int32_t readBack;
    };
    // D is left out when the precision equals the default of its format, 100 for "D" and 16 for
    // "F", and the reader puts that default back. The formats "R" and "" have no precision, so
    // their 5 and 7 are not written and read as 0.
    const Case cases[] = {
        {"D", 100, false, 100}, {"D", 3, true, 3}, {"F", 16, false, 16},
        {"F", 8, true, 8},      {"R", 5, false, 0}, {"", 7, false, 0},
    };
    std::vector<PdfNumberFormat> formats;
    for (const Case& c : cases) {
        PdfNumberFormat f;
        f.format = c.format;
        f.precision = c.precision;
        formats.push_back(f);
    }
    // Each member gets a value here, so a key lost on the way out or back shows up. The precision
    // 1000 differs from the default 100 and is therefore written.
    PdfNumberFormat full;
    full.type = "NumberFormat";
    full.label = "\xE7\xB1\xB3";
    full.factor = 0.25f;
    full.format = "D";
    full.precision = 1000;
    full.forceDenominator = true;
    full.thousandsSeparator = ",";
    full.decimalSeparator = ".";
    full.prefix = "~";
    full.suffix = " approx";
    full.labelPosition = "P";
    // Appended after the cases so that the index i below means the same row in cases, array and
    // back; this record is reached through back.back().
    formats.push_back(full);

    // An empty list gives an empty object and not an empty array, which lets a caller leave the
    // key out.
    EXPECT_TRUE(folvane::WriteNumberFormats(s.Lib(), {}).IsEmpty());
    const FzObject array = folvane::WriteNumberFormats(s.Lib(), formats);
    ASSERT_EQ(static_cast<int>(formats.size()), array.ArrayLength());
    std::vector<PdfNumberFormat> back;
    folvane::ReadNumberFormats(array, back);
    ASSERT_EQ(formats.size(), back.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const FzObject f = array.ArrayGet(static_cast<int>(i));
        EXPECT_TRUE(f.DictGet("U").IsString()); // present even when empty
        EXPECT_EQ(cases[i].dKey, !f.DictGet("D").IsEmpty());
        EXPECT_EQ(cases[i].readBack, back[i].precision);
        EXPECT_EQ(0.0f, back[i].factor);
    }
    const PdfNumberFormat& b = back.back();
    EXPECT_EQ(full.type, b.type);
    EXPECT_EQ(full.label, b.label);
    EXPECT_FLOAT_EQ(full.factor, b.factor);
    EXPECT_EQ(1000, b.precision);
    EXPECT_TRUE(b.forceDenominator);
    EXPECT_EQ(full.thousandsSeparator, b.thousandsSeparator);
    EXPECT_EQ(full.decimalSeparator, b.decimalSeparator);
    EXPECT_EQ(full.prefix, b.prefix);
    EXPECT_EQ(full.suffix, b.suffix);
    EXPECT_EQ(full.labelPosition, b.labelPosition);
}

// Dimension comments added through the page: Measure, the leader-line keys and the label, kept
// in the saved file.
TEST(PdfMeasureDictTest, DimensionCommentsGetMeasureAndLabel)
{
    // The label holds the measured value with two decimals and the unit. The polyline adds its
    // segments, 54 + 36 = 90 points, and so matches the straight line. A polygon of two points
    // encloses nothing and gives 0.00, and the plain line gets no label at all.
    struct Case {
        int32_t subtype;
        std::vector<PdfPoint> points;
        const char* locale;
        std::string label;
    };
    // 90 points are 1.25 in, 12.5 ft; a 36-point square is 0.25 in² and 25 ft².
    const Case cases[] = {
        {PdfPageComment::kLineDimension, {{100, 100}, {190, 100}}, "en-US", "12.50ft"},
        {PdfPageComment::kLineDimension, {{100, 100}, {190, 100}}, "zh-CN", "12.50" + kFtZh},
        {PdfPageComment::kPolyLineDimension, {{100, 100}, {154, 100}, {154, 136}}, "en-US", "12.50ft"},
        {PdfPageComment::kPolygonDimension, {{100, 100}, {136, 100}, {136, 136}, {100, 136}}, "en-US",
         "25.00ft" + kSup2},
        {PdfPageComment::kPolygonDimension, {{100, 100}, {136, 100}, {136, 136}, {100, 136}}, "", "25.00" + kSquare + kFtZh},
        {PdfPageComment::kPolygonDimension, {{100, 100}, {136, 100}}, "en-US", "0.00ft" + kSup2},
        {PdfPageComment::kLine, {{100, 100}, {190, 100}}, "en-US", ""},
    };
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 612 792]", {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Object numbers in the order of the cases, kept so that a comment can be found again in the
    // reopened file.
    std::vector<int> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PdfPageComment::Data d;
        d.subtype = c.subtype;
        d.rect = folvane::PdfRect{90, 90, 200, 150};
        d.points = c.points;
        // Set on the plain line as well, to show that the subtype decides whether Measure is
        // written and not the record.
        d.measure = InchToTenFeet();
        // The language of the stamp chooses the locale of the labels; left empty, it gives the
        // Chinese ones.
        d.stamp.language = c.locale;
        d.border.width = 1;
        d.caption = true;
        d.captionPosition = 1;
        ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, false));
        ids.push_back(static_cast<int>(d.id & 0xffffffffu));
        // AddComment writes the computed label back into the record as well as into the Contents
        // entry of the dictionary.
        EXPECT_EQ(c.label, d.contents);
        const FzObject dict = page->GetAnnotManager()->FindAnnot(ids.back())->GetDictionary();
        EXPECT_EQ(c.label, TextOf(dict, "Contents"));
        EXPECT_EQ(c.subtype != PdfPageComment::kLine, dict.DictGet("Measure").IsDict());
        const bool line = c.subtype == PdfPageComment::kLineDimension;
        EXPECT_EQ(line, !dict.DictGet("LL").IsEmpty());
        if (line) {
            // The record sets neither length, so 15 and 5 are what the writer supplies for the
            // leader lines. Cap and CP come from the caption settings above, where position 1
            // means Top.
            EXPECT_FLOAT_EQ(15.0f, dict.DictGet("LL").ToReal());
            EXPECT_FLOAT_EQ(5.0f, dict.DictGet("LLE").ToReal());
            EXPECT_TRUE(dict.DictGet("Cap").ToBool());
            EXPECT_EQ("Top", dict.DictGet("CP").ToName());
            EXPECT_EQ(2, dict.DictGet("CO").ArrayLength());
        }
    }

    const std::string out = dir.File("measured.pdf");
    ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // OpenFile returns a raw pointer, and the unique_ptr takes ownership of it. The page list is
    // then set up before the first page is loaded.
    std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(out));
    ASSERT_TRUE(back);
    back->InitPageList();
    PdfPage* backPage = back->LoadPage(0);
    ASSERT_TRUE(backPage);
    // The saved file keeps object numbers, so the id noted before saving still finds the first
    // comment, the en-US line labelled 12.50ft.
    const folvane::PdfAnnot* first = backPage->GetAnnotManager()->FindAnnot(ids.front());
    ASSERT_TRUE(first);
    EXPECT_EQ("12.50ft", first->GetContents().ToUtf8());
    const PdfMeasureInfo m = first->GetMeasure();
    EXPECT_EQ(8, m.documentUnit);
    EXPECT_EQ(9, m.realUnit);
    // One entry in X, with the factor 10 / 72 again, shows that the scale itself was stored and
    // not just the finished label.
    ASSERT_EQ(1u, m.x.size());
    EXPECT_NEAR(0.1388889f, m.x[0].factor, 1e-6);
}

} // namespace
