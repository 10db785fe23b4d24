// The caret in a text block: positions and caret placement inside a paragraph, arrow moves
// inside it and across paragraphs, focus at a point, how the cursor follows splits and moves of
// runs, and the edit marks the focus sets. On a page as TeX sets it, plain and turned by
// /Rotate 90 (the text turned back, so that both read the same in rotated page space).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "TextBlockTestSupport.h"
#include "TextLayoutDocument.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"

using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextParagraph;
using folvane::PdfTextPosition;

namespace {

using Pos = std::tuple<int, int, int, int>;

// Turns a position into something gtest can both compare and print, so the tables below can be
// written as plain index tuples.
Pos P(const PdfTextPosition& p)
{
    return Pos{p.paragraph, p.line, p.run, p.character};
}

// The inverse of P: turns a table entry back into the type the text classes take.
PdfTextPosition At(const Pos& p)
{
    return PdfTextPosition{std::get<0>(p), std::get<1>(p), std::get<2>(p), std::get<3>(p)};
}

// Paragraph 0: "alpha" (virtual space) "beta" / "gamma" / "delta"; paragraph 1: "epsilon" /
// "zeta".
const texttest::TextLayout kTwoParagraphs = {{{"alpha", "beta"}, {"gamma"}, {"delta"}}, {{"epsilon"}, {"zeta"}}};

// Distinct layout values per paragraph, to see which one the cursor shows.
void SetLayouts(PdfTextBlock& block)
{
    // The two paragraphs differ in every one of the four fields, so mixing up even one of them
    // makes ExpectLayoutOf fail.
    PdfTextParagraph& p0 = *block.GetParagraph(0);
    p0.indent = 3;
    p0.alignment = 1;
    p0.lineGap = 2;
    p0.paragraphGap = 0.5f;
    PdfTextParagraph& p1 = *block.GetParagraph(1);
    p1.indent = 5;
    p1.alignment = 2;
    p1.lineGap = 4;
    p1.paragraphGap = 7;
}

// Compares the floats exactly, because the cursor is expected to carry the paragraph's values over
// unchanged, not to calculate them.
void ExpectLayoutOf(const PdfTextParagraph& paragraph, const PdfTextCursor& cursor)
{
    EXPECT_EQ(paragraph.indent, cursor.style.indent);
    EXPECT_EQ(paragraph.alignment, cursor.style.alignment);
    EXPECT_EQ(paragraph.lineGap, cursor.style.lineGap);
    EXPECT_EQ(paragraph.paragraphGap, cursor.style.paragraphGap);
}

// The parameter says whether the page is turned. The expected numbers are the same for both
// values, so a coordinate that misses the rotation shows up in the turned run only.
class PdfTextCaretTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

TEST(PdfTextParagraphTest, AnEmptyParagraphStartsAndEndsAtItsOneCaret)
{
    PdfTextParagraph empty;
    EXPECT_TRUE(empty.IsEmpty());
    // The paragraph does not know its own index: the 4 passed in comes straight back. The -2 for
    // run and character marks a caret on a line without runs.
    EXPECT_EQ((Pos{4, 0, -2, -2}), P(empty.GetStartPosition(4)));
    EXPECT_EQ((Pos{4, 0, -2, -2}), P(empty.GetEndPosition(4)));
    const PdfTextPosition caret{4, 0, -2, -2};
    EXPECT_TRUE(empty.IsAtStart(caret));
    EXPECT_TRUE(empty.IsAtEnd(caret));
    EXPECT_TRUE(empty.IsLineStart(caret));
    // The one caret counts as start, end and line start, but not as line end. Code that asks for
    // the line end first has to expect this on an empty paragraph.
    EXPECT_FALSE(empty.IsLineEnd(caret));
    EXPECT_FALSE(empty.IsLineStart(PdfTextPosition{4, 1, -2, -2}));
    // With no glyph to measure, the width falls back to 1 rather than 0.
    EXPECT_FLOAT_EQ(1.0f, empty.GetWidestFirstGlyph());
    EXPECT_EQ(nullptr, empty.GetObjectBefore(0, 0));
    // Gives the empty paragraph a place on the page. The end point is then the lower left corner,
    // x0 and y0, here 10 and 20.
    empty.SetEmptyRect(PdfRect{10, 20, 11, 30});
    EXPECT_FLOAT_EQ(10, empty.GetEndPoint().x);
    EXPECT_FLOAT_EQ(20, empty.GetEndPoint().y);
    EXPECT_FLOAT_EQ(30, empty.GetBBox().y1);
    // Every move inside it has nowhere to go.
    PdfTextCursor cursor;
    ASSERT_TRUE(empty.SetCaretAtStart(cursor));
    // The directions are 0 for left, 1 for up, 2 for right and 3 for down, as the named cases of
    // the later tests show.
    for (int direction = 0; direction < 4; ++direction)
        EXPECT_FALSE(empty.MoveCaret(cursor, direction)) << direction;
}

TEST_P(PdfTextCaretTest, PositionsOfAParagraphWithText)
{
    texttest::TextLayoutDocument doc(kTwoParagraphs, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    PdfTextParagraph& p0 = *doc.block->GetParagraph(0);
    EXPECT_FALSE(p0.IsEmpty());
    // The start position names the first glyph, character 0. It is not the caret before that
    // glyph, which has character -2, so IsAtStart is false for it in the table below.
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(p0.GetStartPosition(0)));
    EXPECT_EQ((Pos{0, 2, 0, 4}), P(p0.GetEndPosition(0)));
    const PdfRect box = p0.GetBBox();
    // The paragraph has text, so this rectangle must have no effect: the box still comes from the
    // lines.
    p0.SetEmptyRect(PdfRect{0, 0, 1, 1});
    EXPECT_EQ(box.y0, p0.GetBBox().y0);
    EXPECT_EQ(box.x1, p0.GetBBox().x1);

    // A character of 0 or more puts the caret after that glyph, and -2 puts it before the first.
    // So {0, 0, 0, 0} stands after the "a" of "alpha" and is no start, while {0, 0, 2, 3} stands
    // after the last glyph of "beta" and is a line end. "beta" is run 2 because the virtual space
    // is run 1.
    struct Case {
        Pos at;
        bool start, end, lineStart, lineEnd;
    } cases[] = {
        {{0, 0, 0, -2}, true, false, true, false},
        {{0, 0, 0, 0}, false, false, false, false},
        {{0, 0, 2, 3}, false, false, false, true},
        {{0, 0, 1, 0}, false, false, false, false},
        {{0, 1, 0, 4}, false, false, false, true},
        {{0, 1, 0, -2}, false, false, true, false},
        {{0, 2, 0, 4}, false, true, false, true},
        // Stale positions: a line or run the paragraph does not have.
        {{0, 7, 0, -2}, false, false, false, false},
        {{0, -1, 0, 0}, false, false, false, false},
        {{0, 2, 3, 0}, false, false, false, false},
        {{0, 2, 0, 9}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.at));
        EXPECT_EQ(c.start, p0.IsAtStart(At(c.at)));
        EXPECT_EQ(c.end, p0.IsAtEnd(At(c.at)));
        EXPECT_EQ(c.lineStart, p0.IsLineStart(At(c.at)));
        EXPECT_EQ(c.lineEnd, p0.IsLineEnd(At(c.at)));
    }
    EXPECT_NEAR(texttest::kGlyphWidth, p0.GetWidestFirstGlyph(), 0.5);
    // The start point is the left end of the first baseline. It is given in rotated page space,
    // which is why one pair of numbers serves both parameters.
    EXPECT_NEAR(texttest::kLeft, p0.GetStartPoint().x, 0.01);
    EXPECT_NEAR(texttest::RowY(0), p0.GetStartPoint().y, 0.01);
    // After "delta", on its baseline.
    EXPECT_NEAR(texttest::kLeft + 5 * texttest::kGlyphWidth, p0.GetEndPoint().x, 0.5);
    EXPECT_NEAR(texttest::RowY(2), p0.GetEndPoint().y, 0.01);
    // The object new text at a place follows.
    EXPECT_EQ(nullptr, p0.GetObjectBefore(0, 0));
    EXPECT_EQ(texttest::RunOf(*doc.block, 0, 0, 0)->GetPageObject(), p0.GetObjectBefore(0, 1));
    EXPECT_EQ(texttest::RunOf(*doc.block, 0, 0, 2)->GetPageObject(), p0.GetObjectBefore(1, 0));
    EXPECT_EQ(texttest::RunOf(*doc.block, 0, 1, 0)->GetPageObject(), p0.GetObjectBefore(2, 0));
    EXPECT_EQ(nullptr, p0.GetObjectBefore(2, 5));
}

TEST_P(PdfTextCaretTest, ClicksAndArrowsInsideAParagraph)
{
    texttest::TextLayoutDocument doc(kTwoParagraphs, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    SetLayouts(*doc.block);
    const PdfTextParagraph& p0 = *doc.block->GetParagraph(0);
    const float x0 = texttest::kLeft;
    const float w = texttest::kGlyphWidth;
    PdfTextCursor cursor;

    // Above the first line: its start. Below the last line: on the last line.
    ASSERT_TRUE(p0.SetCaretAtPos(cursor, PdfPoint{x0 + 3, texttest::RowY(0) + 40}));
    // The paragraph index stays at the cursor's initial -1, since the paragraph cannot tell which
    // one it is. The x of the click does not count above the first line.
    EXPECT_EQ((Pos{-1, 0, 0, -2}), P(cursor.caret));
    ExpectLayoutOf(p0, cursor);
    // A fresh cursor, so that the layout check after the second click cannot pass on values left
    // by the first.
    cursor = PdfTextCursor();
    ASSERT_TRUE(p0.SetCaretAtPos(cursor, PdfPoint{x0 + 3, texttest::RowY(2) - 40}));
    EXPECT_EQ((Pos{-1, 2, 0, 0}), P(cursor.caret));
    ExpectLayoutOf(p0, cursor);
    EXPECT_FALSE(p0.SetCaretAtPos(cursor, PdfPoint{std::numeric_limits<float>::quiet_NaN(), 0}));

    // Each row starts at "from", makes one move and names where the caret must end. When "moves"
    // is false, "to" repeats "from", because a refused move must not touch the caret. Left and
    // right across a line break take no glyph with them: from after "beta" to before "gamma", and
    // back. Down from after the "b" of "beta" has no glyph below at that x, since "gamma" is
    // shorter, so the caret lands after its last glyph, 4.
    struct Move {
        const char* name;
        Pos from;
        int direction;
        bool moves;
        Pos to;
    } moves[] = {
        // Up from after glyph 3 of line 2: the glyph's right edge, after glyph 3 above.
        {"up from inside a line", {0, 2, 0, 3}, 1, true, {0, 1, 0, 3}},
        {"up from a line start", {0, 2, 0, -2}, 1, true, {0, 1, 0, -2}},
        {"down from inside a line", {0, 0, 0, 1}, 3, true, {0, 1, 0, 1}},
        {"down from the run after the space", {0, 0, 2, 0}, 3, true, {0, 1, 0, 4}},
        {"right at a line end", {0, 0, 2, 3}, 2, true, {0, 1, 0, -2}},
        {"left at a line start", {0, 1, 0, -2}, 0, true, {0, 0, 2, 3}},
        {"left inside a line", {0, 1, 0, 2}, 0, true, {0, 1, 0, 1}},
        {"right inside a line", {0, 1, 0, 2}, 2, true, {0, 1, 0, 3}},
        {"left at the start of line 0", {0, 0, 0, -2}, 0, false, {0, 0, 0, -2}},
        {"right at the end of the last line", {0, 2, 0, 4}, 2, false, {0, 2, 0, 4}},
        {"up on line 0", {0, 0, 0, 2}, 1, false, {0, 0, 0, 2}},
        {"down on the last line", {0, 2, 0, 2}, 3, false, {0, 2, 0, 2}},
        {"no such direction", {0, 1, 0, 2}, 4, false, {0, 1, 0, 2}},
        {"a line the paragraph lacks", {0, 5, 0, 0}, 2, false, {0, 5, 0, 0}},
        {"a glyph the run lacks", {0, 1, 0, 9}, 0, false, {0, 1, 0, 9}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PdfTextCursor c;
        // Fills in the rest of the cursor, such as the caret rectangle. The result is ignored on
        // purpose: for stale positions the call fails, and the next line sets the caret by hand so
        // that the move starts from there anyway.
        p0.SetCaretAt(c, At(m.from));
        c.caret = At(m.from);
        // No paragraph here has an indent of -1, so the layout check passes only if the move
        // itself brought the settings over.
        c.style.indent = -1;
        EXPECT_EQ(m.moves, p0.MoveCaret(c, m.direction));
        EXPECT_EQ(m.to, P(c.caret));
        if (m.moves)
            ExpectLayoutOf(p0, c);
    }
    // The caret rectangle stands at the glyph edge the caret is at.
    PdfTextCursor c;
    ASSERT_TRUE(p0.SetCaretAt(c, PdfTextPosition{0, 1, 0, 3}));
    // After glyph 3 the glyphs 0 to 3 lie to the left of the caret, hence four widths from the
    // line's start.
    EXPECT_NEAR(x0 + 4 * w, c.caretRect.x0, 0.5);
    ASSERT_TRUE(p0.SetCaretAt(c, PdfTextPosition{0, 1, 0, -2}));
    EXPECT_NEAR(x0, c.caretRect.x0, 0.5);
    EXPECT_FALSE(p0.SetCaretAt(c, PdfTextPosition{0, 3, 0, 0}));
}

TEST_P(PdfTextCaretTest, TheBlockMovesTheCaretAcrossParagraphs)
{
    texttest::TextLayoutDocument doc(kTwoParagraphs, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    PdfTextBlock& block = *doc.block;
    SetLayouts(block);
    // Rows that must not move leave "to" empty, because they are compared with a copy of the
    // cursor taken before the move. Left and right step from the end of one paragraph to the start
    // of the next and back without passing a glyph. Up and down go by the caret's x, so {0, 2, 0,
    // 1} leads to {1, 0, 0, 1}, and a caret at the left edge stays at the left edge.
    struct Move {
        const char* name;
        Pos from;
        int direction;
        bool moves;
        Pos to;
    } moves[] = {
        {"left at the block's start", {0, 0, 0, -2}, 0, false, {}},
        {"right at the block's end", {1, 1, 0, 3}, 2, false, {}},
        {"up on the first line", {0, 0, 0, 2}, 1, false, {}},
        {"down on the last line", {1, 1, 0, 2}, 3, false, {}},
        {"down from a paragraph's last line, at the caret's x", {0, 2, 0, 1}, 3, true, {1, 0, 0, 1}},
        {"up into the paragraph above, onto its last line", {1, 0, 0, 3}, 1, true, {0, 2, 0, 3}},
        {"up from a paragraph's start", {1, 0, 0, -2}, 1, true, {0, 2, 0, -2}},
        {"right at a paragraph's end", {0, 2, 0, 4}, 2, true, {1, 0, 0, -2}},
        {"left at a paragraph's start", {1, 0, 0, -2}, 0, true, {0, 2, 0, 4}},
        {"down inside a paragraph", {1, 0, 0, 2}, 3, true, {1, 1, 0, 2}},
        {"no such direction", {1, 0, 0, 2}, 4, false, {}},
        {"a paragraph the block lacks", {7, 0, 0, 0}, 2, false, {}},
        {"a run the line lacks", {0, 0, 9, 0}, 0, false, {}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PdfTextCursor cursor;
        cursor.caret = At(m.from);
        // For paragraph 7 there is no paragraph to ask, so the cursor keeps the bare position and
        // MoveCursor has to refuse it by itself.
        if (const PdfTextParagraph* paragraph = block.GetParagraph(cursor.caret.paragraph))
            paragraph->SetCaretAt(cursor, cursor.caret);
        // A marker no run uses as its font: it must survive a refused move and be replaced by the
        // font at the new place after a real one.
        cursor.style.fontName = "kept";
        // A full copy, as MoveCursor works on the cursor in place and the old caret and rectangle
        // are needed afterwards.
        const PdfTextCursor before = cursor;
        EXPECT_EQ(m.moves, block.MoveCursor(cursor, m.direction));
        if (!m.moves) {
            EXPECT_EQ(P(before.caret), P(cursor.caret));
            EXPECT_EQ(before.caretRect.x0, cursor.caretRect.x0);
            EXPECT_EQ("kept", cursor.style.fontName);
            continue;
        }
        EXPECT_EQ(m.to, P(cursor.caret));
        // The paragraph's settings and the style of the text at the caret.
        ExpectLayoutOf(*block.GetParagraph(std::get<0>(m.to)), cursor);
        EXPECT_EQ("Courier", cursor.style.fontName);
    }
}

TEST_P(PdfTextCaretTest, FocusAtAPointPicksTheParagraphAndLine)
{
    texttest::TextLayoutDocument doc(kTwoParagraphs, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    PdfTextBlock& block = *doc.block;
    SetLayouts(block);
    const float x = texttest::kLeft + 8;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The point beside the text shows how a paragraph is picked: at the height of row 1, but left
    // of everything, it does not land in paragraph 0, which has that row, but in the last one.
    // There it lies above the first line, so the caret goes to that line's start. The last two
    // rows expect the cursor as it was created.
    struct Case {
        const char* name;
        PdfPoint point;
        Pos caret;
    } cases[] = {
        {"above the block: the first line's start", {x, 700}, {0, 0, 0, -2}},
        {"on a glyph's right part: after it", {x, texttest::RowY(1) + 2}, {0, 1, 0, 1}},
        {"below every paragraph: the last line", {x, 100}, {1, 1, 0, 1}},
        {"left of every paragraph: the last paragraph", {10, texttest::RowY(1) + 2}, {1, 0, 0, -2}},
        {"not a number", {nan, 500}, {-1, -1, -1, -1}},
        {"infinite", {x, inf}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextCursor cursor;
        block.SetFocusAtPos(cursor, c.point);
        EXPECT_EQ(c.caret, P(cursor.caret));
        // For a refused point the style must be untouched as well, which the empty font name
        // shows.
        if (std::get<0>(c.caret) < 0) {
            EXPECT_TRUE(cursor.style.fontName.empty());
            continue;
        }
        ExpectLayoutOf(*block.GetParagraph(std::get<0>(c.caret)), cursor);
        EXPECT_EQ("Courier", cursor.style.fontName);
        EXPECT_NEAR(10, cursor.style.fontSize, 0.01);
    }
}

TEST_P(PdfTextCaretTest, FocusMarksTheRunsAsEditedAndKillingItClearsThem)
{
    texttest::TextLayoutDocument doc(kTwoParagraphs, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    // Counts the marked runs over all paragraphs and lines, so one number tells whether the mark
    // reached the whole block or just the part at the caret.
    auto marked = [](const PdfTextBlock& block) {
        int count = 0;
        for (int p = 0; p < block.GetParagraphCount(); ++p) {
            for (int l = 0; l < block.GetParagraph(p)->GetLineCount(); ++l) {
                const folvane::PdfTextLine* line = block.GetParagraph(p)->GetLine(l);
                for (int r = 0; r < line->GetRunCount(); ++r)
                    count += line->GetRun(r)->IsInEdit() ? 1 : 0;
            }
        }
        return count;
    };
    PdfTextCursor cursor;
    doc.block->SetFocusAtPos(cursor, PdfPoint{80, 500});
    // The point touches one place, yet both paragraphs are marked. The block has seven runs, and
    // the six with words in them are the ones counted; the virtual space in the first line adds
    // nothing.
    EXPECT_EQ(6, marked(*doc.block));
    doc.block->KillFocus();
    EXPECT_EQ(0, marked(*doc.block));

    // Through the page: its own blocks over the same text.
    folvane::PdfPage* page = doc.Page();
    const std::vector<PdfTextBlock*>& blocks = page->GetTextBlocks();
    ASSERT_FALSE(blocks.empty());
    const PdfRect rect = blocks[0]->GetRect();
    // The centre of the block's own rectangle, so the point surely lies within it.
    ASSERT_TRUE(page->FocusTextBlockAtPos(PdfPoint{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2}));
    // Read back rather than taken as 0, because the page decides which block gets the focus at
    // that point.
    const int focused = page->GetTextCursor().blockIndex;
    ASSERT_GE(focused, 0);
    // Kept as the number to compare with later: how the page divides the text into blocks and runs
    // is its own affair, so no fixed count is expected here.
    const int edited = marked(*blocks[static_cast<size_t>(focused)]);
    EXPECT_GT(edited, 0);
    // An index the page lacks ends nobody's editing; the cursor is reset all the same.
    page->KillTextBlockFocus(99, false);
    EXPECT_EQ(-1, page->GetTextCursor().blockIndex);
    // Resetting the cursor and clearing the marks are separate effects: the marks go only when the
    // index names the block.
    EXPECT_EQ(edited, marked(*blocks[static_cast<size_t>(focused)]));
    // The cursor no longer points to the block at this moment, so the index passed in is what
    // finds it.
    page->KillTextBlockFocus(focused, false);
    EXPECT_EQ(0, marked(*blocks[static_cast<size_t>(focused)]));
    // No block is found for such a point, and the cursor must not be left pointing to one.
    EXPECT_FALSE(page->FocusTextBlockAtPos(PdfPoint{std::numeric_limits<float>::quiet_NaN(), 0}));
    EXPECT_EQ(-1, page->GetTextCursor().blockIndex);
}

// Gives the two runs readable names in the test report instead of bare numbers.
INSTANTIATE_TEST_SUITE_P(PlainAndTurned, PdfTextCaretTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Rotate90" : "Plain"; });

TEST(PdfTextParagraphTest, TheCursorFollowsASplitRun)
{
    // Run 1 of line 1 of paragraph 0 split after glyph 2.
    const PdfTextPosition at{0, 1, 1, 2};
    // All four indices at -1 mean that there is no selection; such ends must come out of the
    // update unchanged.
    const Pos none{-1, -1, -1, -1};
    struct Case {
        const char* name;
        Pos caret, start, end;
        Pos caretAfter, startAfter, endAfter;
    } cases[] = {
        {"after the split point", {0, 1, 1, 5}, none, none, {0, 1, 2, 2}, none, none},
        {"at the split point", {0, 1, 1, 2}, none, none, {0, 1, 1, 2}, none, none},
        {"a later run", {0, 1, 3, 0}, none, none, {0, 1, 4, 0}, none, none},
        {"an earlier run", {0, 1, 0, 7}, none, none, {0, 1, 0, 7}, none, none},
        {"another line", {0, 0, 3, 0}, none, none, {0, 0, 3, 0}, none, none},
        {"another paragraph", {1, 1, 3, 0}, none, none, {1, 1, 3, 0}, none, none},
        {"a selection starting on the line: the caret goes to its start",
         {0, 0, 0, 0}, {0, 1, 1, 4}, {0, 1, 3, 1}, {0, 1, 2, 1}, {0, 1, 2, 1}, {0, 1, 4, 1}},
        {"a selection starting elsewhere: the caret stays",
         {0, 0, 5, 5}, {0, 0, 0, 0}, {0, 1, 1, 4}, {0, 0, 5, 5}, {0, 0, 0, 0}, {0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextCursor cursor;
        cursor.caret = At(c.caret);
        cursor.selectionStart = At(c.start);
        cursor.selectionEnd = At(c.end);
        // A static call on bare indices: no paragraph or run is needed, so the table can use
        // places that exist in no document.
        PdfTextParagraph::UpdateCursorForSplit(cursor, at);
        EXPECT_EQ(c.caretAfter, P(cursor.caret));
        EXPECT_EQ(c.startAfter, P(cursor.selectionStart));
        EXPECT_EQ(c.endAfter, P(cursor.selectionEnd));
    }
}

TEST(PdfTextParagraphTest, TheCursorFollowsRunsMovedToAnotherLine)
{
    const Pos none{-1, -1, -1, -1};
    // Two runs move, so later runs on the old line go down by two (run 4 becomes 2), and runs on
    // the new line at or behind the destination go up by two (run 1 becomes 3). The moved ones
    // count from the destination: run 2 becomes run 0 there. A caret at the start of the new line,
    // with destination 0, ends behind the inserted text: run 1, character 6. With destination 2,
    // the text goes in further right and that caret stays.
    struct Case {
        const char* name;
        int destinationRun;
        Pos caret, start, end;
        Pos caretAfter, startAfter, endAfter;
    } cases[] = {
        // Runs 2..3 of line 0 (the last glyph of run 3 is 6) to the start of line 1.
        {"the start of the line moved to", 0, {0, 1, 0, -2}, none, none, {0, 1, 1, 6}, none, none},
        {"a line without runs moved to", 0, {0, 1, -2, -2}, none, none, {0, 1, 1, 6}, none, none},
        {"after the moved text on the line moved to", 0, {0, 1, 1, 4}, none, none, {0, 1, 3, 4}, none, none},
        {"after the moved runs on their old line", 0, {0, 0, 4, 1}, none, none, {0, 0, 2, 1}, none, none},
        {"inside the moved runs", 0, {0, 0, 2, 3}, none, none, {0, 1, 0, 3}, none, none},
        {"before the moved runs", 0, {0, 0, 1, 0}, none, none, {0, 0, 1, 0}, none, none},
        {"another paragraph", 0, {1, 0, 4, 1}, none, none, {1, 0, 4, 1}, none, none},
        {"moved behind two runs: the line start stays", 2, {0, 1, 0, -2}, none, none, {0, 1, 0, -2}, none, none},
        {"moved behind two runs: the runs after them shift", 2, {0, 1, 2, 0}, none, none, {0, 1, 4, 0}, none, none},
        {"a selection: both ends follow, the caret goes to the start",
         0, {0, 0, 0, 0}, {0, 0, 2, 1}, {0, 1, 1, 4}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextCursor cursor;
        cursor.caret = At(c.caret);
        cursor.selectionStart = At(c.start);
        cursor.selectionEnd = At(c.end);
        // In order: the first and the last moved position, then the line that receives them. The
        // run index in that line is passed separately, so the 0 in the third position does not
        // vary with the cases.
        PdfTextParagraph::UpdateCursorForMove(cursor, PdfTextPosition{0, 0, 2, 0}, PdfTextPosition{0, 0, 3, 6},
                                              PdfTextPosition{0, 1, 0, 0}, c.destinationRun, false);
        EXPECT_EQ(c.caretAfter, P(cursor.caret));
        EXPECT_EQ(c.startAfter, P(cursor.selectionStart));
        EXPECT_EQ(c.endAfter, P(cursor.selectionEnd));
    }
}

TEST(PdfTextParagraphTest, ReplacedSelectionEnds)
{
    // Each end is replaced only if it equals its old value exactly; the checks below try one end
    // at a time.
    const PdfTextPosition oldStart{0, 0, 1, 2}, oldEnd{0, 1, 0, 3};
    const PdfTextPosition newStart{0, 0, 2, 0}, newEnd{0, 1, 1, 0};
    PdfTextCursor cursor;
    cursor.caret = PdfTextPosition{0, 0, 0, 0};
    // Without a selection nothing changes.
    PdfTextParagraph::ReplaceSelectionEnds(cursor, oldStart, oldEnd, newStart, newEnd);
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.caret));
    cursor.selectionStart = oldStart;
    // One glyph short of oldEnd, so the start matches and the end does not: the start and the
    // caret move, the end stays.
    cursor.selectionEnd = PdfTextPosition{0, 1, 0, 2};
    PdfTextParagraph::ReplaceSelectionEnds(cursor, oldStart, oldEnd, newStart, newEnd);
    EXPECT_EQ(P(newStart), P(cursor.selectionStart));
    EXPECT_EQ(P(newStart), P(cursor.caret));
    EXPECT_EQ((Pos{0, 1, 0, 2}), P(cursor.selectionEnd));
    // Now the end matches, while the start already holds newStart and so no longer equals
    // oldStart.
    cursor.selectionEnd = oldEnd;
    // Set away from the selection again, to show that replacing the end alone does not pull the
    // caret along as replacing the start does.
    cursor.caret = PdfTextPosition{0, 0, 0, 0};
    PdfTextParagraph::ReplaceSelectionEnds(cursor, oldStart, oldEnd, newStart, newEnd);
    EXPECT_EQ(P(newEnd), P(cursor.selectionEnd));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.caret));
}
