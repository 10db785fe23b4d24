/*
 * Checks the steps from a font named in a document to a face of the machine. A recording provider
 * answers nothing and so shows the full series of questions the service asks; made-up font
 * dictionaries show which of them lead to a request and with what style. Other tests cover the
 * choice of font and encoding for a code point, and the glyph names of its block. The last test
 * loads fonts of a real PDF through the hook, which is installed on a document before its fonts
 * are built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzFont.h"
#include "fz/FzSystemFontLoader.h"
#include "resources/PdfFont.h"
#include "resources/PdfFontService.h"

using namespace folvane;

namespace {

// Records the questions the service asks and answers none.
class RecordingProvider : public PdfFontService::PlatformFontProvider {
public:
    // Refusing each name makes the service go on to its next guess, so the list holds the names in
    // the order tried.
    bool FindFontFile(const std::string& name, PdfFontFileInfo*) override
    {
        lookups.push_back(name);
        return false;
    }
    // Keeps only the last question, and only its weight, slant and code page. The weight starts at
    // -1, so a test can tell when the question was never asked.
    bool FindSubstituteFont(int w, bool i, bool, bool, bool, uint16_t cp, PdfFontFileInfo*) override
    {
        weight = w;
        italic = i;
        codePage = cp;
        return false;
    }

    std::vector<std::string> lookups;
    int weight = -1;
    bool italic = false;
    uint16_t codePage = 0;
};

TEST(PdfFontService, FindSystemFontSplitsNamesIntoFamilyAndStyle)
{
    struct Case {
        const char* name;
        bool forceBold;
        bool stripAt;
        std::vector<std::string> lookups;
        int weight;
        bool italic;
    };
    // A prefix of six capitals goes, unless nothing follows it; one in lower case stays. The full
    // name is tried first, then the family if a style word was split off: "Arial-BoldMT", then
    // "Arial". Narrow is no style word and gives one lookup. One source of bold makes 700; two,
    // such as a style word and forceBold, or Bold twice, make 900. Spaces are removed, except in
    // the name whose leading @ was stripped.
    const Case cases[] = {
        {"ABCDEF+Arial,Bold", false, false, {"Arial,Bold", "Arial"}, 700, false},
        {"ABCDEF+", false, false, {"ABCDEF+"}, 400, false},
        {"abcdef+Arial", false, false, {"abcdef+Arial"}, 400, false},
        {"Arial-BoldMT", false, false, {"Arial-BoldMT", "Arial"}, 700, false},
        {"Helvetica-Narrow", false, false, {"Helvetica-Narrow"}, 400, false},
        {"Arial,Italic", false, false, {"Arial,Italic", "Arial"}, 400, true},
        {"Arial,BoldItalic", true, false, {"Arial,BoldItalic", "Arial"}, 900, true},
        {"ArialBold", false, false, {"ArialBold", "Arial"}, 700, false},
        {"TimesBold,Bold", false, false, {"TimesBold,Bold", "Times"}, 900, false},
        {"Arial,Regular", true, false, {"Arial,Regular", "Arial"}, 700, false},
        {"@MS Mincho", false, true, {"MS Mincho"}, 400, false},
        {"@MS Mincho", false, false, {"@MSMincho"}, 400, false},
        {"Times New Roman", false, true, {"TimesNewRoman"}, 400, false},
    };
    for (const Case& c : cases) {
        RecordingProvider provider;
        PdfSubstituteFontStyle style;
        // Zero leaves the weight open; a name with nothing bold about it then ends up at 400.
        style.weight = 0;
        style.forceBold = c.forceBold;
        PdfFontFileInfo info;
        EXPECT_FALSE(PdfFontService::FindSystemFontWith(&provider, c.name, style, c.stripAt, 936, &info));
        EXPECT_EQ(provider.lookups, c.lookups) << c.name;
        EXPECT_EQ(provider.weight, c.weight) << c.name;
        EXPECT_EQ(provider.italic, c.italic) << c.name;
        EXPECT_EQ(provider.codePage, 936) << c.name;
    }
    PdfFontFileInfo info;
    EXPECT_FALSE(PdfFontService::FindSystemFontWith(nullptr, "Arial", PdfSubstituteFontStyle(), false, 0, &info));
}

// The flag says where to look: true matches at the end of the name, false at its start. BoldItalic
// is found before Italic, though both end "ArialBoldItalic", and at the start further letters may
// follow the word, as in "Regularish".
TEST(PdfFontService, MatchStyleNameTakesTheFirstWordOfTheTable)
{
    EXPECT_STREQ(PdfFontService::MatchStyleName("ArialBoldItalic", true)->word, "BoldItalic");
    EXPECT_STREQ(PdfFontService::MatchStyleName("BoldMT", false)->word, "Bold");
    EXPECT_STREQ(PdfFontService::MatchStyleName("Regular", false)->word, "Regular");
    EXPECT_STREQ(PdfFontService::MatchStyleName("Regularish", false)->word, "Regular");
    EXPECT_EQ(PdfFontService::MatchStyleName("Bol", true), nullptr);
    EXPECT_EQ(PdfFontService::MatchStyleName("Narrow", false), nullptr);
}

// What the substitute-font hook asks for, from font dictionaries as documents write them.
TEST(PdfFontService, SubstituteRequestReadsTheFontDictionary)
{
    TestLibDoc t;
    // Shared by the cases because the slant depends on CapHeight as well: with it, an ItalicAngle
    // of -12 gives italic; without it the same angle does not.
    const std::string metrics = "/Ascent 700/Descent -200/CapHeight 700";
    struct Case {
        std::string dict;
        // Set by the test, as the dictionaries name no character collection: 0 leads to code page
        // 950, 2 to 932 and 3 to 949, while -1 means none and gives 0.
        int collection;
        bool accepted;
        int weight;
        bool italic;
        bool forceBold;
        bool fixedPitch;
        bool stripAt;
        int codePage;
    };
    // StemV 160 gives weight 700 and 100 gives 400. A FontWeight of 300 is taken as it is, but 950
    // ends up as 400. Flags 262177 is 262144 + 32 + 1: force bold, nonsymbolic and fixed pitch.
    // The @ is to be stripped for the TrueType and CIDFontType2 cases. A subset prefix or a style
    // does not hide a standard font: "ABCDEF+Times-Roman" and "Symbol,Bold" are refused like plain
    // Helvetica.
    const Case cases[] = {
        {"<</Subtype/TrueType/BaseFont/Foo/FontDescriptor<</Flags 32/ItalicAngle 0/StemV 160" + metrics + ">>>>", -1,
         true, 700, false, false, false, true, 0},
        {"<</Subtype/Type1/BaseFont/Foo/FontDescriptor<</Flags 32/ItalicAngle 0/StemV 100" + metrics + ">>>>", -1,
         true, 400, false, false, false, false, 0},
        {"<</Subtype/Type1/BaseFont/Foo/FontDescriptor<</ItalicAngle -12/StemV 80/FontWeight 950" + metrics + ">>>>",
         -1, true, 400, true, false, false, false, 0},
        {"<</Subtype/Type1/BaseFont/Foo/FontDescriptor<</Flags 262177/ItalicAngle 0/StemV 80/FontWeight 300" +
             metrics + ">>>>",
         -1, true, 300, false, true, true, false, 0},
        // Without CapHeight the weight stays 400, whatever FontWeight says.
        {"<</Subtype/Type1/BaseFont/Foo/FontDescriptor<</ItalicAngle -12/StemV 80/FontWeight 700/Ascent 700"
         "/Descent -200>>>>",
         -1, true, 400, false, false, false, false, 0},
        {"<</Subtype/Type0/BaseFont/Foo/DescendantFonts[<</Subtype/CIDFontType2/FontDescriptor<</Flags 4>>>>]>>", 2,
         true, 400, false, false, false, true, 932},
        {"<</Subtype/Type0/BaseFont/Foo/DescendantFonts[<</Subtype/CIDFontType0/FontDescriptor<</Flags 4>>>>]>>", 3,
         true, 400, false, false, false, false, 949},
        {"<</BaseFont/Foo>>", 0, true, 400, false, false, false, false, 950},
        {"<</Subtype/Type3/BaseFont/Foo>>", -1, false, 0, false, false, false, false, 0},
        // The standard fonts keep the library's exact copies.
        {"<</Subtype/Type1/BaseFont/Helvetica>>", -1, false, 0, false, false, false, false, 0},
        {"<</Subtype/TrueType/BaseFont/ABCDEF+Times-Roman>>", -1, false, 0, false, false, false, false, 0},
        {"<</Subtype/Type1/BaseFont/Symbol,Bold>>", -1, false, 0, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        FzObject dict = ParseTestObject(t.Get(), c.dict);
        ASSERT_FALSE(dict.IsEmpty()) << c.dict;
        FzSystemFontLoader::FontFacts facts = FzSystemFontLoader::ReadFontFacts(dict);
        facts.collection = c.collection;
        PdfSubstituteFontStyle style;
        bool stripAt = false;
        // Starts at a value no case expects, so an output left unwritten is noticed, above all
        // where 0 is expected.
        uint16_t codePage = 1;
        ASSERT_EQ(PdfFontService::SubstituteRequest(facts, &style, &stripAt, &codePage), c.accepted) << c.dict;
        if (!c.accepted)
            continue;
        EXPECT_EQ(style.weight, c.weight) << c.dict;
        EXPECT_EQ(style.italic, c.italic) << c.dict;
        EXPECT_EQ(style.forceBold, c.forceBold) << c.dict;
        EXPECT_EQ(style.fixedPitch, c.fixedPitch) << c.dict;
        EXPECT_EQ(stripAt, c.stripAt) << c.dict;
        EXPECT_EQ(codePage, c.codePage) << c.dict;
    }
    // A font the library loads on its own: its own reading of the style counts.
    FzSystemFontLoader::FontFacts facts;
    // These facts are filled in by hand, not read from a dictionary. Here bold must turn into
    // forceBold, and both outputs start at wrong values so that clearing them shows.
    facts.name = "Foo";
    facts.bold = true;
    facts.serif = true;
    PdfSubstituteFontStyle style;
    bool stripAt = true;
    uint16_t codePage = 1;
    ASSERT_TRUE(PdfFontService::SubstituteRequest(facts, &style, &stripAt, &codePage));
    EXPECT_TRUE(style.forceBold);
    EXPECT_TRUE(style.serif);
    EXPECT_FALSE(stripAt);
    EXPECT_EQ(codePage, 0);
}

TEST(PdfFontService, ChooseFontForCodePoint)
{
    struct Case {
        uint32_t codePoint;
        bool cid;
        const char* font;
        const char* encoding;
        int32_t block; // first code point of the glyph block, 0 for none
        const char* ordering;
    };
    // 0x0152 is one of the WinAnsi extras and needs no glyph block, but its neighbour 0x0151 needs
    // block 0x0100. Block 0x0400 ends before index 0x60, so 0x0470, unlike 0x0416, goes to SimSun;
    // 0x0700, just past 0x06FF, does the same. Kana is recognised above 0xFFFF too, as 0x1B001
    // shows.
    const Case cases[] = {
        {0x0041, false, "Courier", "WinAnsiEncoding", 0, ""},
        {0x00E9, false, "Courier", "WinAnsiEncoding", 0, ""},
        {0x20AC, false, "Courier", "WinAnsiEncoding", 0, ""},
        {0x2122, false, "Courier", "WinAnsiEncoding", 0, ""},
        {0x0152, false, "Courier", "WinAnsiEncoding", 0, ""},
        {0x0151, false, "Courier", "WinAnsiEncoding", 0x0100, ""},
        {0x0416, false, "Courier", "WinAnsiEncoding", 0x0400, ""},
        {0x06FF, false, "Courier", "WinAnsiEncoding", 0x0680, ""},
        {0x0E01, false, "Tahoma", "WinAnsiEncoding", 0x0E00, ""},
        {0xAC00, true, "Gulim", "UniKS-UTF16-H", 0, "Korea1"},
        {0x3131, true, "Gulim", "UniKS-UTF16-H", 0, "Korea1"},
        {0x3042, true, "MS-Mincho", "UniJIS-UTF16-H", 0, "Japan1"},
        {0x1B001, true, "MS-Mincho", "UniJIS-UTF16-H", 0, "Japan1"},
        {0x4E2D, true, "SimSun", "UniGB-UCS2-H", 0, "GB1"},
        {0x0470, true, "SimSun", "UniGB-UCS2-H", 0, "GB1"},
        {0x0700, true, "SimSun", "UniGB-UCS2-H", 0, "GB1"},
    };
    for (const Case& c : cases) {
        PdfFontEntry entry;
        // A leftover name must be replaced, since the function fills an entry the caller hands in.
        entry.fontName = "stale";
        PdfFontService::ChooseFontForCodePoint(c.codePoint, &entry);
        EXPECT_EQ(entry.cid, c.cid) << std::hex << c.codePoint;
        EXPECT_EQ(entry.fontName, c.font) << std::hex << c.codePoint;
        EXPECT_EQ(entry.encoding, c.encoding) << std::hex << c.codePoint;
        EXPECT_EQ(entry.glyphBlock ? entry.glyphBlock->first : 0, c.block) << std::hex << c.codePoint;
        EXPECT_EQ(entry.ordering, c.ordering) << std::hex << c.codePoint;
    }
    PdfFontEntry korean;
    PdfFontService::ChooseFontForCodePoint(0xAC00, &korean);
    EXPECT_EQ(korean.registry, "Adobe");
    EXPECT_EQ(korean.supplement, 2);
    EXPECT_EQ(korean.cidRanges, (std::vector<std::pair<int32_t, int32_t>>{{1, 95}}));
    PdfFontEntry japanese;
    PdfFontService::ChooseFontForCodePoint(0x3042, &japanese);
    EXPECT_EQ(japanese.supplement, 7);
    EXPECT_EQ(japanese.cidRanges, (std::vector<std::pair<int32_t, int32_t>>{{1, 97}}));
    PdfFontEntry chinese;
    PdfFontService::ChooseFontForCodePoint(0x4E2D, &chinese);
    EXPECT_EQ(chinese.cidRanges, (std::vector<std::pair<int32_t, int32_t>>{{1, 95}, {814, 939}, {7712, 7716}}));

    int extras = 0;
    // Windows-1252 gives characters to 27 of the 32 codes from 0x80 to 0x9F. Counting over all
    // 16-bit code points catches an entry added or lost, but not one exchanged for another.
    for (uint32_t c = 0; c < 0x10000; ++c)
        extras += PdfFontService::IsWinAnsiExtraCodePoint(c) ? 1 : 0;
    EXPECT_EQ(extras, 27);
}

// Find takes the first code point of a block, and GlyphName an index counted from it: Abreve is
// 0x0102, index 2, and Acyrillic 0x0410, index 16. A position without a name gives .notdef, not
// null.
TEST(PdfFontService, GlyphBlocksNameTheAdobeGlyphs)
{
    const PdfGlyphBlock* latin = PdfGlyphBlock::Find(0x0100);
    ASSERT_NE(latin, nullptr);
    EXPECT_STREQ(latin->GlyphName(0), "Amacron");
    EXPECT_STREQ(latin->GlyphName(1), "amacron");
    EXPECT_STREQ(latin->GlyphName(2), "Abreve");
    const PdfGlyphBlock* cyrillic = PdfGlyphBlock::Find(0x0400);
    ASSERT_NE(cyrillic, nullptr);
    EXPECT_STREQ(cyrillic->GlyphName(0), ".notdef");
    EXPECT_STREQ(cyrillic->GlyphName(1), "Iocyrillic");
    EXPECT_STREQ(cyrillic->GlyphName(16), "Acyrillic");
    EXPECT_STREQ(cyrillic->GlyphName(0x60), ".notdef"); // past the end of the block
    const PdfGlyphBlock* thai = PdfGlyphBlock::Find(0x0E00);
    ASSERT_NE(thai, nullptr);
    EXPECT_STREQ(thai->GlyphName(0), ".notdef");
    EXPECT_STREQ(thai->GlyphName(1), "kokaithai");
    EXPECT_STREQ(thai->GlyphName(2), "khokhaithai");
    EXPECT_EQ(PdfGlyphBlock::Find(0x0500), nullptr);
}

// Non-embedded fonts of a page load through the hook as faces of the machine (the Debian fonts
// install-deps.sh installs for the tests).
TEST(PdfFontService, NonEmbeddedFontsLoadDebianFaces)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("fonts.pdf");
    const std::string descriptor = "<</Type/FontDescriptor/FontName/Arial/Flags 32/ItalicAngle 0/Ascent 905"
                                   "/Descent -212/CapHeight 716/StemV 80/FontBBox[-665 -325 2000 1040]>>";
    // Object numbers follow the place in this list, from 1: the descriptor is 5, "Arial,Bold" 6,
    // the force-bold Arial 7, SimSun 8 with its descendant 9, Helvetica 10 and Gulim 11. An object
    // put in the middle shifts the references and the load calls below. No font has an embedded
    // file, so each face has to come from outside the document.
    ASSERT_TRUE(fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<</Type/Catalog/Pages 2 0 R>>",
                  "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                  "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>",
                  "<</Type/Font/Subtype/TrueType/BaseFont/Arial/Encoding/WinAnsiEncoding/FontDescriptor 5 0 R>>",
                  descriptor,
                  "<</Type/Font/Subtype/TrueType/BaseFont/Arial,Bold/Encoding/WinAnsiEncoding/FontDescriptor "
                  "<</Type/FontDescriptor/Flags 262176/ItalicAngle 0>>>>",
                  "<</Type/Font/Subtype/TrueType/BaseFont/Arial/Encoding/WinAnsiEncoding/FontDescriptor "
                  "<</Type/FontDescriptor/Flags 262176/ItalicAngle 0>>>>",
                  "<</Type/Font/Subtype/Type0/BaseFont/SimSun/Encoding/UniGB-UCS2-H/DescendantFonts[9 0 R]>>",
                  "<</Type/Font/Subtype/CIDFontType2/BaseFont/SimSun/CIDSystemInfo<</Registry(Adobe)/Ordering(GB1)"
                  "/Supplement 2>>/FontDescriptor<</Type/FontDescriptor/Flags 6/ItalicAngle 0>>>>",
                  "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>",
                  "<</Type/Font/Subtype/Type0/BaseFont/Gulim/Encoding/UniKS-UCS2-H/DescendantFonts[<</Type/Font"
                  "/Subtype/CIDFontType2/BaseFont/Gulim/CIDSystemInfo<</Registry(Adobe)/Ordering(Korea1)"
                  "/Supplement 2>>/FontDescriptor<</Type/FontDescriptor/Flags 4>>>>]>>",
              })));
    PdfFontService::Instance().Initialize({});
    TestLibDoc t(path);
    ASSERT_NE(t.doc(), nullptr);
    // Comes before the first load, so that the hook is there when a font is built. The second
    // document gets a call of its own.
    InstallSubstituteFontLoader(t.Get());
    auto load = [&](int number) { return PdfFont(FzFont(FzObject::LoadObject(t.Get(), number, 0), FzObject(), "F")); };

    PdfFont arial = load(4);
    ASSERT_TRUE(arial.IsLoaded());
    EXPECT_EQ(arial.GetLibraryFontName(), "Liberation Sans");
    // No Widths: the face's own advances, 1366 and 455 of 2048 units, cut to thousandths (the
    // library's built-in face, of 1000 units, would give 667 and 222).
    EXPECT_EQ(arial.GetCharMetrics('A').width, 666);
    // 1366 * 1000 / 2048 is 666.99, cut to 666; 455 gives 222.17. Only A tells the two faces
    // apart, as i comes to 222 in both.
    EXPECT_EQ(arial.GetCharMetrics('i').width, 222);
    EXPECT_FALSE(arial.IsSyntheticBold());

    PdfFont arialBold = load(6);
    EXPECT_EQ(arialBold.GetLibraryFontName(), "Liberation Sans Bold");
    EXPECT_FALSE(arialBold.IsSyntheticBold());
    // 277 and not the regular face's 222, so the width is read from the bold face that was found.
    EXPECT_EQ(arialBold.GetCharMetrics('i').width, 277);
    // Force bold on a name without style: the regular face, emboldened.
    PdfFont forcedBold = load(7);
    EXPECT_EQ(forcedBold.GetLibraryFontName(), "Liberation Sans");
    EXPECT_TRUE(forcedBold.IsSyntheticBold());

    PdfFont simsun = load(8);
    EXPECT_EQ(simsun.GetLibraryFontName(), "Noto Serif CJK SC");
    uint32_t code = 0;
    // UniGB-UCS2-H uses two-byte codes equal to the UCS-2 value, so the result is 2 and the code
    // is the code point itself.
    EXPECT_EQ(simsun.UnicodeToCharCode(0x4E2D, &code), 2);
    EXPECT_EQ(code, 0x4E2Du);

    // The library keeps its exact copy of a standard font.
    EXPECT_EQ(load(10).GetLibraryFontName(), "Helvetica");
    EXPECT_EQ(load(11).GetLibraryFontName(), "Noto Sans CJK KR");

    // A second document showing the same faces reads no file again.
    const size_t shared = FzSystemFontLoader::GetSharedFontBytes();
    EXPECT_GT(shared, 20u << 20);
    // The first document and its fonts are still alive here, so this checks sharing between open
    // documents, not what is kept after one closes.
    TestLibDoc second(path);
    InstallSubstituteFontLoader(second.Get());
    PdfFont again(FzFont(FzObject::LoadObject(second.Get(), 8, 0), FzObject(), "F"));
    EXPECT_EQ(again.GetLibraryFontName(), "Noto Serif CJK SC");
    EXPECT_EQ(PdfFont(FzFont(FzObject::LoadObject(second.Get(), 4, 0), FzObject(), "F")).GetCharMetrics('A').width, 666);
    EXPECT_EQ(FzSystemFontLoader::GetSharedFontBytes(), shared);
}

} // namespace
