// Fonts for new text in a holder: registration under new font names, reuse within a holder and
// across the pages of a document, and typed text of several scripts saved and read back by
// independent readers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"
#include "types/PdfString.h"

using namespace folvane;

namespace {

class PdfHolderFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the document, so that it loads the fonts of the machine.
        PdfFontService::Instance().Initialize({});
        doc.reset(PdfDocument::CreateNew(PdfSize{595, 842}, 2));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        page = doc->LoadPage(0);
        ASSERT_NE(page, nullptr);
    }

    std::vector<std::string> FontKeys(PdfPage* p) const
    {
        std::vector<std::string> keys;
        FzObject fonts = p->GetResources().DictGet("Font");
        for (int i = 0; i < fonts.DictLength(); ++i)
            keys.push_back(fonts.GetDictKeyName(i));
        return keys;
    }

    std::unique_ptr<PdfDocument> doc;
    PdfPage* page = nullptr;
};

// A line of text in the font at the height y; every character must be shown by the font.
void AddLine(PdfPage* page, const PdfFont& font, const std::u32string& text, float y)
{
    ASSERT_TRUE(font.IsLoaded());
    auto* object = new PdfTextObject(page);
    object->GetTextState().SetFont(font);
    object->GetTextState().SetFontSize(16);
    std::vector<PdfTextChar> chars;
    for (char32_t u : text) {
        PdfTextChar ch;
        ch.codeLength = font.UnicodeToCharCode(static_cast<int32_t>(u), &ch.code);
        EXPECT_GT(ch.codeLength, 0) << std::hex << static_cast<uint32_t>(u);
        chars.push_back(ch);
    }
    object->AppendChars(chars);
    object->SetOrigin(PdfPoint{40, y});
    page->AppendObject(object);
}

std::string Utf8(const std::u32string& text)
{
    std::string out;
    char bytes[4];
    for (char32_t u : text)
        out.append(bytes, static_cast<size_t>(EncodeUtf8CodePoint(bytes, static_cast<uint32_t>(u))));
    return out;
}

struct ListedFont {
    std::string type;
    std::string encoding;
    int object = 0;
};

// pdffonts' table by font name: its type, encoding and object number columns.
std::map<std::string, ListedFont> PdfFonts(const std::string& path)
{
    std::map<std::string, ListedFont> fonts;
    fzdoctest::RunResult r = fzdoctest::Run({"pdffonts", path});
    EXPECT_EQ(r.status, 0) << r.output;
    std::istringstream in(r.output);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (row++ < 2 || line.size() < 72)
            continue;
        auto trim = [](std::string s) {
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        fonts[trim(line.substr(0, 36))] =
            ListedFont{trim(line.substr(37, 17)), trim(line.substr(55, 16)), std::atoi(line.c_str() + 84)};
    }
    return fonts;
}

} // namespace

TEST_F(PdfHolderFontTest, FontsAreRegisteredOnceUnderTheSmallestFreeName)
{
    // VYF1 is taken by a font of the page's own.
    page->AddFontResource("VYF1", fzdoctest::AddParsed(page->GetLibDoc(), "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"));
    const PdfFont first = page->GetFont("Arial", 'A');
    ASSERT_TRUE(first.IsLoaded());
    EXPECT_EQ(first.GetResourceName(), "VYF0");
    const PdfFont again = page->GetFont("Arial", 'b');
    EXPECT_EQ(again.GetResourceName(), "VYF0");
    EXPECT_TRUE(PdfFont::IsSameFont(first, again));
    const PdfFont other = page->GetDefaultFont(0x0416);
    EXPECT_EQ(other.GetResourceName(), "VYF2");
    EXPECT_EQ(page->GetDefaultFont(0x0436).GetResourceName(), "VYF2");
    EXPECT_EQ(FontKeys(page), (std::vector<std::string>{"VYF1", "VYF0", "VYF2"}));
    EXPECT_EQ(page->GetFonts().size(), 2u);

    // Another page of the document gets the same dictionary under its own name.
    PdfPage* second = doc->LoadPage(1);
    ASSERT_NE(second, nullptr);
    const PdfFont shared = second->GetDefaultFont(0x0416);
    EXPECT_EQ(shared.GetResourceName(), "VYF0");
    EXPECT_EQ(shared.GetDictionary().GetObjectNumber(), other.GetDictionary().GetObjectNumber());
}

TEST_F(PdfHolderFontTest, FontThatCannotShowTheCodePointIsEmpty)
{
    const PdfFont font = page->GetFont("Liberation Serif", 0x4E2D);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_TRUE(FontKeys(page).empty());
    EXPECT_TRUE(page->GetFonts().empty());
    EXPECT_TRUE(page->GetDefaultFont(0x4E2D).IsLoaded());
}

// Typed text of several scripts, saved: the file passes qpdf, poppler lists every font with its
// kind and encoding and gives the text back unchanged.
TEST_F(PdfHolderFontTest, TypedTextOfSeveralScriptsReadsBack)
{
    struct Line {
        const char* fontName; // null for the default font of the first character
        std::u32string text;
        const char* type;
        const char* encoding;
    };
    const Line lines[] = {
        {nullptr, U"Hello, world", "Type 1", "WinAnsi"},
        {nullptr, U"Привет, мир", "Type 1", "Custom"},
        {"Arial", U"\u201CQuoted\u201D \u2018single\u2019 \u2013 dash \u2014 \u20AC5", "TrueType", "WinAnsi"},
        {nullptr, U"中文字体", "CID Type 0", "UniGB-UCS2-H"},
        {nullptr, U"ひらがな", "CID Type 0", "UniJIS-UTF16-H"},
    };
    std::map<std::string, const Line*> byFont;
    float y = 780;
    for (const Line& line : lines) {
        const int32_t first = static_cast<int32_t>(line.text[0]);
        const PdfFont font = line.fontName ? page->GetFont(line.fontName, first) : page->GetDefaultFont(first);
        AddLine(page, font, line.text, y);
        byFont[font.GetDictionary().DictGet("BaseFont").ToName()] = &line;
        y -= 40;
    }
    page->SetModified(true);
    ASSERT_EQ(page->WriteBack(false), 1);

    fzdoctest::TempDir dir;
    const std::string path = dir.File("typed.pdf");
    PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(path, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));

    const std::map<std::string, ListedFont> listed = PdfFonts(path);
    EXPECT_EQ(listed.size(), byFont.size());
    for (const auto& font : byFont) {
        SCOPED_TRACE(font.first);
        auto found = listed.find(font.first);
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(found->second.type, font.second->type);
        EXPECT_EQ(found->second.encoding, font.second->encoding);
    }

    // The saved punctuation font measures the Euro sign, curly quotes and dashes.
    TestLibDoc saved(path);
    const FzObject punctuation = FzObject::LoadObject(saved.Get(), listed.at("LiberationSans").object, 0);
    ASSERT_TRUE(punctuation.IsDict());
    const int firstChar = punctuation.DictGet("FirstChar").ToInt();
    for (int code : {0x80, 0x91, 0x92, 0x93, 0x94, 0x96, 0x97})
        EXPECT_GT(punctuation.DictGet("Widths").ArrayGet(code - firstChar).ToInt(), 0) << code;

    fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", "-enc", "UTF-8", "-layout", path, "-"});
    ASSERT_EQ(text.status, 0) << text.output;
    std::istringstream in(text.output);
    std::vector<std::string> got;
    std::string l;
    while (std::getline(in, l)) {
        l.erase(0, l.find_first_not_of(' '));
        l.erase(l.find_last_not_of(" \f") + 1);
        if (!l.empty())
            got.push_back(l);
    }
    std::vector<std::string> expected;
    for (const Line& line : lines)
        expected.push_back(Utf8(line.text));
    EXPECT_EQ(got, expected);
}
