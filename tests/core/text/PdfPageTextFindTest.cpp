// Find across the text blocks of a page and the other text-block operations of the page, on
// small pages and on real documents, loaded or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "PartialToUnicodeDocument.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/TextBlockTestSupport.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextSelector.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextSelector;

namespace {

constexpr uint32_t kWhole = PdfTextSelector::kWholeWord;
constexpr uint32_t kCase = PdfTextSelector::kMatchCase;
constexpr uint32_t kBack = PdfTextSelector::kBackward;

const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// Three rows, one block each at granularity 0.
class RowsDoc : public pagetest::OnePageDocument {
public:
    RowsDoc()
        : OnePageDocument("rows.pdf", "/MediaBox [0 0 612 792]",
                          "BT /F1 20 Tf 100 700 Td (alpha cat) Tj ET "
                          "BT /F1 20 Tf 100 600 Td (beta) Tj ET "
                          "BT /F1 20 Tf 100 500 Td (cat gamma) Tj ET",
                          "<< /Font << /F1 5 0 R >> >>", {kFont})
    {
    }
    folvane::PdfUndoRedoManager& Undo() const { return *Doc()->GetUndoRedoManager(); }
    folvane::PdfTextBlock& Block(int index) const { return *Page()->GetTextBlocks()[static_cast<size_t>(index)]; }
};

std::vector<uint32_t> U(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

std::string Ascii(const std::vector<uint32_t>& codePoints)
{
    std::string out;
    for (uint32_t u : codePoints)
        out += u < 128 ? static_cast<char>(u) : '?';
    return out;
}

class PdfPageTextFindTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

// The number of hits of repeated finds, each going on from the last; stops at the first miss.
int CountHits(const PdfDocument& doc, int index, const std::string& word, uint32_t options)
{
    int hits = 0;
    while (hits < 1000 && doc.FindTextInPage(index, U(word), options))
        ++hits;
    return hits;
}

// The Latin ligatures U+FB00..FB06 of UTF-8 text as their letters.
std::string FoldLigatures(const std::string& text)
{
    static const char* const kLetters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data()) + i;
        if (i + 2 < text.size() && b[0] == 0xEF && b[1] == 0xAC && b[2] <= 0x86) {
            out += kLetters[b[2] - 0x80];
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The number of places the word stands in the text, as an independent reader extracted it
// (its ligatures read as letters, as find reads them).
int CountInText(const std::string& extracted, const std::string& word, bool matchCase, bool wholeWord)
{
    const std::string text = FoldLigatures(extracted);
    auto fold = [&](char c) { return matchCase ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    // Blanks, the ASCII punctuation that ends a word, and (near enough) quotes and dashes
    // beyond ASCII end a word; a backslash does not.
    auto isWordChar = [](char c) {
        return !std::isspace(static_cast<unsigned char>(c)) && !std::strchr("!\"'(),-./:;?[]{}", c) && !(c & 0x80);
    };
    int count = 0;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = fold(text[i + k]) == fold(word[k]);
        if (!same)
            continue;
        if (wholeWord && ((i > 0 && isWordChar(text[i - 1])) ||
                          (i + word.size() < text.size() && isWordChar(text[i + word.size()]))))
            continue;
        ++count;
    }
    return count;
}

} // namespace

TEST_F(PdfPageTextFindTest, FindWalksTheBlocksWithoutWrappingAround)
{
    RowsDoc doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(3u, page->GetTextBlocks().size());
    const folvane::PdfTextCursor& cursor = page->GetTextCursor();

    ASSERT_TRUE(page->FindTextInTextBlock(U("cat"), 0));
    EXPECT_EQ(0, cursor.blockIndex);
    EXPECT_EQ(6, cursor.selectionStart.character);
    ASSERT_TRUE(page->FindTextInTextBlock(U("cat"), 0));
    EXPECT_EQ(2, cursor.blockIndex);
    EXPECT_EQ(0, cursor.selectionStart.character);
    ASSERT_EQ(1u, cursor.selectionCodePoints.size());
    EXPECT_EQ("cat", Ascii(cursor.selectionCodePoints[0]));
    // At the end: a miss resets the cursor, and the next find starts over.
    EXPECT_FALSE(page->FindTextInTextBlock(U("cat"), 0));
    EXPECT_EQ(-1, cursor.blockIndex);
    EXPECT_FALSE(cursor.selectionStart.IsSet());
    ASSERT_TRUE(page->FindTextInTextBlock(U("cat"), 0));
    EXPECT_EQ(0, cursor.blockIndex);

    // Backward from that hit: the block before it holds none.
    EXPECT_FALSE(page->FindTextInTextBlock(U("cat"), kBack));
    // Backward without a hit to go on from: from the last block.
    ASSERT_TRUE(page->FindTextInTextBlock(U("cat"), kBack));
    EXPECT_EQ(2, cursor.blockIndex);
    ASSERT_TRUE(page->FindTextInTextBlock(U("CAT"), kBack));
    EXPECT_EQ(0, cursor.blockIndex);
    EXPECT_FALSE(page->FindTextInTextBlock(U("CAT"), kBack | kCase));

    // An empty text finds nothing and resets the cursor.
    ASSERT_TRUE(page->FindTextInTextBlock(U("beta"), 0));
    EXPECT_FALSE(page->FindTextInTextBlock({}, 0));
    EXPECT_EQ(-1, cursor.blockIndex);
    EXPECT_FALSE(cursor.findMatch);

    // Deleted blocks are passed over.
    ASSERT_TRUE(page->SetTextBlocksDeleted(2, 1, true));
    ASSERT_TRUE(page->FindTextInTextBlock(U("cat"), 0));
    EXPECT_FALSE(page->FindTextInTextBlock(U("cat"), 0));
    EXPECT_FALSE(page->FindTextInTextBlock(U("gamma"), 0));
}

TEST_F(PdfPageTextFindTest, BlockQueriesAndDeletedMarks)
{
    RowsDoc doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(3u, page->GetTextBlocks().size());
    struct Case {
        int first;
        int count;
        bool accepted;
    } cases[] = {{1, 2, true}, {2, 2, false}, {-1, 1, false}, {0, -1, false}, {3, 0, true}, {2147483647, 1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.accepted, page->SetTextBlocksDeleted(c.first, c.count, true)) << c.first << "+" << c.count;
        EXPECT_FALSE(page->IsTextBlockEmpty(0));
        EXPECT_TRUE(page->IsTextBlockEmpty(1));
        EXPECT_TRUE(page->IsTextBlockEmpty(2));
    }
    for (int invalid : {-1, 3})
        EXPECT_TRUE(page->IsTextBlockEmpty(invalid));
    const std::vector<PdfRect> rects = page->GetTextBlockRectList();
    ASSERT_EQ(3u, rects.size());
    EXPECT_LT(rects[0].x0, rects[0].x1);
    EXPECT_EQ(0, rects[1].x0 + rects[1].x1 + rects[1].y0 + rects[1].y1);
    const PdfRect none = page->GetTextBlockRectByIndex(3);
    EXPECT_EQ(0, none.x0 + none.x1 + none.y0 + none.y1);
    ASSERT_TRUE(page->SetTextBlocksDeleted(0, 3, false));
    EXPECT_EQ("beta", Ascii(page->GetTextInRect(page->GetTextBlockRectByIndex(1))));
}

TEST_F(PdfPageTextFindTest, FocusKillFocusAndBlockEdits)
{
    RowsDoc doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    folvane::PdfTextCursor& cursor = page->GetTextCursor();
    const PdfRect beta = page->GetTextBlockRectByIndex(1);
    const PdfPoint inBeta{(beta.x0 + beta.x1) / 2, (beta.y0 + beta.y1) / 2};

    // Block 0 framed around block 1: the smaller one under the point wins.
    ASSERT_EQ(1, doc.Block(0).SetFixedRect(cursor, PdfRect{50, 450, 500, 750}));
    ASSERT_TRUE(page->FocusTextBlockAtPos(inBeta));
    EXPECT_EQ(1, cursor.blockIndex);
    EXPECT_TRUE(cursor.caret.IsSet());
    // The style is the run's at the caret.
    EXPECT_EQ("Helvetica", cursor.style.fontName);
    // New text is offered the size of the text under the caret.
    EXPECT_EQ(20, cursor.style.fontSize);
    ASSERT_TRUE(page->FocusTextBlockAtPos(PdfPoint{60, 740}));
    EXPECT_EQ(0, cursor.blockIndex);
    EXPECT_FALSE(page->FocusTextBlockAtPos(PdfPoint{10, 10}));
    EXPECT_EQ(-1, cursor.blockIndex);

    // A find hit survives losing the focus only when asked to.
    ASSERT_TRUE(page->FindTextInTextBlock(U("beta"), 0));
    page->KillTextBlockFocus(1, true);
    EXPECT_TRUE(cursor.findMatch);
    EXPECT_EQ(1, cursor.blockIndex);
    page->KillTextBlockFocus(7, false);
    EXPECT_EQ(-1, cursor.blockIndex);
    EXPECT_FALSE(cursor.findMatch);

    // Edits without a focused block do nothing.
    const size_t steps = doc.Undo().GetUndoCount();
    EXPECT_EQ(0, page->AddCharInTextBlock('x'));
    EXPECT_EQ(0, page->AddLineBreakInTextBlock());
    EXPECT_EQ(0, page->AddTextLinesInTextBlock({U("x")}));
    EXPECT_EQ(0, page->DeleteTextBlockSelection());
    EXPECT_EQ(0, page->UpdateTextBlockRect(PdfRect{0, 0, 10, 10}));
    EXPECT_EQ(0, page->DeleteTextBlock(3));
    EXPECT_EQ(steps, doc.Undo().GetUndoCount());

    // The whole text of a block that has no focus, as one step; the focus stays.
    ASSERT_TRUE(page->FocusTextBlockAtPos(PdfPoint{60, 740}));
    const folvane::PdfTextPosition caret = cursor.caret;
    ASSERT_EQ(1, page->DeleteTextBlock(2));
    EXPECT_EQ(0, cursor.blockIndex);
    EXPECT_EQ(caret.character, cursor.caret.character);
    EXPECT_FALSE(cursor.selectionStart.IsSet());
    EXPECT_EQ("", texttest::BlockText(doc.Block(2)));
    EXPECT_EQ(steps + 1, doc.Undo().GetUndoCount());
    doc.Undo().Undo();
    EXPECT_EQ("cat gamma", texttest::BlockText(doc.Block(2)));
    EXPECT_EQ("cat gamma", Ascii(page->GetTextInRect(page->GetTextBlockRectByIndex(2))));
}

TEST_F(PdfPageTextFindTest, UpdateTextBlockRectMovesOrFrames)
{
    struct Case {
        const char* name;
        float dx, dy, grow;
        int result;
    } cases[] = {
        {"same place within half a unit", 0.5f, 0.5f, 0, 0},
        {"moved by five", 5, -5, 0, 1},
        {"one and a half wider", 0, 0, 1.5f, 1},
        {"not a number", NAN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RowsDoc doc;
        PdfPage* page = doc.Page();
        ASSERT_TRUE(page) << c.name;
        const PdfRect r = page->GetTextBlockRectByIndex(1);
        const PdfPoint inside{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
        ASSERT_TRUE(page->FocusTextBlockAtPos(inside)) << c.name;
        const size_t steps = doc.Undo().GetUndoCount();
        const PdfRect target{r.x0 + c.dx, r.y0 + c.dy, r.x1 + c.dx + c.grow, r.y1 + c.dy};
        EXPECT_EQ(c.result, page->UpdateTextBlockRect(target)) << c.name;
        EXPECT_EQ(steps + static_cast<size_t>(c.result), doc.Undo().GetUndoCount()) << c.name;
        const PdfRect now = page->GetTextBlockRectByIndex(1);
        if (c.result == 0) {
            EXPECT_EQ(r.x0, now.x0) << c.name;
            EXPECT_EQ(r.y0, now.y0) << c.name;
        } else if (c.grow == 0) {
            EXPECT_NEAR(r.x0 + c.dx, now.x0, 0.01f) << c.name;
            EXPECT_NEAR(r.y0 + c.dy, now.y0, 0.01f) << c.name;
        } else {
            EXPECT_NEAR(r.x1 - r.x0 + c.grow, now.x1 - now.x0, 0.01f) << c.name;
        }
    }
}

TEST_F(PdfPageTextFindTest, FindOnRealPagesAgreesWithAnIndependentReader)
{
    struct Case {
        const char* file;
        int index;
        const char* word;
    } cases[] = {
        {"makeindex.pdf", 1, "index"},
        {"makeindex.pdf", 1, "The"},
        {"etex_man.pdf", 1, "mode"},
        {"etex_man.pdf", 1, "TeX"},
        // Set with the fi ligature, which the font's ToUnicode map gives as U+FB01.
        {"makeindex.pdf", 1, "file"},
    };
    for (const Case& c : cases) {
        const std::string path = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc) << c.file;
        doc->InitPageList();
        const std::string page = std::to_string(c.index + 1);
        const std::string text =
            fzdoctest::Run({"pdftotext", "-enc", "UTF-8", "-f", page, "-l", page, path, "-"}).output;
        ASSERT_TRUE(doc->LoadPage(c.index)) << c.file;
        for (uint32_t options : {0u, kCase, kWhole, kWhole | kCase}) {
            const int expected = CountInText(text, c.word, (options & kCase) != 0, (options & kWhole) != 0);
            const std::string what = std::string(c.file) + " " + c.word + " options " + std::to_string(options);
            EXPECT_EQ(expected, CountHits(*doc, c.index, c.word, options)) << what;
            EXPECT_EQ(expected, CountHits(*doc, c.index, c.word, options | kBack)) << what;
        }
    }
}

TEST_F(PdfPageTextFindTest, FindOnAnUnloadedPageLeavesThePageMapAlone)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_TRUE(doc->FindTextInPage(1, U("index"), kWhole));
    // The temporary page's cursor went with it: the same find hits the same first place again.
    EXPECT_TRUE(doc->FindTextInPage(1, U("index"), kWhole));
    EXPECT_FALSE(doc->FindTextInPage(1, U("no such words here"), 0));
    EXPECT_FALSE(doc->FindTextInPage(1, {}, 0));
    for (int index : {-1, 8, 1 << 30})
        EXPECT_FALSE(doc->FindTextInPage(index, U("index"), 0)) << index;
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_EQ(nullptr, doc->GetLoadedPage(1));
}

// Words set with ligatures and with glyphs only their names give text to: find matches the
// letters a ligature stands for, a query with a ligature in it too, and a hit that begins or
// ends inside a ligature covers the whole glyph.
TEST_F(PdfPageTextFindTest, LigaturesAndNamedGlyphsAreFound)
{
    pagetest::PartialToUnicodeDocument doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    // Line 1: -> <- _ A B _ fi l e _ ffl _ e' A;  line 2: T h e _ fi n a l _ ff o ffi c e _ Gamma.
    const auto lines = doc.Doc()->GetPageText(0);
    ASSERT_EQ(2u, lines.size());
    using Q = std::vector<uint32_t>;
    struct Case {
        const char* name;
        Q query;
        uint32_t options;
        int line; // of the page text; -1 for no hit
        int first, last;
    } cases[] = {
        {"letters over a ligature", U("file"), 0, 0, 6, 8},
        {"the ligature itself", {0xFB01, 'l', 'e'}, 0, 0, 6, 8},
        {"case folded", U("FILE"), 0, 0, 6, 8},
        {"case kept", U("FILE"), kCase, -1, 0, 0},
        {"a hit starting inside the ligature", U("ile"), 0, 0, 6, 8},
        {"whole word", U("file"), kWhole, 0, 6, 8},
        {"no whole word inside a ligature", U("fi"), kWhole, -1, 0, 0},
        {"one glyph of three letters", U("ffl"), 0, 0, 10, 10},
        {"two ligatures in a word", U("ffoffice"), 0, 1, 9, 13},
        {"ending in the middle of one", U("offi"), 0, 1, 10, 11},
        {"backward: the last place, inside ffi", U("fi"), kBack, 1, 11, 11},
        {"glyph names", U("AB"), kWhole | kCase, 0, 3, 4},
        {"past the basic plane", {0xE9, 0x1D400}, 0, 0, 12, 13},
        {"a name at code 0", {0x393}, kWhole, 1, 15, 15},
    };
    for (const Case& c : cases) {
        page->GetTextCursor().Reset();
        const bool found = page->FindTextInTextBlock(c.query, c.options);
        const folvane::PdfTextCursor& cursor = page->GetTextCursor();
        EXPECT_EQ(c.line >= 0, found) << c.name;
        if (!found || c.line < 0)
            continue;
        EXPECT_EQ(c.first, cursor.selectionStart.character) << c.name;
        EXPECT_EQ(c.last, cursor.selectionEnd.character) << c.name;
        // The selection covers the glyphs of the hit, whole: the page text's boxes of them.
        PdfRect expected = lines[static_cast<size_t>(c.line)][static_cast<size_t>(c.first)].box;
        for (int g = c.first + 1; g <= c.last; ++g) {
            const PdfRect& box = lines[static_cast<size_t>(c.line)][static_cast<size_t>(g)].box;
            expected = PdfRect{std::min(expected.x0, box.x0), std::min(expected.y0, box.y0),
                               std::max(expected.x1, box.x1), std::max(expected.y1, box.y1)};
        }
        ASSERT_EQ(1u, cursor.selectionRects.size()) << c.name;
        const PdfRect& got = cursor.selectionRects[0];
        EXPECT_NEAR(expected.x0, std::min(got.x0, got.x1), 0.01f) << c.name;
        EXPECT_NEAR(expected.x1, std::max(got.x0, got.x1), 0.01f) << c.name;
    }
}
