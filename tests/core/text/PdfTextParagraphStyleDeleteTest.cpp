// Restyling and deleting inside one paragraph: the commands each edit appends in order, the
// glyphs and caret it leaves, and undo through the composite giving the block, the runs and the
// page content back exactly. Values and ranges that cannot be applied change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PdfContentParserTestSupport.h"
#include "ParagraphEditTestSupport.h"
#include "TextLayoutDocument.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextAddDeleteCharsCmd.h"
#include "text/PdfTextAddDeleteLineCmd.h"
#include "text/PdfTextAddDeleteTextsCmd.h"
#include "text/PdfTextAdjustLinesCmd.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextDeleteParagraphTextsCmd.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextMoveLineTextsCmd.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSplitTextCmd.h"
#include "text/PdfTextTranslateLineTextsCmd.h"
#include "text/PdfTextUpdateBoolValueCmd.h"
#include "text/PdfTextUpdateCharSpacingCmd.h"
#include "text/PdfTextUpdateFloatValueCmd.h"
#include "text/PdfTextUpdateFontColorCmd.h"
#include "text/PdfTextUpdateFontCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;
using namespace paratest;

namespace {

// The glyphs of each line, '_' for a virtual space, lines parted by '/'.
std::string LinesText(const PdfTextParagraph& paragraph)
{
    // A line without runs adds nothing but its slash, so "abc", an empty line and "de" read
    // "abc//de". A paragraph with one empty line gives "", the same as one without lines.
    std::string s;
    for (int l = 0; l < paragraph.GetLineCount(); ++l) {
        if (l > 0)
            s += "/";
        const PdfTextLine* line = paragraph.GetLine(l);
        for (int r = 0; r < line->GetRunCount(); ++r) {
            const PdfPageText* run = line->GetRun(r);
            // A virtual space is written as a mark of its own, so that "a_cd" differs from a real
            // space glyph, which shows as ' '. Its glyphs are not read.
            if (run->IsVirtualSpace()) {
                s += "_";
                continue;
            }
            // The code is cut to one byte, which is enough for the single-byte text of these
            // fixtures. Run borders leave no mark, so a split by itself does not change the
            // result.
            for (const PdfGlyphItem& glyph : run->GetGlyphRun().glyphs)
                s += static_cast<char>(glyph.code);
        }
    }
    return s;
}

// The composite's commands by short names; a bool or float command with its kind.
std::vector<std::string> Kinds(const PdfCompositeUndoRedoCmd& composite)
{
    // The names stand in the order of the commands, one for each, so an index into this list is
    // also valid for GetCommand on the composite.
    std::vector<std::string> kinds;
    for (size_t i = 0; i < composite.GetCount(); ++i) {
        PdfUndoRedoCmd* c = composite.GetCommand(i);
        // GetKind is appended as a number, so the tests can tell bold from italic though both use
        // the same command class: "bool0" against "bool1".
        if (dynamic_cast<PdfTextSplitTextCmd*>(c))
            kinds.push_back("split");
        else if (auto* b = dynamic_cast<PdfTextUpdateBoolValueCmd*>(c))
            kinds.push_back("bool" + std::to_string(b->GetKind()));
        else if (auto* f = dynamic_cast<PdfTextUpdateFloatValueCmd*>(c))
            kinds.push_back("float" + std::to_string(f->GetKind()));
        else if (dynamic_cast<PdfTextUpdateFontColorCmd*>(c))
            kinds.push_back("color");
        else if (dynamic_cast<PdfTextUpdateCharSpacingCmd*>(c))
            kinds.push_back("spacing");
        else if (dynamic_cast<PdfTextUpdateFontCmd*>(c))
            kinds.push_back("font");
        else if (dynamic_cast<PdfTextAdjustLinesCmd*>(c))
            kinds.push_back("adjust");
        else if (dynamic_cast<PdfTextMoveLineTextsCmd*>(c))
            kinds.push_back("move");
        else if (dynamic_cast<PdfTextAddDeleteLineCmd*>(c))
            kinds.push_back("line");
        else if (dynamic_cast<PdfTextTranslateLineTextsCmd*>(c))
            kinds.push_back("shift");
        else if (dynamic_cast<PdfTextDeleteParagraphTextsCmd*>(c))
            kinds.push_back("delete-texts");
        else if (dynamic_cast<PdfTextAddDeleteCharsCmd*>(c))
            kinds.push_back("delete-chars");
        else if (dynamic_cast<PdfTextAddDeleteTextsCmd*>(c))
            kinds.push_back("delete-run");
        else
            kinds.push_back("?");
    }
    // A command of another type has become "?" rather than being skipped, so an unexpected one
    // still upsets the counts and the order the tests compare.
    return kinds;
}

std::string Join(const std::vector<std::string>& parts)
{
    // A space goes in front of a part only when something is already there, so {"split", "split",
    // "bool0"} becomes "split split bool0" with no space at either end.
    std::string s;
    for (const std::string& part : parts)
        s += (s.empty() ? "" : " ") + part;
    return s;
}


using StyleEdit = std::function<bool(PdfTextParagraph&, PdfTextCursor&, const PdfTextPosition&,
                                     const PdfTextPosition&, PdfCompositeUndoRedoCmd&)>;

} // namespace

TEST(PdfTextParagraphStyleDeleteTest, StylingSplitsRecordsOneCommandAndReflowsOnlyForWidths)
{
    struct Case {
        const char* name;
        // The wrapper gives setters with different values one signature: paragraph, cursor, start,
        // end, composite. The lambda in each row supplies the value.
        StyleEdit edit;
        // The commands after the two splits and the style command: "adjust" for the members that
        // reflow, nothing for those that change no width.
        const char* style;
        // Decides how the tail of the command list is checked: with true the last command must be
        // "adjust", with false nothing may follow the style command.
        bool reflows;
    };
    // Each value has to differ from what the fixture's text already has, because the loop expects
    // the snapshot to change after the edit.
    const Case cases[] = {
        {"bold", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetBold(c, s, e, true, k); }, "bool0",
         true},
        {"italic", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetItalic(c, s, e, true, k); },
         "bool1", true},
        {"underline", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetUnderline(c, s, e, true, k); },
         "bool2", false},
        {"strike-through",
         [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetStrikethrough(c, s, e, true, k); }, "bool3",
         false},
        {"superscript",
         [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetSuperscript(c, s, e, true, k); }, "bool4",
         true},
        {"colour", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetFontColor(c, s, e, 1, 0, 0, k); },
         "color", false},
        {"size", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetFontSize(c, s, e, 14, k); },
         "float0", true},
        {"scale", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetCharScale(c, s, e, 0.5f, k); },
         "float1", true},
        {"spacing", [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetCharSpacing(c, s, e, 1, k); },
         "spacing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two lines, so that restacking records its command.
        Fixture f({{{"abcdefg"}, {"hi"}}});
        // The gap is set directly and not through the composite, so undo cannot take it back. It
        // must be in place before the snapshot is taken.
        f.Paragraph().lineGap = 2;
        const std::string before = f.Snap();
        // A position is paragraph, line, run, glyph, and both ends are included: glyphs 2 to 4 of
        // "abcdefg" are "cde".
        f.Select(At(0, 0, 0, 2), At(0, 0, 0, 4));
        ASSERT_TRUE(c.edit(f.Paragraph(), f.cursor, At(0, 0, 0, 2), At(0, 0, 0, 4), f.composite));
        const std::vector<std::string> kinds = Kinds(f.composite);
        // Stops here if the list is too short, since the next check reads the first three entries.
        ASSERT_GE(kinds.size(), 3u) << Join(kinds);
        EXPECT_EQ("split split " + std::string(c.style), Join({kinds[0], kinds[1], kinds[2]}));
        // A width change may record further commands between the style and the closing adjust, so
        // only the last one is pinned. Without a width change the count has to be exactly three.
        if (c.reflows)
            EXPECT_EQ("adjust", kinds.back()) << Join(kinds);
        else
            EXPECT_EQ(3u, kinds.size()) << Join(kinds);
        // Runs of 2, 3 and 2 glyphs and the selection on the middle one.
        const PdfTextLine& line = *f.Paragraph().GetLine(0);
        // The splits leave "ab", "cde" and "fg". The count is asserted first because run 1 is read
        // next.
        ASSERT_EQ(3, line.GetRunCount());
        EXPECT_EQ(3, line.GetRun(1)->GetCharCount());
        // The selection still covers the same glyphs, but they are now a run of their own: run 0,
        // glyphs 2 to 4 has become run 1, glyphs 0 to 2. The caret goes to its start.
        EXPECT_EQ("0,0,1,0", PosText(f.cursor.selectionStart));
        EXPECT_EQ("0,0,1,2", PosText(f.cursor.selectionEnd));
        EXPECT_EQ("0,0,1,0", PosText(f.cursor.caret));
        // Without this check, an edit that recorded commands but altered nothing would also pass
        // the undo comparison below.
        EXPECT_NE(before, f.Snap());
        // One call takes back the style, the reflow and both splits, so the three runs must be a
        // single run again for the snapshots to match.
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

TEST(PdfTextParagraphStyleDeleteTest, AStyleThatGrowsTheLinePastTheFrameWrapsIt)
{
    Fixture f({{{"ab cdefg"}, {"hi"}}});
    // At the old size the first line ends at 72 + 8 * 6 = 120 and fits the right edge at 140, so
    // the wrap can come only from the new size.
    f.Frame(60, 140);
    f.Paragraph().lineGap = 2;
    const std::string before = f.Snap();
    // "cdefg" at twice the size: 72 + 18 + 5 * 12 passes 140; on the line below, "hi" no longer
    // fits behind it.
    ASSERT_TRUE(f.Paragraph().SetFontSize(f.cursor, At(0, 0, 0, 3), At(0, 0, 0, 7), 20, f.composite));
    const std::vector<std::string> kinds = Kinds(f.composite);
    // One split is enough, because the range starts behind the space at glyph 2 and runs to the
    // end of the run.
    EXPECT_EQ("split float0", Join({kinds[0], kinds[1]}));
    // The moves may stand anywhere between the style and the adjust, so the list is searched
    // instead of being compared whole.
    EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), "move")) << Join(kinds);
    // Restacking comes last, once the glyphs are on their final lines. "hi" keeps its own line
    // because 72 + 5 * 12 + 2 * 6 = 144 would pass 140.
    EXPECT_EQ("adjust", kinds.back());
    // Words stay whole.
    EXPECT_EQ("ab /cdefg/hi", LinesText(f.Paragraph()));
    // The slack of 0.01 allows for float rounding in the summed widths.
    for (int l = 0; l < f.Paragraph().GetLineCount(); ++l)
        EXPECT_LE(f.Paragraph().GetLine(l)->GetBBox().x1, 140.01f) << l;
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphStyleDeleteTest, ColoursAreClampedAndAFailingBodyKeepsOnlyTheSplits)
{
    {
        Fixture f({{{"abcdefg"}}});
        ASSERT_TRUE(f.Paragraph().SetFontColor(f.cursor, At(0, 0, 0, 2), At(0, 0, 0, 4), 2, -1, 0.5f, f.composite));
        // Index 2 is the style command, behind the two splits that cut glyphs 2 to 4 out of the
        // run.
        const auto* command = dynamic_cast<PdfTextUpdateFontColorCmd*>(f.composite.GetCommand(2));
        ASSERT_NE(nullptr, command);
        // The command holds the clamped values, so a redo works from them as well: 2 becomes 1, -1
        // becomes 0, and 0.5 is in range and stays.
        EXPECT_EQ(1, command->r);
        EXPECT_EQ(0, command->g);
        EXPECT_EQ(0.5f, command->b);
        // Reads the colour back from the middle run, which shows that the command was carried out
        // and not just recorded.
        float r = 0, g = 0, b = 0;
        f.Paragraph().GetLine(0)->GetRun(1)->GetColorRGB(&r, &g, &b);
        EXPECT_EQ("1.00 0.00 0.50", Num(r) + " " + Num(g) + " " + Num(b));
    }
    // Codes that WinAnsi leaves undefined stand for no character, so no font can take them: the
    // runs are split, nothing is styled.
    Fixture f({{{"ab\x81\x81\x1f" "g"}, {"hi"}}});
    const std::string before = f.Snap();
    // The range covers exactly the three undefined codes. The result is false although the
    // composite is not empty, so a caller cannot take false to mean that there is nothing to undo.
    EXPECT_FALSE(
        f.Paragraph().SetFontName(f.cursor, At(0, 0, 0, 2), At(0, 0, 0, 4), "Helvetica", 0, "", f.composite));
    EXPECT_EQ("split split", Join(Kinds(f.composite)));
    // The text reads as before because LinesText does not show run borders. The undo below has to
    // join the runs again.
    EXPECT_EQ("ab\x81\x81\x1f" "g/hi", LinesText(f.Paragraph()));
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());
}

TEST(PdfTextParagraphStyleDeleteTest, ValuesAndRangesThatCannotApplyChangeNothing)
{
    // Neither value is caught by a plain test for zero or less: every ordered comparison with NaN
    // is false, and infinity is greater than zero.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        PdfTextPosition start, end;
        StyleEdit edit;
    };
    // The value is captured by copy, since the returned lambda is called long after this helper's
    // parameter is gone.
    const auto size = [](float v) {
        return [v](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetFontSize(c, s, e, v, k); };
    };
    // Bold is an edit that succeeds on a good range, so in the rows that use it only the range can
    // be the reason for the refusal.
    const auto bold = [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetBold(c, s, e, true, k); };
    // The value rows use the good range 2 to 4 and the range rows a good edit, so each row has one
    // cause. In "end before the start" both positions exist and only their order is wrong.
    const Case cases[] = {
        {"size 0", At(0, 0, 0, 2), At(0, 0, 0, 4), size(0)},
        {"size -3", At(0, 0, 0, 2), At(0, 0, 0, 4), size(-3)},
        {"size NaN", At(0, 0, 0, 2), At(0, 0, 0, 4), size(nan)},
        {"size inf", At(0, 0, 0, 2), At(0, 0, 0, 4), size(inf)},
        {"scale 0", At(0, 0, 0, 2), At(0, 0, 0, 4),
         [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetCharScale(c, s, e, 0, k); }},
        {"scale NaN", At(0, 0, 0, 2), At(0, 0, 0, 4),
         [=](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetCharScale(c, s, e, nan, k); }},
        {"spacing inf", At(0, 0, 0, 2), At(0, 0, 0, 4),
         [=](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetCharSpacing(c, s, e, -inf, k); }},
        {"colour NaN", At(0, 0, 0, 2), At(0, 0, 0, 4),
         [=](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetFontColor(c, s, e, 0, nan, 0, k); }},
        {"no font name", At(0, 0, 0, 2), At(0, 0, 0, 4),
         [](auto& p, auto& c, auto& s, auto& e, auto& k) { return p.SetFontName(c, s, e, "", 0, "", k); }},
        {"end line past the paragraph", At(0, 0, 0, 2), At(0, 2, 0, 0), bold},
        {"start line -1", At(0, -1, 0, 2), At(0, 0, 0, 4), bold},
        {"run past the line", At(0, 0, 0, 2), At(0, 0, 3, 0), bold},
        {"glyph past the run", At(0, 0, 0, 2), At(0, 0, 0, 9), bold},
        {"end before the start", At(0, 1, 0, 1), At(0, 0, 0, 4), bold},
        {"another paragraph's index", At(1, 0, 0, 2), At(1, 0, 0, 4), bold},
        {"delete past the paragraph", At(0, 0, 0, 2), At(0, 5, 0, 0),
         [](auto& p, auto&, auto& s, auto& e, auto& k) { return p.DeleteTexts(s, e, k); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second paragraph makes index 1 a real one in the block. Paragraph 0 must still
        // refuse it, because a position has to name the paragraph it is given to.
        Fixture f({{{"abcdefg"}, {"hi"}}, {{"gamma"}}});
        const std::string before = f.Snap();
        f.Select(At(0, 0, 0, 2), At(0, 0, 0, 4));
        EXPECT_FALSE(c.edit(f.Paragraph(), f.cursor, c.start, c.end, f.composite));
        // Not even a split may be recorded, so the arguments have to be checked before the runs
        // are cut. This differs from a font that fails later, which leaves its splits behind.
        EXPECT_TRUE(f.composite.IsEmpty()) << Join(Kinds(f.composite));
        EXPECT_EQ(before, f.Snap());
        // The selection stays where the test put it, also in the rows whose own range lies
        // elsewhere.
        EXPECT_EQ("0,0,0,2", PosText(f.cursor.selectionStart));
    }
}

TEST(PdfTextParagraphStyleDeleteTest, OneCharacterAtTheCaret)
{
    struct Case {
        const char* name;
        // The nesting is paragraphs, lines, runs. Two strings in one line become two runs with a
        // virtual space between them, so "ab", "cd" gives run 0, the space as run 1, and "cd" as
        // run 2.
        texttest::TextLayout layout;
        float frameLeft; // 0: no frame
        // The caret stands behind the glyph it names, and glyph -2 means in front of the line's
        // first glyph. In "abc", glyph 1 is therefore the place between "b" and "c".
        PdfTextPosition caret;
        // True is the delete key, which takes what follows the caret; false is backspace, which
        // takes what precedes it.
        bool forward;
        bool result;
        const char* text;
        const char* caretAfter;
    };
    // Backspace leaves the caret on the glyph before the removed one: in "abc" at glyph 1 the "b"
    // goes and the caret names glyph 0. With no glyph before it, the caret becomes -2. Delete
    // inside a line leaves the caret alone, but at a line's end it moves to the start of the next
    // line if it took a glyph there.
    const Case cases[] = {
        {"backspace after the first of two glyphs", {{{"ab"}, {"cd"}}}, 0, At(0, 0, 0, 0), false, true, "b/cd",
         "0,0,0,-2"},
        {"backspace inside a run", {{{"abc"}}}, 0, At(0, 0, 0, 1), false, true, "ac", "0,0,0,0"},
        {"backspace after a one-glyph line: the line goes", {{{"abc"}, {"d"}}}, 0, At(0, 1, 0, 0), false, true,
         "abc", "0,0,0,2"},
        {"backspace at a wrapped line's start takes the glyph above", {{{"abc"}, {"de"}}}, 0, At(0, 1, 0, -2), false,
         true, "ab/de", "0,0,0,1"},
        {"backspace at the end of a run before a space", {{{"ab", "cd"}}}, 0, At(0, 0, 0, 1), false, true, "a_cd",
         "0,0,0,0"},
        {"delete before a virtual space takes it", {{{"ab", "cd"}}}, 0, At(0, 0, 0, 1), true, true, "abcd",
         "0,0,0,1"},
        {"delete at a line start", {{{"abc"}}}, 0, At(0, 0, 0, -2), true, true, "bc", "0,0,0,-2"},
        {"delete at a line end takes the next line's first glyph", {{{"abc"}, {"de"}}}, 0, At(0, 0, 0, 2), true,
         true, "abc/e", "0,1,0,-2"},
        {"delete at the paragraph's end", {{{"abc"}, {"de"}}}, 0, At(0, 1, 0, 1), true, false, "abc/de", "0,1,0,1"},
        {"backspace at the paragraph's start", {{{"abc"}}}, 0, At(0, 0, 0, -2), false, false, "abc", "0,0,0,-2"},
        {"backspace at an indented first line: the indent goes", {{{"abc"}}}, 52, At(0, 0, 0, -2), false, true, "abc",
         "0,0,0,-2"},
        {"backspace at a first line on the frame's edge", {{{"abc"}}}, 72, At(0, 0, 0, -2), false, false, "abc",
         "0,0,0,-2"},
        {"an invalid caret", {{{"abc"}}}, 0, At(0, 0, 4, 0), false, false, "abc", "0,0,4,0"},
        {"a caret on another line index", {{{"abc"}}}, 0, At(0, 3, 0, 0), true, false, "abc", "0,3,0,0"},
        {"an empty paragraph", texttest::TextLayout(1, std::vector<std::vector<std::string>>(1)), 0, At(0, 0, -2, -2),
         false, false, "", "0,0,-2,-2"},
        // An empty line inside a paragraph has no glyph to take: the line itself goes.
        {"backspace below an empty line", {{{"abc"}, {}, {"de"}}}, 0, At(0, 2, 0, -2), false, true, "abc/de",
         "0,1,0,-2"},
        {"delete on an empty line", {{{"abc"}, {}, {"de"}}}, 0, At(0, 1, -2, -2), true, true, "abc/de", "0,1,0,-2"},
        {"delete at a line end above an empty line", {{{"abc"}, {}, {"de"}}}, 0, At(0, 0, 0, 2), true, true, "abc/de",
         "0,0,0,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.layout);
        // The right edge at 300 is far from the short text, so only the left edge matters.
        if (c.frameLeft > 0)
            f.Frame(c.frameLeft, 300);
        f.Paragraph().lineGap = 2;
        const std::string before = f.Snap();
        f.cursor.caret = c.caret;
        EXPECT_EQ(c.result, f.Paragraph().DeleteAtCaret(f.cursor, c.forward, f.composite));
        EXPECT_EQ(c.text, LinesText(f.Paragraph()));
        EXPECT_EQ(c.caretAfter, PosText(f.cursor.caret));
        // A refused key press must leave no command behind, or the user would get an undo step
        // that does nothing.
        if (!c.result) {
            EXPECT_TRUE(f.composite.IsEmpty()) << Join(Kinds(f.composite));
            EXPECT_EQ(before, f.Snap());
            continue;
        }
        // Only the indented line gets here. Its text reads the same before and after, so the shift
        // is checked by position: the line starts at 72 and has to move to the frame's edge at 52.
        if (c.frameLeft > 0) {
            EXPECT_EQ("shift", Kinds(f.composite).front());
            EXPECT_NEAR(c.frameLeft, f.Paragraph().GetLine(0)->GetBBox().x0, 0.01f);
        }
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

TEST(PdfTextParagraphStyleDeleteTest, DeletingARunRecordsItsCursorsAndOrigin)
{
    Fixture f({{{"abc"}, {"d"}}});
    f.Paragraph().lineGap = 2;
    const PdfPoint origin = f.Paragraph().GetLine(1)->GetOrigin();
    // Behind "d", the line's only glyph, so the backspace empties the run and with it the line.
    f.cursor.caret = At(0, 1, 0, 0);
    ASSERT_TRUE(f.Paragraph().DeleteAtCaret(f.cursor, false, f.composite));
    const std::vector<std::string> kinds = Kinds(f.composite);
    ASSERT_GE(kinds.size(), 2u);
    // The run goes first and its emptied line second. Undo works backwards, so the line is there
    // again when the run is put back into it.
    EXPECT_EQ("delete-run line", Join({kinds[0], kinds[1]}));
    const auto* command = dynamic_cast<PdfTextAddDeleteTextsCmd*>(f.composite.GetCommand(0));
    ASSERT_NE(nullptr, command);
    // Start and origin say where the run belongs, by index and on the page.
    EXPECT_EQ("0,1,0,0", PosText(command->start));
    EXPECT_EQ(Num(origin.x) + " " + Num(origin.y), Num(command->origin.x) + " " + Num(command->origin.y));
    // The two cursors let undo and redo place the caret without working it out again: before the
    // edit behind "d", after it behind the "c" of the line above.
    EXPECT_EQ("0,1,0,0", PosText(command->GetCursorBefore().caret));
    EXPECT_EQ("0,0,0,2", PosText(command->GetCursorAfter().caret));
}

TEST(PdfTextParagraphStyleDeleteTest, DeleteTextsAcrossLinesRemovesTheLinesItEmpties)
{
    struct Case {
        const char* name;
        texttest::TextLayout layout;
        float frameRight; // 0: no frame
        // Both ends are included, so end glyph 1 in "ghi" removes "gh" and leaves "i".
        PdfTextPosition start, end;
        const char* text;
        const char* kinds;
    };
    // A split is recorded only where an end falls inside a run: none for the whole paragraph, one
    // when one end is already a run border, two for the middle of "abcdefg". Lines emptied by the
    // deletion need no "line" command of their own; the one in the last row belongs to "gamma",
    // whose line is left empty by the move.
    const Case cases[] = {
        {"from the first line's start into the third", {{{"abc"}, {"def"}, {"ghi"}}}, 0, At(0, 0, 0, 0),
         At(0, 2, 0, 1), "i", "split delete-texts"},
        {"the whole paragraph keeps one empty line", {{{"abc"}, {"def"}}}, 0, At(0, 0, 0, 0), At(0, 1, 0, 2), "",
         "delete-texts"},
        {"inside one line", {{{"abcdefg"}, {"hi"}}}, 0, At(0, 0, 0, 2), At(0, 0, 0, 4), "abfg/hi",
         "split split delete-texts adjust"},
        // TeX sets the word gap as a kern: "gamma" comes up behind "alpha" with a word gap.
        {"a TeX word and the next line pulled up", {{{"alpha|beta"}, {"gamma"}}}, 140, At(0, 0, 0, 5),
         At(0, 0, 0, 8), "alphagamma", "split delete-texts move line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.layout);
        if (c.frameRight > 0)
            f.Frame(60, c.frameRight);
        f.Paragraph().lineGap = 2;
        const std::string before = f.Snap();
        // An arbitrary place, set so that the check after the deletion would notice if the caret
        // had been moved.
        f.cursor.caret = At(0, 0, 0, 1);
        ASSERT_TRUE(f.Paragraph().DeleteTexts(c.start, c.end, f.composite));
        EXPECT_EQ(c.text, LinesText(f.Paragraph()));
        EXPECT_EQ(c.kinds, Join(Kinds(f.composite)));
        // The page's cursor is the block's to place.
        EXPECT_EQ("0,0,0,1", PosText(f.cursor.caret));
        // The word gap is no run of its own here, so the text has no '_' and cannot show it. The
        // distance between the two boxes has to be measured instead.
        if (std::string(c.text) == "alphagamma") {
            const PdfTextLine& line = *f.Paragraph().GetLine(0);
            EXPECT_NEAR(2.5f, line.GetRun(1)->GetBBox().x0 - line.GetRun(0)->GetBBox().x1, 0.05f);
        }
        // The undo has to bring back the removed lines as well as the glyphs, since the snapshot
        // is compared whole.
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
        // Redo and undo once more: the held runs go back and forth.
        EXPECT_EQ(1, f.composite.Redo());
        EXPECT_EQ(c.text, LinesText(f.Paragraph()));
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

TEST(PdfTextParagraphStyleDeleteTest, ARestyledAndShortenedParagraphSavesForOtherReaders)
{
    Fixture f({{{"alpha beta"}, {"gamma"}}});
    f.Paragraph().lineGap = 2;
    PdfTextParagraph& paragraph = f.Paragraph();
    // All edits of this test go into one composite, one after the other, so each has to work on
    // what the last one left. This one cuts "alpha" off as run 0.
    ASSERT_TRUE(paragraph.SetBold(f.cursor, At(0, 0, 0, 0), At(0, 0, 0, 4), true, f.composite));
    // The same range is now exactly one run, so it needs no further cut; the run count below
    // confirms that there are still two.
    ASSERT_TRUE(paragraph.SetFontColor(f.cursor, At(0, 0, 0, 0), At(0, 0, 0, 4), 0.8f, 0, 0, f.composite));
    // " beta" goes; then the "g" of "gamma" by the delete key at the line's start.
    const PdfTextLine& first = *paragraph.GetLine(0);
    ASSERT_EQ(2, first.GetRunCount());
    // The end is the index of the last glyph, hence the count less one: 4 for the five glyphs of "
    // beta".
    ASSERT_TRUE(paragraph.DeleteTexts(At(0, 0, 1, 0), At(0, 0, 1, first.GetRun(1)->GetCharCount() - 1), f.composite));
    f.cursor.caret = At(0, 1, 0, -2);
    ASSERT_TRUE(paragraph.DeleteAtCaret(f.cursor, true, f.composite));
    EXPECT_EQ("alpha/amma", LinesText(paragraph));

    const std::string saved = f.doc.File("edited.pdf");
    ASSERT_TRUE(f.doc.Save(saved));
    // Other programs read the saved file from here on, so a mistake that the library's own reader
    // would accept can still show up.
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", saved}).status);
    // Renders page 1 at a low resolution. Only the exit status counts; the picture itself is not
    // compared.
    EXPECT_EQ(0, fzdoctest::Run({"pdftoppm", "-r", "36", "-png", "-f", "1", "-l", "1", saved, f.doc.File("shown")}).status);
    // The final "-" sends the text to standard output, where the checks below can search it.
    const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", saved, "-"});
    ASSERT_EQ(0, text.status);
    // The words are searched one by one, because the spacing and line breaks are up to the tool.
    EXPECT_NE(std::string::npos, text.output.find("alpha")) << text.output;
    EXPECT_NE(std::string::npos, text.output.find("amma")) << text.output;
    // The deleted word has to be gone from the page content and not merely invisible, as text
    // extraction would still find it.
    EXPECT_EQ(std::string::npos, text.output.find("beta")) << text.output;
    // Needed besides the search for "amma", which would also succeed inside an unchanged "gamma".
    EXPECT_EQ(std::string::npos, text.output.find("gamma")) << text.output;
}
