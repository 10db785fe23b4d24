// Typing into a paragraph: code points go into the caret's run while it wears the cursor's style
// and its font shows them, else into new runs between the parts of a split run; what no font
// shows is dropped, and a string of nothing showable records nothing. Raised and lowered runs
// are typed after from their baseline; a block without a frame that passes the page's edge gets
// one and wraps. Undo through the composite gives back the block, the runs and the written
// content exactly, redo the state after. The pages are set as TeX sets them (1 Tf under a
// scaled Tm) in a Type1 Courier, on a plain and a turned page.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfContentParserTestSupport.h"
#include "ParagraphEditTestSupport.h"
#include "TextBlockTestSupport.h"
#include "TextLayoutDocument.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextAddDeleteCharsCmd.h"
#include "text/PdfTextAddDeleteLineCmd.h"
#include "text/PdfTextAddDeleteTextsCmd.h"
#include "text/PdfTextAdjustLinesCmd.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextLineGapCmd.h"
#include "text/PdfTextMoveLineTextsCmd.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSetBlockFixedRectCmd.h"
#include "text/PdfTextSplitTextCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;
using namespace paratest;
using texttest::BlockText;

namespace {

class PdfTextParagraphTypingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

std::string Kinds(const PdfCompositeUndoRedoCmd& composite)
{
    std::string s;
    for (size_t i = 0; i < composite.GetCount(); ++i) {
        const PdfUndoRedoCmd* c = composite.GetCommand(i);
        if (!s.empty())
            s += " ";
        if (dynamic_cast<const PdfTextAddDeleteCharsCmd*>(c))
            s += "chars";
        else if (dynamic_cast<const PdfTextAddDeleteTextsCmd*>(c))
            s += "texts";
        else if (dynamic_cast<const PdfTextSplitTextCmd*>(c))
            s += "split";
        else if (dynamic_cast<const PdfTextSetBlockFixedRectCmd*>(c))
            s += "frame";
        else if (dynamic_cast<const PdfTextAddDeleteLineCmd*>(c))
            s += "line";
        else if (dynamic_cast<const PdfTextMoveLineTextsCmd*>(c))
            s += "move";
        else if (dynamic_cast<const PdfTextAdjustLinesCmd*>(c))
            s += "adjust";
        else if (dynamic_cast<const PdfTextLineGapCmd*>(c))
            s += "linegap";
        else
            s += "other";
    }
    return s;
}

std::vector<uint32_t> CodePoints(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

bool HasFace(uint32_t codePoint)
{
    PdfFontFileInfo face;
    return PdfFontService::Instance().FindSystemFontForCodePoint(codePoint, &face);
}


// Without the paragraphs' layout values: a wrap sets a line gap that undo keeps.
struct TypingFixture : paratest::Fixture {
    explicit TypingFixture(const texttest::TextLayout& layout, bool rotated = false)
        : paratest::Fixture(layout, rotated, false)
    {
    }
    // The caret as a click puts it: caret rect and style from the run.
    void Caret(const PdfTextPosition& at)
    {
        cursor.caret.paragraph = at.paragraph;
        ASSERT_TRUE(Paragraph().SetCaretAt(cursor, at));
    }
};

// Undo gives back the state before (and the caret), redo the state after.
void ExpectUndoRedo(TypingFixture& f, const std::string& before, const PdfTextPosition& caretBefore)
{
    const std::string after = f.Snap();
    const PdfTextPosition caretAfter = f.cursor.caret;
    f.composite.Undo();
    EXPECT_EQ(before, f.Snap());
    EXPECT_EQ(PosText(caretBefore), PosText(f.doc.Page()->GetTextCursor().caret));
    f.composite.Redo();
    EXPECT_EQ(after, f.Snap());
    EXPECT_EQ(PosText(caretAfter), PosText(f.doc.Page()->GetTextCursor().caret));
}

} // namespace

TEST_F(PdfTextParagraphTypingTest, TypedTextGoesIntoTheRunOrIntoNewRunsBetweenItsParts)
{
    const uint32_t kAlpha = 0x3B1; // not in WinAnsi Courier
    struct Case {
        const char* name;
        texttest::TextLayout layout;
        PdfTextPosition caret;
        std::vector<uint32_t> typed;
        bool red; // a cursor style the caret's run does not wear
        const char* commands;
        const char* text;
        const char* caretAfter;
        bool needsFace;
    };
    const Case cases[] = {
        {"the run's style: into the run", {{{"abcdefg"}}}, At(0, 0, 0, 2), CodePoints("xy"), false, "chars",
         "abcxydefg", "0,0,0,4", false},
        {"at the line start", {{{"abcdefg"}}}, At(0, 0, 0, -2), CodePoints("xy"), false, "chars", "xyabcdefg",
         "0,0,0,1", false},
        {"another style: between the split parts", {{{"abcdefg"}}}, At(0, 0, 0, 2), CodePoints("xy"), true,
         "split texts", "abc xy defg", "0,0,1,1", false},
        {"another style at the run's end", {{{"abcdefg"}}}, At(0, 0, 0, 6), CodePoints("xy"), true, "texts",
         "abcdefg xy", "0,0,1,1", false},
        {"after a virtual space: the front of the next run", {{{"abc", "def"}}}, At(0, 0, 1, 0), CodePoints("xy"),
         false, "chars", "abc xydef", "0,0,2,1", false},
        // The run's font takes back the letters after the one it lacks.
        {"a code point only a fallback shows", {{{"abcdefg"}}}, At(0, 0, 0, 2), {'x', kAlpha, 'y'}, false,
         "chars split texts", "abcx \xCE\xB1 y defg", "0,0,2,0", true},
        {"dropped code points among showable ones", {{{"abcdefg"}}}, At(0, 0, 0, 2), {0xD800, 'x', 0, 0x110000},
         false, "chars", "abcxdefg", "0,0,0,3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsFace && !HasFace(kAlpha)) {
            std::fprintf(stderr, "no face shows U+03B1: case skipped\n");
            continue;
        }
        TypingFixture f(c.layout);
        ASSERT_TRUE(f.doc.complete);
        f.Caret(c.caret);
        if (c.red)
            f.cursor.style.color[0] = 1;
        const float caretX = f.cursor.caretRect.x1;
        const std::string before = f.Snap();
        const PdfTextPosition caretBefore = f.cursor.caret;
        f.doc.Page()->SetTextCursor(f.cursor);

        ASSERT_TRUE(f.Paragraph().InsertCodePoints(f.cursor, c.typed, f.composite));
        EXPECT_EQ(c.commands, Kinds(f.composite));
        EXPECT_EQ(c.text, BlockText(f.Block()));
        EXPECT_EQ(c.caretAfter, PosText(f.cursor.caret));
        // The caret stands after the last glyph typed.
        const PdfPageText* at = f.Line().GetRun(f.cursor.caret.run);
        ASSERT_NE(nullptr, at);
        EXPECT_NEAR(at->GetCharBox(f.cursor.caret.character).x1, f.cursor.caretRect.x0, 0.01f);
        // A new run starts where the caret stood, on the baseline, and the runs after it do not
        // overlap it.
        const PdfTextLine& line = f.Line();
        for (int r = 1; r < line.GetRunCount(); ++r)
            EXPECT_GE(line.GetRun(r)->GetOrigin().x, line.GetRun(r - 1)->GetEndPoint().x - 0.01f) << r;
        if (std::string(c.commands).find("texts") != std::string::npos && !c.needsFace) {
            const PdfPageText* typed = line.GetRun(f.cursor.caret.run);
            EXPECT_NEAR(caretX, typed->GetOrigin().x, 0.01f);
            EXPECT_NEAR(line.GetRun(0)->GetOrigin().y, typed->GetOrigin().y, 0.01f);
            EXPECT_NEAR(line.GetRun(0)->GetRenderedFontSize(), typed->GetRenderedFontSize(), 0.01f);
        }
        ExpectUndoRedo(f, before, caretBefore);
    }
}

TEST_F(PdfTextParagraphTypingTest, NothingShowableRecordsNothing)
{
    const uint32_t kPrivate = 0xF0041; // supplementary private use: no face of the machine has it
    struct Case {
        const char* name;
        PdfTextPosition caret;
        std::vector<uint32_t> typed;
    };
    const Case cases[] = {
        {"nothing typed", At(0, 0, 0, 2), {}},
        {"a surrogate, zero and beyond U+10FFFF", At(0, 0, 0, 2), {0xDC00, 0, 0x110000, 0xFFFFFFFF}},
        {"no font shows it, inside a run", At(0, 0, 0, 2), {kPrivate}},
        {"no font shows it, at the line start", At(0, 0, 0, -2), {kPrivate, kPrivate}},
        {"a caret the line does not have", At(0, 0, 5, 0), CodePoints("x")},
        {"a caret line the paragraph does not have", At(0, 3, 0, 0), CodePoints("x")},
    };
    const bool privateShown = HasFace(kPrivate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (privateShown && c.typed.size() && c.typed[0] == kPrivate)
            continue;
        TypingFixture f({{{"abcdefg"}}});
        ASSERT_TRUE(f.doc.complete);
        if (c.caret.line == 0 && c.caret.run == 0)
            f.Caret(c.caret);
        f.cursor.caret = c.caret;
        f.cursor.style.color[0] = 1;
        const std::string before = f.Snap();
        EXPECT_FALSE(f.Paragraph().InsertCodePoints(f.cursor, c.typed, f.composite));
        EXPECT_EQ(0u, f.composite.GetCount()) << Kinds(f.composite);
        EXPECT_EQ(before, f.Snap());
        EXPECT_EQ(PosText(c.caret), PosText(f.cursor.caret));
    }
}

TEST_F(PdfTextParagraphTypingTest, InsertsThatCannotGoInRecordNothingAndFreeTheirRuns)
{
    TypingFixture f({{{"abcdefg"}}});
    ASSERT_TRUE(f.doc.complete);
    f.Caret(At(0, 0, 0, 2));
    const std::string before = f.Snap();
    const PdfPageText& run = *f.Line().GetRun(0);
    std::vector<int32_t> x{'x'};
    const std::vector<PdfGlyphItem> glyphs = run.EncodeText(x);
    ASSERT_EQ(1u, glyphs.size());
    auto made = [&] {
        return PdfTextParagraph::MakeTexts(f.doc.Page(), f.doc.Page(), run.GetFont(), f.cursor.style, {'q', 'r'},
                                           nullptr, run.GetFont());
    };
    ASSERT_EQ(1u, made().size());

    // A glyph index past the run's end, a line and a run the paragraph does not have.
    EXPECT_FALSE(f.Paragraph().InsertCharsAt(At(0, 0, 0, 8), f.cursor, glyphs, f.composite));
    EXPECT_FALSE(f.Paragraph().InsertCharsAt(At(0, 1, 0, 0), f.cursor, glyphs, f.composite));
    EXPECT_FALSE(f.Paragraph().InsertCharsAt(At(0, 0, 1, 0), f.cursor, glyphs, f.composite));
    EXPECT_FALSE(f.Paragraph().InsertCharsAt(At(0, 0, 0, 0), f.cursor, {}, f.composite));
    PdfTextCursor away = f.cursor;
    away.caret = At(0, 2, 0, 0);
    EXPECT_FALSE(f.Paragraph().InsertChars(away, glyphs, f.composite));
    // The runs not taken are destroyed (the sanitizer checks), with their text objects.
    EXPECT_FALSE(f.Paragraph().InsertTexts(away, made(), f.composite));
    away.caret = At(0, 0, 4, 0);
    EXPECT_FALSE(f.Paragraph().InsertTexts(away, made(), f.composite));
    EXPECT_FALSE(f.Paragraph().InsertTexts(f.cursor, {}, f.composite));
    EXPECT_EQ(0u, f.composite.GetCount());
    EXPECT_EQ(before, f.Snap());
}

// The run typed after a raised or lowered run starts on the line's baseline, raised or lowered
// itself only when the cursor says so.
TEST_F(PdfTextParagraphTypingTest, ScriptedCaretRunsAreTypedAfterFromTheBaseline)
{
    struct Case {
        const char* name;
        bool runSuper, runSub;
        bool cursorSuper, cursorSub;
    };
    const Case cases[] = {
        {"after superscript, plain", true, false, false, false},
        {"after subscript, plain", false, true, false, false},
        {"after superscript, superscript in another colour", true, false, true, false},
        {"after plain text, subscript", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingFixture f({{{"abcdefg"}}});
        ASSERT_TRUE(f.doc.complete);
        PdfPageText& run = *f.Line().GetRun(0);
        const float baseline = run.GetOrigin().y;
        const float size = run.GetRenderedFontSize();
        if (c.runSuper)
            run.SetSuperscript(true);
        if (c.runSub)
            run.SetSubscript(true);
        f.Line().UpdateBBox();
        f.Paragraph().UpdateBBox();
        f.Block().UpdateBBox();
        f.Caret(At(0, 0, 0, 6));
        f.cursor.style.color[2] = 1;
        f.cursor.style.superscript = c.cursorSuper;
        f.cursor.style.subscript = c.cursorSub;
        const float caretX = f.cursor.caretRect.x1;
        const std::string before = f.Snap();
        const PdfTextPosition caretBefore = f.cursor.caret;
        f.doc.Page()->SetTextCursor(f.cursor);

        ASSERT_TRUE(f.Paragraph().InsertCodePoints(f.cursor, CodePoints("xy"), f.composite));
        EXPECT_EQ("texts", Kinds(f.composite));
        const PdfPageText& typed = *f.Line().GetRun(1);
        EXPECT_EQ(c.cursorSuper, typed.IsSuperscript());
        EXPECT_EQ(c.cursorSub, typed.IsSubscript());
        const float shift = c.cursorSuper ? typed.GetSuperscriptOffset() : c.cursorSub ? -typed.GetSubscriptOffset() : 0;
        EXPECT_NEAR(baseline + shift, typed.GetOrigin().y, 0.01f);
        EXPECT_NEAR(c.cursorSuper || c.cursorSub ? size / 2 : size, typed.GetRenderedFontSize(), 0.01f);
        EXPECT_NEAR(caretX, typed.GetOrigin().x, 0.01f);
        ExpectUndoRedo(f, before, caretBefore);
    }
}

// Typing past the page's right edge in a block without a frame gives the block one up to the
// page width less 1 (the page as shown: 612 plain, 792 turned) and wraps the line at a blank.
TEST_F(PdfTextParagraphTypingTest, TypingPastThePageEdgeFramesTheBlockAndWraps)
{
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "turned page" : "plain page");
        TypingFixture f({{{"abcdefg"}}}, rotated);
        ASSERT_TRUE(f.doc.complete);
        const float pageWidth = f.doc.Page()->GetPageSize().width;
        f.Caret(At(0, 0, 0, 6));
        const std::string before = f.Snap();
        const PdfTextPosition caretBefore = f.cursor.caret;
        f.doc.Page()->SetTextCursor(f.cursor);
        // 8 glyphs of 6 units a word: the line passes the edge by more than a word.
        std::string typed;
        while (72 + 6 * (7 + typed.size()) < pageWidth + 60)
            typed += " lorem";
        ASSERT_TRUE(f.Paragraph().InsertCodePoints(f.cursor, CodePoints(typed), f.composite));
        const std::string kinds = Kinds(f.composite);
        // A paragraph of one line gets its first line gap from the wrap, recorded.
        EXPECT_EQ(0u, kinds.find("chars frame split line linegap move")) << kinds;
        EXPECT_EQ(kinds.size() - 6, kinds.rfind("adjust")) << kinds;
        EXPECT_EQ(Num(72), Num(f.Block().GetFixedRect().x0));
        EXPECT_EQ(Num(pageWidth - 1), Num(f.Block().GetFixedRect().x1));
        ASSERT_GE(f.Paragraph().GetLineCount(), 2);
        for (int l = 0; l < f.Paragraph().GetLineCount(); ++l) {
            const PdfTextLine& line = f.Line(l);
            for (int r = 0; r < line.GetRunCount(); ++r)
                EXPECT_LE(line.GetRun(r)->GetBBox().x1, pageWidth - 1 + 0.01f) << l << " " << r;
            if (l > 0) {
                EXPECT_LT(line.GetBBox().y1, f.Line(l - 1).GetBBox().y0) << l;
            }
        }
        // The wrapped text is still all there, glyph for glyph.
        int glyphs = 0;
        for (int l = 0; l < f.Paragraph().GetLineCount(); ++l)
            glyphs += f.Line(l).GetCharCount();
        EXPECT_EQ(static_cast<int>(7 + typed.size()), glyphs);
        ExpectUndoRedo(f, before, caretBefore);
        EXPECT_FALSE(f.Block().GetFixedRect().x0 == f.Block().GetFixedRect().x1);
    }
}

// A line without runs takes the text in the cursor's resource font, from the line's corner;
// the saved page passes qpdf and poppler reads the text back.
TEST_F(PdfTextParagraphTypingTest, AnEmptyLineTakesTheResourceFontAndTheSavedPageReadsBack)
{
    TypingFixture f(texttest::TextLayout(1, std::vector<std::vector<std::string>>(1)));
    ASSERT_TRUE(f.Paragraph().IsEmpty());
    f.cursor.caret = At(0, 0, -2, -2);
    f.cursor.style.fontName = "NoSuchFont";
    f.cursor.style.thirdFontName = "F1";
    f.cursor.style.fontSize = 12;
    const std::string before = f.Snap();
    const PdfRect lineBox = f.Line().GetBBox();
    f.doc.Page()->SetTextCursor(f.cursor);

    ASSERT_TRUE(f.Paragraph().InsertCodePoints(f.cursor, CodePoints("Hi there"), f.composite));
    EXPECT_EQ("texts", Kinds(f.composite));
    ASSERT_EQ(1, f.Line().GetRunCount());
    const PdfPageText& typed = *f.Line().GetRun(0);
    EXPECT_EQ("Courier", typed.GetPdfFontName());
    EXPECT_NEAR(lineBox.x0, typed.GetOrigin().x, 0.01f);
    EXPECT_NEAR(lineBox.y0, typed.GetOrigin().y, 0.01f);
    EXPECT_NEAR(12, typed.GetRenderedFontSize(), 0.01f);
    EXPECT_EQ("0,0,0,7", PosText(f.cursor.caret));

    const std::string path = f.doc.File("typed.pdf");
    ASSERT_TRUE(f.doc.Save(path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    EXPECT_NE(std::string::npos,
              fzdoctest::Run({"pdftotext", "-enc", "UTF-8", path, "-"}).output.find("Hi there"));
    EXPECT_EQ(0, fzdoctest::Run({"pdftoppm", "-r", "20", "-png", path, f.doc.File("typed")}).status);

    // The emptied line keeps the box of the text it held, for the caret: only the text is compared.
    const std::string after = f.Snap();
    f.composite.Undo();
    EXPECT_TRUE(f.Paragraph().IsEmpty());
    EXPECT_EQ(before.substr(before.find("content ")), f.Snap().substr(f.Snap().find("content ")));
    EXPECT_EQ("0,0,-2,-2", PosText(f.doc.Page()->GetTextCursor().caret));
    f.composite.Redo();
    EXPECT_EQ(after, f.Snap());
    EXPECT_EQ("0,0,0,7", PosText(f.doc.Page()->GetTextCursor().caret));
}
