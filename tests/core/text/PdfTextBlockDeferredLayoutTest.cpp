// A text block built with its layout deferred and then put in a frame ends where the same edits
// made one by one put it: runs, paragraphs and the block's box, over style changes and paragraph
// breaks (blank ones too).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "TextBlockTestSupport.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextStyle;

namespace {

class PdfTextBlockDeferredLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

struct Built {
    std::string text;
    std::vector<PdfRect> boxes;  // every run, then every paragraph, then the block
};

// Runs of alternating size and weight; "|" breaks the paragraph, so "||" leaves a blank one.
Built Build(bool deferred)
{
    pagetest::OnePageDocument doc("layout.pdf", "/MediaBox [0 0 612 792]", "", "<< >>", {});
    folvane::PdfPage* page = doc.Page();
    if (!page)
        return {};
    PdfTextStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 12;
    const int index = page->AddTextBlockAtPos(style, PdfPoint{100, 700});
    PdfTextBlock& block = *page->GetTextBlocks()[static_cast<size_t>(index)];
    PdfTextCursor& cursor = page->GetTextCursor();
    folvane::PdfCompositeUndoRedoCmd discarded;
    block.DeferLayout(cursor, deferred);
    const std::string pieces[] = {"ab", "cd", "|", "ef", "gh", "|", "|", "ij", "k", "|", "lm", "no"};
    int n = 0;
    for (const std::string& piece : pieces) {
        if (piece == "|") {
            // As the free-text build does: the caret's line box first.
            block.GetParagraph(cursor.caret.paragraph)->UpdateBBox();
            block.PlaceCaret(cursor);
            block.ApplyLineBreak(cursor, discarded);
            continue;
        }
        block.ApplyFontSize(cursor, n % 2 ? 20.0f : 11.0f, discarded);
        block.ApplyBold(cursor, n % 3 == 0, discarded);
        ++n;
        block.ApplyInsertTextLines(cursor, {std::vector<uint32_t>(piece.begin(), piece.end())}, discarded);
    }
    block.DeferLayout(cursor, false);
    // Where a free text puts its block: the top left of its frame.
    block.ApplyFixedRect(cursor, &discarded, PdfRect{50, 300, 550, 750});
    Built built;
    built.text = texttest::BlockText(block);
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const folvane::PdfTextLine* line = block.GetParagraph(p)->GetLine(0);
        for (int r = 0; r < line->GetRunCount(); ++r)
            built.boxes.push_back(line->GetRun(r)->GetBBox());
    }
    for (int p = 0; p < block.GetParagraphCount(); ++p)
        built.boxes.push_back(block.GetParagraph(p)->GetBBox());
    built.boxes.push_back(block.GetRect());
    return built;
}

} // namespace

TEST_F(PdfTextBlockDeferredLayoutTest, EndsWhereEditsOneByOnePutIt)
{
    const Built direct = Build(false);
    const Built deferred = Build(true);
    EXPECT_EQ("ab cd|ef gh||ij k|lm no", direct.text);
    EXPECT_EQ(direct.text, deferred.text);
    ASSERT_EQ(direct.boxes.size(), deferred.boxes.size());
    for (size_t i = 0; i < direct.boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(direct.boxes[i].x0, deferred.boxes[i].x0, 0.01f);
        EXPECT_NEAR(direct.boxes[i].y0, deferred.boxes[i].y0, 0.01f);
        EXPECT_NEAR(direct.boxes[i].x1, deferred.boxes[i].x1, 0.01f);
        EXPECT_NEAR(direct.boxes[i].y1, deferred.boxes[i].y1, 0.01f);
    }
    // The text is stacked: each paragraph below the one before.
    const size_t runs = direct.boxes.size() - 6;
    for (size_t p = 1; p < 5; ++p)
        EXPECT_LT(direct.boxes[runs + p].y1, direct.boxes[runs + p - 1].y1) << p;
}
