// The block's undoable operations: an edit over two paragraphs is one step that one undo takes
// back whole, paragraph settings on a framed block, and the steps that are not taken: a value
// that is not finite, a move by nothing, an edit that changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "TextBlockTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextStyle;
using texttest::BlockText;
using texttest::RunOf;

namespace {

// Assigning NaN is silent and no ordered comparison with it is true, so a plain range test such as
// "size < 0" would not stop it. The setters below have to look for it explicitly.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class PdfTextBlockUndoableOpsTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any fixture is built, since SetUp already adds text in a
    // named font.
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }

    // Builds one block with the paragraphs "one" and "two" through the same cursor calls an editor
    // would make, then wipes the traces of that work. Each call returns 1, which stops the setup
    // at the first edit that is not carried out.
    void SetUp() override
    {
        m_doc.reset(new pagetest::OnePageDocument("ops.pdf", "/MediaBox [0 0 612 792]", ""));
        ASSERT_NE(nullptr, m_doc->Page());
        PdfTextStyle style;
        style.fontName = "Helvetica";
        style.fontSize = 12;
        // The call returns the place of the new block in the page's list, which is how the pointer
        // is fetched on the next line.
        const int index = Page().AddTextBlockAtPos(style, PdfPoint{100, 500});
        m_block = Page().GetTextBlocks()[static_cast<size_t>(index)];
        ASSERT_EQ(1, Block().AddTextLines(Cursor(), {Text("one")}));
        // The line break is what opens the second paragraph; the paragraph count of 2 asserted
        // below depends on it.
        ASSERT_EQ(1, Block().AddLineBreak(Cursor()));
        ASSERT_EQ(1, Block().AddTextLines(Cursor(), {Text("two")}));
        ASSERT_EQ(2, Block().GetParagraphCount());
        // The tests compare absolute step counts and read the dirty flag, so whatever the setup
        // edits left in either has to go first.
        Undo().Clear();
        Page().SetModified(false);
        Page().SetTextDirty(false);
    }

    // Widens each char to one code point, which is right for ASCII only; nothing here decodes
    // UTF-8.
    static std::vector<uint32_t> Text(const std::string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }
    PdfPage& Page() const { return *m_doc->Page(); }
    PdfTextBlock& Block() const { return *m_block; }
    PdfTextCursor& Cursor() const { return Page().GetTextCursor(); }
    folvane::PdfUndoRedoManager& Undo() const { return *m_doc->Doc()->GetUndoRedoManager(); }
    // Two calls in this order: the first names the ends of the selection, the second builds from
    // them what is drawn and read.
    void SelectAll() const
    {
        Block().SelectAll(Cursor());
        Block().RefreshSelection(Cursor());
    }

    std::unique_ptr<pagetest::OnePageDocument> m_doc;
    // Borrowed from the page's block list, so it is valid only as long as m_doc lives and the page
    // keeps the block.
    PdfTextBlock* m_block = nullptr;
};

} // namespace

TEST_F(PdfTextBlockUndoableOpsTest, FontSizeOverTwoParagraphsIsOneStepOneUndoTakesBack)
{
    SelectAll();
    // The old top, height and size are read before the edit, because the same getters report the
    // new layout afterwards.
    const float secondTop = Block().GetParagraph(1)->GetBBox().y1;
    const float firstHeight = Block().GetParagraph(0)->GetBBox().y1 - Block().GetParagraph(0)->GetBBox().y0;
    const float size = RunOf(Block(), 1, 0, 0)->GetFontSizeOnPage();
    EXPECT_EQ(1, Block().SetFontSize(Cursor(), 30));
    EXPECT_EQ(1u, Undo().GetUndoCount());
    EXPECT_NEAR(30, RunOf(Block(), 0, 0, 0)->GetFontSizeOnPage(), 0.01f);
    EXPECT_NEAR(30, RunOf(Block(), 1, 0, 0)->GetFontSizeOnPage(), 0.01f);
    // The paragraphs are stacked again: the grown first one does not run into the second.
    EXPECT_LE(Block().GetParagraph(1)->GetBBox().y1, Block().GetParagraph(0)->GetBBox().y0 + 0.01f);
    const PdfRect first = Block().GetParagraph(0)->GetBBox();
    // Going from 12 to 30 is a factor of 2.5, so the paragraph must be more than twice as high;
    // the margin leaves room for parts of the height that do not scale exactly.
    EXPECT_GT(first.y1 - first.y0, 2 * firstHeight);
    // A single undo has to restore both runs. If each paragraph had recorded its own step, one of
    // the two sizes below would still be 30.
    ASSERT_EQ(1, Undo().Undo());
    EXPECT_NEAR(size, RunOf(Block(), 0, 0, 0)->GetFontSizeOnPage(), 0.01f);
    EXPECT_NEAR(size, RunOf(Block(), 1, 0, 0)->GetFontSizeOnPage(), 0.01f);
    // The second paragraph's top is back too, so the step covers the restacking and not just the
    // font size.
    EXPECT_NEAR(secondTop, Block().GetParagraph(1)->GetBBox().y1, 0.01f);
    EXPECT_EQ("one|two", BlockText(Block()));
}

TEST_F(PdfTextBlockUndoableOpsTest, ParagraphSettingsOnAFramedBlockAreStepsEach)
{
    // The frame is 300 units wide, far wider than "one" at 12 points, which gives the alignment
    // room to shift the line visibly.
    ASSERT_EQ(1, Block().SetFixedRect(Cursor(), PdfRect{100, 400, 400, 500}));
    // Starts the count again after the framing, so the steps below are those of the paragraph
    // settings alone.
    Undo().Clear();
    SelectAll();
    const float left = RunOf(Block(), 0, 0, 0)->GetOrigin().x;
    EXPECT_EQ(1, Block().SetAlignment(Cursor(), 1));
    EXPECT_EQ(1u, Undo().GetUndoCount());
    EXPECT_GT(RunOf(Block(), 0, 0, 0)->GetOrigin().x, left + 50);
    // Back to alignment 0 before the indent is set, so that the indent can be measured from the
    // same left edge: left + 10.
    EXPECT_EQ(1, Block().SetAlignment(Cursor(), 0));
    EXPECT_EQ(1, Block().SetIndent(Cursor(), 10));
    EXPECT_NEAR(left + 10, RunOf(Block(), 0, 0, 0)->GetOrigin().x, 0.5f);
    // Alignment 1, alignment 0 and indent 10 make three steps; setting the alignment back is a
    // step of its own and does not cancel the first.
    EXPECT_EQ(3u, Undo().GetUndoCount());
    ASSERT_EQ(1, Undo().Undo());
    EXPECT_NEAR(left, RunOf(Block(), 0, 0, 0)->GetOrigin().x, 0.5f);
    // These two take back alignment 0 and then alignment 1. Between them the line stands shifted
    // again, and after the second it is at the left edge as before the first step.
    ASSERT_EQ(1, Undo().Undo());
    ASSERT_EQ(1, Undo().Undo());
    EXPECT_NEAR(left, RunOf(Block(), 0, 0, 0)->GetOrigin().x, 0.01f);
    EXPECT_EQ(1, Block().SetLineGap(Cursor(), 6));
    EXPECT_EQ(1, Block().SetParagraphGap(Cursor(), 6));
    // The three undos brought the count down to 0, so the two gaps alone make 2.
    EXPECT_EQ(2u, Undo().GetUndoCount());
}

// Separates two kinds of call that record nothing: 0 for a value refused before the edit begins, 1
// for an edit that was accepted but had nothing to change.
TEST_F(PdfTextBlockUndoableOpsTest, NoStepForValuesThatAreNotFiniteMovesByNothingAndNoOps)
{
    SelectAll();
    const std::string text = BlockText(Block());
    const PdfPoint origin = RunOf(Block(), 0, 0, 0)->GetOrigin();
    EXPECT_EQ(0, Block().SetFontSize(Cursor(), kNaN));
    // One component that is not finite is enough to refuse the whole colour.
    EXPECT_EQ(0, Block().SetFontColor(Cursor(), 0, kNaN, 0));
    EXPECT_EQ(0, Block().SetCharScale(Cursor(), INFINITY));
    EXPECT_EQ(0, Block().SetCharSpacing(Cursor(), kNaN));
    EXPECT_EQ(0, Block().SetIndent(Cursor(), kNaN));
    EXPECT_EQ(0, Block().SetLineGap(Cursor(), kNaN));
    EXPECT_EQ(0, Block().SetParagraphGap(Cursor(), kNaN));
    EXPECT_EQ(0, Block().MoveBy(Cursor(), kNaN, 0));
    // Starts from the cursor's current style so that charScale is the one field spoiled on
    // purpose; that alone must refuse the entire style.
    PdfTextStyle style = Cursor().style;
    style.charScale = kNaN;
    EXPECT_EQ(0, Block().SetTextStyle(Cursor(), style));
    // Refused by the edit rather than by the value: 1, and still no step.
    EXPECT_EQ(1, Block().SetFontSize(Cursor(), -3));
    EXPECT_EQ(1, Block().MoveBy(Cursor(), 0, 0));
    EXPECT_EQ(0u, Undo().GetUndoCount());
    // SetUp put this flag to false, so a true here would mean that one of the calls above touched
    // the page although it recorded no step.
    EXPECT_FALSE(Page().IsTextDirty());
    EXPECT_EQ(text, BlockText(Block()));
    EXPECT_NEAR(origin.x, RunOf(Block(), 0, 0, 0)->GetOrigin().x, 0.001f);
    // A real move is one step; deleting with no selection is 1 and none.
    EXPECT_EQ(1, Block().MoveBy(Cursor(), 5, -3));
    EXPECT_EQ(1u, Undo().GetUndoCount());
    EXPECT_NEAR(origin.x + 5, RunOf(Block(), 0, 0, 0)->GetOrigin().x, 0.01f);
    // A default position names no place, so setting both ends to it leaves the cursor without a
    // selection.
    Cursor().selectionStart = folvane::PdfTextPosition();
    Cursor().selectionEnd = folvane::PdfTextPosition();
    EXPECT_EQ(1, Block().DeleteSelection(Cursor()));
    // Still the 1 of the move above: the deletion added nothing.
    EXPECT_EQ(1u, Undo().GetUndoCount());
}
