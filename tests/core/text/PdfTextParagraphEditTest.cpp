// The recorded edits of a paragraph: each one appends its commands to the composite only when
// the change was made, and undo through the composite gives the block, the runs and the page
// content back exactly. Reflow ends on any frame; inputs that are not finite, positions the
// paragraph does not have and a paragraph without a block change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "PdfContentParserTestSupport.h"
#include "TextBlockTestSupport.h"
#include "ParagraphEditTestSupport.h"
#include "TextLayoutDocument.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextAddDeleteLineCmd.h"
#include "text/PdfTextAdjustLinesCmd.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextLineGapCmd.h"
#include "text/PdfTextMoveLineTextsCmd.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextParagraphAlignCmd.h"
#include "text/PdfTextParagraphGapCmd.h"
#include "text/PdfTextParagraphIndentCmd.h"
#include "text/PdfTextSetBlockFixedRectCmd.h"
#include "text/PdfTextSplitTextCmd.h"
#include "text/PdfTextTranslateLineTextsCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;
using namespace paratest;

namespace {

// Glyph count of each line of the paragraph.
std::vector<int> LineGlyphs(const PdfTextParagraph& paragraph)
{
    std::vector<int> counts;
    for (int l = 0; l < paragraph.GetLineCount(); ++l)
        counts.push_back(paragraph.GetLine(l)->GetCharCount());
    return counts;
}

// One paragraph of one empty line.
texttest::TextLayout EmptyLineLayout()
{
    return texttest::TextLayout(1, std::vector<std::vector<std::string>>(1));
}

// Callers compare the composite's count before they use an index, because nothing here checks the
// range. The dynamic_cast gives null for a command of another type, so a mismatch is a plain
// false. The pointer itself stays with the composite.
template <typename T>
bool Is(const PdfCompositeUndoRedoCmd& composite, size_t index)
{
    return dynamic_cast<T*>(composite.GetCommand(index)) != nullptr;
}


} // namespace

TEST(PdfTextParagraphEditTest, SelectionSplitsMakeTheSelectionWholeRunsAndUndoJoinsThem)
{
    // The selection includes both of its end glyphs. The returned bool follows the split at the
    // end only: the third case records one split, at the start, and still expects false.
    struct Case {
        const char* name;
        int startGlyph, endGlyph;
        bool result;
        std::vector<int> runs; // glyphs per run afterwards
        std::string start, end;
    };
    // Traced for the first case: glyphs 2 to 4 of "abcdefg" are "cde". The cuts fall before glyph
    // 2 and after glyph 4, which leaves "ab", "cde" and "fg", or 2, 3 and 2 glyphs. The selection
    // now covers run 1 from its glyph 0 to its glyph 2.
    const Case cases[] = {
        {"inside the run", 2, 4, true, {2, 3, 2}, "0,0,1,0", "0,0,1,2"},
        {"from glyph 0: only the end splits", 0, 4, true, {5, 2}, "0,0,0,0", "0,0,0,4"},
        {"to the run's last glyph: only the start splits", 2, 6, false, {2, 5}, "0,0,1,0", "0,0,1,4"},
        {"the whole run: nothing splits", 0, 6, false, {7}, "0,0,0,0", "0,0,0,6"},
        {"an end before the start: nothing splits", 4, 2, false, {7}, "0,0,0,4", "0,0,0,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({{{"abcdefg"}}});
        ASSERT_TRUE(f.doc.complete);
        const std::string before = f.Snap();
        // Both positions have to be variables: SplitAtSelection rewrites them to name the same
        // glyphs in the new runs, and the test reads them back afterwards.
        PdfTextPosition start = At(0, 0, 0, c.startGlyph);
        PdfTextPosition end = At(0, 0, 0, c.endGlyph);
        EXPECT_EQ(c.result, f.Paragraph().SplitAtSelection(start, end, f.composite));
        const PdfTextLine& line = *f.Paragraph().GetLine(0);
        std::vector<int> runs;
        for (int r = 0; r < line.GetRunCount(); ++r)
            runs.push_back(line.GetRun(r)->GetCharCount());
        EXPECT_EQ(c.runs, runs);
        EXPECT_EQ(c.start, PosText(start));
        EXPECT_EQ(c.end, PosText(end));
        // Each split adds one run, so n runs come from n - 1 commands. The two cases that keep all
        // seven glyphs in one run expect an empty composite.
        ASSERT_EQ(c.runs.size() - 1, f.composite.GetCount());
        for (size_t i = 0; i < f.composite.GetCount(); ++i)
            EXPECT_TRUE(Is<PdfTextSplitTextCmd>(f.composite, i));
        // One text object a run.
        const std::string after = f.Snap();
        // Cutting the snapshot at "content " leaves the description of the block out of the count.
        // Behind it each text object stands as <...>, so the number of '<' is the number of
        // objects.
        const std::string content = after.substr(after.find("content "));
        EXPECT_EQ(static_cast<long>(c.runs.size()), std::count(content.begin(), content.end(), '<')) << content;
        // Undo leaves one run and one text object again.
        EXPECT_EQ(1, f.composite.Undo());
        // The last two cases recorded nothing. Undo of an empty composite is therefore also
        // expected to return 1 and to leave the snapshot as it was.
        EXPECT_EQ(before, f.Snap());
        // Comparing two snapshots proves little if neither shows the page content. This pins down
        // that the starting state really held the one text object.
        EXPECT_NE(std::string::npos, before.find("content <abcdefg>\n"));
    }
}

TEST(PdfTextParagraphEditTest, SplitTextNeedsACaretInsideARun)
{
    Fixture f({{{"abc"}, {"de"}}});
    const std::string before = f.Snap();
    for (const PdfTextPosition& at : {At(0, 0, 0, 2), At(0, 0, 0, -2), At(0, 0, 1, 0), At(0, 2, 0, 0), At(0, 0, 0, -1),
                                      At(1, 0, 0, 0), At(0, -1, 0, 0)}) {
        SCOPED_TRACE(PosText(at));
        EXPECT_FALSE(f.Paragraph().SplitText(at, f.composite));
    }
    EXPECT_TRUE(f.composite.IsEmpty());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, AdjustLinesStacksByTheLineGapAndRecordsOneOffsetPerLine)
{
    // Rows 14 apart, boxes of the glyphs' ink: stacking by 2 pulls the second and third up.
    Fixture f({{{"alpha"}, {"beta"}, {"gamma"}}});
    PdfTextParagraph& paragraph = f.Paragraph();
    paragraph.lineGap = 2;
    const std::string before = f.Snap();
    ASSERT_TRUE(paragraph.AdjustLines(0, f.composite));
    ASSERT_EQ(1u, f.composite.GetCount());
    const auto* command = dynamic_cast<PdfTextAdjustLinesCmd*>(f.composite.GetCommand(0));
    ASSERT_NE(nullptr, command);
    EXPECT_EQ(0, command->paragraph);
    ASSERT_EQ(3u, command->offsets.size());
    // The first line is the anchor of the stack. It still gets an entry, so that the index of an
    // offset is the index of its line.
    EXPECT_EQ(0, command->offsets[0]);
    // y runs up: pulled up by the space over 2 between them, the third by both.
    EXPECT_GT(command->offsets[1], 0);
    EXPECT_GT(command->offsets[2], command->offsets[1]);
    // With y running up, y0 is the bottom of a box and y1 its top. Each line's top has to stand
    // exactly the gap of 2 below the bottom of the line above.
    for (int l = 1; l < 3; ++l)
        EXPECT_NEAR(paragraph.GetLine(l - 1)->GetBBox().y0 - 2, paragraph.GetLine(l)->GetBBox().y1, 0.01f) << l;
    // The paragraph's own box has to follow the moved lines: its top comes from the first line and
    // its bottom from the last. A box left from before the move would fail the second check.
    EXPECT_NEAR(paragraph.GetLine(0)->GetBBox().y1, paragraph.GetBBox().y1, 0.01f);
    EXPECT_NEAR(paragraph.GetLine(2)->GetBBox().y0, paragraph.GetBBox().y0, 0.01f);
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());

    // One line, or one empty line: nothing to stack, nothing recorded.
    for (const texttest::TextLayout& layout : {texttest::TextLayout{{{"alpha"}}}, EmptyLineLayout()}) {
        Fixture one(layout);
        EXPECT_FALSE(one.Paragraph().AdjustLines(0, one.composite));
        EXPECT_TRUE(one.composite.IsEmpty());
    }
}

TEST(PdfTextParagraphEditTest, AlignPlacesEachLineInTheFrame)
{
    // The expected left edge is a function because it depends on the measured width of the line.
    // The indent is part of the expectation too, since Align may rewrite it.
    struct Case {
        const char* name;
        int glyphs;
        int alignment;
        float indent;
        // Expected left edge from the frame [100, 300] and the line's width w.
        std::function<float(float w)> left;
        float indentAfter;
    };
    // Glyphs are 6 wide, so 7 of them take 42 and centre at 100 + 79 = 179. The line of 42 glyphs
    // is 252 wide in a frame of 200, so half of the room is -26: its left edge goes to 300 - 252 =
    // 48 and the indent becomes 26. Right aligned with an indent of -5, the short line starts at
    // 295 - 42 = 253.
    const Case cases[] = {
        {"centre", 7, 1, 0, [](float w) { return 100 + 0.5f * (200 - w); }, 0},
        {"centre, wider than the frame: right edge on the frame's", 42, 1, 0, [](float w) { return 300 - w; },
         -0.5f * (200 - 252)},
        {"left with an indent", 7, 0, 10, [](float) { return 110.0f; }, 10},
        {"left with a negative indent: back to the edge", 7, 0, -10, [](float) { return 100.0f; }, 0},
        {"right with a positive indent: the indent goes", 7, 2, 5, [](float w) { return 300 - w; }, 0},
        {"right with a negative indent", 7, 2, -5, [](float w) { return 295 - w; }, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first line's place is checked. The short second line is there so that the
        // recorded command has to carry an offset for each line, not just for the one named in the
        // call.
        Fixture f({{{std::string(static_cast<size_t>(c.glyphs), 'x')}, {"xx"}}});
        f.Frame(100, 300);
        PdfTextParagraph& paragraph = f.Paragraph();
        paragraph.indent = c.indent;
        const std::string before = f.Snap();
        // A copy taken before the edit, because the line's box changes with Align. The width
        // measured here must come out the same afterwards: aligning shifts a line and never
        // stretches it.
        const PdfRect line = paragraph.GetLine(0)->GetBBox();
        const float w = line.x1 - line.x0;
        ASSERT_TRUE(paragraph.Align(At(0, 0), c.alignment, f.composite));
        EXPECT_NEAR(c.left(w), paragraph.GetLine(0)->GetBBox().x0, 0.01f);
        EXPECT_NEAR(w, paragraph.GetLine(0)->GetBBox().x1 - paragraph.GetLine(0)->GetBBox().x0, 0.01f);
        EXPECT_NEAR(c.indentAfter, paragraph.indent, 0.01f);
        EXPECT_EQ(c.alignment, paragraph.alignment);
        // One command is expected even in the cases that set alignment 0 over 0. Align itself does
        // not turn down an unchanged value; that is done by SetAlignment, which has its own test.
        ASSERT_EQ(1u, f.composite.GetCount());
        const auto* command = dynamic_cast<PdfTextParagraphAlignCmd*>(f.composite.GetCommand(0));
        ASSERT_NE(nullptr, command);
        EXPECT_EQ(2u, command->offsets.size());
        EXPECT_EQ(0, command->oldAlignment);
        // Undo gives the lines and the alignment back; the rewritten indent stays.
        EXPECT_EQ(1, f.composite.Undo());
        paragraph.indent = c.indent;
        EXPECT_EQ(before, f.Snap());
    }

    // An alignment outside the three moves nothing, and undo still gives the old value back.
    Fixture f({{{"abc"}}});
    f.Frame(100, 300);
    const std::string before = f.Snap();
    ASSERT_TRUE(f.Paragraph().Align(At(0, 0), 7, f.composite));
    EXPECT_EQ(7, f.Paragraph().alignment);
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, SetAlignmentNeedsAFrameAndANewValue)
{
    {
        // This block never gets a frame, so there are no edges to align against. The call has to
        // be refused before the alignment field is written, not after.
        Fixture f({{{"abc"}}});
        EXPECT_FALSE(f.Paragraph().SetAlignment(f.cursor, At(0, 0), 1, f.composite));
        EXPECT_TRUE(f.composite.IsEmpty());
        EXPECT_EQ(0, f.Paragraph().alignment);
    }
    Fixture f({{{"abc"}}});
    f.Frame(60, 300);
    // Now the frame exists but 0 is already the paragraph's alignment. An unchanged value must
    // leave no command behind, or the user would get an undo step that does nothing.
    EXPECT_FALSE(f.Paragraph().SetAlignment(f.cursor, At(0, 0), 0, f.composite));
    EXPECT_TRUE(f.composite.IsEmpty());
    f.cursor.caret = At(0, 0, 0, 1);
    ASSERT_TRUE(f.Paragraph().SetAlignment(f.cursor, At(0, 0), 2, f.composite));
    EXPECT_EQ(1u, f.composite.GetCount());
    // The edit also updates the style held by the cursor, which has to agree with the paragraph
    // after the change.
    EXPECT_EQ(2, f.cursor.style.alignment);
    EXPECT_NEAR(300, f.Paragraph().GetBBox().x1, 0.01f);
}

TEST(PdfTextParagraphEditTest, GapsRecordTheirCommandsOnlyForANewValue)
{
    Fixture f({{{"alpha"}, {"beta"}, {"gamma"}}});
    PdfTextParagraph& paragraph = f.Paragraph();
    // Set directly and before the snapshot, so that 1 is the current value. Asking for 1 again
    // below is then no change, while 3 is.
    paragraph.lineGap = 1;
    const std::string before = f.Snap();
    f.cursor.caret = At(0, 1, 0, 0);
    EXPECT_FALSE(paragraph.SetLineGap(f.cursor, 0, f.composite, 1));
    EXPECT_FALSE(paragraph.SetParagraphGap(f.cursor, 0, f.composite, paragraph.paragraphGap));
    EXPECT_TRUE(f.composite.IsEmpty());

    ASSERT_TRUE(paragraph.SetLineGap(f.cursor, 0, f.composite, 3));
    // A new line gap takes two commands: the first holds the value, the second the offsets that
    // stack the lines by it. Both are needed for undo, since restoring the value alone would leave
    // the lines where they are.
    ASSERT_EQ(2u, f.composite.GetCount());
    EXPECT_TRUE(Is<PdfTextLineGapCmd>(f.composite, 0));
    EXPECT_TRUE(Is<PdfTextAdjustLinesCmd>(f.composite, 1));
    EXPECT_EQ(3, f.cursor.style.lineGap);
    EXPECT_NEAR(paragraph.GetLine(0)->GetBBox().y0 - 3, paragraph.GetLine(1)->GetBBox().y1, 0.01f);

    // The paragraph gap moves no line.
    const PdfRect box = paragraph.GetBBox();
    ASSERT_TRUE(paragraph.SetParagraphGap(f.cursor, 0, f.composite, 8));
    // The count goes from 2 to 3: unlike the line gap, the paragraph gap adds no line offsets
    // here.
    ASSERT_EQ(3u, f.composite.GetCount());
    EXPECT_TRUE(Is<PdfTextParagraphGapCmd>(f.composite, 2));
    EXPECT_EQ(8, f.cursor.style.paragraphGap);
    EXPECT_EQ(RectText(box), RectText(paragraph.GetBBox()));

    // The composite is one step: a single undo takes back the line gap, the moved lines and the
    // paragraph gap together.
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, IndentKeepsTheParagraphInsideTheFrame)
{
    // Moving left at the frame's left edge: no room.
    {
        Fixture f({{{"alpha"}}});
        f.Frame(texttest::kLeft, 300);
        EXPECT_FALSE(f.Paragraph().SetIndent(f.cursor, At(0, 0), f.composite, -5));
        EXPECT_TRUE(f.composite.IsEmpty());
        // A change of 0 is refused like a move without room, and neither may leave a command in
        // the composite.
        EXPECT_FALSE(f.Paragraph().SetIndent(f.cursor, At(0, 0), f.composite, 0));
        EXPECT_TRUE(f.composite.IsEmpty());
    }
    // Moving left by more than the room: only to the frame's edge.
    {
        Fixture f({{{"alpha"}}});
        f.Frame(60, 300);
        ASSERT_TRUE(f.Paragraph().SetIndent(f.cursor, At(0, 0), f.composite, -50));
        EXPECT_NEAR(60, f.Paragraph().GetBBox().x0, 0.01f);
        // The text starts at x 72, which is 12 right of the frame's edge at 60. The requested -50
        // is therefore cut to -12, and the indent holds the cut value, not the requested one.
        EXPECT_NEAR(-12, f.Paragraph().indent, 0.01f);
    }
    // +1000: cut so that the widest first glyph still fits left of the right edge; the rest
    // wraps, and undo gives everything back but the line gap the wrap gave.
    Fixture f({{{"ab cd"}, {"ef"}}});
    f.Frame(texttest::kLeft, 300);
    PdfTextParagraph& paragraph = f.Paragraph();
    // A paragraph with a gap of its own keeps it through the wrap. The snapshots can then be
    // compared after undo without putting the gap back by hand.
    paragraph.lineGap = 1;
    const std::string before = f.Snap();
    // Read before the edit: the wrap makes new lines that begin with other glyphs, so the same
    // call afterwards could give another width.
    const float widest = paragraph.GetWidestFirstGlyph();
    ASSERT_TRUE(paragraph.SetIndent(f.cursor, At(0, 0), f.composite, 1000));
    // The indent is recorded first and the restacking last. What the wrap needs lies between them,
    // and the test leaves that number open.
    ASSERT_GE(f.composite.GetCount(), 3u);
    const auto* indent = dynamic_cast<PdfTextParagraphIndentCmd*>(f.composite.GetCommand(0));
    ASSERT_NE(nullptr, indent);
    // For glyphs 6 wide this is 300 - 6 - 72 = 222 instead of 1000. The command must hold this cut
    // value, because it is the distance that undo has to take back.
    EXPECT_NEAR(300 - widest - texttest::kLeft, indent->delta, 0.01f);
    EXPECT_NEAR(indent->delta, paragraph.indent, 0.01f);
    EXPECT_TRUE(Is<PdfTextAdjustLinesCmd>(f.composite, f.composite.GetCount() - 1));
    for (int l = 0; l < paragraph.GetLineCount(); ++l) {
        EXPECT_LE(paragraph.GetLine(l)->GetBBox().x1, 300.01f) << l;
        EXPECT_GE(paragraph.GetLine(l)->GetCharCount(), 1) << l;
    }
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, FixBlockRectToPageReachesThePagesRightEdge)
{
    Fixture f({{{"alpha"}}});
    const std::string before = f.Snap();
    // A copy of the box of the text, taken while the block still has no frame. The new frame has
    // to start at this left edge.
    const PdfRect box = f.Block().GetBBox();
    ASSERT_TRUE(f.Paragraph().FixBlockRectToPage(f.composite));
    ASSERT_EQ(1u, f.composite.GetCount());
    const auto* command = dynamic_cast<PdfTextSetBlockFixedRectCmd*>(f.composite.GetCommand(0));
    ASSERT_NE(nullptr, command);
    const PdfRect fixed = f.Block().GetFixedRect();
    EXPECT_EQ(box.x0, fixed.x0);
    EXPECT_EQ(611, fixed.x1);
    EXPECT_EQ(RectText(fixed), RectText(command->newRect));
    // The old rect of a block without a frame is the default PdfRect. Undo writes that value back,
    // which makes the block frameless again, as the last comparison of the snapshots shows.
    EXPECT_EQ(RectText(PdfRect()), RectText(command->oldRect));
    // A block that has its frame keeps it.
    EXPECT_FALSE(f.Paragraph().FixBlockRectToPage(f.composite));
    EXPECT_EQ(1u, f.composite.GetCount());
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, PushDownWrapsAnOverflowingLastLineOntoANewLine)
{
    struct Case {
        float gap;
        float gapAfter;
    };
    // The wrap gives a paragraph without a gap one of a fifth of the font size, here 10 / 5 = 2. A
    // gap that is already set, like 3, is used as it is.
    for (const Case& c : {Case{0, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.gap);
        // "alpha beta gamma" from x 72, 6 a glyph: a limit of 140 keeps "alpha beta ".
        Fixture f({{{"alpha beta gamma"}}});
        PdfTextParagraph& paragraph = f.Paragraph();
        paragraph.lineGap = c.gap;
        const std::string before = f.Snap();
        const PdfPoint origin = paragraph.GetLine(0)->GetOrigin();
        const float size = paragraph.GetLine(0)->GetRun(0)->GetRenderedFontSize();
        ASSERT_NEAR(10, size, 0.01f);
        f.cursor.caret = At(0, 0, 0, 13);
        // The x of the two points gives the left and the right edge for the wrap. The left one is
        // where the new line starts.
        ASSERT_TRUE(paragraph.PushDownLines(f.cursor, At(0, 0), f.composite, PdfPoint{72, 0}, PdfPoint{140, 0}));
        ASSERT_EQ(2, paragraph.GetLineCount());
        // Blanks count as glyphs: "alpha beta " has 11 and ends at 72 + 66 = 138. One more glyph
        // would end at 144, past the limit of 140.
        EXPECT_EQ((std::vector<int>{11, 5}), LineGlyphs(paragraph));
        const PdfPoint moved = paragraph.GetLine(1)->GetOrigin();
        EXPECT_NEAR(origin.x, moved.x, 0.01f);
        // A new line is placed by the font size plus the gap, measured from origin to origin. That
        // makes a step of 12 for the first case and 13 for the second.
        EXPECT_NEAR(origin.y - (size + c.gapAfter), moved.y, 0.01f);
        EXPECT_EQ(c.gapAfter, paragraph.lineGap);
        // The caret in "gamma" went with it.
        EXPECT_EQ("0,1,0,2", PosText(f.cursor.caret));
        // Without a gap of its own the paragraph gets one, recorded so that undo takes it back.
        const size_t gapCommands = c.gap == 0 ? 1 : 0;
        // In order: the run is split at the break, the empty line is added, the gap is recorded if
        // the wrap had to choose one, and the text is moved. The line has to exist before anything
        // can move onto it, which is why the move comes last.
        ASSERT_EQ(3u + gapCommands, f.composite.GetCount());
        EXPECT_TRUE(Is<PdfTextSplitTextCmd>(f.composite, 0));
        EXPECT_TRUE(Is<PdfTextAddDeleteLineCmd>(f.composite, 1));
        if (gapCommands)
            EXPECT_TRUE(Is<PdfTextLineGapCmd>(f.composite, 2));
        EXPECT_TRUE(Is<PdfTextMoveLineTextsCmd>(f.composite, 2 + gapCommands));
        EXPECT_EQ(1, f.composite.Undo());
        // The gap a wrap gave stays.
        paragraph.lineGap = c.gap;
        EXPECT_EQ(before, f.Snap());
    }
}

// A last line many frames long wraps onto as many new lines in one push-down: whole words on
// each, inside the frame, and no run moved once per line it passes.
TEST(PdfTextParagraphEditTest, PushDownOfALongLineMovesEachRunOnce)
{
    std::string text;
    std::vector<std::string> words;
    for (int i = 0; i < 300; ++i) {
        // Both remainders are single digits, so each word has four glyphs, starts with 'w' and
        // ends with a digit. The checks below use that shape to notice a word that was cut.
        words.push_back("w" + std::to_string(i % 10) + "x" + std::to_string(i % 7));
        text += words.back() + (i + 1 < 300 ? " " : "");
    }
    Fixture f({{{text}}});
    PdfTextParagraph& paragraph = f.Paragraph();
    paragraph.lineGap = 2;
    const std::string before = f.Snap();
    // Words and their blanks take five glyphs, so glyph 1000 is the start of word 200. That is far
    // behind the first line, and the caret has to change lines with it.
    f.cursor.caret = At(0, 0, 0, 1000);
    ASSERT_TRUE(paragraph.PushDownLines(f.cursor, At(0, 0), f.composite, PdfPoint{72, 0}, PdfPoint{200, 0}));
    const int lines = paragraph.GetLineCount();
    // At 6 a glyph the width of 128 holds 21 glyphs, which is four words with their blanks. The
    // 300 words therefore need about 75 lines; the check only asks for enough of them to make the
    // count of moves below meaningful.
    ASSERT_GT(lines, 50);
    std::string joined;
    for (int l = 0; l < lines; ++l) {
        SCOPED_TRACE(l);
        const PdfTextLine* line = paragraph.GetLine(l);
        std::string own;
        for (int r = 0; r < line->GetRunCount(); ++r) {
            const PdfPageText* run = line->GetRun(r);
            for (int32_t cp : run->GetCodePoints(0, run->GetCharCount() - 1))
                own.push_back(static_cast<char>(cp));
            // An empty run has no last glyph to ask for. In the others the last glyph is the
            // rightmost one, so its box is enough to show that the run ends inside the frame.
            if (run->GetCharCount() > 0)
                EXPECT_LE(run->GetCharBox(run->GetCharCount() - 1).x1, 200.01f);
        }
        // No word is cut: every line starts and ends at a word's edge.
        const size_t first = own.find_first_not_of(' ');
        const size_t last = own.find_last_not_of(' ');
        ASSERT_NE(std::string::npos, first);
        EXPECT_EQ('w', own[first]) << own;
        EXPECT_TRUE(last + 1 == own.size() || own[last + 1] == ' ') << own;
        // This check and the one for 'w' need each other. "w3x5" cut after "w3" would still end
        // its line with a digit, but the next line would then start with 'x'.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(own[last]))) << own;
        // Lines are stacked downwards.
        if (l > 0)
            EXPECT_LT(line->GetOrigin().y, paragraph.GetLine(l - 1)->GetOrigin().y);
        joined += own;
    }
    // Reading the lines in order must give the whole text with its blanks: nothing lost, doubled
    // or out of order.
    EXPECT_EQ(text, joined);
    // Source start and end are both included, hence the + 1. For 75 lines the bound below comes to
    // 75 * (1 + 6.23), or 542 runs, while moving the rest down line by line would take about 75 *
    // 74 / 2 = 2775.
    int movedRuns = 0;
    for (size_t k = 0; k < f.composite.GetCount(); ++k) {
        if (const auto* move = dynamic_cast<const PdfTextMoveLineTextsCmd*>(f.composite.GetCommand(k)))
            movedRuns += move->sourceEnd.run - move->sourceStart.run + 1;
    }
    // Halving moves each run once per halving: lines times their logarithm, where one line
    // after another would move the rest of the text once per line (lines squared over two).
    EXPECT_LE(movedRuns, static_cast<int>(lines * (1 + std::log2(static_cast<double>(lines)))));
    // The caret went with its glyph.
    EXPECT_GT(f.cursor.caret.line, 0);
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, PullUpThatEmptiesTheNextLineDeletesItAndMovesLaterCaretsUp)
{
    struct Case {
        PdfTextPosition caret;
        const char* after;
    };
    const Case cases[] = {
        {At(0, 2, 0, 3), "0,1,0,3"},  // on the line after: one line up
        {At(0, 1, 0, 1), "0,0,1,1"},  // in the moved text: with it
        {At(0, 1, 0, -2), "0,0,0,4"}, // before it: after "alpha"
        {At(0, 0, 0, 2), "0,0,0,2"},  // before the move: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PosText(c.caret));
        // "beta" fits behind "alpha" and a word gap of a quarter of the size up to 129; "gamma"
        // does not.
        Fixture f({{{"alpha"}, {"beta"}, {"gamma"}}});
        PdfTextParagraph& paragraph = f.Paragraph();
        const std::string before = f.Snap();
        f.cursor.caret = c.caret;
        // "alpha" ends at 72 + 30 = 102, the word gap of 2.5 leads to 104.5 and "beta" ends at
        // 128.5, just inside 129. "gamma" would need another 32.5.
        ASSERT_TRUE(paragraph.PullUpLines(f.cursor, At(0, 0), f.composite, PdfPoint{129, 0}));
        ASSERT_EQ(2, paragraph.GetLineCount());
        // The 9 glyphs are 5 + 4. The space between the two words is only a distance between runs,
        // so no blank is added to the count.
        EXPECT_EQ((std::vector<int>{9, 5}), LineGlyphs(paragraph));
        EXPECT_NEAR(2.5f,
                    paragraph.GetLine(0)->GetRun(1)->GetBBox().x0 - paragraph.GetLine(0)->GetRun(0)->GetBBox().x1,
                    0.5f);
        EXPECT_EQ(c.after, PosText(f.cursor.caret));
        // The whole run moves, so no split is needed. The move comes before the deletion because
        // the line may go only once its text has left it.
        ASSERT_EQ(2u, f.composite.GetCount());
        EXPECT_TRUE(Is<PdfTextMoveLineTextsCmd>(f.composite, 0));
        EXPECT_TRUE(Is<PdfTextAddDeleteLineCmd>(f.composite, 1));
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
        // Redo after undo must reach the same two lines again, which shows that the commands work
        // from the restored state and not from what the first pass left behind.
        EXPECT_EQ(1, f.composite.Redo());
        EXPECT_EQ(2, paragraph.GetLineCount());
    }
}

// Words parted by a gap alone, as TeX sets them ('|': a kern of 3.33, no blank glyph): lines
// break between words, and words that meet where a line ended keep a word gap.
TEST(PdfTextParagraphEditTest, WordGapsWithoutBlanksBreakLinesAndStayGaps)
{
    // A line of -1 means that the case has no gap to measure. Where a gap is checked, the run
    // index is at least 1, because the distance is taken from the run before it.
    struct Case {
        const char* name;
        texttest::TextLayout layout;
        bool push; // push down to x 140, else pull up to x 140
        bool changed;
        std::vector<int> glyphs;
        // Line and run whose left edge must stand a word gap after the run before it.
        int line, run;
        float gap;
        std::vector<const char*> kinds;
    };
    // In the first row "beta" ends at 102 + 3.33 + 24 = 129.33, and "gamma" would reach 162.66,
    // past 140, so it wraps. Pulled up, "beta" ends at 128.5 and "gamma" stays below. In the last
    // row a few glyphs of "betagamma" would fit behind "alpha", but there is no word gap to break
    // at, so nothing moves.
    const Case cases[] = {
        {"wrap onto a new line", {{{"alpha|beta|gamma"}}}, true, true, {9, 5}, -1, 0, 0, {"split", "line", "move"}},
        {"wrap before a word below", {{{"alpha|beta|gamma"}, {"delta"}}}, true, true, {9, 10}, 1, 1, 3.33f,
         {"split", "move", "shift"}},
        {"pull up a word", {{{"alpha"}, {"beta|gamma"}}}, false, true, {9, 5}, 0, 1, 2.5f,
         {"split", "shift", "move"}},
        {"no half word goes up", {{{"alpha"}, {"betagamma"}}}, false, false, {5, 9}, -1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The turned page runs through the same expectations: glyph counts, gaps and commands may
        // not depend on /Rotate.
        for (bool rotated : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rotated ? ", page turned by /Rotate 90" : ""));
            Fixture f(c.layout, rotated);
            PdfTextParagraph& paragraph = f.Paragraph();
            // (A gap of 0 would become one of a fifth of the size, which undo keeps.)
            paragraph.lineGap = 2;
            const std::string before = f.Snap();
            const bool changed = c.push ? paragraph.PushDownLines(f.cursor, At(0, 0), f.composite, PdfPoint{72, 0},
                                                                  PdfPoint{140, 0})
                                        : paragraph.PullUpLines(f.cursor, At(0, 0), f.composite, PdfPoint{140, 0});
            EXPECT_EQ(c.changed, changed);
            EXPECT_EQ(c.glyphs, LineGlyphs(paragraph));
            if (c.line >= 0) {
                const PdfTextLine* line = paragraph.GetLine(c.line);
                // A word pushed down before "delta" keeps the kern's 3.33 to it, for which "delta"
                // is shifted right. A word pulled up gets a quarter of the font size instead, 10 /
                // 4 = 2.5.
                EXPECT_NEAR(c.gap, line->GetRun(c.run)->GetBBox().x0 - line->GetRun(c.run - 1)->GetBBox().x1, 0.05f);
            }
            // A hard stop, since the loop below uses the same index for the expected kinds and the
            // recorded commands.
            ASSERT_EQ(c.kinds.size(), f.composite.GetCount());
            for (size_t k = 0; k < c.kinds.size(); ++k) {
                // The chain of conditions ends in the translate command, so "shift" is matched by
                // falling through, as would be any word it does not know.
                const std::string kind = c.kinds[k];
                EXPECT_TRUE(kind == "split"   ? Is<PdfTextSplitTextCmd>(f.composite, k)
                            : kind == "line"  ? Is<PdfTextAddDeleteLineCmd>(f.composite, k)
                            : kind == "move"  ? Is<PdfTextMoveLineTextsCmd>(f.composite, k)
                                              : Is<PdfTextTranslateLineTextsCmd>(f.composite, k))
                    << k << " " << kind;
            }
            if (!c.changed)
                continue;
            f.composite.Undo();
            EXPECT_EQ(before, f.Snap());
        }
    }
}

TEST(PdfTextParagraphEditTest, RelayoutWithTheSameWidthDoesNothing)
{
    Fixture f({{{"alpha beta"}, {"gamma"}}});
    PdfTextParagraph& paragraph = f.Paragraph();
    const PdfRect box = paragraph.GetBBox();
    // The corners passed are the paragraph's own box, so the requested width is the current one
    // and there is nothing to reflow.
    EXPECT_FALSE(paragraph.Relayout(f.cursor, 0, f.composite, PdfPoint{box.x0, box.y0}, PdfPoint{box.x1, box.y1}));
    EXPECT_TRUE(f.composite.IsEmpty());
    // A line without runs has no text to flow, so even a frame of another width must record
    // nothing.
    Fixture empty(EmptyLineLayout());
    EXPECT_FALSE(empty.Paragraph().Relayout(empty.cursor, 0, empty.composite, PdfPoint{0, 0}, PdfPoint{10, 10}));
    EXPECT_TRUE(empty.composite.IsEmpty());
}

TEST(PdfTextParagraphEditTest, CentredRelayoutReportsTheRealignEvenWhenNoTextMoves)
{
    Fixture f({{{"alpha"}, {"beta"}}});
    f.Frame(60, 400);
    PdfTextParagraph& paragraph = f.Paragraph();
    // Written directly instead of through SetAlignment, so the lines still stand at the left edge.
    // The relayout then has something to centre.
    paragraph.alignment = 1;
    // One unit wider than the paragraph: nothing fits behind "alpha", the lines are centred.
    const PdfRect box = paragraph.GetBBox();
    const std::string before = f.Snap();
    // "beta" behind "alpha" would end at 128.5, and the limit is only 103. The true result
    // therefore comes from the alignment alone.
    ASSERT_TRUE(paragraph.Relayout(f.cursor, 0, f.composite, PdfPoint{box.x0, 0}, PdfPoint{box.x1 + 1, 0}));
    EXPECT_EQ(2, paragraph.GetLineCount());
    EXPECT_TRUE(Is<PdfTextParagraphAlignCmd>(f.composite, 0));
    // The centre is that of the block's frame, (60 + 400) / 2 = 230. The corners given to
    // Relayout, 72 and 103, would put it at 87.5: they set the width for the wrap, not the place
    // of the lines.
    EXPECT_NEAR(230, 0.5f * (paragraph.GetLine(1)->GetBBox().x0 + paragraph.GetLine(1)->GetBBox().x1), 0.01f);
    EXPECT_EQ(1, f.composite.Undo());
    // Centring may rewrite the indent and undo does not take that back, so the starting value is
    // put back before the comparison.
    paragraph.indent = 0;
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, AFrameNarrowerThanAGlyphEndsWithOneGlyphALine)
{
    std::string longRun;
    for (int i = 0; i < 30; ++i)
        longRun += "lorem ipsu";
    const texttest::TextLayout layouts[] = {
        {{{"alpha beta", "gamma"}, {"delta"}}}, // runs, a virtual space, a second line
        {{{longRun}}},                          // one run of 300 glyphs
    };
    for (const texttest::TextLayout& layout : layouts) {
        Fixture f(layout);
        PdfTextParagraph& paragraph = f.Paragraph();
        paragraph.lineGap = 1;
        const std::string before = f.Snap();
        // Blanks are counted as well and each ends on a line of its own: 10 + 5 + 5 = 20 lines for
        // the first layout and 300 for the second.
        int glyphs = 0;
        for (int l = 0; l < paragraph.GetLineCount(); ++l)
            glyphs += paragraph.GetLine(l)->GetCharCount();
        SCOPED_TRACE(glyphs);
        f.cursor.caret = At(0, paragraph.GetLineCount() - 1, 0, 2);
        // The frame is 1 wide and a glyph is 6, so no glyph ever fits. Reflow ends only because a
        // line keeps at least one glyph; without that rule the same glyph would be pushed down
        // again and again.
        ASSERT_TRUE(paragraph.Relayout(f.cursor, 0, f.composite, PdfPoint{72, 0}, PdfPoint{73, 0}));
        EXPECT_EQ(glyphs, paragraph.GetLineCount());
        int total = 0;
        for (int l = 0; l < paragraph.GetLineCount(); ++l) {
            const int count = paragraph.GetLine(l)->GetCharCount();
            EXPECT_EQ(1, count) << l;
            total += count;
        }
        EXPECT_EQ(glyphs, total);
        EXPECT_TRUE(Is<PdfTextAdjustLinesCmd>(f.composite, f.composite.GetCount() - 1));
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

TEST(PdfTextParagraphEditTest, MoveTextsToPointMovesTheRunsAndFlows)
{
    Fixture f({{{"alpha"}, {"beta"}}});
    f.Frame(60, 300);
    PdfTextParagraph& paragraph = f.Paragraph();
    paragraph.lineGap = 1;
    const std::string before = f.Snap();
    // "beta" to x 100 on its own row, then the lines are stacked again.
    const PdfPoint origin = paragraph.GetLine(1)->GetOrigin();
    // Glyph -2 puts the caret before the first glyph, so "beta" moves as a whole and no split
    // comes first. The point keeps the line's own y, which makes the move purely sideways.
    ASSERT_TRUE(paragraph.MoveTextsToPoint(f.cursor, At(0, 1, 0, -2), f.composite, PdfPoint{100, origin.y}));
    // Only x is compared, because stacking the lines afterwards changes y.
    EXPECT_NEAR(100, paragraph.GetLine(1)->GetOrigin().x, 0.01f);
    EXPECT_TRUE(Is<PdfTextTranslateLineTextsCmd>(f.composite, 0));
    EXPECT_TRUE(Is<PdfTextAdjustLinesCmd>(f.composite, f.composite.GetCount() - 1));
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, ClipBetweenTwoLinesLeavesOneEmptyLine)
{
    Fixture f({{{"alpha"}, {"beta"}}});
    PdfTextParagraph& paragraph = f.Paragraph();
    const PdfRect top = paragraph.GetLine(0)->GetBBox();
    const PdfRect bottom = paragraph.GetLine(1)->GetBBox();
    // Makes sure that the space between the lines is more than 1 high. The strip below is cut 0.2
    // short at both sides and must still have some height.
    ASSERT_LT(bottom.y1 + 0.5f, top.y0 - 0.5f);
    paragraph.ClipToRect(PdfRect{0, bottom.y1 + 0.2f, 600, top.y0 - 0.2f});
    EXPECT_TRUE(paragraph.IsEmpty());

    // A rect over the first line keeps it alone.
    Fixture g({{{"alpha"}, {"beta"}}});
    // A copy, because clipping changes the paragraph. The line that is kept must still have
    // exactly this box at the end.
    const PdfRect first = g.Paragraph().GetLine(0)->GetBBox();
    g.Paragraph().ClipToRect(PdfRect{0, first.y0 - 0.2f, 600, first.y1 + 0.2f});
    ASSERT_EQ(1, g.Paragraph().GetLineCount());
    EXPECT_EQ(5, g.Paragraph().GetLine(0)->GetCharCount());
    EXPECT_EQ(RectText(first), RectText(g.Paragraph().GetBBox()));
}

TEST(PdfTextParagraphEditTest, TakeTextsInRectGivesANewParagraphBelowTheTargets)
{
    Fixture f({{{"alpha"}, {"beta"}}, {{"gamma"}}});
    PdfTextBlock target(f.doc.Page());
    // Both boxes are copied before any text is taken out of the source paragraphs, since the rects
    // below are built from them.
    const PdfRect alpha = f.Paragraph(0).GetLine(0)->GetBBox();
    const PdfRect gamma = f.Paragraph(1).GetLine(0)->GetBBox();
    // Nothing inside: null and the source as it was.
    EXPECT_EQ(nullptr, f.Paragraph(0).TakeTextsInRect(&target, PdfRect{400, 0, 500, 800}));
    EXPECT_EQ(nullptr, f.Paragraph(0).TakeTextsInRect(
                           &target, PdfRect{0, std::numeric_limits<float>::quiet_NaN(), 600, 800}));

    // The caller owns the returned paragraph until it is appended to a block; the unique_ptr
    // covers the time between, also when an ASSERT leaves the test early.
    std::unique_ptr<PdfTextParagraph> first(
        f.Paragraph(0).TakeTextsInRect(&target, PdfRect{0, alpha.y0 - 0.2f, 600, alpha.y1 + 0.2f}));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(&target, first->GetOwner());
    ASSERT_EQ(1, first->GetLineCount());
    EXPECT_EQ(5, first->GetLine(0)->GetCharCount());
    // The target has no paragraph yet, so there is nothing to measure a distance from and the gap
    // is 0.
    EXPECT_EQ(0, first->paragraphGap);
    EXPECT_EQ(4, f.Paragraph(0).GetLine(1)->GetCharCount());
    target.AppendParagraph(first.release());

    // Into a target that has text: the gap is the distance below its last paragraph.
    std::unique_ptr<PdfTextParagraph> second(
        f.Paragraph(1).TakeTextsInRect(&target, PdfRect{0, gamma.y0 - 0.2f, 600, gamma.y1 + 0.2f}));
    ASSERT_NE(nullptr, second);
    // The distance runs from the bottom (y0) of the target's last paragraph to the top (y1) of the
    // new one. It is positive because "gamma" stands below "alpha" on the page.
    EXPECT_NEAR(target.GetParagraph(0)->GetBBox().y0 - second->GetBBox().y1, second->paragraphGap, 0.01f);
    EXPECT_GT(second->paragraphGap, 0);
}

TEST(PdfTextParagraphEditTest, InputsThatAreNotFiniteOrOutsideTheParagraphChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Edit = std::function<bool(PdfTextParagraph&, PdfTextCursor&, PdfCompositeUndoRedoCmd&)>;
    // All edits share one signature, so a single loop can hold them to the same rule: they return
    // false and leave composite, block and caret alone.
    struct Case {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        {"line gap NaN", [=](auto& p, auto& c, auto& k) { return p.SetLineGap(c, 0, k, nan); }},
        {"paragraph gap inf", [=](auto& p, auto& c, auto& k) { return p.SetParagraphGap(c, 0, k, inf); }},
        {"indent NaN", [=](auto& p, auto& c, auto& k) { return p.SetIndent(c, At(0, 0), k, nan); }},
        {"indent -inf", [=](auto& p, auto& c, auto& k) { return p.SetIndent(c, At(0, 0), k, -inf); }},
        {"translate by inf", [=](auto& p, auto&, auto& k) { return p.TranslateLineTexts(At(0, 0), 0, k, inf, 0); }},
        {"translate by nothing", [](auto& p, auto&, auto& k) { return p.TranslateLineTexts(At(0, 0), 0, k, 0, 0); }},
        {"move to a NaN point",
         [=](auto& p, auto& c, auto& k) { return p.MoveTextsToPoint(c, At(0, 0, 0, 1), k, PdfPoint{nan, 0}); }},
        {"push down to a NaN edge",
         [=](auto& p, auto& c, auto& k) { return p.PushDownLines(c, At(0, 0), k, PdfPoint{0, 0}, PdfPoint{nan, 0}); }},
        {"pull up to inf", [=](auto& p, auto& c, auto& k) { return p.PullUpLines(c, At(0, 0), k, PdfPoint{inf, 0}); }},
        {"relayout NaN",
         [=](auto& p, auto& c, auto& k) { return p.Relayout(c, 0, k, PdfPoint{nan, 0}, PdfPoint{100, 0}); }},
        {"move runs from a NaN point",
         [=](auto& p, auto&, auto& k) {
             return p.MoveLineTexts(At(0, 1), At(0, 1), k, PdfPoint{nan, 0}, PdfPoint{0, 0}, At(0, 0), 1);
         }},
        {"push down from line 5",
         [](auto& p, auto& c, auto& k) { return p.PushDownLines(c, At(0, 5), k, PdfPoint{0, 0}, PdfPoint{80, 0}); }},
        {"pull up from line -1", [](auto& p, auto& c, auto& k) { return p.PullUpLines(c, At(0, -1), k, PdfPoint{900, 0}); }},
        {"move texts of line 2", [](auto& p, auto& c, auto& k) { return p.MoveTextsToPoint(c, At(0, 2), k, PdfPoint{9, 9}); }},
        {"move texts of run 4", [](auto& p, auto& c, auto& k) { return p.MoveTextsToPoint(c, At(0, 0, 4, 0), k, PdfPoint{9, 9}); }},
        {"another paragraph's index",
         [](auto& p, auto& c, auto& k) { return p.PushDownLines(c, At(1, 0), k, PdfPoint{0, 0}, PdfPoint{80, 0}); }},
        {"an index past the block", [](auto& p, auto& c, auto& k) { return p.SetLineGap(c, 7, k, 4); }},
        {"delete line 2", [](auto& p, auto&, auto& k) { return p.DeleteLine(At(0, 2), At(0, 0), k); }},
        {"insert at line 3",
         [](auto& p, auto&, auto& k) { return p.InsertLine(At(0, 3), At(0, 0), std::make_unique<PdfTextLine>(), k); }},
        {"insert no line", [](auto& p, auto&, auto& k) { return p.InsertLine(At(0, 1), At(0, 0), nullptr, k); }},
        {"move runs past the line",
         [](auto& p, auto&, auto& k) {
             return p.MoveLineTexts(At(0, 1, 0), At(0, 1, 3), k, PdfPoint{0, 0}, PdfPoint{0, 0}, At(0, 0), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edits run on paragraph 0. With the second paragraph present, a position in paragraph
        // 1 is real within the block, so its refusal shows that the index is checked against the
        // paragraph being edited.
        Fixture f({{{"alpha"}, {"beta"}}, {{"gamma"}}});
        // With a frame in place, a refusal comes from the bad input and not from a missing frame.
        f.Frame(60, 300);
        const std::string before = f.Snap();
        f.cursor.caret = At(0, 0, 0, 1);
        EXPECT_FALSE(c.edit(f.Paragraph(), f.cursor, f.composite));
        EXPECT_TRUE(f.composite.IsEmpty());
        EXPECT_EQ(before, f.Snap());
        EXPECT_EQ("0,0,0,1", PosText(f.cursor.caret));
    }
}

TEST(PdfTextParagraphEditTest, DeleteLineNeverTakesTheParagraphsLastLine)
{
    Fixture f({{{"alpha"}, {"beta"}}});
    const std::string before = f.Snap();
    ASSERT_TRUE(f.Paragraph().DeleteLine(At(0, 1), At(0, 0), f.composite));
    // "alpha" is now the only line left. Refusing to delete it keeps the rule that a paragraph has
    // at least one line, which gives a caret a line to stand on.
    EXPECT_FALSE(f.Paragraph().DeleteLine(At(0, 0), At(0, 0), f.composite));
    EXPECT_EQ(1, f.Paragraph().GetLineCount());
    ASSERT_EQ(1u, f.composite.GetCount());
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphEditTest, AParagraphWithoutABlockRecordsNothing)
{
    // Built without an owner: there is no block, and so no page, for a command to refer to. Each
    // edit must notice this before it touches anything.
    PdfTextParagraph paragraph;
    PdfTextCursor cursor;
    PdfCompositeUndoRedoCmd composite;
    PdfTextPosition start = At(0, 0, 0, 1), end = At(0, 0, 0, 2);
    EXPECT_FALSE(paragraph.SplitText(At(0, 0, 0, 0), composite));
    EXPECT_FALSE(paragraph.SplitAtSelection(start, end, composite));
    EXPECT_FALSE(paragraph.InsertLine(At(0, 1), At(0, 0), std::make_unique<PdfTextLine>(), composite));
    EXPECT_FALSE(paragraph.AdjustLines(0, composite));
    EXPECT_FALSE(paragraph.Align(At(0, 0), 1, composite));
    EXPECT_FALSE(paragraph.SetLineGap(cursor, 0, composite, 2));
    EXPECT_FALSE(paragraph.SetParagraphGap(cursor, 0, composite, 2));
    EXPECT_FALSE(paragraph.SetIndent(cursor, At(0, 0), composite, 2));
    EXPECT_FALSE(paragraph.FixBlockRectToPage(composite));
    EXPECT_FALSE(paragraph.PushDownLines(cursor, At(0, 0), composite, PdfPoint{0, 0}, PdfPoint{1, 0}));
    EXPECT_FALSE(paragraph.PullUpLines(cursor, At(0, 0), composite, PdfPoint{1, 0}));
    EXPECT_FALSE(paragraph.Relayout(cursor, 0, composite, PdfPoint{0, 0}, PdfPoint{1, 0}));
    EXPECT_TRUE(composite.IsEmpty());
    // A new paragraph starts with one line, and the refused InsertLine above must not have added a
    // second.
    EXPECT_EQ(1, paragraph.GetLineCount());
}
