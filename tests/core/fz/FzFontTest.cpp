/*
 * Checks font queries in two ways: fonts inside corpus PDF files are compared with the widths and
 * descriptors those files carry, and small fonts parsed from text each pin down single rules for
 * decoding, Unicode lookup, blank glyphs and vertical writing. Tests build or open a TestLibDoc,
 * turn a dictionary of that document into an FzFont through LoadFont, and then query it. The
 * document is declared ahead of the fonts made from it, so it is destroyed after them. Minimum
 * counts in the looping tests keep them from passing when nearly every item was skipped.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FtGsub.h"
#include "fz/FzFont.h"

using namespace folvane;
using fzdoctest::AddParsed;
using fzdoctest::AddStream;
using fzdoctest::CorpusFile;

namespace {

// Takes the object number of a font dictionary already in the document, with generation 0. The
// null second constructor argument is the same in both overloads.
FzFont LoadFont(const TestLibDoc& t, int number, const std::string& name = "F1")
{
    return FzFont(FzObject::NewIndirect(t.Get(), number, 0), FzObject(), name);
}

// For dictionaries that a test built itself, usually with AddParsed.
FzFont LoadFont(const FzObject& dict, const std::string& name = "F1")
{
    return FzFont(dict, FzObject(), name);
}

// Writes a reference for use inside parsed dictionary text: object 12 becomes "12 0 R". The
// generation is fixed at 0, so the object must be an indirect one with that generation.
std::string Ref(const FzObject& o)
{
    return std::to_string(o.GetObjectNumber()) + " 0 R";
}

// Wraps the mappings in a CMap for one-byte codes. The caller passes the whole block, with its
// count and its begin and end operators, such as "1 beginbfchar <20> <0041> endbfchar".
std::string ToUnicodeCMap(const std::string& bfchars)
{
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T-UCS def "
           "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange " +
           bfchars + " endcmap CMapName currentdict /CMap defineresource pop end end";
}

// Width entries of a CID font's W array: (cid, width) for every listed CID.
std::vector<std::pair<uint32_t, float>> WidthEntries(const FzObject& w)
{
    // W mixes two forms, "first [w w ...]" and "first last width". For example [3 [250 300] 10 12
    // 500] gives (3,250), (4,300), (10,500), (11,500) and (12,500).
    std::vector<std::pair<uint32_t, float>> out;
    // The step depends on the form just read, so the body advances the index. A single number left
    // at the end has no partner and stops the loop.
    for (int i = 0; i + 1 < w.ArrayLength();) {
        const uint32_t first = static_cast<uint32_t>(w.ArrayGet(i).ToInt());
        const FzObject next = w.ArrayGet(i + 1);
        if (next.IsArray()) {
            for (int k = 0; k < next.ArrayLength(); ++k)
                out.emplace_back(first + k, next.ArrayGet(k).ToReal());
            i += 2;
        } else {
            const uint32_t last = static_cast<uint32_t>(next.ToInt());
            const float width = w.ArrayGet(i + 2).ToReal();
            // The last CID belongs to the range, and a range whose last lies below its first adds
            // nothing.
            for (uint32_t c = first; c <= last; ++c)
                out.emplace_back(c, width);
            i += 3;
        }
    }
    return out;
}

TEST(FzFontTest, EmptyFontAnswersNeutralValues)
{
    TestLibDoc t;
    // Two ways to end up without a library font: nothing was given at all, or the dictionary names
    // a composite font but has no encoding and no descendant to load. Both must answer alike.
    const FzFont fonts[] = {FzFont(), LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type0>>"))};
    for (const FzFont& font : fonts) {
        EXPECT_FALSE(font.HasLibraryFont());
        // The kind is 2 even without a font, the same number a loaded TrueType font reports, so
        // HasLibraryFont has to be asked to tell the two apart.
        EXPECT_EQ(font.GetLibraryFontKind(), 2);
        EXPECT_FALSE(font.IsType3());
        EXPECT_EQ(font.GetWritingMode(), 0);
        EXPECT_FALSE(font.HasUnicodeMapping());
        EXPECT_EQ(font.GetName(), "");
        EXPECT_EQ(font.CharCodeToCid(65), 0u);
        EXPECT_EQ(font.CidToGlyph(65), 0);
        EXPECT_TRUE(font.CharCodeToUnicode(65).empty());
        EXPECT_TRUE(font.LookupToUnicode(65).empty());
        // The nonzero start matters little here; what counts is that the lookups report a length
        // of 0, meaning no code was found.
        uint32_t code = 9;
        EXPECT_EQ(font.UnicodeToCharCode('A', &code), 0);
        EXPECT_EQ(font.CanShowUnicode('A'), 0);
        const unsigned char bytes[] = {0x41};
        // Zero bytes are used here, whereas a loaded font reports at least one byte even for input
        // it cannot match.
        EXPECT_EQ(font.DecodeCharCode(bytes, bytes + 1, &code), 0);
        // The values start at 7 so that a sum of 0 shows the metrics were written, not merely left
        // alone.
        int w = 7, va = 7, vx = 7, vy = 7;
        font.GetCharMetrics(65, &w, &va, &vx, &vy);
        EXPECT_EQ(w + va + vx + vy, 0);
        // Every output is optional, so passing null for all of them only has to return.
        font.GetCharMetrics(65, nullptr, nullptr, nullptr, nullptr);
        // The glyph is set to 0 even when the walk finds no first character.
        int glyph = 7;
        EXPECT_FALSE(font.GetFirstChar(&code, &glyph));
        EXPECT_EQ(glyph, 0);
        EXPECT_EQ(font.GetGlyphWidth(36), 0);
        EXPECT_EQ(font.GetUnicodeCharWidth('A'), 0);
        const PdfRect box = font.GetCharBBox(65, true, nullptr);
        EXPECT_EQ(box.x0 + box.y0 + box.x1 + box.y1, 0);
        // Without a face there is nothing to describe, so the dictionary must stay empty instead
        // of getting default entries.
        FzObject descriptor = FzObject::NewDict(t.Get(), 4);
        font.WriteFontDescriptor(descriptor);
        EXPECT_EQ(descriptor.DictLength(), 0);
        // Evicting must also be possible for a font that holds nothing; the call only has to
        // return.
        font.EvictFromStore();
    }
}

// Kind, name rule and the library's widths against both the file's width tables and the
// outline face's own advances.
struct CorpusFont {
    const char* file;
    // Object number of the font dictionary within the file.
    int font;
    // Expected GetLibraryFontKind result: 1 for the CFF fonts in the list, 2 for the TrueType
    // ones. It also decides whether GetName has to give a name.
    int kind;
    // True for a Type0 font. Its codes are two bytes long and its widths sit in the descendant's W
    // array; otherwise codes are one byte and the widths are in Widths.
    bool composite;
};

// GoogleTest finds this through the argument's namespace and uses it to show the parameter in
// failure messages, so it has to stay in the same namespace as CorpusFont.
void PrintTo(const CorpusFont& f, std::ostream* out)
{
    *out << f.file << " font " << f.font;
}

// Builds the suffix of the test name. GoogleTest accepts no dots or hyphens there, and names must
// be unique, so "byrne-latex.pdf" with font 337 becomes "byrne_latex_337".
std::string CorpusFontName(const ::testing::TestParamInfo<CorpusFont>& info)
{
    std::string name = info.param.file;
    // Cuts at the first dot; a name without one is kept whole, because substr takes npos as "to
    // the end".
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        // The cast keeps a negative char away from isalnum, whose behaviour is undefined for such
        // values.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name + "_" + std::to_string(info.param.font);
}

// Adds no state; the parameter carries everything a test needs.
class FzFontCorpusTest : public ::testing::TestWithParam<CorpusFont> {};

TEST_P(FzFontCorpusTest, WidthsAgreeWithTheFileAndTheFace)
{
    const CorpusFont& p = GetParam();
    TestLibDoc t(CorpusFile(p.file));
    ASSERT_NE(t.doc(), nullptr);
    FzFont font = LoadFont(t, p.font);
    ASSERT_TRUE(font.HasLibraryFont());
    EXPECT_EQ(font.GetLibraryFontKind(), p.kind);
    EXPECT_TRUE(font.HasUnicodeMapping());
    // Only kind 1 fonts answer GetName, with the library's own font name. For kind 2 the result is
    // empty although the font is loaded.
    if (p.kind == 1) {
        EXPECT_FALSE(font.GetName().empty());
        EXPECT_EQ(font.GetName(), font.GetLibraryFontName());
    } else {
        EXPECT_EQ(font.GetName(), "");
    }

    // Both width tables are brought to the same list of pairs so that one loop can check them.
    std::vector<std::pair<uint32_t, float>> widths;
    const FzObject dict = font.GetFontDict();
    if (p.composite) {
        // W is keyed by CID, yet the loop below passes these numbers as character codes. That
        // works for fonts whose encoding maps a code to the same CID, so a new composite entry in
        // the list must have such an encoding.
        widths = WidthEntries(dict.DictGet("DescendantFonts").ArrayGet(0).DictGet("W"));
    } else {
        const int first = dict.DictGet("FirstChar").ToInt();
        const FzObject w = dict.DictGet("Widths");
        // Widths has no codes of its own: entry i belongs to FirstChar + i.
        for (int i = 0; i < w.ArrayLength(); ++i)
            widths.emplace_back(first + i, w.ArrayGet(i).ToReal());
    }
    // An empty or misread table would otherwise let the loop below pass without comparing
    // anything.
    ASSERT_GT(widths.size(), 20u);
    int compared = 0;
    for (const auto& [code, width] : widths) {
        int w = -1;
        font.GetCharMetrics(code, &w, nullptr, nullptr, nullptr);
        // Checked for each entry, used or not, because this width comes from the file's table. The
        // tolerance allows for the table holding fractions while the metric is an int.
        EXPECT_NEAR(w, width, 1.0) << "code " << code;
        // Glyphs the file does not use may be emptied or missing; their widths are placeholders.
        // The file's ToUnicode map lists the codes it uses.
        const int glyph = font.CidToGlyph(font.CharCodeToCid(code));
        bool empty = false;
        font.GetCharBBox(code, false, &empty);
        if (width <= 0 || glyph <= 0 || empty || font.LookupToUnicode(code).empty())
            continue;
        // Here the advance comes from the face itself, which is why unused, missing, blank and
        // zero-width glyphs had to be filtered out first.
        EXPECT_NEAR(font.GetGlyphWidth(glyph), width, 1.0) << "code " << code;
        ++compared;
    }
    // Shows that the filter above still left enough glyphs to make the comparison worth something.
    EXPECT_GT(compared, 20);
}

TEST_P(FzFontCorpusTest, UnicodeRoundTripsThroughTheCodes)
{
    const CorpusFont& p = GetParam();
    TestLibDoc t(CorpusFile(p.file));
    FzFont font = LoadFont(t, p.font);
    ASSERT_TRUE(font.HasLibraryFont());
    const int bytes = p.composite ? 2 : 1;
    int tripped = 0;
    // Code 0 is left out. Composite fonts are tried up to 699, simple ones over the rest of their
    // one-byte range.
    for (uint32_t code = 1; code < (p.composite ? 700u : 256u); ++code) {
        const std::vector<int32_t> u = font.CharCodeToUnicode(code);
        // The reverse lookup takes a single value, so codes with several characters or none are
        // passed over. A '?' may only mean that the map held 0, and values up to 32 are control
        // characters or the space.
        if (u.size() != 1 || u[0] == '?' || u[0] <= 32)
            continue;
        uint32_t back = 0;
        const int n = font.UnicodeToCharCode(u[0], &back);
        if (n == 0)
            continue; // an empty glyph, refused for a non-space value
        EXPECT_EQ(n, bytes);
        // The code found may differ from the one started with, since several codes can show the
        // same character. Only the text they stand for has to agree.
        EXPECT_EQ(font.CharCodeToUnicode(back), u) << "code " << code;
        EXPECT_EQ(font.CanShowUnicode(u[0]), 1);
        // The cached answer is the same.
        uint32_t again = 0;
        EXPECT_EQ(font.UnicodeToCharCode(u[0], &again), n);
        EXPECT_EQ(again, back);
        ++tripped;
    }
    EXPECT_GT(tripped, 20);
    uint32_t code = 5;
    // Asked twice on purpose: a character the font lacks must be refused again when the lookup is
    // repeated.
    EXPECT_EQ(font.UnicodeToCharCode(0x10FFFD, &code), 0);
    EXPECT_EQ(font.UnicodeToCharCode(0x10FFFD, &code), 0);
    EXPECT_EQ(font.CanShowUnicode(0x10FFFD), 0);
}

// The entries cover both kinds and both the composite and the simple layout, so each branch in the
// tests above runs at least once.
INSTANTIATE_TEST_SUITE_P(Fonts, FzFontCorpusTest,
                         ::testing::Values(CorpusFont{"luaharfbuzz.pdf", 6, 2, true},    // CID TrueType
                                           CorpusFont{"dvipdfmx.pdf", 5, 2, true},       // TrueType subset
                                           CorpusFont{"byrne-latex.pdf", 337, 1, true},  // CID CFF subset
                                           CorpusFont{"makeindex.pdf", 59, 1, false}),   // Type 1C
                         CorpusFontName);

TEST(FzFontTest, IdentityFontDecodesTwoBytesAndMapsThroughToUnicode)
{
    TestLibDoc t(CorpusFile("luaharfbuzz.pdf"));
    FzFont font = LoadFont(t, 6);
    ASSERT_TRUE(font.HasLibraryFont());
    EXPECT_EQ(font.GetWritingMode(), 0);
    EXPECT_FALSE(font.IsType3());
    // The first two bytes form code 0x0024, and the third is left over to serve as an incomplete
    // code.
    const unsigned char text[] = {0x00, 0x24, 0x00};
    uint32_t code = 0;
    EXPECT_EQ(font.DecodeCharCode(text, text + 3, &code), 2);
    EXPECT_EQ(code, 0x24u);
    // A lone byte of a two-byte codespace is code 0, one byte.
    EXPECT_EQ(font.DecodeCharCode(text + 2, text + 3, &code), 1);
    EXPECT_EQ(code, 0u);
    // An empty range also answers one byte and code 0, so the result alone does not tell a caller
    // that the input has ended.
    EXPECT_EQ(font.DecodeCharCode(text, text, &code), 1);
    EXPECT_EQ(code, 0u);

    EXPECT_EQ(font.CharCodeToUnicode(0x24), std::vector<int32_t>{'A'});
    EXPECT_EQ(font.LookupToUnicode(0x24), std::vector<int32_t>{'A'});
    // The returned number is the length of the code in bytes, not the count of matches.
    EXPECT_EQ(font.UnicodeToCharCode('A', &code), 2);
    EXPECT_EQ(code, 0x24u);
    // Code 3 has a blank glyph, which is accepted because the value asked for is a space.
    EXPECT_EQ(font.UnicodeToCharCode(' ', &code), 2);
    EXPECT_EQ(code, 3u);

    bool empty = false;
    const PdfRect a = font.GetCharBBox(0x24, true, &empty);
    EXPECT_FALSE(empty);
    // Boxes are measured in fractions of the em, so a capital A is wider than half a unit and ends
    // before 1.
    EXPECT_GT(a.x1 - a.x0, 0.5f);
    EXPECT_LT(a.x1, 1.0f);
    PdfRect space = font.GetCharBBox(3, false, &empty);
    EXPECT_TRUE(empty);
    EXPECT_EQ(space.x1 - space.x0, 0);
    // With the second argument true, a blank glyph gets a box as wide as its advance and one em
    // high, here 0.25 by 1. With false, as above, its box has no width.
    space = font.GetCharBBox(3, true, nullptr);
    EXPECT_FLOAT_EQ(space.x1, 0.25f);
    EXPECT_FLOAT_EQ(space.y1, 1.0f);
}

TEST(FzFontTest, FaceWalkVisitsTheCharmapInOrder)
{
    TestLibDoc t;
    // No font file is embedded, so the library supplies its built-in Helvetica, whose character
    // map is large enough for a walk.
    FzFont font = LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"));
    uint32_t code = 0;
    int glyph = 0;
    ASSERT_TRUE(font.GetFirstChar(&code, &glyph));
    int count = 0;
    int glyphOfA = 0;
    uint32_t previous = 0;
    // GetNextChar is given the last character visited and overwrites code and glyph with the one
    // after it. Codes must rise strictly, as a repeated code would make the walk go round for
    // ever; the count limit ends the test in that case.
    do {
        EXPECT_GT(glyph, 0);
        if (count > 0) {
            EXPECT_GT(code, previous);
        }
        if (code == 'A')
            glyphOfA = glyph;
        previous = code;
        ++count;
    } while (font.GetNextChar(previous, &code, &glyph) && count < 100000);
    // The failing call that ends the walk also sets the glyph back to 0.
    EXPECT_EQ(glyph, 0);
    EXPECT_GT(count, 100);
    ASSERT_GT(glyphOfA, 0);
    // Both routes must reach the same advance: one looks the character up in the face, the other
    // starts from the glyph found during the walk.
    EXPECT_EQ(font.GetUnicodeCharWidth('A'), font.GetGlyphWidth(glyphOfA));
    // 667 thousandths of an em is the standard width of A in Helvetica.
    EXPECT_NEAR(font.GetUnicodeCharWidth('A'), 667, 1);
    EXPECT_EQ(font.GetUnicodeCharWidth(0x10FFFD), 0);
    // A glyph number far beyond the face gives width 0 instead of an error.
    EXPECT_EQ(font.GetGlyphWidth(1 << 30), 0);
}

TEST(FzFontTest, FontDescriptorFromTheFace)
{
    struct Case {
        // Object number of a Type0 font in the file.
        int font;
        const char* name;
        // Sum of the PDF descriptor flags: 32 for nonsymbolic, 1 for fixed pitch, 64 for italic
        // and 262144 for force bold. DejaVuSansMono thus has 32 + 1 = 33.
        int flags;
        int italicAngle;
        // One of two values in these cases, 120 for the bold face and 70 for the others.
        int stemV;
    };
    const Case cases[] = {
        {6, "TimesNewRomanPSMT", 32, 0, 70},
        {4, "TimesNewRomanPS-BoldMT", 32 + 262144, 0, 120},
        {131, "TimesNewRomanPS-ItalicMT", 32 + 64, -12, 70},
        {7, "DejaVuSansMono", 33, 0, 70},
    };
    TestLibDoc t(CorpusFile("luaharfbuzz.pdf"));
    for (const Case& c : cases) {
        // Adds the font's name to any failure inside the loop, where the line alone would not show
        // which case broke.
        SCOPED_TRACE(c.name);
        FzFont font = LoadFont(t, c.font);
        FzObject d = FzObject::NewDict(t.Get(), 8);
        font.WriteFontDescriptor(d);
        EXPECT_EQ(d.DictGet("FontName").ToName(), c.name);
        EXPECT_EQ(d.DictGet("Flags").ToInt(), c.flags);
        EXPECT_EQ(d.DictGet("ItalicAngle").ToInt(), c.italicAngle);
        EXPECT_EQ(d.DictGet("StemV").ToInt(), c.stemV);
        // CapHeight is expected to repeat the ascent, so it is no measured height of the capitals.
        EXPECT_EQ(d.DictGet("CapHeight").ToInt(), d.DictGet("Ascent").ToInt());
        // The writer of the file took the same values from the same face.
        const FzObject file = font.GetFontDict().DictGet("DescendantFonts").ArrayGet(0).DictGet("FontDescriptor");
        // The tolerance covers rounding, since the written values are read as integers and the
        // file's as reals.
        EXPECT_NEAR(d.DictGet("Ascent").ToInt(), file.DictGet("Ascent").ToReal(), 1.0);
        EXPECT_NEAR(d.DictGet("Descent").ToInt(), file.DictGet("Descent").ToReal(), 1.0);
        const PdfRect box = d.DictGet("FontBBox").ToRect();
        const PdfRect fileBox = file.DictGet("FontBBox").ToRect();
        EXPECT_NEAR(box.x0, fileBox.x0, 1.0);
        EXPECT_NEAR(box.y1, fileBox.y1, 1.0);
    }
}

TEST(FzFontTest, EvictFromStoreMakesTheNextLoadReadTheDictionaryAgain)
{
    TestLibDoc t(CorpusFile("luaharfbuzz.pdf"));
    FzFont first = LoadFont(t, 6);
    FzFont second = LoadFont(t, 6);
    ASSERT_TRUE(first.HasLibraryFont());
    // Two loads of the same object share one library font, which is what makes the eviction below
    // observable.
    EXPECT_EQ(first.GetLibraryFont(), second.GetLibraryFont());
    first.EvictFromStore();
    FzFont third = LoadFont(t, 6);
    ASSERT_TRUE(third.HasLibraryFont());
    // The comparison of addresses is meaningful because the first handle still holds the old font,
    // so the new one cannot have been placed at the same address.
    EXPECT_NE(third.GetLibraryFont(), first.GetLibraryFont());
    // The evicted descriptor stays usable by the handles holding it.
    EXPECT_EQ(first.CharCodeToUnicode(0x24), std::vector<int32_t>{'A'});

    FzFont copy(first);
    EXPECT_EQ(copy.GetLibraryFont(), first.GetLibraryFont());
    FzFont moved(std::move(copy));
    // Moving hands the font over and leaves the source empty, in the state of a
    // default-constructed font.
    EXPECT_FALSE(copy.HasLibraryFont());
    EXPECT_EQ(moved.GetLibraryFont(), first.GetLibraryFont());
    // The target already holds a font here, so the assignment has to replace it, not just fill an
    // empty handle.
    moved = third;
    EXPECT_EQ(moved.GetLibraryFont(), third.GetLibraryFont());
}

// A CMap with a one-byte and a two-byte codespace, and a child that only adds mappings.
class FzFontCMapTest : public ::testing::Test {
protected:
    // The parent has to exist before the child, whose dictionary names it by object number. If the
    // file did not open, the assertion ends the setup and GoogleTest skips the test body.
    void SetUp() override
    {
        ASSERT_NE(t.doc(), nullptr);
        // Codes 00 to 80 map to the CID of the same number, and 8140 to 817E map to 200 and up.
        // Code 8141 would therefore be CID 201 in this map alone.
        parent = AddStream(t.Get(), "<</Type/CMap/CMapName/T-Parent>>",
                           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T-Parent def "
                           "/CMapType 1 def 2 begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange "
                           "2 begincidrange <00> <80> 0 <8140> <817E> 200 endcidrange "
                           "endcmap CMapName currentdict /CMap defineresource pop end end");
        // Declares no codespace and overrides a single code of the parent, 8141, giving it CID 58
        // in place of 201.
        child = AddStream(t.Get(), "<</Type/CMap/CMapName/T-Child/UseCMap " + Ref(parent) + ">>",
                          "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T-Child def "
                          "/CMapType 1 def 1 begincidrange <8141> <8141> 58 endcidrange "
                          "endcmap CMapName currentdict /CMap defineresource pop end end");
        // Repeats the parent's codespace, so that code 24 is one byte long and 8141 is two bytes
        // long here as well.
        toUnicode = AddStream(t.Get(), "<<>>",
                              "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T-UCS def "
                              "/CMapType 2 def 2 begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange "
                              "2 beginbfchar <24> <0041> <8141> <0057> endbfchar "
                              "endcmap CMapName currentdict /CMap defineresource pop end end");
    }

    // The encoding and the ToUnicode map are both passed by object number, so they must already be
    // streams in the document.
    FzFont Type0(const FzObject& encoding)
    {
        // The descendant is the file's embedded Times with an identity CID-to-glyph map.
        return LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type0/BaseFont/T/Encoding " + Ref(encoding) +
                                               "/DescendantFonts[204 0 R]/ToUnicode " + Ref(toUnicode) + ">>"));
    }

    // Declared before the objects taken from it: members are destroyed in reverse order, so the
    // objects go first and the document last.
    TestLibDoc t{CorpusFile("luaharfbuzz.pdf")};
    FzObject parent, child, toUnicode;
};

TEST_F(FzFontCMapTest, CodespaceByteCountsDecideTheCodeLength)
{
    FzFont font = Type0(parent);
    ASSERT_TRUE(font.HasLibraryFont());
    struct Case {
        std::vector<unsigned char> bytes;
        // Bytes consumed, as returned by DecodeCharCode. Input that matches no range still uses
        // one byte, which lets a decoding loop move on.
        int used;
        uint32_t code;
    };
    // The second case shows that a matched code leaves later bytes alone, and the third that a
    // one-byte match does not reach for the byte after it.
    const Case cases[] = {
        {{0x81, 0x40}, 2, 0x8140},
        {{0x81, 0x40, 0x41}, 2, 0x8140},
        {{0x41, 0x81}, 1, 0x41},
        {{0xFF, 0x41}, 1, 0},  // in no range
        {{0x81}, 1, 0},        // the first byte of a two-byte code only
        {{0x81, 0x20}, 1, 0},  // below the two-byte range
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the cases with code 0 prove that the output is
        // written even when nothing matched.
        uint32_t code = 99;
        EXPECT_EQ(font.DecodeCharCode(c.bytes.data(), c.bytes.data() + c.bytes.size(), &code), c.used);
        EXPECT_EQ(code, c.code);
    }
    // 0x8140 opens the second range and gets its first CID, 200, while codes in the first range
    // keep their own number.
    EXPECT_EQ(font.CharCodeToCid(0x8140), 200u);
    EXPECT_EQ(font.CharCodeToCid(0x41), 0x41u);
}

TEST_F(FzFontCMapTest, ParentCMapGivesCodespaceAndMappingsToItsChild)
{
    FzFont font = Type0(child);
    ASSERT_TRUE(font.HasLibraryFont());
    const unsigned char bytes[] = {0x81, 0x41};
    uint32_t code = 0;
    // The child has no codespace of its own, so reading these bytes as one two-byte code depends
    // on the parent's <8140> <FEFE>.
    EXPECT_EQ(font.DecodeCharCode(bytes, bytes + 2, &code), 2);
    EXPECT_EQ(code, 0x8141u);
    // The child's entry wins over the parent's range, which would give 200 + 1 = 201. The next two
    // codes are only in the parent.
    EXPECT_EQ(font.CharCodeToCid(0x8141), 58u);
    EXPECT_EQ(font.CharCodeToCid(0x8140), 200u);
    EXPECT_EQ(font.CharCodeToCid(0x24), 0x24u);

    // 'W' is CID 58 through the child's own range, 'A' CID 0x24 through the parent's. The
    // library gives a child without codespace ranges the two-byte default.
    EXPECT_EQ(font.CharCodeToUnicode(0x8141), std::vector<int32_t>{'W'});
    // In this face the capitals follow each other: A is glyph 36, so W, 22 letters on, is glyph
    // 58, the CID the child assigns.
    EXPECT_EQ(font.UnicodeToCharCode('W', &code), 2);
    EXPECT_EQ(code, 0x8141u);
    // The length is 2 although 0x24 lies in the parent's one-byte range, so it follows the child's
    // default and not the range that gave the mapping.
    EXPECT_EQ(font.UnicodeToCharCode('A', &code), 2);
    EXPECT_EQ(code, 0x24u);
    EXPECT_EQ(font.CharCodeToUnicode(0x24), std::vector<int32_t>{'A'});
}

// Simple fonts over the built-in Helvetica with their own ToUnicode or Widths.
class FzFontSimpleTest : public ::testing::Test {
protected:
    // The extra text goes straight behind the font's name, so it must consist of complete keys and
    // values, each key with its slash, or be empty.
    FzFont Helvetica(const std::string& extra)
    {
        return LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type1/BaseFont/Helvetica" + extra + ">>"));
    }
    // The font refers to the stream by object number, so the local handle need not outlive this
    // call.
    FzFont WithToUnicode(const std::string& bfchars)
    {
        FzObject cmap = AddStream(t.Get(), "<<>>", ToUnicodeCMap(bfchars));
        return Helvetica("/ToUnicode " + Ref(cmap));
    }

    TestLibDoc t;
};

TEST_F(FzFontSimpleTest, ToUnicodeZeroReadsAsQuestionMark)
{
    FzFont font = WithToUnicode("2 beginbfchar <41> <0000> <42> <00410042> endbfchar");
    ASSERT_TRUE(font.HasLibraryFont());
    // 63 is '?'. The replacement happens only in CharCodeToUnicode; LookupToUnicode hands back the
    // map's own value, 0.
    EXPECT_EQ(font.CharCodeToUnicode(0x41), std::vector<int32_t>{63});
    EXPECT_EQ(font.LookupToUnicode(0x41), std::vector<int32_t>{0});
    // One code may stand for several characters, returned in reading order.
    EXPECT_EQ(font.CharCodeToUnicode(0x42), (std::vector<int32_t>{'A', 'B'}));
    // A code the map leaves out reads as its glyph name in the standard encoding.
    EXPECT_EQ(font.CharCodeToUnicode(0x43), std::vector<int32_t>{'C'});
}

TEST_F(FzFontSimpleTest, EmptyGlyphServesOnlySpaceCharacters)
{
    uint32_t code = 0;
    // Code 32 is Helvetica's blank space glyph, claimed to show 'A' here.
    FzFont claimsA = WithToUnicode("1 beginbfchar <20> <0041> endbfchar");
    // The map has an entry for 'A', but it leads to a blank glyph, so the reverse lookup refuses
    // it and nothing can be shown.
    EXPECT_EQ(claimsA.UnicodeToCharCode('A', &code), 0);
    EXPECT_EQ(claimsA.CanShowUnicode('A'), 0);
    FzFont space = WithToUnicode("1 beginbfchar <20> <0020> endbfchar");
    EXPECT_EQ(space.UnicodeToCharCode(' ', &code), 1);
    EXPECT_EQ(code, 32u);
    EXPECT_EQ(space.CanShowUnicode(' '), 1);
    // The ideographic space U+3000 counts as a space and may use a blank glyph. The no-break space
    // U+00A0 below does not, and is refused like a letter.
    FzFont ideographic = WithToUnicode("1 beginbfchar <20> <3000> endbfchar");
    EXPECT_EQ(ideographic.UnicodeToCharCode(0x3000, &code), 1);
    FzFont nbsp = WithToUnicode("1 beginbfchar <20> <00A0> endbfchar");
    EXPECT_EQ(nbsp.UnicodeToCharCode(0xA0, &code), 0);

    // Without ToUnicode the encoding's glyph names give the values.
    FzFont plain = Helvetica("/Encoding/WinAnsiEncoding");
    EXPECT_EQ(plain.UnicodeToCharCode(' ', &code), 1);
    EXPECT_EQ(code, 32u);
    // WinAnsiEncoding has the Euro sign at 0x80, so the lookup must go through the glyph name, not
    // through equal numbers.
    EXPECT_EQ(plain.UnicodeToCharCode(0x20AC, &code), 1);
    EXPECT_EQ(code, 0x80u);
    EXPECT_EQ(plain.CharCodeToUnicode(0x80), std::vector<int32_t>{0x20AC});
}

TEST_F(FzFontSimpleTest, ZeroWidthsCannotShow)
{
    uint32_t code = 0;
    // Widths starts at FirstChar 65, so A gets 0 and B gets 600.
    FzFont zeroA = Helvetica("/Encoding/WinAnsiEncoding/FirstChar 65/LastChar 66/Widths[0 600]");
    ASSERT_TRUE(zeroA.HasLibraryFont());
    // The glyph is there, the width is not.
    EXPECT_EQ(zeroA.UnicodeToCharCode('A', &code), 1);
    // CanShowUnicode also looks at the width, which UnicodeToCharCode above did not do for a
    // visible glyph.
    EXPECT_EQ(zeroA.CanShowUnicode('A'), 0);
    EXPECT_EQ(zeroA.CanShowUnicode('B'), 1);
    int w = -1;
    zeroA.GetCharMetrics('B', &w, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, 600);
    FzFont zeroSpace = Helvetica("/Encoding/WinAnsiEncoding/FirstChar 32/LastChar 32/Widths[0]");
    // For a blank glyph the width is all there is, so a zero-width space is already refused by the
    // lookup that accepted the zero-width 'A'.
    EXPECT_EQ(zeroSpace.UnicodeToCharCode(' ', &code), 0);
    EXPECT_FALSE(zeroSpace.IsGb2312Emulated());
}

TEST_F(FzFontSimpleTest, Type1NameAndType3Kind)
{
    FzFont helvetica = Helvetica("");
    // The built-in Helvetica counts as kind 1, so it also follows the rule that such fonts report
    // the library's name.
    EXPECT_EQ(helvetica.GetLibraryFontKind(), 1);
    EXPECT_FALSE(helvetica.GetName().empty());
    EXPECT_EQ(helvetica.GetName(), helvetica.GetLibraryFontName());

    // A glyph procedure: d1 declares an advance of 1000 and the box 0 0 750 750, then a square of
    // that size is filled.
    FzObject glyph = AddStream(t.Get(), "<<>>", "1000 0 0 0 750 750 d1 0 0 750 750 re f");
    FzFont type3 = LoadFont(AddParsed(
        t.Get(), "<</Type/Font/Subtype/Type3/FontBBox[0 0 1000 1000]/FontMatrix[0.001 0 0 0.001 0 0]"
                 "/CharProcs<</a " + Ref(glyph) + ">>/Encoding<</Differences[97/a]>>/FirstChar 97/LastChar 97"
                 "/Widths[1000]>>"));
    ASSERT_TRUE(type3.HasLibraryFont());
    EXPECT_TRUE(type3.IsType3());
    EXPECT_EQ(type3.GetLibraryFontKind(), 0);
    uint32_t code = 0;
    int g = 0;
    // Glyphs of a Type 3 font are drawing procedures, so there is no face whose characters could
    // be walked or whose glyph widths could be read.
    EXPECT_FALSE(type3.GetFirstChar(&code, &g));
    EXPECT_EQ(type3.GetGlyphWidth(1), 0);
    int w = 0;
    type3.GetCharMetrics('a', &w, nullptr, nullptr, nullptr);
    // This width comes from the Widths array, and the FontMatrix of 0.001 makes 1000 units one em.
    EXPECT_EQ(w, 1000);
}

// A ToUnicode map that leaves codes out: those codes read as the encoding's glyph names say
// (in full, past the basic plane and through ligature components), as the base encoding says,
// as the CID collection's own map says, and last as the embedded face's Unicode map says.
TEST(FzFontTest, CodesTheToUnicodeMapLeavesOutStillHaveText)
{
    TestLibDoc t;
    // Takes the codespace as an argument because the simple fonts below need one-byte codes and
    // the composite ones two-byte codes. Returns the text of a reference, ready to be placed
    // behind /ToUnicode.
    auto cmap = [&](const std::string& range, const std::string& bfchars) {
        return Ref(AddStream(t.Get(), "<<>>",
                             "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T-UCS def "
                             "/CMapType 2 def 1 begincodespacerange " + range + " endcodespacerange " + bfchars +
                                 " endcmap CMapName currentdict /CMap defineresource pop end end"));
    };
    const std::string oneByte = "<00> <FF>";
    FzObject glyph = AddStream(t.Get(), "<<>>", "500 0 0 0 450 700 d1 0 0 450 700 re f");
    std::string procs, widths;
    // Codes 0 to 134 need 135 widths, matching FirstChar and LastChar below. Adding a name after
    // A.sc means raising both this limit and LastChar.
    for (int i = 0; i <= 134; ++i)
        widths += " 500";
    // All names share one procedure, since only the names matter for the text.
    for (const char* name : {"a0", "a2", "a12", "A", "fi", "ffl", "uni00E9", "u1D400", "f_f_i", "uni00660069", "A.sc"})
        procs += std::string("/") + name + " " + Ref(glyph);
    // In Differences a number sets the code and the names behind it count up, so 128 is fi, 129
    // ffl, 130 uni00E9 and so on to 134 for A.sc. ToUnicode covers code 0 alone, which leaves the
    // rest to the names.
    FzFont type3 = LoadFont(AddParsed(
        t.Get(), "<</Type/Font/Subtype/Type3/FontBBox[0 0 500 700]/FontMatrix[0.001 0 0 0.001 0 0]/CharProcs<<" +
                     procs + ">>/Encoding<</Differences[0/a0 2/a2 12/a12 65/A 128/fi/ffl/uni00E9/u1D400/f_f_i"
                     "/uni00660069/A.sc]>>/FirstChar 0/LastChar 134/Widths[" + widths + "]/ToUnicode " +
                     cmap(oneByte, "1 beginbfchar <00> <2192> endbfchar") + ">>"));
    // TeX's text-font layout over the standard encoding, Helvetica standing in for the face.
    FzFont type1 = LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding<<"
                                               "/Differences[0/Gamma 11/ff/fi]>>/ToUnicode " +
                                                   cmap(oneByte, "1 beginbfchar <54> <0054> endbfchar") + ">>"));
    // An embedded TrueType face whose Unicode map gives glyphs 1..26 the letters A..Z.
    const std::string face = fzdoctest::ReadFile(std::string(TAVRIN_CORE_TEST_DATA) + "/gsub_none.ttf");
    // Stops here if the test face could not be read, as the fonts below would then fail for a
    // reason unrelated to text lookup.
    ASSERT_FALSE(face.empty());
    FzObject file = AddStream(t.Get(), "<<>>", face);
    // Shared by both composite fonts, so they differ in nothing but their character collection.
    FzObject descriptor = AddParsed(t.Get(), "<</Type/FontDescriptor/FontName/GsubNone/Flags 4/FontBBox[0 0 1000 1000]"
                                             "/ItalicAngle 0/Ascent 800/Descent -200/CapHeight 700/StemV 80/FontFile2 " +
                                                 Ref(file) + ">>");
    // The ordering decides which fallback applies: Identity has no character map of its own and
    // leaves the face to answer, Japan1 brings one that comes before the face. Code 1 is mapped by
    // ToUnicode in both.
    auto composite = [&](const std::string& ordering) {
        FzObject cid = AddParsed(t.Get(), "<</Type/Font/Subtype/CIDFontType2/BaseFont/GsubNone/CIDSystemInfo"
                                          "<</Registry(Adobe)/Ordering(" + ordering + ")/Supplement 0>>"
                                          "/CIDToGIDMap/Identity/FontDescriptor " + Ref(descriptor) + ">>");
        return LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type0/BaseFont/GsubNone/Encoding/Identity-H"
                                           "/DescendantFonts[" + Ref(cid) + "]/ToUnicode " +
                                           cmap("<0000> <FFFF>", "1 beginbfchar <0001> <0391> endbfchar") + ">>"));
    };
    FzFont identity = composite("Identity");
    FzFont japan = composite("Japan1");
    for (const FzFont* font : {&type3, &type1, &identity, &japan})
        ASSERT_TRUE(font->HasLibraryFont());

    using V = std::vector<int32_t>;
    // An empty unicode list means that the code must have no text. Some values need care: 0xE9 in
    // the standard encoding is the slashed O, U+00D8, and in Japan1 the CIDs used here lie 31
    // below the character, so 2 is '!' (33) and 34 is 'A' (65), while glyph 2 of the face is 'B'.
    struct Case {
        const char* name;
        const FzFont* font;
        uint32_t code;
        V unicode;
    } cases[] = {
        {"the map's entry", &type3, 0, {0x2192}},
        {"custom name outside the map", &type3, 2, {}},
        {"custom name read as a number elsewhere, no control character", &type3, 12, {}},
        {"standard name", &type3, 65, {'A'}},
        {"ligature name", &type3, 128, {0xFB01}},
        {"ligature name of three letters", &type3, 129, {0xFB04}},
        {"uni name", &type3, 130, {0xE9}},
        {"u name past the basic plane", &type3, 131, {0x1D400}},
        {"ligature components", &type3, 132, {'f', 'f', 'i'}},
        {"uni name of two characters", &type3, 133, {'f', 'i'}},
        {"name with a suffix", &type3, 134, {'A'}},
        {"no name", &type3, 200, {}},
        {"code 0 of a simple font", &type1, 0, {0x393}},
        {"TeX's fi at 12", &type1, 12, {0xFB01}},
        {"the map's entry over the base encoding", &type1, 'T', {'T'}},
        {"base encoding", &type1, 'a', {'a'}},
        {"base encoding beyond ASCII", &type1, 0xE9, {0xD8}},
        {"CID font: the map's entry over the face", &identity, 1, {0x391}},
        {"CID font: the face's Unicode map", &identity, 2, {'B'}},
        {"CID font: a glyph the face maps to nothing", &identity, 30, {}},
        {"collection: the map's entry", &japan, 1, {0x391}},
        {"collection: its own map over the face", &japan, 2, {'!'}},
        {"collection: a CID past the face's letters", &japan, 34, {'A'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.unicode, c.font->CharCodeToUnicode(c.code)) << c.name;
    // A copy shares what the first lookups built and answers the same.
    const FzFont copy = identity;
    // Code 3 was not asked for before the copy was made; it is the face's third letter, C, for
    // both handles.
    EXPECT_EQ(V{'C'}, copy.CharCodeToUnicode(3));
    EXPECT_EQ(V{'C'}, identity.CharCodeToUnicode(3));
}

TEST(FzFontTest, VerticalFontMetricsAndBlankBoxes)
{
    TestLibDoc t(CorpusFile("luaharfbuzz.pdf"));
    // Identity-V is what makes this font vertical. Its descendant is the one the CMap tests use
    // with horizontal encodings.
    FzFont font = LoadFont(
        AddParsed(t.Get(), "<</Type/Font/Subtype/Type0/BaseFont/T/Encoding/Identity-V/DescendantFonts[204 0 R]"
                           "/ToUnicode 205 0 R>>"));
    ASSERT_TRUE(font.HasLibraryFont());
    EXPECT_EQ(font.GetWritingMode(), 1);
    int w = 0, va = 0, vx = 0, vy = 0;
    // The horizontal width stays 722, and the origin's x offset is half of it, 361. The advance of
    // -1000 runs downwards; it and the y offset of 880 equal the PDF defaults for vertical
    // metrics.
    font.GetCharMetrics(0x24, &w, &va, &vx, &vy);
    EXPECT_EQ(w, 722);
    EXPECT_EQ(va, -1000);
    EXPECT_EQ(vx, 361);
    EXPECT_EQ(vy, 880);
    bool empty = false;
    // The box given to a blank glyph turns with the writing mode: one em wide and reaching down to
    // -1, where the horizontal font had 0.25 by 1.
    const PdfRect space = font.GetCharBBox(3, true, &empty);
    EXPECT_TRUE(empty);
    EXPECT_FLOAT_EQ(space.x1, 1.0f);
    EXPECT_FLOAT_EQ(space.y1, -1.0f);
    EXPECT_GT(font.CidToGlyph(0x24), 0);
    uint32_t code = 0;
    EXPECT_EQ(font.UnicodeToCharCode('A', &code), 2);
    EXPECT_EQ(code, 0x24u);
    // Done while the document still exists, because the call needs its context.
    ft2gsub_clear_cache(t.ctx());
}

// Holds -1 until the hook runs, 0 if it ran without a dictionary, otherwise that dictionary's
// object number. Globals are used because the hook's signature has no argument for data of the
// test.
int g_hookDict = -1;
int g_hookCalls = 0;

// Has the signature MuPDF requires for a system font hook. The arguments are ignored, as the test
// only wants to know which dictionary is current during the call.
fz_font* RecordingSystemFont(fz_context*, const char*, int, int, int)
{
    const FzObject* dict = FzFont::GetFontDictBeingLoaded();
    g_hookDict = dict ? dict->GetObjectNumber() : 0;
    ++g_hookCalls;
    return nullptr; // the library falls back to its own fonts
}

// The substitute-font hook learns which dictionary is being loaded.
TEST(FzFontTest, SubstituteFontHookSeesTheDictionaryBeingLoaded)
{
    TestLibDoc t;
    // Must come before the font is loaded. Only the general hook is set; the other two stay null.
    fz_install_load_system_font_funcs(t.ctx(), RecordingSystemFont, nullptr, nullptr);
    g_hookCalls = 0;
    // There is no embedded font file and the name is not a built-in one, so the library has to ask
    // for a substitute.
    FzObject dict = AddParsed(t.Get(), "<</Type/Font/Subtype/TrueType/BaseFont/NoSuchFace-Bold/FontDescriptor"
                                       "<</Type/FontDescriptor/FontName/NoSuchFace-Bold/Flags 32>>>>");
    FzFont font = LoadFont(dict);
    EXPECT_TRUE(font.HasLibraryFont());
    // The library may ask more than once while it looks for a font, so only a minimum is required.
    EXPECT_GT(g_hookCalls, 0);
    EXPECT_EQ(g_hookDict, dict.GetObjectNumber());
    // The dictionary is published only during the load, and must be gone once the constructor has
    // returned.
    EXPECT_EQ(FzFont::GetFontDictBeingLoaded(), nullptr);
}

// A vertical font's glyphs go through the face's vertical forms; a horizontal one's do not.
TEST(FzFontTest, VerticalFontUsesVerticalGlyphForms)
{
    const std::string face = fzdoctest::ReadFile(std::string(TAVRIN_CORE_TEST_DATA) + "/gsub_vrt2.ttf");
    ASSERT_FALSE(face.empty());
    TestLibDoc t;
    FzObject file = AddStream(t.Get(), "<<>>", face);
    FzObject descriptor = AddParsed(t.Get(), "<</Type/FontDescriptor/FontName/GsubVrt2/Flags 4/FontBBox[0 0 1000 1000]"
                                             "/ItalicAngle 0/Ascent 800/Descent -200/CapHeight 700/StemV 80/FontFile2 " +
                                                 Ref(file) + ">>");
    const std::string cid = "<</Type/Font/Subtype/CIDFontType2/BaseFont/GsubVrt2/CIDSystemInfo<</Registry(Adobe)"
                            "/Ordering(Identity)/Supplement 0>>/CIDToGIDMap/Identity/FontDescriptor " +
                            Ref(descriptor) + ">>";
    // Both fonts use this one descendant, so any difference in their glyphs can only come from the
    // vertical or horizontal encoding.
    FzObject cidFont = AddParsed(t.Get(), cid);
    FzFont vertical = LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type0/BaseFont/GsubVrt2/Encoding/Identity-V"
                                                  "/DescendantFonts[" + Ref(cidFont) + "]>>"));
    FzFont horizontal = LoadFont(AddParsed(t.Get(), "<</Type/Font/Subtype/Type0/BaseFont/GsubVrt2/Encoding/Identity-H"
                                                    "/DescendantFonts[" + Ref(cidFont) + "]>>"));
    ASSERT_TRUE(vertical.HasLibraryFont());
    ASSERT_TRUE(horizontal.HasLibraryFont());
    EXPECT_EQ(vertical.GetWritingMode(), 1);
    // The identity map turns CID 3 into glyph 3, which the vertical font then replaces with 5, and
    // likewise 10 with 30. Glyph 1 has no vertical form and stays as it is.
    EXPECT_EQ(vertical.CidToGlyph(3), 5);
    EXPECT_EQ(vertical.CidToGlyph(10), 30);
    EXPECT_EQ(vertical.CidToGlyph(1), 1);
    EXPECT_EQ(horizontal.CidToGlyph(3), 3);
    EXPECT_EQ(horizontal.CidToGlyph(10), 10);
    // The vertical lookups above may have filled the cache, so it is emptied while the context is
    // still there.
    ft2gsub_clear_cache(t.ctx());
}

} // namespace
