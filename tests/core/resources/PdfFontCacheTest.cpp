// The document's font cache: the three kinds of font dictionary it creates for new text, their
// reuse, the deletion of a requested font that cannot show the code point, and the W arrays.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "PdfPageTestSupport.h"
#include "resources/PdfFontCache.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfFontLook.h"
#include "resources/PdfFontService.h"

using namespace folvane;
using pagetest::PrintOf;

namespace {

// A document whose fonts come from the machine, as in the engine after initialisation.
class PdfFontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfFontService::Instance().Initialize({});
        InstallSubstituteFontLoader(t.Get());
    }

    // The stored dictionary, read back from the document by its number.
    FzObject Stored(const PdfFontEntry& entry) const
    {
        return FzObject::LoadObject(t.Get(), entry.dictionary.GetObjectNumber(), 0);
    }

    // The number the next new object of the document gets.
    int NextObjectNumber() const
    {
        FzObject probe = FzObject::AddObject(t.Get(), FzObject::NewInt(t.Get(), 0));
        const int number = probe.GetObjectNumber();
        FzObject::DeleteObject(t.Get(), number);
        return number + 1;
    }

    TestLibDoc t;
    PdfFontCache cache{t.Get()};
};

// Advance of a code point in a face file, in thousandths of the em, read with FreeType alone.
int FaceAdvance(const std::string& path, int faceIndex, uint32_t codePoint)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return -1;
    int width = -1;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) == 0) {
        const FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
        if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0)
            width = static_cast<int>(face->glyph->metrics.horiAdvance * 1000 / face->units_per_EM);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return width;
}

// The cap height of a face in thousandths of the em, from OS/2 or else the top of its 'H',
// read with FreeType alone; -1 when the file does not open.
int FaceCapHeight(const std::string& path, int faceIndex)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return -1;
    int height = -1;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) == 0) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        long units = os2 && os2->version >= 2 && os2->version != 0xFFFF ? os2->sCapHeight : 0;
        const FT_UInt h = FT_Get_Char_Index(face, 'H');
        if (units <= 0 && h != 0 && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE) == 0)
            units = face->glyph->metrics.horiBearingY;
        height = static_cast<int>(units * 1000 / face->units_per_EM);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return height;
}

int WidthOfCode(const FzObject& dict, int code)
{
    const int first = dict.DictGet("FirstChar").ToInt();
    return dict.DictGet("Widths").ArrayGet(code - first).ToInt();
}

} // namespace

// One row per kind of dictionary the default choice creates.
TEST_F(PdfFontCacheTest, DefaultFontsOfEachKind)
{
    struct Row {
        uint32_t codePoint;
        const char* entryName;
        const char* subtype;
        const char* encoding;   // the Encoding name; empty for a Differences dictionary
        const char* descendant; // Subtype of the CID font; empty for simple fonts
        const char* ordering;
        int supplement;
    };
    const Row rows[] = {
        {0x0041, "Courier", "Type1", "WinAnsiEncoding", "", "", 0},
        {0x0416, "Courier", "Type1", "", "", "", 0},
        {0x4E2D, "SimSun", "Type0", "UniGB-UCS2-H", "CIDFontType0", "GB1", 2},
        {0xAC00, "Gulim", "Type0", "UniKS-UTF16-H", "CIDFontType0", "Korea1", 2},
        {0x3042, "MS-Mincho", "Type0", "UniJIS-UTF16-H", "CIDFontType0", "Japan1", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.codePoint);
        const PdfFontEntry entry = cache.GetDefaultFontEntry(row.codePoint);
        ASSERT_TRUE(entry.dictionary.IsIndirect());
        EXPECT_EQ(entry.fontName, row.entryName);
        const FzObject dict = Stored(entry);
        EXPECT_EQ(dict.DictGet("Type").ToName(), "Font");
        EXPECT_EQ(dict.DictGet("Subtype").ToName(), row.subtype);
        if (*row.encoding) {
            EXPECT_EQ(dict.DictGet("Encoding").ToName(), row.encoding);
        }
        if (!*row.descendant)
            continue;
        // Both BaseFont entries name the face that was actually found; the entry keeps its name.
        const FzObject cidFont = dict.DictGet("DescendantFonts").ArrayGet(0);
        const std::string faceName = cidFont.DictGet("FontDescriptor").DictGet("FontName").ToName();
        EXPECT_FALSE(faceName.empty());
        EXPECT_NE(faceName, row.entryName);
        EXPECT_EQ(dict.DictGet("BaseFont").ToName(), faceName);
        EXPECT_EQ(cidFont.DictGet("BaseFont").ToName(), faceName);
        EXPECT_EQ(entry.writtenFontName, faceName);
        EXPECT_EQ(cidFont.DictGet("Subtype").ToName(), row.descendant);
        const FzObject info = cidFont.DictGet("CIDSystemInfo");
        EXPECT_EQ(PrintOf(info.DictGet("Registry")), "(Adobe)");
        EXPECT_EQ(PrintOf(info.DictGet("Ordering")), std::string("(") + row.ordering + ")");
        EXPECT_EQ(info.DictGet("Supplement").ToInt(), row.supplement);
        // CID 34 is "A" in all three collections.
        const FzObject w = cidFont.DictGet("W");
        ASSERT_TRUE(w.IsArray());
        EXPECT_EQ(w.ArrayGet(0).ToInt(), 1);
        EXPECT_GT(w.ArrayGet(1).ArrayGet(33).ToInt(), 0);
    }
}

TEST_F(PdfFontCacheTest, StandardFontsCarryNoWidthsAndSymbolFontsNoEncoding)
{
    const PdfFontEntry courier = cache.GetDefaultFontEntry('A');
    EXPECT_EQ(PrintOf(Stored(courier)), "<</Type/Font/Subtype/Type1/BaseFont/Courier/Encoding/WinAnsiEncoding>>");
    EXPECT_EQ(courier.writtenFontName, "Courier");
    for (const char* name : {"Symbol", "ZapfDingbats"}) {
        const PdfFontEntry entry = cache.GetFontEntry(name, 'a');
        EXPECT_EQ(PrintOf(Stored(entry)), std::string("<</Type/Font/Subtype/Type1/BaseFont/") + name + ">>");
    }
    const PdfFontEntry helvetica = cache.GetFontEntry("Helvetica", 0x2014);
    EXPECT_EQ(PrintOf(Stored(helvetica)),
              "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
}

TEST_F(PdfFontCacheTest, EachFontIsCreatedOncePerDocument)
{
    const int courier = cache.GetDefaultFontEntry('A').dictionary.GetObjectNumber();
    EXPECT_EQ(cache.GetDefaultFontEntry('A').dictionary.GetObjectNumber(), courier);
    // Every WinAnsi character shares the one standard font.
    EXPECT_EQ(cache.GetDefaultFontEntry(0x20AC).dictionary.GetObjectNumber(), courier);
    // One Cyrillic font for the whole block.
    const int cyrillic = cache.GetDefaultFontEntry(0x0416).dictionary.GetObjectNumber();
    EXPECT_NE(cyrillic, courier);
    EXPECT_EQ(cache.GetDefaultFontEntry(0x0430).dictionary.GetObjectNumber(), cyrillic);
    const PdfFontEntry simsun = cache.GetDefaultFontEntry(0x4E2D);
    EXPECT_EQ(cache.GetDefaultFontEntry(0x6587).dictionary.GetObjectNumber(), simsun.dictionary.GetObjectNumber());
    // A request by the entry's name or by the face name written into the file finds it again.
    EXPECT_EQ(cache.GetFontEntry("SimSun", 0x4E2D).dictionary.GetObjectNumber(), simsun.dictionary.GetObjectNumber());
    EXPECT_EQ(cache.GetFontEntry(simsun.writtenFontName, 0x4E2D).dictionary.GetObjectNumber(),
              simsun.dictionary.GetObjectNumber());
    EXPECT_EQ(cache.GetEntryCount(), 3u);

    const PdfFontEntry arial = cache.GetFontEntry("Arial", 'A');
    ASSERT_TRUE(arial.dictionary.IsIndirect());
    EXPECT_EQ(cache.GetFontEntry("Arial", 'B').dictionary.GetObjectNumber(), arial.dictionary.GetObjectNumber());
    EXPECT_EQ(cache.GetFontEntry(arial.writtenFontName, 'B').dictionary.GetObjectNumber(),
              arial.dictionary.GetObjectNumber());
    EXPECT_EQ(cache.GetEntryCount(), 4u);

    // After clearing, the dictionaries stay in the document and a request makes a new one.
    cache.Clear();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_TRUE(Stored(arial).IsDict());
    EXPECT_NE(cache.GetDefaultFontEntry('A').dictionary.GetObjectNumber(), courier);
}

TEST_F(PdfFontCacheTest, CyrillicFontRemapsTheUpperHalf)
{
    const PdfFontEntry entry = cache.GetDefaultFontEntry(0x0416);
    ASSERT_EQ(entry.glyphBlock, PdfGlyphBlock::Find(0x0400));
    const FzObject dict = Stored(entry);
    const FzObject encoding = dict.DictGet("Encoding");
    EXPECT_EQ(encoding.DictGet("BaseEncoding").ToName(), "WinAnsiEncoding");
    const FzObject differences = encoding.DictGet("Differences");
    ASSERT_EQ(differences.ArrayLength(), 129);
    EXPECT_EQ(differences.ArrayGet(0).ToInt(), 128);
    EXPECT_EQ(differences.ArrayGet(1).ToName(), ".notdef");
    EXPECT_EQ(differences.ArrayGet(2).ToName(), "Iocyrillic");
    EXPECT_EQ(differences.ArrayGet(1 + 144 - 128).ToName(), "Acyrillic");
    EXPECT_EQ(differences.ArrayGet(128).ToName(), ".notdef");

    const int first = dict.DictGet("FirstChar").ToInt();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 128);
    EXPECT_EQ(dict.DictGet("LastChar").ToInt(), 255);
    EXPECT_EQ(dict.DictGet("Widths").ArrayLength(), 256 - first);
    // Zhe (U+0416) is code 150; a monospaced face gives it the width of "A".
    EXPECT_GT(WidthOfCode(dict, 150), 0);
    EXPECT_EQ(WidthOfCode(dict, 150), WidthOfCode(dict, 'A'));
    // The text of the new font reads back as the code points.
    PdfFont font(FzFont(entry.dictionary, FzObject(), "F"));
    uint32_t code = 0;
    ASSERT_EQ(font.UnicodeToCharCode(0x0416, &code), 1);
    EXPECT_EQ(code, 150u);
}

// Simple fonts made for a named font carry the widths of the face for every code they encode,
// the WinAnsi codes 128..159 (Euro sign, curly quotes, dashes) included.
TEST_F(PdfFontCacheTest, NamedSimpleFontWidthsMatchTheFace)
{
    PdfFontFileInfo info;
    ASSERT_TRUE(PdfFontService::Instance().GetProvider()->FindFontFile("Arial", &info));
    const PdfFontEntry entry = cache.GetFontEntry("Arial", 0x20AC);
    ASSERT_TRUE(entry.dictionary.IsIndirect());
    const FzObject dict = Stored(entry);
    EXPECT_EQ(dict.DictGet("Subtype").ToName(), "TrueType");
    EXPECT_EQ(dict.DictGet("BaseFont").ToName(), entry.writtenFontName);
    EXPECT_EQ(dict.DictGet("FontDescriptor").DictGet("FontName").ToName(), entry.writtenFontName);
    EXPECT_EQ(dict.DictGet("LastChar").ToInt(), 255);

    struct Code {
        int code;
        uint32_t unicode;
    };
    const Code codes[] = {
        {'A', 'A'},       {0xE9, 0xE9},     {0x80, 0x20AC},   {0x91, 0x2018}, {0x92, 0x2019},
        {0x93, 0x201C},   {0x94, 0x201D},   {0x96, 0x2013},   {0x97, 0x2014}, {0x85, 0x2026},
        {0x99, 0x2122},   {0x8C, 0x0152},
    };
    for (const Code& c : codes) {
        SCOPED_TRACE(c.code);
        const int expected = FaceAdvance(info.path, info.faceIndex, c.unicode);
        ASSERT_GT(expected, 0);
        EXPECT_EQ(WidthOfCode(dict, c.code), expected);
    }
}

TEST_F(PdfFontCacheTest, RequestedFontThatCannotShowTheCodePointIsDeleted)
{
    const int number = NextObjectNumber();
    // Descriptor, then the Type0 dictionary.
    const PdfFontEntry entry = cache.GetFontEntry("Arial", 0x4E2D);
    EXPECT_TRUE(entry.dictionary.IsEmpty());
    EXPECT_FALSE(FzObject::LoadObject(t.Get(), number + 1, 0).IsDict());
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    // The default font for the code point is still made.
    EXPECT_TRUE(cache.GetDefaultFontEntry(0x4E2D).dictionary.IsIndirect());

    // The same for a simple font: a Latin face has no Thai.
    EXPECT_TRUE(cache.GetFontEntry("Liberation Serif", 0x0E01).dictionary.IsEmpty());
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

// The default font of a character is checked as a requested one: where the script's own choice
// has no glyph, a face of the machine that has one is taken, and a Latin letter gets a Latin face.
TEST_F(PdfFontCacheTest, DefaultFontShowsTheCharacterOrIsEmpty)
{
    struct Row {
        uint32_t codePoint;
        bool shown;
    };
    const Row rows[] = {
        {0x05E9, true},   // Hebrew shin
        {0x0532, true},   // Armenian capital ben
        {0x0582, true},   // Armenian yiwn, the next block of 128
        {0x0633, true},   // Arabic seen
        {0x1EBF, true},   // e with circumflex and acute
        {0x0301, true},   // combining acute: a glyph without width
        {0x10FFFD, false}, // private use: no face has it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.codePoint);
        const int before = NextObjectNumber();
        const PdfFontEntry entry = cache.GetDefaultFontEntry(row.codePoint);
        const int after = NextObjectNumber();
        if (!row.shown) {
            EXPECT_TRUE(entry.dictionary.IsEmpty());
        } else {
            ASSERT_TRUE(entry.dictionary.IsIndirect());
            const FzFont font(entry.dictionary, FzObject(), std::string());
            EXPECT_TRUE(PdfFontCache::ShowsCodePoint(font, row.codePoint));
            uint32_t code = 0;
            EXPECT_GT(font.UnicodeToCharCode(static_cast<int32_t>(row.codePoint), &code), 0);
            EXPECT_EQ(std::string::npos, entry.writtenFontName.find("CJK")) << entry.writtenFontName;
        }
        // A font that was tried and did not show the character leaves nothing behind.
        int fonts = 0;
        for (int number = before - 1; number < after; ++number) {
            const FzObject object = FzObject::LoadObject(t.Get(), number, 0);
            fonts += object.IsDict() && object.DictGet("Type").ToName() == "Font" ? 1 : 0;
        }
        EXPECT_LE(fonts, row.shown ? 1 : 0);
    }
    // Han characters keep the Chinese collection.
    EXPECT_TRUE(cache.GetDefaultFontEntry(0x4E2D).cid);
}

TEST_F(PdfFontCacheTest, FontOnlyShownByEmboldeningIsNotKept)
{
    // The family has no bold face: the library emboldens the regular one.
    const PdfFontEntry entry = cache.GetFontEntry("DejaVu Math TeX Gyre,Bold", 'A');
    EXPECT_TRUE(entry.dictionary.IsEmpty());
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_TRUE(cache.GetFontEntry("DejaVu Math TeX Gyre", 'A').dictionary.IsIndirect());
}

TEST(PdfFontCacheWidthsTest, CidWidthArrays)
{
    TestLibDoc t;
    struct Row {
        std::map<int32_t, int32_t> widths;
        const char* expected;
    };
    const Row rows[] = {
        {{{1, 500}, {2, 500}, {3, 500}, {4, 600}, {5, 700}}, "[1 3 500 4[600 700]]"},
        {{{95, 600}, {814, 500}}, "[95[600]814[500]]"},
        {{}, "[]"},
        // A run of another width swallows the consecutive CIDs whatever their widths.
        {{{1, 500}, {2, 600}, {3, 600}, {7, 250}, {8, 250}}, "[1[500 600 600]7 8 250]"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PrintOf(PdfFontCache::CidWidthsArray(t.Get(), row.widths)), row.expected);
}

TEST(PdfFontCacheWithoutDocumentTest, GivesEmptyEntries)
{
    PdfFontCache cache{FzLibDoc()};
    EXPECT_TRUE(cache.GetDefaultFontEntry('A').dictionary.IsEmpty());
    EXPECT_TRUE(cache.GetFontEntry("Arial", 'A').dictionary.IsEmpty());
}

// A face embedded as a CID font: Type0 over Identity-H, the CIDs the face's own glyph ids, the
// program cut down and embedded, a full descriptor whose cap height is the face's, W and a
// ToUnicode map that reads the typed code point back. CFF outlines (the CJK faces) go into a
// CIDFontType0 with an OpenType program, TrueType ones into a CIDFontType2.
TEST_F(PdfFontCacheTest, FacesEmbeddedAsCidFonts)
{
    struct Case {
        const char* font;
        uint32_t codePoint;
    };
    const Case cases[] = {
        {"CMR10", 0x03A9},           // Greek capital omega, a serif face
        {"Helvetica-Bold", 0x0436},  // Cyrillic zhe, a bold sans face
        {"CMTT10", 0x0416},          // Cyrillic capital zhe, a fixed-pitch face
        {"CMR10", 0x4E2D},           // a Han character: only a face that has it
    };
    PdfFontService::PlatformFontProvider* provider = PdfFontService::Instance().GetProvider();
    ASSERT_NE(nullptr, provider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font + std::string(" U+") + std::to_string(c.codePoint));
        PdfFontFileInfo any;
        const bool installed = PdfFontService::Instance().FindSystemFontForCodePoint(c.codePoint, &any);
        const PdfSubstituteFontStyle look = PdfFontLook::FromName(c.font, 0, 0, 0, 0);
        const PdfFontEntry entry = cache.GetCidFaceEntry(look, c.codePoint);
        if (!installed) {
            // Nothing on the machine shows it: no font, nothing left in the document.
            EXPECT_TRUE(entry.dictionary.IsEmpty());
            continue;
        }
        ASSERT_FALSE(entry.dictionary.IsEmpty());
        EXPECT_TRUE(cache.IsLookFace(entry.dictionary));
        const FzObject dict = Stored(entry);
        EXPECT_EQ("Type0", dict.DictGet("Subtype").ToName());
        EXPECT_EQ("Identity-H", dict.DictGet("Encoding").ToName());
        const std::string base = dict.DictGet("BaseFont").ToName();
        EXPECT_EQ('+', base.size() > 7 ? base[6] : 0) << base;
        const FzObject descendant = dict.DictGet("DescendantFonts").ArrayGet(0);
        EXPECT_EQ(base, descendant.DictGet("BaseFont").ToName());
        const FzObject descriptor = descendant.DictGet("FontDescriptor");
        EXPECT_EQ(base, descriptor.DictGet("FontName").ToName());
        const std::string subtype = descendant.DictGet("Subtype").ToName();
        if (subtype == "CIDFontType2") {
            EXPECT_TRUE(descriptor.DictGet("FontFile2").IsStream());
            EXPECT_EQ("Identity", descendant.DictGet("CIDToGIDMap").ToName());
        } else {
            EXPECT_EQ("CIDFontType0", subtype);
            EXPECT_EQ("OpenType", descriptor.DictGet("FontFile3").DictGet("Subtype").ToName());
        }
        for (const char* key : {"Flags", "FontBBox", "ItalicAngle", "Ascent", "Descent", "CapHeight", "StemV"})
            EXPECT_FALSE(descriptor.DictGet(key).IsEmpty()) << key;
        EXPECT_LT(descriptor.DictGet("CapHeight").ToInt(), descriptor.DictGet("Ascent").ToInt());
        EXPECT_TRUE(descendant.DictGet("W").IsArray());
        EXPECT_TRUE(dict.DictGet("ToUnicode").IsStream());

        PdfFont font(FzFont(entry.dictionary, FzObject(), "F"));
        uint32_t code = 0;
        ASSERT_EQ(2, font.UnicodeToCharCode(static_cast<int32_t>(c.codePoint), &code));
        EXPECT_EQ(1, font.CanShowUnicode(static_cast<int32_t>(c.codePoint)));
        // The block came with the space, so text after the letters needs no other face.
        EXPECT_EQ(1, font.CanShowUnicode(0x20));
        const std::vector<int32_t> back = font.CharCodeToUnicode(code);
        ASSERT_FALSE(back.empty());
        EXPECT_EQ(static_cast<int32_t>(c.codePoint), back.front());
        // Asked again, the same font.
        EXPECT_EQ(entry.dictionary.GetObjectNumber(), cache.GetCidFaceEntry(look, c.codePoint).dictionary.GetObjectNumber());
    }
}

// The descriptor's cap height is the face's (OS/2, else the top of its 'H'), not its ascender.
TEST_F(PdfFontCacheTest, DescriptorsCarryTheFacesCapHeight)
{
    PdfFontService::PlatformFontProvider* provider = PdfFontService::Instance().GetProvider();
    ASSERT_NE(nullptr, provider);
    const PdfSubstituteFontStyle serif = PdfFontLook::FromName("CMR10", 0, 0, 0, 0);
    int checked = 0;
    for (const PdfFontEntry& entry : {cache.GetLookFaceEntry(serif, 'z'), cache.GetCidFaceEntry(serif, 0x03A9)}) {
        ASSERT_FALSE(entry.dictionary.IsEmpty());
        PdfFontFileInfo face;
        ASSERT_TRUE(provider->FindFontFile(entry.fontName, &face)) << entry.fontName;
        FzObject descriptor = Stored(entry).DictGet("FontDescriptor");
        if (descriptor.IsEmpty())
            descriptor = Stored(entry).DictGet("DescendantFonts").ArrayGet(0).DictGet("FontDescriptor");
        const int expected = FaceCapHeight(face.path, face.faceIndex);
        ASSERT_GT(expected, 0) << face.path;
        EXPECT_NEAR(expected, descriptor.DictGet("CapHeight").ToInt(), 1) << face.path;
        EXPECT_NE(descriptor.DictGet("Ascent").ToInt(), descriptor.DictGet("CapHeight").ToInt());
        ++checked;
    }
    EXPECT_EQ(2, checked);
}
