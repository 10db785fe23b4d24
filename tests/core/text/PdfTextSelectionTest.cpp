// Selection in a text block: drags over lines and paragraphs (one rectangle and one code-point
// list per selected line), words, select all and the refresh, with hostile points and stale
// positions; and the style a find picks up at its hit.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "TextBlockTestSupport.h"
#include "TextLayoutDocument.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextSelector.h"

using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextPosition;
using texttest::kGlyphWidth;
using texttest::kLeft;
using texttest::RowY;

namespace {

using Pos = std::tuple<int, int, int, int>;

// Turns a position into a tuple, which gtest can compare and which orders by paragraph, then line,
// run and character. That is reading order, and the walk over the selected lines relies on it.
Pos P(const PdfTextPosition& p)
{
    return Pos{p.paragraph, p.line, p.run, p.character};
}

// What a cursor's positions hold when nothing is selected.
const Pos kNone{-1, -1, -1, -1};

// Rows: 0 "one two" (virtual space) "three", 1 "four five", 2 empty, 3 "six seven"; 5 "eight" + "nine" (one
// word over two runs), 6 "ten".
const texttest::TextLayout kText = {{{"one two", "three"}, {"four five"}, {}, {"six seven"}},
                                    {{"eight", "+nine"}, {"ten"}}};

// One string per selected line, not folded or joined, so the tests see where the selection was
// split and that empty lines add no entry.
std::vector<std::string> Texts(const PdfTextCursor& cursor)
{
    std::vector<std::string> texts;
    for (const std::vector<uint32_t>& line : cursor.selectionCodePoints)
        texts.push_back(texttest::Utf8(line));
    return texts;
}

// Left of the text, and a point on a row.
PdfPoint OnRow(int row, float x)
{
    return PdfPoint{x, RowY(row) + 2};
}

// A point inside glyph g of a run starting at the left margin: `along` 0 is its left edge.
float GlyphX(int g, float along)
{
    // GlyphX(3, 0.5f) is the middle of the fourth glyph, at kLeft + 3.5 * kGlyphWidth. It relies
    // on glyphs of one width and on a run that begins at the left margin.
    return kLeft + kGlyphWidth * (static_cast<float>(g) + along);
}

// The parameter goes to TextLayoutDocument, so each test runs on a plain and on a turned page and
// has to give the same positions and texts on both.
class PdfTextSelectionTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs once before the suite's tests, so the font service is ready when the first document is
    // built.
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

TEST_P(PdfTextSelectionTest, DragsSelectOneRectangleAndOneTextPerLine)
{
    texttest::TextLayoutDocument doc(kText, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    const PdfTextBlock& block = *doc.block;
    // Right of the widest line, so a drag to this x takes its line up to the last glyph.
    const float right = block.GetRect().x1 + 20;
    // Start and end both name selected glyphs: "four five" has nine and ends at 8. Where in a
    // glyph a point falls decides whether it is taken. A start at 0.1 of glyph 4 takes that glyph,
    // a start at 0.5 of glyph 1 begins with glyph 2, and an end at 0.5 of glyph 3 still takes
    // glyph 3.
    struct Case {
        const char* name;
        PdfPoint from, to;
        Pos start, end;
        std::vector<std::string> texts;
    } cases[] = {
        {"one line, left to right", OnRow(1, 60), OnRow(1, right), {0, 1, 0, 0}, {0, 1, 0, 8}, {"four five"}},
        {"two lines of a paragraph", OnRow(0, 60), OnRow(1, GlyphX(3, 0.5f)), {0, 0, 0, 0}, {0, 1, 0, 3},
         {"one two three", "four"}},
        {"an empty line between gives nothing", OnRow(1, 60), OnRow(3, right), {0, 1, 0, 0}, {0, 3, 0, 8},
         {"four five", "six seven"}},
        {"three lines of text over four", OnRow(0, 60), OnRow(3, GlyphX(2, 0.5f)), {0, 0, 0, 0}, {0, 3, 0, 2},
         {"one two three", "four five", "six"}},
        {"over two paragraphs", OnRow(3, GlyphX(4, 0.1f)), OnRow(6, right), {0, 3, 0, 4}, {1, 1, 0, 2},
         {"seven", "eightnine", "ten"}},
        {"over two paragraphs, upwards", OnRow(6, right), OnRow(3, GlyphX(4, 0.1f)), {0, 3, 0, 4}, {1, 1, 0, 2},
         {"seven", "eightnine", "ten"}},
        // A lower point below the line but left of the upper one still selects from the upper
        // one on, not from the lower one's x.
        {"down and left out of a line: from the anchor to the line's end", OnRow(3, GlyphX(4, 0.1f)),
         PdfPoint{60, RowY(4) + 2}, {0, 3, 0, 4}, {0, 3, 0, 8}, {"seven"}},
        {"the moving point far outside is clamped", OnRow(5, 60), PdfPoint{2000, -2000}, {1, 0, 0, 0},
         {1, 1, 0, 2}, {"eightnine", "ten"}},
        // Both points inside glyph 1 of "four": the start stands after it, the end before: the
        // end is not moved before the start.
        {"an end left of the start collapses to the start", OnRow(1, GlyphX(1, 0.5f)),
         OnRow(1, GlyphX(1, 0.9f)), {0, 1, 0, 2}, {0, 1, 0, 2}, {"u"}},
        {"a drag shorter than 0.01", OnRow(1, 80), PdfPoint{80.005f, RowY(1) + 2.005f}, kNone, kNone, {}},
        {"an anchor that is not a number", PdfPoint{std::numeric_limits<float>::quiet_NaN(), 500}, OnRow(1, 80),
         kNone, kNone, {}},
        {"a moving point that is infinite", OnRow(1, 80), PdfPoint{80, std::numeric_limits<float>::infinity()},
         kNone, kNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextCursor cursor;
        // The cursor begins with leftovers of an earlier selection. A drag must clear the flag and
        // the five rectangles even when it is turned down and selects nothing.
        cursor.findMatch = true;
        cursor.selectionRects.assign(5, PdfRect{});
        block.UpdateSelection(cursor, c.from, c.to);
        EXPECT_FALSE(cursor.findMatch);
        EXPECT_EQ(c.start, P(cursor.selectionStart));
        EXPECT_EQ(c.end, P(cursor.selectionEnd));
        EXPECT_EQ(c.texts, Texts(cursor));
        // Rectangles and texts run in parallel, one of each per selected line. This has to hold
        // before the walk below indexes the rectangles.
        ASSERT_EQ(c.texts.size(), cursor.selectionRects.size());
        if (c.start == kNone)
            continue;
        // The caret goes to the selection's start, so after an upward drag it stands at the upper
        // end, where the pointer was let go, and after a downward one at the anchor.
        EXPECT_EQ(c.start, P(cursor.caret));
        // Each rectangle stands on its line's bottom and stays within the line.
        size_t k = 0;
        for (int p = std::get<0>(c.start); p <= std::get<0>(c.end); ++p) {
            const folvane::PdfTextParagraph* paragraph = block.GetParagraph(p);
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const folvane::PdfTextLine* line = paragraph->GetLine(l);
                // Run and character are zero here and in the two bounds, so whole lines are
                // compared and the first and last selected lines count as inside.
                const Pos here{p, l, 0, 0};
                if (line->IsEmpty() || here < Pos{std::get<0>(c.start), std::get<1>(c.start), 0, 0} ||
                    Pos{std::get<0>(c.end), std::get<1>(c.end), 0, 0} < here)
                    continue;
                ASSERT_LT(k, cursor.selectionRects.size());
                const PdfRect& r = cursor.selectionRects[k++];
                EXPECT_FLOAT_EQ(line->GetRect().y0, r.y0);
                EXPECT_LE(r.y1, line->GetRect().y1 + 0.001f);
                EXPECT_GT(r.y1, r.y0);
                EXPECT_GE(r.x0, line->GetRect().x0 - 0.001f);
                EXPECT_LE(r.x1, line->GetRect().x1 + 0.001f);
            }
        }
        // No rectangle may be left over that belongs to none of the lines walked.
        EXPECT_EQ(cursor.selectionRects.size(), k);
    }
}

// Which point becomes the start depends on where the two lie and not on their order in the call.
// The drags stay in a paragraph, cross into the next one, and run from the first row to the last.
TEST_P(PdfTextSelectionTest, ExchangingTheTwoPointsSelectsTheSameText)
{
    texttest::TextLayoutDocument doc(kText, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    const std::vector<std::pair<PdfPoint, PdfPoint>> drags = {
        {OnRow(0, GlyphX(2, 0.1f)), OnRow(1, GlyphX(6, 0.6f))},
        {OnRow(1, GlyphX(5, 0.2f)), OnRow(5, GlyphX(3, 0.6f))},
        {OnRow(0, 60), OnRow(6, GlyphX(1, 0.6f))},
    };
    for (const auto& [a, b] : drags) {
        PdfTextCursor forward, backward;
        doc.block->UpdateSelection(forward, a, b);
        doc.block->UpdateSelection(backward, b, a);
        // Without this, two drags that both selected nothing would compare equal and pass.
        ASSERT_TRUE(forward.selectionStart.IsSet());
        EXPECT_EQ(P(forward.selectionStart), P(backward.selectionStart));
        EXPECT_EQ(P(forward.selectionEnd), P(backward.selectionEnd));
        EXPECT_EQ(Texts(forward), Texts(backward));
    }
}

TEST_P(PdfTextSelectionTest, WordsUnderAPoint)
{
    texttest::TextLayoutDocument doc(kText, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    // Glyph 5 of "one two" is the w, and the word reaches back to the blank at 3 and on to the
    // run's end: 4 to 6. "three" is run 2 since the virtual space before it is a run of its own.
    // Glyph 6 of row 5 lies in the second run, after the five of "eight", yet the word begins in
    // run 0.
    struct Case {
        const char* name;
        PdfPoint point;
        Pos start, end;
        std::string text;
    } cases[] = {
        {"a word inside a run", OnRow(0, GlyphX(5, 0.5f)), {0, 0, 0, 4}, {0, 0, 0, 6}, "two"},
        {"a word after a virtual space", OnRow(0, kLeft + 120 + 1), {0, 0, 2, 0}, {0, 0, 2, 4}, "three"},
        {"a word over two runs", OnRow(5, GlyphX(6, 0.5f)), {1, 0, 0, 0}, {1, 0, 1, 3}, "eightnine"},
        {"the gap between paragraphs", OnRow(4, GlyphX(1, 0.5f)), kNone, kNone, ""},
        {"left of every line", OnRow(1, 20), kNone, kNone, ""},
        {"not a number", PdfPoint{std::numeric_limits<float>::quiet_NaN(), RowY(1)}, kNone, kNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextCursor cursor;
        cursor.findMatch = true;
        // A caret left at the block's first glyph, so a hit such as "two" must move it to the
        // word's start.
        cursor.caret = PdfTextPosition{0, 0, 0, 0};
        doc.block->SelectWordAtPos(cursor, c.point);
        EXPECT_FALSE(cursor.findMatch);
        EXPECT_EQ(c.start, P(cursor.selectionStart));
        EXPECT_EQ(c.end, P(cursor.selectionEnd));
        // A point on no word gives unset positions and empty lists; it does not fall back to the
        // nearest word.
        if (c.start == kNone) {
            EXPECT_TRUE(cursor.selectionRects.empty());
            EXPECT_TRUE(cursor.selectionCodePoints.empty());
            continue;
        }
        EXPECT_EQ(c.start, P(cursor.caret));
        EXPECT_EQ(std::vector<std::string>{c.text}, Texts(cursor));
        EXPECT_EQ(1u, cursor.selectionRects.size());
    }
}

TEST_P(PdfTextSelectionTest, SelectAllNamesTheEndsAndTheRefreshBuildsTheLines)
{
    // The last line is empty: the selection ends at run 0, glyph 0 of it.
    texttest::TextLayoutDocument doc({{{"one two"}, {"three"}}, {{"four"}, {}}}, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    PdfTextCursor cursor;
    cursor.findMatch = true;
    // SelectAll only sets the two ends, the caret and the flag. The rectangles and texts come from
    // RefreshSelection, which works from the positions alone, so the order of the two calls
    // matters.
    doc.block->SelectAll(cursor);
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));
    EXPECT_EQ((Pos{1, 1, 0, 0}), P(cursor.selectionEnd));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.caret));
    EXPECT_FALSE(cursor.findMatch);
    EXPECT_TRUE(cursor.selectionRects.empty());
    doc.block->RefreshSelection(cursor);
    // Three entries for four lines: the empty last line is named by the selection's end but adds
    // neither a text nor a rectangle.
    EXPECT_EQ((std::vector<std::string>{"one two", "three", "four"}), Texts(cursor));
    EXPECT_EQ(3u, cursor.selectionRects.size());

    // Positions the block no longer has select nothing and read nothing past its vectors.
    struct Stale {
        const char* name;
        PdfTextPosition start, end;
        std::vector<std::string> texts;
    } stale[] = {
        {"a paragraph past the end", {0, 0, 0, 0}, {9, 0, 0, 0}, {}},
        {"start after end", {1, 0, 0, 2}, {0, 0, 0, 1}, {}},
        {"runs and glyphs past a line's end", {0, 0, 0, 5}, {0, 1, 7, 40}, {"wo", "three"}},
        {"a line past a paragraph's end", {0, 1, 0, 0}, {0, 6, 0, 0}, {"three"}},
    };
    for (const Stale& s : stale) {
        SCOPED_TRACE(s.name);
        PdfTextCursor refreshed;
        refreshed.selectionStart = s.start;
        refreshed.selectionEnd = s.end;
        // Old rectangles must go even when the positions select nothing.
        refreshed.selectionRects.assign(4, PdfRect{});
        doc.block->RefreshSelection(refreshed);
        EXPECT_EQ(s.texts, Texts(refreshed));
        EXPECT_EQ(s.texts.size(), refreshed.selectionRects.size());
    }
}

TEST_P(PdfTextSelectionTest, AFindHitTakesTheStyleThereAndOneRectanglePerLine)
{
    texttest::TextLayoutDocument doc(kText, GetParam());
    ASSERT_TRUE(doc.block && doc.complete);
    // Values set by hand, so the style can only show 3 and 2 if the find reads them from the hit's
    // paragraph.
    doc.block->GetParagraph(0)->indent = 3;
    doc.block->GetParagraph(0)->lineGap = 2;
    PdfTextCursor cursor;
    // The query's blank stands for the line break: "three" ends row 0 and "four" begins row 1.
    const std::string query = "three four";
    ASSERT_TRUE(doc.block->FindText(cursor, std::vector<uint32_t>(query.begin(), query.end()), 0));
    EXPECT_TRUE(cursor.findMatch);
    // Run 2, as the virtual space between "one two" and "three" is run 1.
    EXPECT_EQ((Pos{0, 0, 2, 0}), P(cursor.selectionStart));
    EXPECT_EQ((Pos{0, 1, 0, 3}), P(cursor.selectionEnd));
    // The blank matched at the break belongs to no line, so it appears in neither text.
    EXPECT_EQ((std::vector<std::string>{"three", "four"}), Texts(cursor));
    EXPECT_EQ(2u, cursor.selectionRects.size());
    EXPECT_EQ("Courier", cursor.style.fontName);
    EXPECT_NEAR(10, cursor.style.fontSize, 0.01);
    EXPECT_FLOAT_EQ(3, cursor.style.indent);
    EXPECT_FLOAT_EQ(2, cursor.style.lineGap);
    // The caret after the hit's first glyph.
    EXPECT_NEAR(kLeft + 120 + kGlyphWidth, cursor.caretRect.x0, 0.5);
    // A selection made afterwards is no find hit.
    doc.block->UpdateSelection(cursor, OnRow(1, 60), OnRow(1, 200));
    EXPECT_FALSE(cursor.findMatch);
}

// Runs the suite once per value. The lambda puts "Plain" or "Rotate90" into the test's name in
// place of an index, so a failure shows which page it came from; gtest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(PlainAndTurned, PdfTextSelectionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Rotate90" : "Plain"; });
