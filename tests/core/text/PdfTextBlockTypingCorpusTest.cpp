// Typing into a real page's paragraph (TeX output): a sentence typed into a framed block wraps
// at the frame as poppler lays the saved page out, and a character the page's fonts lack brings
// in the font that shows it, which poppler lists.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "TextBlockTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFont.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using namespace folvane;

namespace {

class PdfTextBlockTypingCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

struct Word {
    std::string text;
    float xMin = 0, yMin = 0, xMax = 0;
};

// pdftotext's word boxes of page 1 (y from the top).
std::vector<Word> Words(const std::string& path)
{
    const std::string html = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-bbox", path, "-"}).output;
    std::vector<Word> words;
    size_t at = 0;
    while ((at = html.find("<word ", at)) != std::string::npos) {
        const size_t close = html.find('>', at);
        const size_t end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = html.substr(at, close - at);
        Word w;
        auto number = [&](const char* key) {
            const size_t k = tag.find(key);
            return k == std::string::npos ? 0.0f : std::stof(tag.substr(k + std::string(key).size()));
        };
        w.xMin = number("xMin=\"");
        w.yMin = number("yMin=\"");
        w.xMax = number("xMax=\"");
        w.text = html.substr(close + 1, end - close - 1);
        words.push_back(w);
        at = end;
    }
    return words;
}

// The caret after the last glyph of the paragraph.
void CaretAtEnd(PdfTextBlock& block, int paragraph, PdfTextCursor& cursor)
{
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.caret = block.GetParagraph(paragraph)->GetEndPosition(paragraph);
    block.PlaceCaret(cursor);
    // As a click there gives it: the look of the text before the caret.
    block.GetParagraph(paragraph)->SetCaretAt(cursor, cursor.caret);
}

// The document with page 1 in blocks of paragraphs (granularity 0); null when it does not open.
std::unique_ptr<PdfDocument> OpenBlocks(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc)
        return nullptr;
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    if (!page)
        return nullptr;
    page->SetTextBlockGranularity(0);
    return doc;
}

std::vector<uint32_t> CodePoints(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

} // namespace

TEST_F(PdfTextBlockTypingCorpusTest, ASentenceTypedIntoAFramedBlockWrapsAtTheFrame)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
    ASSERT_NE(nullptr, doc);
    PdfPage* page = doc->LoadPage(0);
    const auto [block, index] = texttest::FindParagraph(
        *page, [](const PdfTextParagraph& p) { return p.GetLineCount() >= 3 && p.GetLine(1)->GetCharCount() > 20; });
    ASSERT_NE(nullptr, block);
    const PdfRect frame = block->GetBBox();
    block->SetFixedRectUnrecorded(frame);
    PdfTextCursor& cursor = page->GetTextCursor();
    CaretAtEnd(*block, index, cursor);
    const int linesBefore = block->GetParagraph(index)->GetLineCount();
    const std::string sentence =
        " Quokkas wander zealously over quiet hills while jovial foxes hum lengthy tunes beside the river.";
    ASSERT_EQ(1, block->AddTextLines(cursor, {CodePoints(sentence)}));
    EXPECT_GT(block->GetParagraph(index)->GetLineCount(), linesBefore);

    const std::string path = dir.File("typed.pdf");
    ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const std::string layout = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", path, "-"}).output;
    for (const char* word : {"Quokkas", "zealously", "jovial", "lengthy", "river."})
        EXPECT_NE(std::string::npos, layout.find(word)) << word << "\n" << layout;
    // Every typed word stands inside the frame, on more than one line.
    const std::vector<Word> words = Words(path);
    std::vector<float> rows;
    for (const char* typed : {"Quokkas", "wander", "zealously", "quiet", "hills", "jovial", "foxes", "lengthy",
                              "tunes", "beside", "river."}) {
        const Word* found = nullptr;
        for (const Word& w : words)
            found = w.text == typed ? &w : found;
        ASSERT_NE(nullptr, found) << typed;
        EXPECT_LE(found->xMax, frame.x1 + 0.5f) << typed;
        EXPECT_GE(found->xMin, frame.x0 - 0.5f) << typed;
        bool known = false;
        for (float y : rows)
            known = known || std::fabs(y - found->yMin) < 1;
        if (!known)
            rows.push_back(found->yMin);
    }
    EXPECT_GE(rows.size(), 2u);
}

TEST_F(PdfTextBlockTypingCorpusTest, ACharacterThePageFontsLackBringsTheFontThatShowsIt)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
    ASSERT_NE(nullptr, doc);
    PdfPage* page = doc->LoadPage(0);
    const auto [block, index] = texttest::FindParagraph(
        *page, [](const PdfTextParagraph& p) { return p.GetLineCount() >= 2 && p.GetLine(0)->GetCharCount() > 10; });
    ASSERT_NE(nullptr, block);
    PdfTextCursor& cursor = page->GetTextCursor();
    CaretAtEnd(*block, index, cursor);
    ASSERT_EQ(1, block->AddTextLines(cursor, {{0x4E2D}}));
    const PdfTextLine* line = block->GetParagraph(index)->GetLine(cursor.caret.line);
    ASSERT_NE(nullptr, line);
    const PdfPageText* typed = line->GetRun(cursor.caret.run);
    ASSERT_NE(nullptr, typed);
    EXPECT_GT(typed->GetCharCount(), 0);

    const std::string path = dir.File("cjk.pdf");
    ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    // poppler lists one font more than the page had: the one that shows the character.
    const std::string originalFonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", source}).output;
    const std::string fonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", path}).output;
    std::vector<std::string> added;
    std::istringstream lines(fonts);
    for (std::string row; std::getline(lines, row);) {
        const std::string name = row.substr(0, row.find(' '));
        if (!name.empty() && originalFonts.find(name) == std::string::npos)
            added.push_back(row);
    }
    ASSERT_EQ(1u, added.size()) << fonts;
    EXPECT_NE(std::string::npos, fonts.find(typed->GetFont().GetFontDict().DictGet("BaseFont").ToName()))
        << fonts;
    const std::string text = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", path, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("\xE4\xB8\xAD")) << text;
}
