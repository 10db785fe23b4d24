// What a keystroke costs: the line boxes it refreshes do not grow with the text typed before
// it, so typing N characters costs O(N). The page is set as TeX sets it (1 Tf, a scaled Tm,
// kerns between words).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <sstream>
#include <string>

#include "FzDocTestSupport.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using namespace folvane;

namespace {

class PdfTextTypingCostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

// One paragraph of `lines` lines of `words` words.
std::string Page(int lines, int words = 8)
{
    std::ostringstream content;
    content << "BT /F1 1 Tf ";
    for (int l = 0; l < lines; ++l) {
        content << "10 0 0 10 72 " << (760 - 12 * l) << " Tm [";
        for (int i = 0; i < words; ++i)
            content << "(word" << (i % 10) << ") -600 ";
        content << "] TJ ";
    }
    content << "ET";
    const std::string stream = content.str();
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(std::max(612, words * 40)) +
            " 800] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
    });
}

// What each of `count` keystrokes typed a third into line 0 of the first paragraph counted
// (line boxes refreshed by default); empty when the page gives no such place or a keystroke
// fails.
std::vector<uint64_t> Type(const std::string& path, int count, int* lines,
                           uint64_t (*counter)() = &PdfTextLine::GetBoxRefreshCount)
{
    std::vector<uint64_t> refreshed;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc)
        return {};
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    if (!page || page->GetTextBlocks().empty())
        return {};
    PdfTextBlock* block = page->GetTextBlocks().front();
    const PdfTextParagraph* paragraph = block->GetParagraph(0);
    const PdfRect box = paragraph->GetLine(0)->GetBBox();
    PdfTextCursor& cursor = page->GetTextCursor();
    block->SetFocusAtPos(cursor, PdfPoint{box.x0 + (box.x1 - box.x0) / 3, 0.5f * (box.y0 + box.y1)});
    const std::string words = "quick brown foxes jump over lazy dogs ";
    for (int i = 0; i < count; ++i) {
        const uint64_t start = counter();
        if (!block->AddChar(cursor, static_cast<uint32_t>(words[static_cast<size_t>(i) % words.size()])))
            return {};
        refreshed.push_back(counter() - start);
    }
    *lines = paragraph->GetLineCount();
    return refreshed;
}

uint64_t Sum(const std::vector<uint64_t>& values, size_t from, size_t to)
{
    uint64_t sum = 0;
    for (size_t i = from; i < to && i < values.size(); ++i)
        sum += values[i];
    return sum;
}

} // namespace

TEST_F(PdfTextTypingCostTest, KeystrokesCostTheSameHoweverMuchWasTypedBefore)
{
    // The typed lines pile up above the caret; the paragraph's own lines below it reflow. A
    // keystroke that refreshed every line of the block would cost more with every line typed.
    fzdoctest::TempDir dir;
    const std::string path = dir.File("page.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, Page(6)));
    int lines = 0;
    const std::vector<uint64_t> refreshed = Type(path, 1200, &lines);
    ASSERT_EQ(1200u, refreshed.size());
    ASSERT_GE(lines, 20);
    const uint64_t early = Sum(refreshed, 100, 300);
    const uint64_t late = Sum(refreshed, 1000, 1200);
    ASSERT_GT(early, 0u);
    EXPECT_LE(late, early + early / 2) << "early " << early << ", late " << late << ", lines " << lines;
}

TEST_F(PdfTextTypingCostTest, AKeystrokeInAVeryLongLineMeasuresOnlyTheGlyphsItChanges)
{
    // One line of 30,000 glyphs in one run: a keystroke measures the typed glyph and the few the
    // line's end wraps, not the line's glyphs in the font again.
    fzdoctest::TempDir dir;
    const std::string path = dir.File("line.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, Page(1, 6000)));
    int lines = 0;
    const std::vector<uint64_t> measured = Type(path, 200, &lines, &PdfTextObject::GetMeasureCount);
    ASSERT_EQ(200u, measured.size());
    const uint64_t most = *std::max_element(measured.begin() + 1, measured.end());
    EXPECT_LE(most, 64u) << "lines " << lines;
}
