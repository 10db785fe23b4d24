// Text read out of a page's text blocks: whole lines by a rectangle's vertical centre, and the
// page's lines with the spaces the content leaves as gaps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PartialToUnicodeDocument.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageTextExtractor.h"

using folvane::PdfDocument;
using folvane::PdfPageTextExtractor;
using folvane::PdfPoint;

namespace {

// The length counts the bytes of data alone. The line break before endstream is added afterwards
// and stays out of it, so any content can be passed without a hand-kept count.
std::string Stream(const std::string& data)
{
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// MakePdf gets the objects in number order, so the references hold by position: the content is
// object 4 and Courier object 5. Moving an entry breaks them. The result is null when the file
// does not open, which callers assert on.
std::unique_ptr<PdfDocument> OpenText(fzdoctest::TempDir& dir, const std::string& content)
{
    const std::string path = dir.File("lines.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                                  "/Resources << /Font << /F1 5 0 R >> >> >>",
                                  Stream(content), "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"})));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    // The page list is set up here, before a caller asks for page 0 or its text.
    if (doc)
        doc->InitPageList();
    return doc;
}

// Narrows each code point to one char, so the result is right for ASCII text alone. Text beyond it
// goes through Utf8.
std::string Ascii(const std::vector<uint32_t>& codePoints)
{
    return std::string(codePoints.begin(), codePoints.end());
}

// Encodes by size class: U+00E9 gives C3 A9, U+2192 gives E2 86 92 and U+1D400 gives F0 9D 90 80.
std::string Utf8(const std::vector<int32_t>& codePoints)
{
    std::string out;
    for (int32_t c : codePoints) {
        // Compared unsigned, a negative value falls into the four-byte branch instead of passing
        // as a single byte under 0x80.
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Writes one char per glyph entry, from its first code point, and '?' for an entry with none. A
// ligature would show its first letter alone, so the ligature test joins the code points itself.
std::vector<std::string> Lines(const PdfDocument& doc)
{
    std::vector<std::string> lines;
    for (const auto& line : doc.GetPageText(0)) {
        std::string text;
        for (const folvane::PdfTextCharInfo& c : line)
            text += c.codePoints.empty() ? '?' : static_cast<char>(c.codePoints[0]);
        lines.push_back(text);
    }
    return lines;
}

} // namespace

TEST(PdfPageTextExtractorTest, RectanglePicksLinesByItsVerticalCentre)
{
    // Declared before the document, so the directory is destroyed after it.
    fzdoctest::TempDir dir;
    // Courier 12: lines at baselines 700 and 600, far apart so that they stay two paragraphs'
    // worth of lines whatever the grouping.
    std::unique_ptr<PdfDocument> doc = OpenText(dir, "BT /F1 12 Tf 100 700 Td (Hello) Tj ET BT /F1 12 Tf 100 600 Td (World) Tj ET");
    ASSERT_TRUE(doc);
    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const PdfPageTextExtractor extractor(page);
    struct Case {
        const char* name;
        PdfPoint a, b;
        std::string text;
    };
    // The centres decide: 690 to 712 gives 701, on the first line, while 590 to 712 gives 651,
    // between both. Width does not cut a line: Hello runs from 100 to 136 at 7.2 a letter, yet a
    // rectangle ending at 118 returns it whole. Reversed corners have the same centre but give
    // nothing.
    for (const Case& c : std::vector<Case>{
             {"first line", {90, 690}, {200, 712}, "Hello"},
             {"left half of the first line", {90, 690}, {118, 712}, "Hello"},
             {"second line", {90, 590}, {200, 612}, "World"},
             {"centre between the lines", {90, 590}, {200, 712}, ""},
             {"corners reversed", {200, 712}, {90, 690}, ""},
             {"no text", {300, 100}, {400, 200}, ""},
         }) {
        EXPECT_EQ(c.text, Ascii(extractor.ExtractTextInRect(c.a, c.b))) << c.name;
    }
}

TEST(PdfPageTextExtractorTest, GapsBecomeSpacesAndLinesStartWithoutBlanks)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> lines;
    };
    // At size 10 a TJ number of -500 opens a gap of 5 units and reads as a space, while -50 opens
    // 0.5 and does not. A gap after a real blank adds no second one.
    for (const Case& c : std::vector<Case>{
             // A kern of 500/1000 em after the first character is a word gap.
             {"gap after the first character", "BT /F1 10 Tf 100 700 Td [(1) -500 (Intro)] TJ ET", {"1 Intro"}},
             {"gap inside a run", "BT /F1 10 Tf 100 700 Td [(ab) -500 (cd)] TJ ET", {"ab cd"}},
             {"tight kern is no gap", "BT /F1 10 Tf 100 700 Td [(ab) -50 (cd)] TJ ET", {"abcd"}},
             {"blank already there", "BT /F1 10 Tf 100 700 Td [(ab ) -500 (cd)] TJ ET", {"ab cd"}},
             {"leading blanks dropped", "BT /F1 10 Tf 100 700 Td (   Hi) Tj ET", {"Hi"}},
             {"only blanks", "BT /F1 10 Tf 100 700 Td (   ) Tj ET", {}},
             {"no text", "0 0 1 rg 10 10 50 50 re f", {}},
         }) {
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = OpenText(dir, c.content);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(c.lines, Lines(*doc)) << c.name;
        // Reading the text by page index must leave no page loaded behind it.
        EXPECT_EQ(0u, doc->GetLoadedPageCount()) << c.name;
    }
}

// Fonts whose ToUnicode maps give a few codes only: the glyph names give the rest, ligatures
// read as their letters (one glyph, several code points), and poppler reads the same lines.
TEST(PdfPageTextExtractorTest, GlyphNamesFillPartialMapsAndLigaturesReadAsLetters)
{
    pagetest::PartialToUnicodeDocument doc;
    ASSERT_TRUE(doc.Page());
    // The expected text is compared byte for byte with Utf8's output, so these escapes have to
    // compile to UTF-8.
    const std::vector<std::string> expected = {"\u2192\u2190 AB file ffl \u00E9\U0001D400", "The final ffoffice \u0393"};
    const auto lines = doc.Doc()->GetPageText(0);
    std::vector<std::string> text;
    for (const auto& line : lines) {
        std::vector<int32_t> codePoints;
        for (const folvane::PdfTextCharInfo& c : line)
            codePoints.insert(codePoints.end(), c.codePoints.begin(), c.codePoints.end());
        text.push_back(Utf8(codePoints));
    }
    EXPECT_EQ(expected, text);
    // One entry per glyph: the fi ligature of "file" is the seventh, with two code points.
    ASSERT_EQ(2u, lines.size());
    // The line has 17 code points in 14 entries: fi saves one and ffl two. The asserts on both
    // sizes come first because the indexing below would otherwise run past the end.
    ASSERT_EQ(14u, lines[0].size());
    EXPECT_EQ((std::vector<int32_t>{'f', 'i'}), lines[0][6].codePoints);
    EXPECT_EQ((std::vector<int32_t>{'f', 'f', 'l'}), lines[0][10].codePoints);

    // The text of a rectangle reads the same letters.
    const folvane::PdfRect second{60, 640, 400, 670};
    std::vector<int32_t> inRect;
    for (uint32_t u : doc.Page()->GetTextInRect(second))
        inRect.push_back(static_cast<int32_t>(u));
    EXPECT_EQ(expected[1], Utf8(inRect));

    // The line break in the search makes the expected text end its line in the pdftotext output,
    // so trailing extras fail the test.
    const std::string poppler =
        fzdoctest::Run({"pdftotext", "-enc", "UTF-8", doc.File("partial-tounicode.pdf"), "-"}).output;
    for (const std::string& line : expected)
        EXPECT_NE(std::string::npos, poppler.find(line + "\n")) << line << " in " << poppler;
}
