// The block's typing, deleting and Enter over its paragraphs: which paragraph operation runs
// where, paragraphs joined and removed at their boundaries and across a deleted selection, new
// paragraphs for Enter, and one composite per action that undoes to the very same block and
// content.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParagraphEditTestSupport.h"
#include "TextBlockTestSupport.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextAddDeleteParagraphCmd.h"
#include "text/PdfTextAdjustParagraphsCmd.h"
#include "text/PdfTextDeleteParagraphTextsCmd.h"
#include "text/PdfTextMoveParagraphTextsCmd.h"

using namespace folvane;
using namespace paratest;

namespace {

class PdfTextBlockEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

// Paragraph 0: "ab" and "c" touching, then "de" on a second line; paragraph 1 "fgh";
// paragraph 2 "ijk".
const texttest::TextLayout kThree = {{{"ab", "+c"}, {"de"}}, {{"fgh"}}, {{"ijk"}}};
// The same with an empty paragraph 1.
const texttest::TextLayout kEmptyMiddle = {{{"ab", "+c"}, {"de"}}, {{}}, {{"ijk"}}};

bool Has(const PdfCompositeUndoRedoCmd& composite, bool (*is)(PdfUndoRedoCmd*))
{
    for (size_t i = 0; i < composite.GetCount(); ++i) {
        if (is(composite.GetCommand(i)))
            return true;
    }
    return false;
}

bool IsParagraphAddOrRemove(PdfUndoRedoCmd* c)
{
    return dynamic_cast<PdfTextAddDeleteParagraphCmd*>(c) != nullptr;
}

bool IsParagraphMove(PdfUndoRedoCmd* c)
{
    return dynamic_cast<PdfTextMoveParagraphTextsCmd*>(c) != nullptr;
}

// Undo gives back the block and the content; redo the edited state.
void ExpectUndoRedo(Fixture& f, const std::string& before)
{
    const std::string after = f.Snap();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(1, f.composite.Undo());
        EXPECT_EQ(before, f.Snap());
        EXPECT_EQ(1, f.composite.Redo());
        EXPECT_EQ(after, f.Snap());
    }
}

} // namespace

TEST_F(PdfTextBlockEditTest, DeletingAtTheCaretAndAcrossParagraphs)
{
    struct Case {
        const char* name;
        const texttest::TextLayout* layout;
        PdfTextPosition caret;
        bool forward;
        const char* text;  // after; "" for no change
        const char* caretAfter;
        bool joinsOrRemoves;
        // A frame wide enough that the joined text needs no new line.
        bool wide = false;
    };
    const Case cases[] = {
        {"backspace after the first glyph of a two-glyph run", &kThree, At(0, 0, 0, 0), false, "b c de|fgh|ijk",
         "0,0,0,-2", false},
        {"backspace after a one-glyph run: the run goes", &kThree, At(0, 0, 1, 0), false, "ab de|fgh|ijk", "0,0,0,1",
         false},
        {"backspace at a wrapped line's start takes the last glyph above", &kThree, At(0, 1, 0, -2), false,
         "ab de|fgh|ijk", "0,0,0,1", false},
        {"delete at a line's end takes the first glyph below", &kThree, At(0, 0, 1, 0), true, "ab c e|fgh|ijk",
         "0,1,0,-2", false},
        {"delete at a paragraph's end joins the next", &kThree, At(0, 1, 0, 1), true, "ab c de fgh|ijk", "0,1,0,1",
         true, true},
        {"backspace at a paragraph's start joins it to the one above", &kThree, At(1, 0, 0, -2), false,
         "ab c de fgh|ijk", "0,1,0,1", true, true},
        // Without a frame the block is as wide as its text: the joined line wraps.
        {"a join past the block's width wraps", &kThree, At(0, 1, 0, 1), true, "ab c de f gh|ijk", "0,1,0,1", true},
        {"delete before an empty paragraph removes it", &kEmptyMiddle, At(0, 1, 0, 1), true, "ab c de|ijk", "0,1,0,1",
         true},
        {"backspace at the block's start", &kThree, At(0, 0, 0, -2), false, "", "", false},
        {"delete at the block's end", &kThree, At(2, 0, 0, 2), true, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(*c.layout);
        ASSERT_TRUE(f.doc.complete);
        if (c.wide)
            f.Frame(72, 400);
        const std::string before = f.Snap();
        const std::string text = texttest::BlockText(f.Block());
        f.cursor.caret = c.caret;
        f.Block().PlaceCaret(f.cursor);
        const bool changed = f.Block().ApplyDeleteChar(f.cursor, c.forward, f.composite);
        if (std::string(c.text).empty()) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(0u, f.composite.GetCount());
            EXPECT_EQ(text, texttest::BlockText(f.Block()));
            continue;
        }
        ASSERT_TRUE(changed);
        EXPECT_EQ(c.text, texttest::BlockText(f.Block()));
        EXPECT_EQ(c.caretAfter, PosText(f.cursor.caret));
        EXPECT_EQ(c.joinsOrRemoves, Has(f.composite, IsParagraphAddOrRemove));
        // The restacking comes last.
        EXPECT_NE(nullptr, dynamic_cast<PdfTextAdjustParagraphsCmd*>(f.composite.GetCommand(f.composite.GetCount() - 1)));
        ExpectUndoRedo(f, before);
    }
}

TEST_F(PdfTextBlockEditTest, BackspaceAtAFirstLineIndentTakesTheIndentAway)
{
    Fixture f(kThree);
    // The frame starts 20 left of the text: the first line stands indented.
    f.Frame(52, 400);
    const std::string before = f.Snap();
    f.cursor.caret = At(1, 0, 0, -2);
    f.Block().PlaceCaret(f.cursor);
    ASSERT_TRUE(f.Block().ApplyDeleteChar(f.cursor, false, f.composite));
    EXPECT_EQ("ab c de|fgh|ijk", texttest::BlockText(f.Block()));
    EXPECT_EQ(Num(52), Num(f.Block().GetParagraph(1)->GetLine(0)->GetBBox().x0));
    EXPECT_FALSE(Has(f.composite, IsParagraphAddOrRemove));
    ExpectUndoRedo(f, before);
}

TEST_F(PdfTextBlockEditTest, DeletingASelectionJoinsOrRemovesItsLastParagraph)
{
    struct Case {
        const char* name;
        PdfTextPosition start;
        PdfTextPosition end;
        const char* text;
        int paragraphs;
    };
    const Case cases[] = {
        {"inside one paragraph", At(0, 0, 0, 1), At(0, 1, 0, 0), "a e|fgh|ijk", 3},
        // The first is emptied, the second removed and the tail of the third joins the first.
        {"from a paragraph's start into the head of the third", At(0, 0, 0, 0), At(2, 0, 0, 1), "k", 1},
        {"ending at the end of its last paragraph removes it", At(0, 1, 0, 0), At(1, 0, 0, 2), "ab c|ijk", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(kThree);
        const std::string before = f.Snap();
        f.Select(c.start, c.end);
        f.Block().PlaceCaret(f.cursor);
        ASSERT_TRUE(f.Block().ApplyDeleteSelection(f.cursor, f.composite));
        EXPECT_EQ(c.text, texttest::BlockText(f.Block()));
        EXPECT_EQ(c.paragraphs, f.Block().GetParagraphCount());
        // The caret stands where the selection began; the selection is gone.
        EXPECT_EQ(c.start.paragraph, f.cursor.caret.paragraph);
        EXPECT_FALSE(f.cursor.selectionStart.IsSet());
        EXPECT_FALSE(f.cursor.selectionEnd.IsSet());
        ExpectUndoRedo(f, before);
    }
    // Without a selection nothing is deleted and the half-set selection is cleared.
    Fixture f(kThree);
    f.cursor.selectionStart = At(0, 0, 0, 0);
    EXPECT_FALSE(f.Block().ApplyDeleteSelection(f.cursor, f.composite));
    EXPECT_FALSE(f.cursor.selectionStart.IsSet());
    EXPECT_EQ(0u, f.composite.GetCount());
}

TEST_F(PdfTextBlockEditTest, EnterMakesAParagraphWithTheLineGapAsItsGap)
{
    struct Case {
        const char* name;
        PdfTextPosition caret;
        const char* text;
        int caretParagraph;
        int emptyParagraph;  // the new one when it is empty, else -1
    };
    const Case cases[] = {
        {"at a paragraph's start: an empty one above", At(1, 0, 0, -2), "ab c de||fgh|ijk", 2, 1},
        {"at a paragraph's end: an empty one below, the caret in it", At(1, 0, 0, 2), "ab c de|fgh||ijk", 2, 2},
        {"inside a run: the run splits", At(1, 0, 0, 0), "ab c de|f|gh|ijk", 2, -1},
        {"at a wrapped line's end: the next line goes down", At(0, 0, 1, 0), "ab c|de|fgh|ijk", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(kThree);
        f.Block().GetParagraph(1)->lineGap = 3;
        const std::string before = f.Snap();
        const int source = c.caret.paragraph;
        f.cursor.caret = c.caret;
        f.Block().PlaceCaret(f.cursor);
        ASSERT_TRUE(f.Block().ApplyLineBreak(f.cursor, f.composite));
        EXPECT_EQ(c.text, texttest::BlockText(f.Block()));
        EXPECT_EQ(c.caretParagraph, f.cursor.caret.paragraph);
        if (c.emptyParagraph >= 0)
            EXPECT_TRUE(f.Block().GetParagraph(c.emptyParagraph)->IsEmpty());
        else
            EXPECT_TRUE(Has(f.composite, IsParagraphMove));
        // The new paragraph is spaced from the one it came from by that one's line gap.
        const int made = c.emptyParagraph >= 0 ? c.emptyParagraph : source + 1;
        const PdfTextParagraph* from = f.Block().GetParagraph(source == made ? source + 1 : source);
        EXPECT_EQ(Num(from->lineGap), Num(f.Block().GetParagraph(made)->paragraphGap));
        // Stacked: every paragraph below the one before.
        for (int p = 1; p < f.Block().GetParagraphCount(); ++p)
            EXPECT_LE(f.Block().GetParagraph(p)->GetBBox().y1, f.Block().GetParagraph(p - 1)->GetBBox().y0 + 0.01f) << p;
        ExpectUndoRedo(f, before);
    }
}

TEST_F(PdfTextBlockEditTest, TypingReplacesTheSelectionInOneComposite)
{
    Fixture f(kThree);
    const std::string before = f.Snap();
    f.Select(At(1, 0, 0, 1), At(1, 0, 0, 2));
    f.Block().PlaceCaret(f.cursor);
    ASSERT_TRUE(f.Block().ApplyInsertTextLines(f.cursor, {{'X', 'Y'}}, f.composite));
    EXPECT_EQ("ab c de|fXY|ijk", texttest::BlockText(f.Block()));
    bool deleted = false;
    for (size_t i = 0; i < f.composite.GetCount(); ++i)
        deleted = deleted || dynamic_cast<PdfTextDeleteParagraphTextsCmd*>(f.composite.GetCommand(i));
    EXPECT_TRUE(deleted);
    size_t adjusts = 0;
    for (size_t i = 0; i < f.composite.GetCount(); ++i)
        adjusts += dynamic_cast<PdfTextAdjustParagraphsCmd*>(f.composite.GetCommand(i)) ? 1 : 0;
    EXPECT_EQ(1u, adjusts);
    ExpectUndoRedo(f, before);
}

TEST_F(PdfTextBlockEditTest, TypingOverAWordKeepsTheTeXGapAfterIt)
{
    // "ab" and "cd" in one run, the gap a TJ number after "b", as TeX sets it.
    Fixture f({{{"ab|cd ef"}}});
    const std::string before = f.Snap();
    const float c = f.Line().GetRun(0)->GetCharBox(2).x0;
    for (const PdfTextPosition& end : {At(0, 0, 0, 1)}) {
        f.Select(At(0, 0, 0, 0), end);
        f.Block().PlaceCaret(f.cursor);
        ASSERT_TRUE(f.Block().ApplyInsertTextLines(f.cursor, {{'x', 'y'}}, f.composite));
    }
    // Courier: "xy" is as wide as "ab", so "cd" stays where it stood.
    const PdfPageText* run = f.Line().GetRun(0);
    ASSERT_GE(run->GetCharCount(), 4);
    EXPECT_EQ(Num(c), Num(run->GetCharBox(2).x0));
    EXPECT_EQ(Num(-333), Num(run->GetGlyphRun().glyphs[1].adjustment));
    ExpectUndoRedo(f, before);
}
