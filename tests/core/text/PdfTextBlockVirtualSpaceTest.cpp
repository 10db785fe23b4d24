// A line holding a virtual space between two runs: everything that reads the line's text (select
// all, find, rich text, page text, the test helpers) sees the space as exactly one blank.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "TextBlockTestSupport.h"
#include "text/PdfRichText.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfPageTextExtractor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextCharInfo.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSelector.h"

using folvane::PdfPageText;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextPosition;

namespace {

using Pos = std::tuple<int, int, int, int>;

// A tuple brings its own comparison, and gtest can print it, so a failed check shows all four
// indices at once.
Pos P(const PdfTextPosition& p)
{
    return Pos{p.paragraph, p.line, p.run, p.character};
}

// "Hello" is 22.78 units wide at 10 points: "world" starts about 10 units after it.
const char* const kContent = "BT /F1 10 Tf 50 700 Td (Hello) Tj ET BT /F1 10 Tf 83 700 Td (world) Tj ET";

// One line: "Hello", the space over the gap, "world".
class SpacedLine : public pagetest::OnePageDocument {
public:
    // Leaves block null whenever a step does not work out, since a constructor cannot return a
    // result. A test has to assert block before using it.
    SpacedLine()
        : OnePageDocument("space.pdf", "/MediaBox [0 0 612 792]", kContent, "<< /Font << /F1 5 0 R >> >>",
                          {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"})
    {
        if (!Page())
            return;
        std::vector<folvane::PdfPageObject*> objects;
        for (auto it = Page()->Begin(); it != Page()->End(); ++it) {
            if (*it && (*it)->AsText())
                objects.push_back(*it);
        }
        // The two Tj strings must arrive as exactly two text objects; with another number, left
        // and right would not be the neighbours of the gap.
        if (objects.size() != 2)
            return;
        std::unique_ptr<PdfPageText> left(new PdfPageText(Page(), objects[0]));
        std::unique_ptr<PdfPageText> right(new PdfPageText(Page(), objects[1]));
        // Made while left and right are still held here, because the space is worked out from both
        // of them and they are given away just below.
        std::unique_ptr<PdfPageText> space(PdfPageText::CreateGapSpace(*left, *right));
        if (!space)
            return;
        auto* line = new folvane::PdfTextLine();
        // The order of these calls fixes the run indices the test relies on: "Hello" is run 0, the
        // space run 1, "world" run 2. Each release hands the run over to the line, so it is not
        // deleted here as well.
        line->AppendRun(left.release());
        line->AppendRun(space.release());
        line->AppendRun(right.release());
        // Boxes are brought up to date from the inside out: the line before it goes into a
        // paragraph, the block once it has its paragraph.
        line->UpdateBBox();
        auto* paragraph = new folvane::PdfTextParagraph();
        paragraph->AppendLine(line);
        block.reset(new PdfTextBlock(Page()));
        block->AppendParagraph(paragraph);
        block->UpdateBBox();
    }

    // Being a member of the derived class, it is destroyed before the base document, so the block
    // goes while the page it was built on still exists.
    std::unique_ptr<PdfTextBlock> block;
};

std::vector<uint32_t> U(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

// Joins the code points of a line, several for one character if it holds several. The cast to char
// keeps the value for ASCII text only.
std::string Ascii(const std::vector<folvane::PdfTextCharInfo>& line)
{
    std::string text;
    for (const folvane::PdfTextCharInfo& c : line) {
        for (int32_t u : c.codePoints)
            text += static_cast<char>(u);
    }
    return text;
}

class PdfTextBlockVirtualSpaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

TEST_F(PdfTextBlockVirtualSpaceTest, TheSpaceReadsAsOneBlank)
{
    SpacedLine doc;
    ASSERT_TRUE(doc.block);
    const PdfTextBlock& block = *doc.block;
    // Run 1, between the two words. It is kept for the end of the test, where its box is compared
    // with that of the extracted blank.
    const PdfPageText* space = texttest::RunOf(block, 0, 0, 1);
    ASSERT_TRUE(space->IsVirtualSpace());
    EXPECT_EQ("Hello world", texttest::BlockText(block));

    {
        SCOPED_TRACE("select all");
        PdfTextCursor cursor;
        block.SelectAll(cursor);
        // Select all names the ends only; the refresh builds what is drawn and read.
        EXPECT_TRUE(cursor.selectionCodePoints.empty());
        block.RefreshSelection(cursor);
        // Three runs, yet one string and one rectangle: the selection is gathered by line, not by
        // run.
        ASSERT_EQ(1u, cursor.selectionCodePoints.size());
        EXPECT_EQ(U("Hello world"), cursor.selectionCodePoints[0]);
        ASSERT_EQ(1u, cursor.selectionRects.size());
    }
    {
        SCOPED_TRACE("find across the space");
        // The second query is in lower case and still has to match, so case is ignored when no
        // option asks for it. The third searches backwards and must report the same ends in the
        // same order.
        struct Case {
            const char* query;
            uint32_t options;
        } cases[] = {
            {"Hello world", 0},
            {"hello world", folvane::PdfTextSelector::kWholeWord},
            {"Hello world", folvane::PdfTextSelector::kBackward},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.query);
            PdfTextCursor cursor;
            ASSERT_TRUE(block.FindText(cursor, U(c.query), c.options));
            EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));
            // Both ends are inclusive: the match starts on glyph 0 of run 0, the "H", and ends on
            // glyph 4 of run 2, the "d".
            EXPECT_EQ((Pos{0, 0, 2, 4}), P(cursor.selectionEnd));
            ASSERT_EQ(1u, cursor.selectionCodePoints.size());
            EXPECT_EQ(U("Hello world"), cursor.selectionCodePoints[0]);
        }
        // The blank stays between the words.
        PdfTextCursor cursor;
        EXPECT_FALSE(block.FindText(cursor, U("Helloworld"), 0));
    }
    {
        SCOPED_TRACE("rich text");
        EXPECT_EQ("Hello world", folvane::RichTextPlainText(block.ToRichText()));
    }
    {
        SCOPED_TRACE("page text");
        std::vector<std::vector<folvane::PdfTextCharInfo>> lines;
        folvane::PdfPageTextExtractor::CollectBlockLines(block, lines);
        ASSERT_EQ(1u, lines.size());
        // "Hello" takes the entries 0 to 4, which puts the blank at index 5, the entry whose box
        // is checked next.
        EXPECT_EQ("Hello world", Ascii(lines[0]));
        // The blank stands over the gap.
        pagetest::ExpectRect(space->GetCharBox(0), lines[0][5].box);

        std::vector<uint32_t> inRect;
        // The block's own rectangle covers the whole line, so no character may be missing from the
        // result, the blank included.
        const folvane::PdfRect all = block.GetRect();
        folvane::PdfPageTextExtractor::CollectBlockTextInRect(
            block, inRect, all, folvane::PdfPoint{(all.x0 + all.x1) / 2, (all.y0 + all.y1) / 2});
        EXPECT_EQ(U("Hello world"), inRect);
    }
}
