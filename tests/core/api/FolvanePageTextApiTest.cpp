// Page text through the engine interface: the snapshot handle, its index checks, code points per
// glyph, and glyph boxes in device space checked against poppler's word boxes on real files,
// also on a copy turned by qpdf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePageTextApi.h"
#include "document/PdfDocument.h"

namespace {

// Checks text snapshots of PDF pages, on small generated documents and on real files. A document
// is opened from a path, a snapshot is made for one page index, and its glyphs are read by line
// and glyph index, one at a time or all at once into plain vectors. Those glyphs are compared with
// fixed values, with a second snapshot, or, grouped into words, with the boxes pdftotext reports.
// Documents and snapshots are held by unique_ptrs that release them through the C interface; the
// document is declared before its snapshots, so the snapshots go first.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

struct TextCloser {
    void operator()(folvane_page_text_s* text) const { FOLVANE_DestroyPageText(text); }
};
using TextPtr = std::unique_ptr<folvane_page_text_s, TextCloser>;

// A failed load is recorded here but does not stop the caller, which gets a null pointer and has
// to assert on it before use.
DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    EXPECT_TRUE(doc) << path;
    return doc;
}

// /Length counts the data alone; the newline before endstream lies outside it. The 25 characters
// of "0 0 1 rg 10 10 50 50 re f" give /Length 25.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Page 1 shows "AB" where B maps to eight code points (the most the library keeps); page 2 has
// no text.
std::string TextFixture()
{
    // The 32 hex digits mapped from <42> are eight UTF-16 units, 0030 to 0037, so one glyph reads
    // as the digits 0 to 7.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "2 beginbfchar <41> <0041> <42> <00300031003200330034003500360037> endbfchar\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end";
    // The references count the objects from 1 in list order: 5 0 R is the first stream, 7 0 R the
    // CMap. An object put in the middle shifts every later number, so the references have to be
    // changed with it.
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        "/Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R >>",
        Stream("", "BT /F1 24 Tf 100 700 Td (AB) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
        Stream("", cmap),
        Stream("", "0 0 1 rg 10 10 50 50 re f"),
    });
}

// A copy that stays valid after the snapshot is destroyed. codePoints has eight entries, with 0 in
// the slots a glyph does not use.
struct Glyph {
    std::vector<int32_t> codePoints;
    FOLVANE_DEVICE_RECT_F_s rect;
};

// A null snapshot has a line count of 0, so it reads as no lines and not as a failure.
std::vector<std::vector<Glyph>> ReadAll(folvane_page_text text)
{
    std::vector<std::vector<Glyph>> lines;
    for (int32_t l = 0, ln = FOLVANE_GetPageTextLineCount(text); l < ln; ++l) {
        std::vector<Glyph> line;
        for (int32_t g = 0, gn = FOLVANE_GetPageTextLineGlyphCount(text, l); g < gn; ++g) {
            FOLVANE_PAGE_TEXT_GLYPH_s out{};
            EXPECT_EQ(1, FOLVANE_GetPageTextGlyph(text, l, g, &out));
            Glyph glyph;
            glyph.codePoints.assign(out.unicode, out.unicode + 8);
            glyph.rect = out.rect;
            line.push_back(glyph);
        }
        lines.push_back(line);
    }
    return lines;
}

// In the space of pdftotext's output: points with y down from the top, so y0 is the upper edge.
// This matches the engine's device space and lets the two be compared without conversion.
struct Box {
    float x0, y0, x1, y1;
    std::string text;
};

// pdftotext -bbox words of one page (1-based).
std::vector<Box> PopplerWords(const std::string& path, int page, fzdoctest::TempDir& dir)
{
    // The page number in the name keeps the outputs of several pages apart in the one directory.
    const std::string out = dir.File("words-" + std::to_string(page) + ".html");
    const fzdoctest::RunResult r =
        fzdoctest::Run({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), path, out});
    EXPECT_EQ(0, r.status) << r.output;
    const std::string html = fzdoctest::ReadFile(out);
    // Groups 1 to 4 are the box and group 5 the text, taken as it stands in the HTML, entities
    // such as &amp; included.
    const std::regex word("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    std::vector<Box> words;
    // The iterator refers to html and word without copying them, so both have to be named
    // variables that outlive the loop.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        words.push_back(Box{std::strtof((*it)[1].str().c_str(), nullptr), std::strtof((*it)[2].str().c_str(), nullptr),
                            std::strtof((*it)[3].str().c_str(), nullptr), std::strtof((*it)[4].str().c_str(), nullptr),
                            (*it)[5].str()});
    }
    return words;
}

// Code points 1 to 32 separate words. 0 does not, so a glyph without a code point stays in its
// word and its position is still checked.
bool IsBlank(const Glyph& g)
{
    return g.codePoints[0] >= 1 && g.codePoints[0] <= 32;
}

// Both members grow by one entry per glyph, so the index of a centre is also the index of its
// character in text.
struct Word {
    std::vector<std::pair<float, float>> centres;
    std::string text;
};

// Words of the engine's lines: glyph runs between blanks, as glyph centres.
std::vector<Word> EngineWords(const std::vector<std::vector<Glyph>>& lines)
{
    std::vector<Word> words;
    for (const auto& line : lines) {
        // Started anew for each line, so a word never runs over a line end.
        Word word;
        for (const Glyph& g : line) {
            if (IsBlank(g)) {
                // Skips the empty words that leading or repeated blanks would give: "a", two
                // blanks and "b" make two words, not three.
                if (!word.centres.empty())
                    words.push_back(word);
                word = Word();
                continue;
            }
            word.centres.emplace_back((g.rect.x0 + g.rect.x1) * 0.5f, (g.rect.y0 + g.rect.y1) * 0.5f);
            // One character per glyph, for failure messages only: the first code point if it is
            // printable ASCII, otherwise '?'. A glyph of eight code points adds just its first.
            word.text += g.codePoints[0] > 32 && g.codePoints[0] < 127 ? static_cast<char>(g.codePoints[0]) : '?';
        }
        // The last word of a line has no blank after it to push it.
        if (!word.centres.empty())
            words.push_back(word);
    }
    return words;
}

// Widens the box by half a point on each side, edges included: a box starting at x 100 accepts a
// centre at 99.5.
bool Inside(const Box& b, float x, float y)
{
    const float slack = 0.5f;
    return x >= b.x0 - slack && x <= b.x1 + slack && y >= b.y0 - slack && y <= b.y1 + slack;
}

// Every glyph's centre lies in one of poppler's word boxes, and nearly every engine word (glyphs
// between blanks) lies in a single one: poppler also splits words where the baseline or the font
// changes (small capitals, the TeX logo), so a few of ours span two of its words. On a turned
// page only the glyphs are compared: the text blocks are grouped in the turned page's space,
// where lines of neighbouring columns meet.
void ExpectWordsInsidePopplerBoxes(const std::string& path, const std::vector<int>& pages, bool wholeWords = true)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    for (int index : pages) {
        TextPtr text(FOLVANE_CreatePageText(doc.get(), index));
        ASSERT_TRUE(text) << path << " page " << index;
        const auto words = EngineWords(ReadAll(text.get()));
        // The engine counts pages from 0, pdftotext from 1.
        const std::vector<Box> boxes = PopplerWords(path, index + 1, dir);
        ASSERT_FALSE(boxes.empty());
        // Keeps the check from passing on a page that yielded hardly any words, where the share
        // below would mean little.
        ASSERT_GT(words.size(), 20u);
        size_t whole = 0;
        for (const Word& word : words) {
            bool found = false;
            for (const Box& box : boxes) {
                // Starting from true is sound because EngineWords returns no word without centres.
                // The whole word has to fit this one box; centres spread over two boxes leave it
                // false for both.
                bool all = true;
                for (const auto& c : word.centres)
                    all = all && Inside(box, c.first, c.second);
                found = found || all;
            }
            whole += found ? 1 : 0;
            // Looks at each glyph by itself, so a word split by poppler still passes here as long
            // as each part is in some box.
            for (size_t g = 0; g < word.centres.size(); ++g) {
                const auto& c = word.centres[g];
                const bool placed =
                    std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return Inside(b, c.first, c.second); });
                EXPECT_TRUE(placed) << path << " page " << index << ": glyph " << g << " of \"" << word.text << "\" at "
                                    << c.first << "," << c.second;
            }
        }
        if (wholeWords) {
            // At least 95 percent in whole numbers: of 200 words, 190 pass (19000 against 19000)
            // and 189 do not.
            EXPECT_GE(whole * 100, words.size() * 95) << path << " page " << index << ": " << whole << " of "
                                                  << words.size() << " words within one poppler word";
        }
    }
}

} // namespace

TEST(FolvanePageTextApiTest, SnapshotOfGlyphsAndIndexChecks)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("text.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, TextFixture()));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);

    EXPECT_EQ(nullptr, FOLVANE_CreatePageText(nullptr, 0));
    EXPECT_EQ(nullptr, FOLVANE_CreatePageText(doc.get(), 1)) << "a page without text";
    // The fixture has two pages, so 2 is the first index past the end.
    EXPECT_EQ(nullptr, FOLVANE_CreatePageText(doc.get(), 2));
    EXPECT_EQ(nullptr, FOLVANE_CreatePageText(doc.get(), -1));

    TextPtr text(FOLVANE_CreatePageText(doc.get(), 0));
    ASSERT_TRUE(text);
    // Made from a temporary parse: the page stays unloaded.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0));
    ASSERT_EQ(1, FOLVANE_GetPageTextLineCount(text.get()));
    ASSERT_EQ(2, FOLVANE_GetPageTextLineGlyphCount(text.get(), 0));

    FOLVANE_PAGE_TEXT_GLYPH_s a{};
    ASSERT_EQ(1, FOLVANE_GetPageTextGlyph(text.get(), 0, 0, &a));
    EXPECT_EQ((std::vector<int32_t>{'A', 0, 0, 0, 0, 0, 0, 0}), std::vector<int32_t>(a.unicode, a.unicode + 8));
    FOLVANE_PAGE_TEXT_GLYPH_s b{};
    ASSERT_EQ(1, FOLVANE_GetPageTextGlyph(text.get(), 0, 1, &b));
    // All eight slots are taken and no 0 follows, so a reader of unicode has to stop at eight
    // entries and not look for a terminator.
    EXPECT_EQ((std::vector<int32_t>{'0', '1', '2', '3', '4', '5', '6', '7'}), std::vector<int32_t>(b.unicode, b.unicode + 8));
    // Device space: y down from the top, the baseline at 792 - 700.
    EXPECT_NEAR(100.0f, a.rect.x0, 1.0f);
    EXPECT_LT(a.rect.y0, 92.0f);
    EXPECT_GT(a.rect.y1, 85.0f);
    EXPECT_LT(a.rect.y0, a.rect.y1);
    // B starts where A ends; half a unit is allowed for boxes that touch or slightly overlap.
    EXPECT_LE(a.rect.x1, b.rect.x0 + 0.5f);

    // out tells whether the call gets a place to write to or null.
    struct Bad {
        folvane_page_text text;
        int32_t line, glyph;
        bool out;
    };
    for (const Bad& c : std::vector<Bad>{{nullptr, 0, 0, true}, {text.get(), 1, 0, true}, {text.get(), -1, 0, true},
                                         {text.get(), 0, 2, true}, {text.get(), 0, -1, true}, {text.get(), 0, 0, false}}) {
        FOLVANE_PAGE_TEXT_GLYPH_s out{};
        // A marker no glyph here has: a refused call must return 0 and also leave the caller's
        // struct untouched.
        out.unicode[0] = 77;
        EXPECT_EQ(0, FOLVANE_GetPageTextGlyph(c.text, c.line, c.glyph, c.out ? &out : nullptr));
        EXPECT_EQ(77, out.unicode[0]);
    }
    EXPECT_EQ(0, FOLVANE_GetPageTextLineGlyphCount(text.get(), 1));
    EXPECT_EQ(0, FOLVANE_GetPageTextLineGlyphCount(text.get(), -1));
    EXPECT_EQ(0, FOLVANE_GetPageTextLineGlyphCount(nullptr, 0));
    EXPECT_EQ(0, FOLVANE_GetPageTextLineCount(nullptr));
    // unique_ptr does not call its deleter for null, so this case needs a direct call.
    FOLVANE_DestroyPageText(nullptr);

    // Turning the page leaves the snapshot as it was; a new one follows the turn.
    ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_90));
    FOLVANE_PAGE_TEXT_GLYPH_s same{};
    ASSERT_EQ(1, FOLVANE_GetPageTextGlyph(text.get(), 0, 0, &same));
    // Compared exactly, since the old snapshot should return the very same numbers and not
    // recomputed ones.
    EXPECT_EQ(a.rect.x0, same.rect.x0);
    EXPECT_EQ(a.rect.y0, same.rect.y0);
    TextPtr turned(FOLVANE_CreatePageText(doc.get(), 0));
    ASSERT_TRUE(turned);
    FOLVANE_PAGE_TEXT_GLYPH_s t{};
    ASSERT_EQ(1, FOLVANE_GetPageTextGlyph(turned.get(), 0, 0, &t));
    // Turned clockwise: device x runs along PDF y from the bottom, device y along PDF x.
    EXPECT_NEAR(100.0f, t.rect.y0, 1.0f);
    // The text origin (100, 700) lands at device (700, 100). x0 is now the glyph's lower edge in
    // PDF space, which may reach a little below the baseline, hence 690.
    EXPECT_GT(t.rect.x0, 690.0f);
}

TEST(FolvanePageTextApiTest, LoadedPageGivesTheSameText)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("text.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, TextFixture()));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    // Has to be made before LoadPage, while the page is still unloaded; made later, both snapshots
    // would come from the loaded page.
    TextPtr before(FOLVANE_CreatePageText(doc.get(), 0));
    ASSERT_TRUE(reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(0));
    TextPtr after(FOLVANE_CreatePageText(doc.get(), 0));
    ASSERT_TRUE(before && after);
    const auto a = ReadAll(before.get());
    const auto b = ReadAll(after.get());
    ASSERT_EQ(a.size(), b.size());
    for (size_t l = 0; l < a.size(); ++l) {
        ASSERT_EQ(a[l].size(), b[l].size());
        for (size_t g = 0; g < a[l].size(); ++g) {
            EXPECT_EQ(a[l][g].codePoints, b[l][g].codePoints);
            EXPECT_FLOAT_EQ(a[l][g].rect.x0, b[l][g].rect.x0);
            EXPECT_FLOAT_EQ(a[l][g].rect.y1, b[l][g].rect.y1);
        }
    }
}

// A page drawn for viewing is laid out only as far as drawing needs; its text, read after the
// drawing, is the one read from the page loaded whole and never drawn, code point for code
// point and box for box, on pdfTeX, LuaTeX, ConTeXt, dvipdfmx and turned pages.
TEST(FolvanePageTextApiTest, DrawnPagesGiveTheTextOfPagesNeverDrawn)
{
    struct Case {
        const char* file;
        int page;
    };
    const Case cases[] = {{"byrne-latex.pdf", 3}, {"luaharfbuzz.pdf", 0}, {"circuitikz-context.pdf", 0},
                          {"dvipdfmx.pdf", 4}, {"texdraw.pdf", 2}, {"makeindex-rot90.pdf", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Two separate documents of one file, so that drawing in one cannot affect the page read
        // from the other.
        DocPtr fresh = Open(fzdoctest::CorpusFile(c.file));
        DocPtr viewed = Open(fzdoctest::CorpusFile(c.file));
        ASSERT_TRUE(fresh && viewed);
        ASSERT_TRUE(reinterpret_cast<folvane::PdfDocument*>(fresh.get())->LoadPage(c.page));
        // The bitmap is dropped at once: only what drawing leaves behind in the document matters,
        // and the next assertion confirms that the page is now loaded.
        FOLVANE_DestroyBitmap(FOLVANE_RenderPageBitmap(viewed.get(), c.page, FOLVANE_BITMAP_RGBA, 0.5f,
                                                       FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr));
        ASSERT_EQ(1, FOLVANE_IsPageLoaded(viewed.get(), c.page));
        TextPtr a(FOLVANE_CreatePageText(fresh.get(), c.page));
        TextPtr b(FOLVANE_CreatePageText(viewed.get(), c.page));
        ASSERT_TRUE(a && b);
        const auto x = ReadAll(a.get());
        const auto y = ReadAll(b.get());
        ASSERT_EQ(x.size(), y.size());
        size_t glyphs = 0;
        for (size_t l = 0; l < x.size(); ++l) {
            ASSERT_EQ(x[l].size(), y[l].size()) << "line " << l;
            for (size_t g = 0; g < x[l].size(); ++g) {
                EXPECT_EQ(x[l][g].codePoints, y[l][g].codePoints) << "line " << l << " glyph " << g;
                // Exact equality, not a tolerance: both ways of loading have to arrive at
                // identical floats.
                EXPECT_EQ(x[l][g].rect.x0, y[l][g].rect.x0);
                EXPECT_EQ(x[l][g].rect.y0, y[l][g].rect.y0);
                EXPECT_EQ(x[l][g].rect.x1, y[l][g].rect.x1);
                EXPECT_EQ(x[l][g].rect.y1, y[l][g].rect.y1);
                ++glyphs;
            }
        }
        // Two empty results would also be equal, so each file has to supply more than 50 compared
        // glyphs.
        EXPECT_GT(glyphs, 50u);
    }
}

TEST(FolvanePageTextApiTest, GlyphsLieInPopplerWordBoxes)
{
    // Page indices count from 0: {0, 2} below means the first and third pages.
    ExpectWordsInsidePopplerBoxes(fzdoctest::CorpusFile("etex_man.pdf"), {0, 1});
    ExpectWordsInsidePopplerBoxes(fzdoctest::CorpusFile("makeindex.pdf"), {0, 2});
}

TEST(FolvanePageTextApiTest, GlyphsLieInPopplerWordBoxesOnATurnedCopy)
{
    fzdoctest::TempDir dir;
    const std::string turned = dir.File("turned.pdf");
    // Writes a new file and leaves the corpus file as it is. pdftotext later reads this same copy,
    // so both sets of boxes are in the turned page's space.
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--rotate=+90", fzdoctest::CorpusFile("makeindex.pdf"), turned});
    // qpdf exits with 3 when it only has warnings, and that stops the test too.
    ASSERT_EQ(0, r.status) << r.output;
    ExpectWordsInsidePopplerBoxes(turned, {0, 2}, false);
}
