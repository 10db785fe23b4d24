/*
 * Checks PdfFont, which wraps an FzFont built from a font dictionary: its type codes, names,
 * writing mode, identity, and the mapping between character codes, Unicode and glyph metrics. The
 * tests write dictionaries as PDF text, turn them into numbered or inline objects of the fixture's
 * document, and build the fonts from those. Which of the two is used matters, because identity
 * looks at object numbers first. The same queries are put to empty and loaded fonts, so the
 * neutral answers are pinned as well as the real ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfPageTestSupport.h"
#include "resources/PdfFont.h"

using namespace folvane;
using pagetest::Add;
using pagetest::Parse;

namespace {

class PdfFontTest : public ::testing::Test {
protected:
    // With indirect left at true, each call adds a new object to the document, so two calls with
    // the same text give fonts that do not count as the same. Passing false keeps the dictionary
    // inline.
    PdfFont Load(const char* dict, const char* name = "F1", bool indirect = true)
    {
        FzObject d = indirect ? Add(t, dict) : Parse(t, dict);
        return PdfFont(FzFont(d, FzObject(), name));
    }

    // A Type 3 font dictionary with one glyph procedure, with or without its Subtype.
    std::string Type3Dict(bool withSubtype)
    {
        // A PDF stream has to be an indirect object, so the glyph procedure is added first and its
        // object number is then spliced into CharProcs as a reference.
        FzObject glyph = pagetest::AddStream(t, "<<>>", "1000 0 0 0 750 750 d1 0 0 750 750 re f");
        // Differences puts glyph a at code 97, and FirstChar, LastChar and the single entry of
        // Widths cover just that code, so these parts must change together.
        return std::string("<</Type/Font") + (withSubtype ? "/Subtype/Type3" : "") +
               "/FontBBox[0 0 1000 1000]/FontMatrix[0.001 0 0 0.001 0 0]/CharProcs<</a " +
               std::to_string(glyph.GetObjectNumber()) +
               " 0 R>>/Encoding<</Differences[97/a]>>/FirstChar 97/LastChar 97/Widths[1000]>>";
    }

    // gtest builds a new fixture for each test, so object numbers never carry over. The fonts are
    // locals of the test bodies and are destroyed before this document.
    TestLibDoc t;
};

TEST_F(PdfFontTest, EmptyFontAnswersNeutralValues)
{
    PdfFont font;
    EXPECT_EQ(font.GetFontType(), 0);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_FALSE(font.IsVertical());
    EXPECT_EQ(font.GetName(), "");
    EXPECT_EQ(font.GetLibraryFontName(), "");
    EXPECT_EQ(font.GetResourceName(), "");
    EXPECT_TRUE(font.GetDictionary().IsEmpty());
    // The neutral kind is 2, not 0; a loaded Helvetica with PostScript outlines gives 1 further
    // down.
    EXPECT_EQ(font.GetLibraryFontKind(), 2);
    const PdfRect box = font.GetBBox();
    EXPECT_EQ(box.x0 + box.y0 + box.x1 + box.y1, 0);
    EXPECT_TRUE(font.CharCodeToUnicode(65).empty());
    uint32_t code = 7;
    EXPECT_EQ(font.UnicodeToCharCode('A', &code), 0);
    const unsigned char bytes[1] = {65};
    // An empty font consumes 0 bytes, whereas a loaded one answers 1 even for an empty range, as
    // the last test shows.
    EXPECT_EQ(font.DecodeCharCode(bytes, bytes + 1, &code), 0);
    EXPECT_EQ(font.GetCharMetrics(65).width, 0);
    bool blank = false;
    EXPECT_EQ(font.GetCharBBox(65, true, &blank).x1, 0);
    // Two empty fonts are not the same font, although their names and dictionaries agree.
    EXPECT_FALSE(PdfFont::IsSameFont(font, PdfFont()));
}

TEST_F(PdfFontTest, FontTypeCodes)
{
    // The table below keeps raw pointers from c_str(), so both strings need names that live until
    // the loop ends; a temporary would leave the pointers dangling.
    const std::string type3 = Type3Dict(true);
    const std::string noSubtype = Type3Dict(false);
    struct Case {
        const char* label;
        const char* dict;
        int type;
        bool loaded;
    };
    // Type and loaded state are independent. DescendantFonts 12 is no array, so that font fails to
    // load and still gets code 6, while an unknown Subtype loads and gets 0. Without a Subtype,
    // the presence of CharProcs is enough for code 3.
    const std::vector<Case> cases = {
        {"Type1", "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>", 1, true},
        {"MMType1", "<</Type/Font/Subtype/MMType1/BaseFont/Times-Roman>>", 2, true},
        {"Type3", type3.c_str(), 3, true},
        {"TrueType", "<</Type/Font/Subtype/TrueType/BaseFont/Arial>>", 4, true},
        {"Type0 with PostScript outlines",
         "<</Type/Font/Subtype/Type0/BaseFont/Helvetica/Encoding/Identity-H/DescendantFonts[<</Type/Font"
         "/Subtype/CIDFontType0/BaseFont/Helvetica/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)"
         "/Supplement 0>>/FontDescriptor<</Type/FontDescriptor/FontName/Helvetica/Flags 32>>>>]>>",
         5, true},
        {"Type0 not loadable", "<</Type/Font/Subtype/Type0/BaseFont/X/DescendantFonts 12>>", 6, false},
        {"no Subtype, glyph procedures", noSubtype.c_str(), 3, true},
        {"other Subtype", "<</Type/Font/Subtype/OpenType/BaseFont/Helvetica>>", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PdfFont font = Load(c.dict);
        EXPECT_EQ(font.IsLoaded(), c.loaded);
        EXPECT_EQ(font.GetFontType(), c.type);
    }
}

TEST_F(PdfFontTest, WritingModeAndNames)
{
    // Identity-V is the vertical counterpart of Identity-H, and that entry alone makes this font
    // vertical.
    PdfFont vertical = Load("<</Type/Font/Subtype/Type0/BaseFont/Helvetica/Encoding/Identity-V/DescendantFonts["
                            "<</Type/Font/Subtype/CIDFontType0/BaseFont/Helvetica/CIDSystemInfo<</Registry(Adobe)"
                            "/Ordering(Identity)/Supplement 0>>/FontDescriptor<</Type/FontDescriptor"
                            "/FontName/Helvetica/Flags 32>>>>]>>");
    ASSERT_TRUE(vertical.IsLoaded());
    EXPECT_TRUE(vertical.IsVertical());

    PdfFont helvetica = Load("<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>", "F7");
    ASSERT_TRUE(helvetica.IsLoaded());
    EXPECT_FALSE(helvetica.IsVertical());
    EXPECT_EQ(helvetica.GetResourceName(), "F7");
    EXPECT_FALSE(helvetica.GetLibraryFontName().empty());
    // PostScript-flavoured outlines take their display name from the library font.
    ASSERT_EQ(helvetica.GetLibraryFontKind(), 1);
    EXPECT_EQ(helvetica.GetName(), helvetica.GetLibraryFontName());
    EXPECT_EQ(helvetica.GetDictionary().DictGet("BaseFont").ToName(), "Helvetica");
}

TEST_F(PdfFontTest, IdentityFollowsObjectNumbersThenNamesThenLibraryFont)
{
    // Fonts a and b share one object number, so their different resource names do not matter. The
    // font called other has the same text and even the name of a, but its own object number, and
    // that decides.
    FzObject indirect = Add(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    PdfFont a(FzFont(indirect, FzObject(), "A"));
    PdfFont b(FzFont(indirect, FzObject(), "B"));
    PdfFont other = Load("<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>", "A");
    EXPECT_TRUE(PdfFont::IsSameFont(a, b));
    EXPECT_FALSE(PdfFont::IsSameFont(a, other));

    // Two inline dictionaries: different names mean different fonts; without names the loaded
    // library font decides.
    FzObject inlineDict = Parse(t, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>");
    PdfFont x(FzFont(inlineDict, FzObject(), "X"));
    PdfFont y(FzFont(inlineDict, FzObject(), "Y"));
    // If the library fonts differed, x and y would be unequal anyway and the check on names would
    // prove nothing.
    ASSERT_EQ(x.GetLibraryFont(), y.GetLibraryFont());
    EXPECT_FALSE(PdfFont::IsSameFont(x, y));
    PdfFont unnamed1(FzFont(inlineDict, FzObject(), ""));
    PdfFont unnamed2(FzFont(inlineDict, FzObject(), ""));
    EXPECT_TRUE(PdfFont::IsSameFont(unnamed1, unnamed2));
    // One side has no name, so names cannot decide and the shared library font does.
    EXPECT_TRUE(PdfFont::IsSameFont(unnamed1, x));

    PdfFont copy(x);
    EXPECT_TRUE(PdfFont::IsSameFont(copy, x));
    PdfFont assigned;
    assigned = a;
    EXPECT_TRUE(PdfFont::IsSameFont(assigned, a));
    // Moving empties the source, so reading assigned afterwards is deliberate here.
    PdfFont moved(std::move(assigned));
    EXPECT_TRUE(moved.IsLoaded());
    EXPECT_FALSE(assigned.IsLoaded());
}

TEST_F(PdfFontTest, SimpleFontCodesAndUnicode)
{
    PdfFont font = Load("<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
    ASSERT_TRUE(font.IsLoaded());
    uint32_t code = 0;
    // The result is 1 when the encoding has a code for the character and 0 when it has none, as
    // for the ideograph 0x4E2D below.
    EXPECT_EQ(font.UnicodeToCharCode('A', &code), 1);
    EXPECT_EQ(code, 65u);
    EXPECT_EQ(font.UnicodeToCharCode(0x20AC, &code), 1);   // the euro sign is code 128 in WinAnsi
    EXPECT_EQ(code, 128u);
    EXPECT_EQ(font.UnicodeToCharCode(' ', &code), 1);       // blank glyph, but it advances
    EXPECT_EQ(code, 32u);
    EXPECT_EQ(font.UnicodeToCharCode(0x4E2D, &code), 0);

    EXPECT_EQ(font.CharCodeToUnicode(65), std::vector<int32_t>{65});
    EXPECT_EQ(font.CharCodeToUnicode(128), std::vector<int32_t>{0x20AC});

    const PdfCharMetrics m = font.GetCharMetrics(65);
    // Widths are in thousandths of the font size, while boxes use the font size as 1: the space
    // advances 278, which appears below as 0.278.
    EXPECT_EQ(m.width, 667);
    bool blank = false;
    PdfRect a = font.GetCharBBox(65, false, &blank);
    EXPECT_FALSE(blank);
    EXPECT_GT(a.x1, a.x0);
    // A space has no outline to measure, so the box takes its right edge from the advance and its
    // top is 1.
    PdfRect space = font.GetCharBBox(32, true, &blank);
    EXPECT_TRUE(blank);
    EXPECT_NEAR(space.x1, 0.278, 0.001);
    EXPECT_EQ(space.y1, 1);

    const unsigned char bytes[2] = {0x41, 0x42};
    EXPECT_EQ(font.DecodeCharCode(bytes, bytes + 2, &code), 1);
    EXPECT_EQ(code, 0x41u);
}

TEST_F(PdfFontTest, TwoByteCodesDecodeThroughTheCodespace)
{
    PdfFont font = Load("<</Type/Font/Subtype/Type0/BaseFont/Helvetica/Encoding/Identity-H/DescendantFonts["
                        "<</Type/Font/Subtype/CIDFontType0/BaseFont/Helvetica/CIDSystemInfo<</Registry(Adobe)"
                        "/Ordering(Identity)/Supplement 0>>/FontDescriptor<</Type/FontDescriptor"
                        "/FontName/Helvetica/Flags 32>>>>]>>");
    ASSERT_TRUE(font.IsLoaded());
    uint32_t code = 99;
    const unsigned char two[2] = {0x01, 0x02};
    // The bytes combine high byte first: 0x01 * 256 + 0x02 = 0x0102.
    EXPECT_EQ(font.DecodeCharCode(two, two + 2, &code), 2);
    EXPECT_EQ(code, 0x0102u);
    // One byte left over: no one-byte range, so code 0 and one byte.
    EXPECT_EQ(font.DecodeCharCode(two, two + 1, &code), 1);
    // The call before left 0x0102 in code, so the 0 shows that it was really written.
    EXPECT_EQ(code, 0u);
    // Even an empty range answers 1, so a loop that steps by the result must test for the end
    // before each call or it would run past the buffer.
    EXPECT_EQ(font.DecodeCharCode(two, two, &code), 1);
}

} // namespace
