// Character styles and paragraph settings of a block: the commands each edit appends, in order,
// over one paragraph and over several; the cursor's style alone without a selection; values that
// cannot apply changing nothing, the cursor included; a typed run restyled and undone telling the
// same style as it shows; and a real page restyled, saved and undone.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ParagraphEditTestSupport.h"
#include "TextLayoutDocument.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextAdjustLinesCmd.h"
#include "text/PdfTextAdjustParagraphsCmd.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextLineGapCmd.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextParagraphAlignCmd.h"
#include "text/PdfTextParagraphGapCmd.h"
#include "text/PdfTextParagraphIndentCmd.h"
#include "text/PdfTextSplitTextCmd.h"
#include "text/PdfTextUpdateBoolValueCmd.h"
#include "text/PdfTextUpdateCharSpacingCmd.h"
#include "text/PdfTextUpdateFloatValueCmd.h"
#include "text/PdfTextUpdateFontColorCmd.h"
#include "text/PdfTextUpdateFontCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;
using namespace paratest;

namespace {

// The composite's commands by short names; reflow commands other than line restacking are
// "flow".
std::string Kinds(const PdfCompositeUndoRedoCmd& composite)
{
    // Gives one word per command in the composite's own order, joined by single spaces, so a test
    // can compare a whole sequence with one string. An empty composite gives an empty string.
    std::string s;
    for (size_t i = 0; i < composite.GetCount(); ++i) {
        PdfUndoRedoCmd* c = composite.GetCommand(i);
        // "flow" stands unless one of the casts below matches. A command type that gets no branch
        // here therefore counts as reflow, and StyleKinds drops it silently.
        std::string kind = "flow";
        if (dynamic_cast<PdfTextSplitTextCmd*>(c))
            kind = "split";
        else if (auto* b = dynamic_cast<PdfTextUpdateBoolValueCmd*>(c))
            kind = "bool" + std::to_string(b->GetKind());
        else if (auto* f = dynamic_cast<PdfTextUpdateFloatValueCmd*>(c))
            kind = "float" + std::to_string(f->GetKind());
        else if (dynamic_cast<PdfTextUpdateFontColorCmd*>(c))
            kind = "color";
        else if (dynamic_cast<PdfTextUpdateCharSpacingCmd*>(c))
            kind = "spacing";
        else if (dynamic_cast<PdfTextUpdateFontCmd*>(c))
            kind = "font";
        else if (dynamic_cast<PdfTextAdjustLinesCmd*>(c))
            kind = "lines";
        else if (dynamic_cast<PdfTextAdjustParagraphsCmd*>(c))
            kind = "paragraphs";
        else if (dynamic_cast<PdfTextParagraphAlignCmd*>(c))
            kind = "align";
        else if (dynamic_cast<PdfTextLineGapCmd*>(c))
            kind = "linegap";
        else if (dynamic_cast<PdfTextParagraphGapCmd*>(c))
            kind = "gap";
        else if (dynamic_cast<PdfTextParagraphIndentCmd*>(c))
            kind = "indent";
        // The separator goes in front of a word only once there is text, so the string neither
        // starts nor ends with a space. The tests that search for " lines " or measure from the
        // end of the string rely on that.
        s += (s.empty() ? "" : " ") + kind;
    }
    return s;
}

// The kinds without the reflow commands, for sequences whose reflow depends on the layout.
std::string StyleKinds(const PdfCompositeUndoRedoCmd& composite)
{
    std::string s;
    // The added space ends the last word like the others, so the loop needs no extra step after
    // it. "split flow lines paragraphs " comes out as "split paragraphs".
    const std::string all = Kinds(composite) + " ";
    size_t from = 0;
    // In the step, from moves past the space before the next find uses it; the other way round,
    // the search would start at the old word again.
    for (size_t to = all.find(' '); to != std::string::npos; from = to + 1, to = all.find(' ', from)) {
        const std::string kind = all.substr(from, to - from);
        // The restack of paragraphs stays in the result although it is layout work too, because
        // the tests check how many restacks an edit records and where they stand.
        if (kind != "flow" && kind != "lines")
            s += (s.empty() ? "" : " ") + kind;
    }
    return s;
}


// The inherited constructors take the same text layout as the base fixture: paragraphs, each with
// its lines, each with its runs.
struct BlockFixture : paratest::Fixture {
    using paratest::Fixture::Fixture;
    // The caret alone, placed as the block places it.
    void Caret(const PdfTextPosition& at)
    {
        // Both ends go back to a default position, so that a range left by an earlier Select does
        // not make the next edit work on that range instead of at the caret.
        cursor.selectionStart = PdfTextPosition();
        cursor.selectionEnd = PdfTextPosition();
        cursor.caret = at;
        Block().PlaceCaret(cursor);
    }
};

using BlockEdit = std::function<bool(PdfTextBlock&, PdfTextCursor&, PdfCompositeUndoRedoCmd&)>;

// The style fields the cursor carries into typed text.
std::string StyleText(const PdfTextStyle& s)
{
    // One string for the whole style lets a single comparison show both the change that was wanted
    // and any other field that moved. The six flags print as digits in the order bold, italic,
    // underline, strike-through, superscript, subscript, so bold with underline reads 101000. The
    // line gap and the indent are not in the string; a test about them reads the field itself.
    return s.fontName + "|" + s.secondFontName + "|" + std::to_string(s.fontAttributes) + "|" + s.thirdFontName +
           " size " + Num(s.fontSize) + " rgb " + Num(s.color[0]) + " " + Num(s.color[1]) + " " + Num(s.color[2]) +
           " flags " + std::to_string(s.bold) + std::to_string(s.italic) + std::to_string(s.underline) +
           std::to_string(s.strikethrough) + std::to_string(s.superscript) + std::to_string(s.subscript) +
           " scale " + Num(s.charScale) + " spacing " + Num(s.charSpacing);
}

} // namespace

// Runs each style on a fresh two-line paragraph and checks four things after it: the recorded
// commands, where the selection ended up, the cursor's style, and that undo gives back the
// snapshot taken before the edit.
TEST(PdfTextBlockStyleTest, OneParagraphRecordsSplitsTheStyleItsReflowAndOneRestackForWidths)
{
    struct Case {
        const char* name;
        BlockEdit edit;
        // The commands up to the style command; the members that change widths go on with the
        // paragraph's reflow and end with one restack of the paragraphs.
        const char* head;
        // False for underline, strike-through and colour, which leave glyph widths alone: their
        // record must be the head and nothing more.
        bool restacks;
    };
    // The digit after "bool" or "float" is the command's GetKind value, so these rows also pin
    // that numbering: bold 0 to subscript 5 for the bools, size 0 and scale 1 for the floats.
    // Renumbering the kinds breaks the rows.
    const Case cases[] = {
        {"bold", [](auto& b, auto& c, auto& k) { return b.ApplyBold(c, true, k); }, "split split bool0", true},
        {"italic", [](auto& b, auto& c, auto& k) { return b.ApplyItalic(c, true, k); }, "split split bool1", true},
        {"underline", [](auto& b, auto& c, auto& k) { return b.ApplyUnderline(c, true, k); }, "split split bool2",
         false},
        {"strike-through", [](auto& b, auto& c, auto& k) { return b.ApplyStrikethrough(c, true, k); },
         "split split bool3", false},
        {"superscript", [](auto& b, auto& c, auto& k) { return b.ApplySuperscript(c, true, k); },
         "split split bool4", true},
        {"subscript", [](auto& b, auto& c, auto& k) { return b.ApplySubscript(c, true, k); }, "split split bool5",
         true},
        {"colour", [](auto& b, auto& c, auto& k) { return b.ApplyFontColor(c, 1, 0, 0, k); }, "split split color",
         false},
        {"size", [](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, 14, k); }, "split split float0", true},
        {"scale", [](auto& b, auto& c, auto& k) { return b.ApplyCharScale(c, 0.5f, k); }, "split split float1",
         true},
        {"spacing", [](auto& b, auto& c, auto& k) { return b.ApplyCharSpacing(c, 1, k); }, "split split spacing",
         true},
        {"font", [](auto& b, auto& c, auto& k) { return b.ApplyFontName(c, "Helvetica", k); }, "split split font",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two lines, so that restacking the lines records its command.
        BlockFixture f({{{"abcdefg"}, {"hi"}}});
        f.Paragraph().lineGap = 2;
        const std::string before = f.Snap();
        const std::string styleBefore = StyleText(f.cursor.style);
        // The end position names the last glyph included: 2 to 4 takes "cde" out of "abcdefg".
        // Neither end lies on a run boundary, hence two splits before the style command.
        f.Select(At(0, 0, 0, 2), At(0, 0, 0, 4));
        ASSERT_TRUE(c.edit(f.Block(), f.cursor, f.composite));
        const std::string kinds = Kinds(f.composite);
        // Searching backwards from position 0 can match only at position 0, so this asks whether
        // the record starts with the head.
        EXPECT_EQ(0u, kinds.rfind(c.head, 0)) << kinds;
        if (c.restacks) {
            // With the reflow words removed, exactly one restack may follow the style command. The
            // next two checks go back to the full record: a line restack somewhere inside it, and
            // "paragraphs", ten letters long, as its last word.
            EXPECT_EQ(std::string(c.head) + " paragraphs", StyleKinds(f.composite)) << kinds;
            EXPECT_NE(std::string::npos, kinds.find(" lines ")) << kinds;
            EXPECT_EQ(kinds.size() - 10, kinds.rfind("paragraphs")) << kinds;
        } else {
            EXPECT_EQ(c.head, kinds);
        }
        // The selection follows the split onto the middle run of 2, 3 and 2 glyphs.
        EXPECT_EQ(3, f.Paragraph().GetLine(0)->GetRunCount());
        // Positions print as paragraph, line, run, character. The first split makes old glyph 2
        // the start of run 1, so the start becomes character 0 and the end, old glyph 4, becomes 4
        // - 2 = 2.
        EXPECT_EQ("0,0,1,0", PosText(f.cursor.selectionStart));
        EXPECT_EQ("0,0,1,2", PosText(f.cursor.selectionEnd));
        // What is typed at the caret next wears the value.
        EXPECT_NE(styleBefore, StyleText(f.cursor.style));
        EXPECT_NE(before, f.Snap());
        // A single Undo on the composite takes back the splits, the style and the reflow together;
        // the snapshot would still show three runs if a split were left.
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

// The selection covers "cdefg", all of "hijk" and "lm". The first and last paragraphs need one
// split each and the middle one none, so two splits serve three style commands, and bold restacks
// once at the very end instead of once per paragraph.
TEST(PdfTextBlockStyleTest, ASelectionOverThreeParagraphsStylesTailWholeAndHead)
{
    struct Case {
        const char* name;
        BlockEdit edit;
        const char* kinds;
        // A pointer to the getter lets the same run checks serve both rows.
        bool (PdfPageText::*flag)() const;
    };
    const Case cases[] = {
        {"bold", [](auto& b, auto& c, auto& k) { return b.ApplyBold(c, true, k); },
         "split bool0 bool0 split bool0 paragraphs", &PdfPageText::IsBold},
        {"underline", [](auto& b, auto& c, auto& k) { return b.ApplyUnderline(c, true, k); },
         "split bool2 bool2 split bool2", &PdfPageText::IsUnderline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockFixture f({{{"abcdefg"}}, {{"hijk"}}, {{"lmnop"}}});
        const std::string before = f.Snap();
        f.Select(At(0, 0, 0, 2), At(2, 0, 0, 1));
        ASSERT_TRUE(c.edit(f.Block(), f.cursor, f.composite));
        EXPECT_EQ(c.kinds, StyleKinds(f.composite)) << Kinds(f.composite);
        // The style commands in paragraph order.
        std::vector<int> paragraphs;
        for (size_t i = 0; i < f.composite.GetCount(); ++i) {
            // The kinds string shows three bool commands but not which paragraph each belongs to,
            // so the paragraph is read from the command's start position.
            if (auto* b = dynamic_cast<PdfTextUpdateBoolValueCmd*>(f.composite.GetCommand(i)))
                paragraphs.push_back(b->start.paragraph);
        }
        EXPECT_EQ((std::vector<int>{0, 1, 2}), paragraphs);
        // Takes paragraph and run. After the edit paragraph 0 is "ab" and "cdefg", paragraph 1 is
        // still one run, and paragraph 2 is "lm" and "nop".
        const auto styled = [&](int p, int r) { return (f.Paragraph(p).GetLine(0)->GetRun(r)->*c.flag)(); };
        EXPECT_FALSE(styled(0, 0));
        EXPECT_TRUE(styled(0, 1));
        EXPECT_TRUE(styled(1, 0));
        EXPECT_TRUE(styled(2, 0));
        EXPECT_FALSE(styled(2, 1));
        // The start moves to run 1 because the split fell in front of it. The end keeps its
        // numbers, since the split in the last paragraph comes after it.
        EXPECT_EQ("0,0,1,0", PosText(f.cursor.selectionStart));
        EXPECT_EQ("2,0,0,1", PosText(f.cursor.selectionEnd));
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

// At a bare caret an edit returns false and records nothing, yet the cursor's style does change.
// The return value tells whether the block changed, not whether the value was accepted.
TEST(PdfTextBlockStyleTest, WithoutASelectionOnlyTheCursorTakesTheStyle)
{
    struct Case {
        const char* name;
        BlockEdit edit;
        // Applies the expected change to a copy of the cursor's style; comparing the whole copy
        // also catches an edit that touches a field it should leave alone.
        std::function<void(PdfTextStyle&)> expect;
    };
    // The colour row shows the clamp to the range 0 to 1: 2 becomes 1, -1 becomes 0 and 0.5 stays.
    const Case cases[] = {
        {"bold", [](auto& b, auto& c, auto& k) { return b.ApplyBold(c, true, k); },
         [](PdfTextStyle& s) { s.bold = true; }},
        {"superscript clears subscript", [](auto& b, auto& c, auto& k) { return b.ApplySuperscript(c, true, k); },
         [](PdfTextStyle& s) { s.superscript = true; s.subscript = false; }},
        {"subscript clears superscript", [](auto& b, auto& c, auto& k) { return b.ApplySubscript(c, true, k); },
         [](PdfTextStyle& s) { s.subscript = true; s.superscript = false; }},
        {"font: both names", [](auto& b, auto& c, auto& k) { return b.ApplyFontName(c, "Times-Roman", k); },
         [](PdfTextStyle& s) {
             // Choosing a font by name sets both names and resets what belonged to the previous
             // font: the attributes go to 0 and the third name is emptied.
             s.fontName = s.secondFontName = "Times-Roman";
             s.fontAttributes = 0;
             s.thirdFontName.clear();
         }},
        {"colour clamped", [](auto& b, auto& c, auto& k) { return b.ApplyFontColor(c, 2, -1, 0.5f, k); },
         [](PdfTextStyle& s) { s.color[0] = 1; s.color[1] = 0; s.color[2] = 0.5f; }},
        {"size", [](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, 9, k); },
         [](PdfTextStyle& s) { s.fontSize = 9; }},
        {"spacing", [](auto& b, auto& c, auto& k) { return b.ApplyCharSpacing(c, -0.5f, k); },
         [](PdfTextStyle& s) { s.charSpacing = -0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockFixture f({{{"abcdefg"}}});
        f.Caret(At(0, 0, 0, 6));
        // Both scripts set, so that each member shows it clears the other.
        f.cursor.style.superscript = f.cursor.style.subscript = true;
        // A value to lose, so that the font row can show the third name being cleared. The copy
        // below must be taken after these presets, or the comparison would fail on them.
        f.cursor.style.thirdFontName = "old";
        PdfTextStyle expected = f.cursor.style;
        c.expect(expected);
        const std::string before = f.Snap();
        EXPECT_FALSE(c.edit(f.Block(), f.cursor, f.composite));
        EXPECT_TRUE(f.composite.IsEmpty()) << Kinds(f.composite);
        EXPECT_EQ(before, f.Snap());
        EXPECT_EQ(StyleText(expected), StyleText(f.cursor.style));
    }

    // What is typed next wears it.
    BlockFixture f({{{"abcdefg"}}});
    f.Caret(At(0, 0, 0, 6));
    EXPECT_FALSE(f.Block().ApplyBold(f.cursor, true, f.composite));
    // The caret is on the last glyph, so 'x' follows it. Its bold differs from the run before it,
    // so it gets a run of its own instead of joining "abcdefg".
    ASSERT_TRUE(f.Block().ApplyInsertChar(f.cursor, 'x', f.composite));
    const PdfTextLine& line = *f.Paragraph().GetLine(0);
    ASSERT_EQ(2, line.GetRunCount());
    EXPECT_FALSE(line.GetRun(0)->IsBold());
    EXPECT_TRUE(line.GetRun(1)->IsBold());
}

// Every row runs both at a caret and over two paragraphs, because the two cases take different
// paths: one would change the cursor alone, the other would record commands.
TEST(PdfTextBlockStyleTest, ValuesThatCannotApplyChangeNothingTheCursorIncluded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        BlockEdit edit;
    };
    const Case cases[] = {
        {"size 0", [](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, 0, k); }},
        {"size -4", [](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, -4, k); }},
        {"size NaN", [=](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, nan, k); }},
        {"size inf", [=](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, inf, k); }},
        {"scale 0", [](auto& b, auto& c, auto& k) { return b.ApplyCharScale(c, 0, k); }},
        {"scale NaN", [=](auto& b, auto& c, auto& k) { return b.ApplyCharScale(c, nan, k); }},
        {"spacing -inf", [=](auto& b, auto& c, auto& k) { return b.ApplyCharSpacing(c, -inf, k); }},
        {"colour NaN", [=](auto& b, auto& c, auto& k) { return b.ApplyFontColor(c, 0, nan, 0, k); }},
        {"line gap NaN", [=](auto& b, auto& c, auto& k) { return b.ApplyLineGap(c, nan, k); }},
        {"paragraph gap inf", [=](auto& b, auto& c, auto& k) { return b.ApplyParagraphGap(c, inf, k); }},
        {"indent NaN", [=](auto& b, auto& c, auto& k) { return b.ApplyIndent(c, nan, k); }},
        {"alignment 3", [](auto& b, auto& c, auto& k) { return b.ApplyAlignment(c, 3, k); }},
    };
    for (const bool selected : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (selected ? " on a selection" : " at the caret"));
            BlockFixture f({{{"abcdefg"}, {"hi"}}, {{"gamma"}}});
            // Alignment and indent are refused without a frame whatever their value. With one in
            // place, the refusal of alignment 3 and of a NaN indent must come from the value.
            f.Frame(60, 300);
            f.cursor.style.fontSize = 11;
            if (selected)
                f.Select(At(0, 0, 0, 2), At(1, 0, 0, 2));
            else
                f.Caret(At(0, 0, 0, 3));
            const std::string before = f.Snap();
            const std::string style = StyleText(f.cursor.style);
            EXPECT_FALSE(c.edit(f.Block(), f.cursor, f.composite));
            EXPECT_TRUE(f.composite.IsEmpty()) << Kinds(f.composite);
            EXPECT_EQ(before, f.Snap());
            EXPECT_EQ(style, StyleText(f.cursor.style));
        }
    }

    // A selection that ends before it starts styles nothing and leaves the cursor alone.
    BlockFixture f({{{"abcdefg"}}, {{"gamma"}}});
    // The start lies in paragraph 1 and the end in paragraph 0. This must not be taken for a bare
    // caret either, where the cursor would pick up the style.
    f.Select(At(1, 0, 0, 2), At(0, 0, 0, 4));
    const std::string before = f.Snap();
    const std::string style = StyleText(f.cursor.style);
    EXPECT_FALSE(f.Block().ApplyBold(f.cursor, true, f.composite));
    EXPECT_FALSE(f.Block().ApplyUnderline(f.cursor, true, f.composite));
    EXPECT_FALSE(f.Block().ApplyFontColor(f.cursor, 1, 0, 0, f.composite));
    EXPECT_TRUE(f.composite.IsEmpty()) << Kinds(f.composite);
    EXPECT_EQ(before, f.Snap());
    EXPECT_EQ(style, StyleText(f.cursor.style));
}

// ApplyTextStyle runs the single members one after another into one composite, so the order of the
// record is the order in which it applies the style's fields.
TEST(PdfTextBlockStyleTest, AWholeStyleAppliesInItsOrderAndIgnoresTheIndent)
{
    BlockFixture f({{{"abcdefg"}, {"hi"}}});
    f.Frame(60, 300);
    PdfTextStyle style;
    style.fontSize = 14;
    style.bold = true;
    style.underline = true;
    style.color[0] = 1;
    // The block has a frame, so an indent could take effect here; the unchanged left edge further
    // down shows that it was passed over.
    style.indent = 30;
    f.Select(At(0, 0, 0, 2), At(0, 0, 0, 4));
    const std::string before = f.Snap();
    const float left = f.Paragraph().GetBBox().x0;
    // The two splits appear once, since the later members find the runs already cut. Members that
    // are off in the style, such as italic (bool1) and strike-through (bool3), still record their
    // command.
    EXPECT_TRUE(f.Block().ApplyTextStyle(f.cursor, style, f.composite));
    // In the style's order, each restacking member with its own restack; no font (the style names
    // none), no indent, and the layout values the paragraph has already change nothing.
    EXPECT_EQ("split split color bool2 bool3 float0 paragraphs bool0 paragraphs bool1 paragraphs bool4 paragraphs "
              "bool5 paragraphs float1 paragraphs spacing paragraphs",
              StyleKinds(f.composite));
    EXPECT_EQ(left, f.Paragraph().GetBBox().x0);
    const PdfPageText& run = *f.Paragraph().GetLine(0)->GetRun(1);
    EXPECT_TRUE(run.IsBold());
    EXPECT_TRUE(run.IsUnderline());
    EXPECT_EQ(1, f.composite.Undo());
    EXPECT_EQ(before, f.Snap());

    // True also when nothing changed.
    BlockFixture g({{{"abcdefg"}}});
    g.Caret(At(0, 0, 0, 1));
    // Unlike the single members, which return false when they record nothing, this one returns
    // true, so its result does not tell a caller whether there is anything to undo.
    EXPECT_TRUE(g.Block().ApplyTextStyle(g.cursor, g.cursor.style, g.composite));
}

// Paragraph settings are stored per paragraph, so a selection that touches part of a paragraph
// sets all of it and no run is split. Each block below builds its own fixture, so no setting
// carries over.
TEST(PdfTextBlockStyleTest, ParagraphSettingsGoToTheSelectedParagraphsOrTheCaretsThenOneRestack)
{
    const texttest::TextLayout layout{{{"alpha"}, {"beta"}}, {{"gamma"}, {"delta"}}, {{"eps"}, {"zeta"}},
                                      {{"eta"}, {"theta"}}};
    {
        // No selection: the caret's paragraph only.
        BlockFixture f(layout);
        f.Caret(At(1, 0, 0, 2));
        const std::string before = f.Snap();
        ASSERT_TRUE(f.Block().ApplyLineGap(f.cursor, 5, f.composite));
        EXPECT_EQ("linegap paragraphs", StyleKinds(f.composite)) << Kinds(f.composite);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(p == 1 ? 5.0f : 0.0f, f.Paragraph(p).lineGap) << p;
        // The cursor takes the gap as well, even though the edit worked on a paragraph.
        EXPECT_EQ(5.0f, f.cursor.style.lineGap);
        // The same gap again changes nothing and records nothing.
        PdfCompositeUndoRedoCmd again;
        // The repeat goes into its own composite, so that it can be seen to stay empty and the
        // undo below covers the first edit alone.
        EXPECT_FALSE(f.Block().ApplyLineGap(f.cursor, 5, again));
        EXPECT_TRUE(again.IsEmpty()) << Kinds(again);
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
    {
        // Paragraphs 1 to 3: three alignments, then one restack.
        BlockFixture f(layout);
        f.Frame(60, 300);
        // Starts in the second line of paragraph 1 and ends in the first line of paragraph 3; all
        // three paragraphs are aligned in full.
        f.Select(At(1, 1, 0, 1), At(3, 0, 0, 1));
        const std::string before = f.Snap();
        ASSERT_TRUE(f.Block().ApplyAlignment(f.cursor, 2, f.composite));
        // Checked with the full kinds: alignment moves lines without breaking them anew, so no
        // reflow or line restack may appear.
        EXPECT_EQ("align align align paragraphs", Kinds(f.composite));
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(p == 0 ? 0 : 2, f.Paragraph(p).alignment) << p;
        // Alignment 2 brings the line's right edge to the frame's right edge at 300. A last line
        // is checked, so it is not exempt.
        EXPECT_NEAR(300, f.Paragraph(2).GetLine(1)->GetBBox().x1, 0.01f);
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
    {
        // Alignment and indent need a frame.
        BlockFixture f(layout);
        f.Caret(At(0, 0, 0, 1));
        const std::string before = f.Snap();
        EXPECT_FALSE(f.Block().ApplyAlignment(f.cursor, 1, f.composite));
        EXPECT_FALSE(f.Block().ApplyIndent(f.cursor, 10, f.composite));
        EXPECT_TRUE(f.composite.IsEmpty()) << Kinds(f.composite);
        EXPECT_EQ(before, f.Snap());
    }
    {
        // With one, the indent moves the paragraph.
        BlockFixture f(layout);
        f.Frame(60, 300);
        f.Caret(At(2, 0, 0, 1));
        const std::string before = f.Snap();
        const float left = f.Paragraph(2).GetBBox().x0;
        ASSERT_TRUE(f.Block().ApplyIndent(f.cursor, 12, f.composite));
        EXPECT_EQ("indent paragraphs", StyleKinds(f.composite)) << Kinds(f.composite);
        // The whole box moves by the indent, so its left edge ends up 12 further right than
        // before.
        EXPECT_NEAR(left + 12, f.Paragraph(2).GetBBox().x0, 0.01f);
        EXPECT_EQ(12.0f, f.Paragraph(2).indent);
        EXPECT_EQ(0.0f, f.Paragraph(1).indent);
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
    {
        // A paragraph gap puts the paragraph that far below the one above.
        BlockFixture f(layout);
        f.Caret(At(1, 0, 0, 1));
        const std::string before = f.Snap();
        ASSERT_TRUE(f.Block().ApplyParagraphGap(f.cursor, 10, f.composite));
        EXPECT_EQ("gap paragraphs", Kinds(f.composite));
        // Page space has y going up: y0 of the upper paragraph is its bottom and y1 of the lower
        // one its top. With a bottom at 500, the next top must be at 490.
        EXPECT_NEAR(f.Paragraph(0).GetBBox().y0 - 10, f.Paragraph(1).GetBBox().y1, 0.01f);
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
    }
}

// A run's style can be read from its getters and from ToRichText. Both are checked after typing,
// restyling and undo, because an edit that updated one and not the other would export a look the
// page does not show.
TEST(PdfTextBlockStyleTest, ATypedRunRestyledTellsTheStyleItShowsAlsoAfterUndo)
{
    BlockFixture f({{{"abc"}}});
    f.Caret(At(0, 0, 0, 2));
    f.cursor.style.fontName = "Helvetica";
    f.cursor.style.fontSize = 10;
    f.cursor.style.bold = true;
    f.cursor.style.underline = true;
    ASSERT_TRUE(f.Block().ApplyInsertChar(f.cursor, 'x', f.composite));
    ASSERT_TRUE(f.Block().ApplyInsertChar(f.cursor, 'y', f.composite));
    // This reference is used to the end of the test, so the edits and the undo have to change the
    // runs inside this line and not replace the line.
    const PdfTextLine& line = *f.Paragraph().GetLine(0);
    ASSERT_EQ(2, line.GetRunCount());
    // Exports the block anew on each call, so it never shows an old state. The typed run is the
    // last one in the first line, which is why back() finds it.
    const auto typed = [&]() { return f.Block().ToRichText().paragraphs.at(0).at(0).back().style; };
    ASSERT_TRUE(typed().bold);
    ASSERT_TRUE(typed().underline);

    // Kept apart from the composite that holds the typing: undoing this one must bring back the
    // typed look, not remove the typed run.
    PdfCompositeUndoRedoCmd restyle;
    // Covers the typed run "xy" from its first to its last glyph, so no split is needed and run 1
    // stays the same run for the checks below.
    f.Select(At(0, 0, 1, 0), At(0, 0, 1, 1));
    ASSERT_TRUE(f.Block().ApplyBold(f.cursor, false, restyle));
    ASSERT_TRUE(f.Block().ApplyUnderline(f.cursor, false, restyle));
    ASSERT_TRUE(f.Block().ApplyFontColor(f.cursor, 0, 0, 1, restyle));
    EXPECT_FALSE(line.GetRun(1)->IsBold());
    EXPECT_FALSE(typed().bold);
    EXPECT_FALSE(typed().underline);
    // The exported style counts colour from 0 to 255, while the edit takes 0 to 1: a blue of 1
    // reads as 255.
    EXPECT_EQ(255, typed().blue);

    // Typing on in the run's new look joins the run.
    f.Caret(At(0, 0, 1, 1));
    // The cursor has to match the run in every style field for the new glyph to join it; 'z' then
    // makes three glyphs in run 1, and the line still has two runs.
    f.cursor.style.bold = false;
    f.cursor.style.underline = false;
    f.cursor.style.color[2] = 1;
    ASSERT_TRUE(f.Block().ApplyInsertChar(f.cursor, 'z', restyle));
    EXPECT_EQ(2, line.GetRunCount());
    EXPECT_EQ(3, line.GetRun(1)->GetCharCount());

    // Takes back the three restylings and the typed 'z' in one call, as they share this composite.
    EXPECT_EQ(1, restyle.Undo());
    EXPECT_TRUE(line.GetRun(1)->IsBold());
    EXPECT_TRUE(typed().bold);
    EXPECT_TRUE(typed().underline);
    EXPECT_EQ(0, typed().blue);
}

TEST(PdfTextBlockStyleTest, BoldOnARealPageSavesCleanAndUndoGivesThePageBack)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_NE(nullptr, doc);
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    page->SetTextBlockGranularity(0);

    // A block of two paragraphs or more, the first with a line of some length.
    PdfTextBlock* block = nullptr;
    for (PdfTextBlock* candidate : page->GetTextBlocks()) {
        // The count is tested first, so paragraph 0 is read only in a block that has one.
        if (candidate->GetParagraphCount() >= 2 && candidate->GetParagraph(0)->GetLine(0)->GetCharCount() > 10) {
            block = candidate;
            break;
        }
    }
    ASSERT_NE(nullptr, block);
    PdfTextCursor& cursor = page->GetTextCursor();
    // GetStartPosition is given the paragraph's own index, which the position then carries; the
    // selection runs from glyph 3 of paragraph 0 to glyph 1 of paragraph 1.
    cursor.selectionStart = block->GetParagraph(0)->GetStartPosition(0);
    cursor.selectionStart.character = 3;
    cursor.selectionEnd = block->GetParagraph(1)->GetStartPosition(1);
    cursor.selectionEnd.character = 1;
    cursor.caret = cursor.selectionStart;
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    ASSERT_TRUE(block->ApplyBold(cursor, true, *composite));
    // Which reflow commands are recorded depends on the real page's layout, so only the last word,
    // ten letters long, is compared: the restack must close the record.
    EXPECT_EQ("paragraphs", Kinds(*composite).substr(Kinds(*composite).size() - 10));

    page->SetModified(true);
    fzdoctest::TempDir dir;
    PdfSaveOptions options;
    const std::string bold = dir.File("bold.pdf");
    ASSERT_TRUE(doc->Save(bold, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(bold));
    EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", bold}).status);

    // Ownership passes to the page's history here, so the composite must not be used afterwards.
    // The undo then goes through the document's public call, the way an application would do it,
    // instead of calling Undo on the composite.
    page->PushUndoCommand(composite.release());
    // The public handle is the document's own pointer under another type; doc keeps ownership.
    folvane_undo_info info = FOLVANE_Undo(reinterpret_cast<folvane_document>(doc.get()));
    ASSERT_NE(nullptr, info);
    // The caller owns the info that the undo returns and has to destroy it.
    FOLVANE_DestroyUndoInfo(info);
    page->SetModified(true);
    const std::string undone = dir.File("undone.pdf");
    ASSERT_TRUE(doc->Save(undone, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
    // Extracts the text of page 1 with its layout kept, "-" sending it to standard output.
    // Comparing text suits a saved file, whose bytes may differ from the source even when the page
    // is the same.
    const auto text = [](const std::string& path) {
        return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", path, "-"}).output;
    };
    EXPECT_EQ(text(source), text(undone));
}
