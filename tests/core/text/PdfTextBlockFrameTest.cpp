// A new frame for a block: the text follows its corner and flows into its width, recorded as
// one undoable sequence; and a block cut to a page crop keeps only what lies inside, the rest
// leaving the content.

#include <gtest/gtest.h>

#include <string>

#include "ParagraphEditTestSupport.h"
#include "TextBlockTestSupport.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextAdjustParagraphsCmd.h"
#include "text/PdfTextSetBlockFixedRectCmd.h"
#include "text/PdfTextTranslateBlockCmd.h"

using namespace folvane;
using namespace paratest;

namespace {

class PdfTextBlockFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

// Two paragraphs of one line each, 6 units a glyph from x 72: 144 and 96 wide.
const texttest::TextLayout kTwo = {{{"alpha beta gamma delta"}}, {{"eps zeta eta"}}};

template <typename T>
bool Is(const PdfCompositeUndoRedoCmd& composite, size_t index)
{
    return index < composite.GetCount() && dynamic_cast<T*>(composite.GetCommand(index)) != nullptr;
}

} // namespace

TEST_F(PdfTextBlockFrameTest, RectanglesThatCannotFrameAreRefused)
{
    Fixture f(kTwo);
    const std::string before = f.Snap();
    const PdfRect box = f.Block().GetBBox();
    for (const PdfRect& r : {PdfRect{box.x0, box.y0, box.x0, box.y1}, PdfRect{box.x1, box.y0, box.x0, box.y1},
                             PdfRect{box.x0, box.y0, box.x1, box.y0}}) {
        EXPECT_FALSE(f.Block().ApplyFixedRect(f.cursor, &f.composite, r));
    }
    EXPECT_FALSE(f.Block().ApplyFixedRect(f.cursor, nullptr, box));
    EXPECT_FALSE(f.Block().ApplyTranslate(f.cursor, f.composite, 0, 0));
    EXPECT_EQ(0u, f.composite.GetCount());
    EXPECT_EQ(before, f.Snap());
}

TEST_F(PdfTextBlockFrameTest, ANarrowerFrameFlowsTheParagraphsAndUndoes)
{
    Fixture f(kTwo);
    const std::string before = f.Snap();
    const PdfRect box = f.Block().GetBBox();
    // The right edge dragged in to 72 + 100: "alpha beta gamma " fits, "delta" goes down.
    ASSERT_TRUE(f.Block().ApplyFixedRect(f.cursor, &f.composite, PdfRect{box.x0, box.y0, box.x0 + 100, box.y1}));
    EXPECT_EQ(2, f.Block().GetParagraph(0)->GetLineCount());
    EXPECT_EQ(1, f.Block().GetParagraph(1)->GetLineCount());
    // No move: the paragraph's commands, one restack, the frame last.
    EXPECT_FALSE(Is<PdfTextTranslateBlockCmd>(f.composite, 0));
    const size_t n = f.composite.GetCount();
    ASSERT_GE(n, 3u);
    EXPECT_TRUE(Is<PdfTextAdjustParagraphsCmd>(f.composite, n - 2));
    EXPECT_TRUE(Is<PdfTextSetBlockFixedRectCmd>(f.composite, n - 1));
    EXPECT_EQ(Num(box.x0 + 100), Num(f.Block().GetFixedRect().x1));
    EXPECT_LE(f.Block().GetBBox().x1, box.x0 + 100 + 0.01f);
    // The second paragraph stays below the first's new line.
    EXPECT_LT(f.Block().GetParagraph(1)->GetBBox().y1, f.Block().GetParagraph(0)->GetBBox().y0);
    const std::string after = f.Snap();
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
    EXPECT_EQ(1, f.composite.Redo());
    EXPECT_EQ(after, f.Snap());
}

TEST_F(PdfTextBlockFrameTest, TheTextFollowsTheCornerAndStaysInsideANarrowFrame)
{
    {
        SCOPED_TRACE("corner moved by (5, -3)");
        Fixture f(kTwo);
        const PdfRect box = f.Block().GetBBox();
        ASSERT_TRUE(f.Block().ApplyFixedRect(f.cursor, &f.composite,
                                             PdfRect{box.x0 + 5, box.y0 - 3, box.x1 + 5 + 20, box.y1 - 3}));
        ASSERT_TRUE(Is<PdfTextTranslateBlockCmd>(f.composite, 0));
        EXPECT_EQ(Num(box.x0 + 5), Num(f.Block().GetBBox().x0));
        EXPECT_EQ(Num(box.y1 - 3), Num(f.Block().GetBBox().y1));
        // Wider than the text with nothing to flow: the frame is still set.
        EXPECT_EQ(Num(box.x1 + 25), Num(f.Block().GetFixedRect().x1));
    }
    {
        SCOPED_TRACE("narrower than a word");
        Fixture f(kTwo);
        const PdfRect box = f.Block().GetBBox();
        const int glyphs = f.Block().GetCharCount();
        ASSERT_TRUE(f.Block().ApplyFixedRect(f.cursor, &f.composite, PdfRect{box.x0, box.y0, box.x0 + 10, box.y1}));
        // A word wider than the frame breaks between its glyphs: the text stays inside the
        // frame, every glyph kept.
        EXPECT_LE(f.Block().GetBBox().x1, f.Block().GetFixedRect().x1 + 0.01f);
        EXPECT_EQ(Num(box.x0 + 10), Num(f.Block().GetFixedRect().x1));
        EXPECT_EQ(glyphs, f.Block().GetCharCount());
    }
    {
        SCOPED_TRACE("an empty block only places its line");
        Fixture f(texttest::TextLayout(1, std::vector<std::vector<std::string>>(1)));
        const PdfRect r{100, 400, 300, 420};
        ASSERT_TRUE(f.Block().ApplyFixedRect(f.cursor, &f.composite, r));
        EXPECT_EQ(0u, f.composite.GetCount());
        EXPECT_EQ(Num(100), Num(f.Block().GetParagraph(0)->GetLine(0)->GetBBox().x0));
        EXPECT_EQ("0,0,-2,-2", PosText(f.cursor.caret));
    }
}

TEST_F(PdfTextBlockFrameTest, ACropKeepsWhatIsInsideAndTheRestLeavesTheContent)
{
    Fixture f(kTwo);
    const PdfRect second = f.Block().GetParagraph(1)->GetBBox();
    // Around the second paragraph only: the first goes with its text.
    f.Block().ClipToRect(PdfRect{second.x0 - 1, second.y0 - 1, second.x1 + 1, second.y1 + 1});
    EXPECT_EQ("eps zeta eta", texttest::BlockText(f.Block()));
    EXPECT_EQ(std::string::npos, ContentOrder(*f.doc.Page()).find("alpha")) << ContentOrder(*f.doc.Page());
    EXPECT_NE(std::string::npos, ContentOrder(*f.doc.Page()).find("eps"));
    EXPECT_FALSE(f.Block().IsClippedAway());

    // A crop that misses the block: one empty paragraph that nothing edits.
    f.Block().ClipToRect(PdfRect{400, 0, 500, 10});
    EXPECT_TRUE(f.Block().IsClippedAway());
    EXPECT_EQ(1, f.Block().GetParagraphCount());
    EXPECT_TRUE(f.Block().IsEmpty());
    f.Block().SetFocusAtPos(f.cursor, PdfPoint{second.x0 + 1, second.y0 + 1});
    EXPECT_EQ(-1, f.cursor.caret.paragraph);
    f.cursor.caret = At(0, 0, -2, -2);
    EXPECT_FALSE(f.Block().ApplyInsertTextLines(f.cursor, {{'x'}}, f.composite));
    EXPECT_FALSE(f.Block().ApplyLineBreak(f.cursor, f.composite));
    EXPECT_FALSE(f.Block().ApplyTranslate(f.cursor, f.composite, 5, 5));
    EXPECT_FALSE(f.Block().ApplyFixedRect(f.cursor, &f.composite, PdfRect{100, 100, 200, 200}));
    EXPECT_EQ(0u, f.composite.GetCount());
    EXPECT_EQ(std::string::npos, ContentOrder(*f.doc.Page()).find("eps"));
}
