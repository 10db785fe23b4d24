// Typing into text blocks: new text objects that survive a save, one undo step per action that
// brings back text, positions and cursor, replacing a find match, Enter at a paragraph's ends,
// moving a block by a new frame, and the history dropped when the blocks go.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "TextBlockTestSupport.h"
#include "api/FolvaneUndoApi.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfPage;
using folvane::PdfPageText;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextPosition;
using folvane::PdfTextStyle;
using texttest::BlockText;
using texttest::RunOf;

namespace {

// "Alpha" and "Beta" on one baseline, a word space apart (the width of Helvetica's blank at 20),
// "Gamma" below.
const char* const kText = "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                          "BT /F1 20 Tf 156.7 700 Td (Beta) Tj ET "
                          "BT /F1 20 Tf 100 600 Td (Gamma) Tj ET";
const char* const kResources = "<< /Font << /F1 5 0 R >> >>";
const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

class TypingDoc : public pagetest::OnePageDocument {
public:
    explicit TypingDoc(int granularity, const std::string& boxes = "/MediaBox [0 0 612 792]")
        : OnePageDocument("typing.pdf", boxes, kText, kResources, {kFont})
    {
        if (Doc())
            Doc()->SetTextBlockGranularity(granularity);
    }

    folvane::PdfUndoRedoManager& Undo() const { return *Doc()->GetUndoRedoManager(); }
    PdfTextBlock& Block(int index) const { return *Page()->GetTextBlocks()[static_cast<size_t>(index)]; }

    // pdftotext of the saved document, layout kept.
    std::string SavedText(const std::string& name) const
    {
        const std::string path = File(name);
        if (!Save(path))
            return "<not saved>";
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        return fzdoctest::Run({"pdftotext", "-enc", "UTF-8", "-raw", path, "-"}).output;
    }
};

class PdfTextBlockTypingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

std::vector<uint32_t> CodePoints(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

bool SamePosition(const PdfTextPosition& a, const PdfTextPosition& b)
{
    return a.paragraph == b.paragraph && a.line == b.line && a.run == b.run && a.character == b.character;
}

} // namespace

TEST_F(PdfTextBlockTypingTest, TypedTextIsSavedAndOneUndoTakesItAway)
{
    TypingDoc doc(3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 16;
    const int index = page->AddTextBlockAtPos(style, PdfPoint{100, 400});
    const size_t steps = doc.Undo().GetUndoCount();
    PdfTextCursor& cursor = page->GetTextCursor();
    EXPECT_EQ(1, doc.Block(index).AddTextLines(cursor, {CodePoints("Hello"), CodePoints(" world")}));
    EXPECT_EQ(steps + 1, doc.Undo().GetUndoCount());
    EXPECT_FALSE(doc.Block(index).IsEmpty());
    EXPECT_EQ("Hello world", BlockText(doc.Block(index)));
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, 0, 10}, cursor.caret));
    // The caret stands after the last character, on the line.
    const PdfRect last = RunOf(doc.Block(index), 0, 0, 0)->GetCharBox(10);
    EXPECT_NEAR(last.x1, cursor.caretRect.x0, 0.01f);
    EXPECT_GT(cursor.caretRect.y1, cursor.caretRect.y0);
    // The baseline lies on the bottom of the new block's first line.
    EXPECT_NEAR(100, RunOf(doc.Block(index), 0, 0, 0)->GetOrigin().x, 0.01f);
    EXPECT_NEAR(384, RunOf(doc.Block(index), 0, 0, 0)->GetOrigin().y, 0.01f);

    EXPECT_NE(std::string::npos, doc.SavedText("typed.pdf").find("Hello world"));

    ASSERT_EQ(1, doc.Undo().Undo());
    EXPECT_TRUE(doc.Block(index).IsEmpty());
    EXPECT_EQ(index, cursor.blockIndex);
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, -2, -2}, cursor.caret));
    EXPECT_EQ(std::string::npos, doc.SavedText("undone.pdf").find("Hello"));

    ASSERT_EQ(1, doc.Undo().Redo());
    EXPECT_EQ("Hello world", BlockText(doc.Block(index)));
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, 0, 10}, cursor.caret));
    EXPECT_NE(std::string::npos, doc.SavedText("redone.pdf").find("Hello world"));
}

TEST_F(PdfTextBlockTypingTest, CharactersTheRunCannotShowGetARunOfTheirOwn)
{
    TypingDoc doc(3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextBlock& alpha = doc.Block(0);
    PdfTextCursor& cursor = page->GetTextCursor();
    struct Case {
        const char* name;
        PdfTextPosition caret;
        const char* text;
        int runs;
    };
    // U+4E2D is not in the WinAnsi font; 'x' is.
    const Case cases[] = {
        {"at the end", {0, 0, 0, 4}, "Alpha \xE4\xB8\xAD", 2},
        {"at the start", {0, 0, 0, -2}, "\xE4\xB8\xAD Alpha", 2},
        {"inside: the run splits", {0, 0, 0, 1}, "Al \xE4\xB8\xAD pha", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfRect before = RunOf(alpha, 0, 0, 0)->GetBBox();
        cursor.Reset();
        cursor.blockIndex = 0;
        cursor.caret = c.caret;
        alpha.AddTextLines(cursor, {{0x4E2D}});
        EXPECT_EQ(c.text, BlockText(alpha));
        EXPECT_EQ(c.runs, alpha.GetParagraph(0)->GetLine(0)->GetRunCount());
        const std::string saved = doc.SavedText("cjk.pdf");
        EXPECT_NE(std::string::npos, saved.find("\xE4\xB8\xAD")) << saved;
        ASSERT_EQ(1, doc.Undo().Undo());
        EXPECT_EQ("Alpha", BlockText(alpha));
        EXPECT_EQ(1, alpha.GetParagraph(0)->GetLine(0)->GetRunCount());
        pagetest::ExpectRect(before, RunOf(alpha, 0, 0, 0)->GetBBox(), 0.01f);
        EXPECT_NE(std::string::npos, doc.SavedText("back.pdf").find("Alpha"));
    }
}

TEST_F(PdfTextBlockTypingTest, ReplacingAMatchKeepsTheRestOfTheLineInStep)
{
    // One block per paragraph: "Alpha", the space between and "Beta" are three runs of one line.
    TypingDoc doc(1);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    ASSERT_EQ("Alpha Beta", BlockText(doc.Block(0)));
    PdfTextBlock& block = doc.Block(0);
    const float betaBefore = RunOf(block, 0, 0, 2)->GetBBox().x0;
    const float lphWidth = RunOf(block, 0, 0, 0)->GetCharBox(3).x1 - RunOf(block, 0, 0, 0)->GetCharBox(1).x0;
    PdfTextCursor cursor;
    cursor.blockIndex = 0;
    cursor.caret = PdfTextPosition{0, 0, 0, 1};
    cursor.selectionStart = PdfTextPosition{0, 0, 0, 1};
    cursor.selectionEnd = PdfTextPosition{0, 0, 0, 3};
    cursor.findMatch = true;
    page->SetTextCursor(cursor);
    ASSERT_TRUE(page->ReplaceTextInTextBlock(CodePoints("ZZZZ")));
    // The match was cut out of its run: "a" is a run of its own now, right after "AZZZZ".
    EXPECT_EQ("AZZZZ a Beta", BlockText(block));
    EXPECT_NEAR(RunOf(block, 0, 0, 0)->GetBBox().x1, RunOf(block, 0, 0, 1)->GetBBox().x0, 0.05f);
    const PdfTextCursor& after = page->GetTextCursor();
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, 0, 1}, after.selectionStart));
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, 0, 4}, after.selectionEnd));
    EXPECT_TRUE(SamePosition(after.selectionStart, after.caret));
    EXPECT_TRUE(after.findMatch);
    ASSERT_EQ(1u, after.selectionCodePoints.size());
    EXPECT_EQ(CodePoints("ZZZZ"), after.selectionCodePoints[0]);
    // "Beta" moved by the change of width.
    const float zzzzWidth = RunOf(block, 0, 0, 0)->GetCharBox(4).x1 - RunOf(block, 0, 0, 0)->GetCharBox(1).x0;
    EXPECT_NEAR(betaBefore + zzzzWidth - lphWidth, RunOf(block, 0, 0, 3)->GetBBox().x0, 0.05f);
    const std::string saved = doc.SavedText("replaced.pdf");
    EXPECT_NE(std::string::npos, saved.find("AZZZZa")) << saved;

    ASSERT_EQ(1, doc.Undo().Undo());
    EXPECT_EQ("Alpha Beta", BlockText(block));
    EXPECT_NEAR(betaBefore, RunOf(block, 0, 0, 2)->GetBBox().x0, 0.05f);
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, 0, 3}, page->GetTextCursor().selectionEnd));
    EXPECT_TRUE(page->GetTextCursor().findMatch);
    EXPECT_NE(std::string::npos, doc.SavedText("restored.pdf").find("Alpha"));
}

TEST_F(PdfTextBlockTypingTest, EnterAtTheEndsOfAParagraph)
{
    TypingDoc doc(3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 12;
    const int index = page->AddTextBlockAtPos(style, PdfPoint{100, 400});
    PdfTextCursor& cursor = page->GetTextCursor();
    PdfTextBlock& block = doc.Block(index);
    block.AddTextLines(cursor, {CodePoints("One")});
    const size_t steps = doc.Undo().GetUndoCount();
    EXPECT_EQ(1, block.AddLineBreak(cursor));
    EXPECT_EQ(steps + 1, doc.Undo().GetUndoCount());
    ASSERT_EQ(2, block.GetParagraphCount());
    EXPECT_TRUE(SamePosition(PdfTextPosition{1, 0, -2, -2}, cursor.caret));
    // The new paragraph's gap is the line gap of the one it came from.
    EXPECT_FLOAT_EQ(block.GetParagraph(0)->lineGap, block.GetParagraph(1)->paragraphGap);
    block.AddTextLines(cursor, {CodePoints("Two")});
    EXPECT_EQ("One|Two", BlockText(block));
    // Stacked: the second paragraph's text starts below the first one's, at the same x.
    EXPECT_LE(RunOf(block, 1, 0, 0)->GetBBox().y1, RunOf(block, 0, 0, 0)->GetBBox().y0 + 0.01f);
    EXPECT_NEAR(RunOf(block, 0, 0, 0)->GetOrigin().x, RunOf(block, 1, 0, 0)->GetOrigin().x, 0.01f);
    const std::string saved = doc.SavedText("lines.pdf");
    ASSERT_NE(std::string::npos, saved.find("Two")) << saved;
    EXPECT_LT(saved.find("One"), saved.find("Two")) << saved;

    // Enter at the start of the first paragraph puts an empty one above and keeps the caret.
    cursor.caret = PdfTextPosition{0, 0, 0, -2};
    block.AddLineBreak(cursor);
    EXPECT_EQ(3, block.GetParagraphCount());
    EXPECT_TRUE(block.GetParagraph(0)->IsEmpty());
    EXPECT_TRUE(SamePosition(PdfTextPosition{1, 0, 0, -2}, cursor.caret));
    EXPECT_EQ(1, doc.Undo().Undo());
    EXPECT_EQ(1, doc.Undo().Undo());
    EXPECT_EQ(1, doc.Undo().Undo());
    EXPECT_EQ("One", BlockText(block));
    EXPECT_NE(std::string::npos, doc.SavedText("one.pdf").find("One"));
}

TEST_F(PdfTextBlockTypingTest, ANewFrameMovesTheTextAndUndoesInOneStep)
{
    TypingDoc doc(1);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextBlock& block = doc.Block(0);
    const PdfRect box = block.GetRect();
    const PdfPoint alpha = RunOf(block, 0, 0, 0)->GetOrigin();
    PdfTextCursor& cursor = page->GetTextCursor();
    cursor.blockIndex = 0;
    const size_t steps = doc.Undo().GetUndoCount();
    // Its top-left corner 10 right and 5 down, twice as wide.
    const PdfRect frame{box.x0 + 10, box.y0 - 5, box.x0 + 10 + 2 * (box.x1 - box.x0), box.y1 - 5};
    EXPECT_EQ(1, block.SetFixedRect(cursor, frame));
    EXPECT_EQ(steps + 1, doc.Undo().GetUndoCount());
    EXPECT_NEAR(alpha.x + 10, RunOf(block, 0, 0, 0)->GetOrigin().x, 0.01f);
    EXPECT_NEAR(alpha.y - 5, RunOf(block, 0, 0, 0)->GetOrigin().y, 0.01f);
    EXPECT_NEAR(frame.x1, block.GetRect().x1, 0.01f);
    EXPECT_NEAR(frame.y1, block.GetRect().y1, 0.01f);
    ASSERT_EQ(1, doc.Undo().Undo());
    EXPECT_NEAR(alpha.x, RunOf(block, 0, 0, 0)->GetOrigin().x, 0.01f);
    EXPECT_NEAR(alpha.y, RunOf(block, 0, 0, 0)->GetOrigin().y, 0.01f);
    pagetest::ExpectRect(box, block.GetRect(), 0.01f);
    ASSERT_EQ(1, doc.Undo().Redo());
    EXPECT_NEAR(frame.x1, block.GetRect().x1, 0.01f);
    // A refused frame fails and leaves no step.
    EXPECT_EQ(0, block.SetFixedRect(cursor, PdfRect{10, 10, 10, 50}));
    EXPECT_EQ(steps + 1, doc.Undo().GetUndoCount());
    EXPECT_NEAR(frame.x1, block.GetRect().x1, 0.01f);
}

// Steps that reach text blocks must not outlive them: rebuilding the blocks or unloading the
// page drops them (an undo after that would touch freed blocks).
TEST_F(PdfTextBlockTypingTest, HistoryGoesWithTheBlocks)
{
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        TypingDoc doc(3);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfTextCursor& cursor = page->GetTextCursor();
        cursor.blockIndex = 0;
        cursor.caret = PdfTextPosition{0, 0, 0, 4};
        doc.Block(0).AddTextLines(cursor, {CodePoints("!")});
        ASSERT_EQ(1u, doc.Undo().GetUndoCount());
        EXPECT_TRUE(doc.Undo().PeekUndo()->HoldsPage(page));
        if (way == 0)
            page->EraseTextInRect(PdfRect{0, 0, 1, 1});
        else
            doc.Doc()->UnloadPage(0, false);
        EXPECT_EQ(0u, doc.Undo().GetUndoCount());
        EXPECT_EQ(0, doc.Undo().Undo());
    }
}

// On a turned page the new text reads upright in the page as shown: wider than tall, where the
// block was put (in the default font).
TEST_F(PdfTextBlockTypingTest, TypedTextStandsUprightOnATurnedPage)
{
    for (const char* rotate : {"0", "90", "270"}) {
        SCOPED_TRACE(rotate);
        TypingDoc doc(3, std::string("/MediaBox [0 0 612 792] /Rotate ") + rotate);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        // The default style: Courier, 12.
        PdfTextStyle style;
        const int index = page->AddTextBlockAtPos(style, PdfPoint{100, 300});
        doc.Block(index).AddTextLines(page->GetTextCursor(), {CodePoints("Upright")});
        const PdfRect box = doc.Block(index).GetRect();
        EXPECT_NEAR(100, box.x0, 2);
        EXPECT_GT(box.x1 - box.x0, box.y1 - box.y0);
        const std::string path = doc.File("turned.pdf");
        ASSERT_TRUE(doc.Save(path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        const std::string boxes = fzdoctest::Run({"pdftotext", "-bbox", path, "-"}).output;
        const size_t at = boxes.find(">Upright<");
        ASSERT_NE(std::string::npos, at) << boxes;
        const size_t word = boxes.rfind("<word", at);
        float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        ASSERT_EQ(4, std::sscanf(boxes.c_str() + word, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"", &xMin,
                                 &yMin, &xMax, &yMax));
        EXPECT_GT(xMax - xMin, yMax - yMin);
        EXPECT_NEAR(100, xMin, 2);
    }
}

TEST_F(PdfTextBlockTypingTest, EnterInsideARunSplitsTheParagraphThere)
{
    TypingDoc doc(1);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextBlock& block = doc.Block(0);
    const PdfRect alpha = RunOf(block, 0, 0, 0)->GetBBox();
    const PdfRect beta = RunOf(block, 0, 0, 2)->GetBBox();
    PdfTextCursor& cursor = page->GetTextCursor();
    cursor.blockIndex = 0;
    cursor.caret = PdfTextPosition{0, 0, 0, 1};
    block.AddLineBreak(cursor);
    EXPECT_EQ("Al|pha Beta", BlockText(block));
    EXPECT_TRUE(SamePosition(PdfTextPosition{1, 0, 0, -2}, cursor.caret));
    // The tail starts a line below, at the paragraph's left edge.
    EXPECT_NEAR(alpha.x0, RunOf(block, 1, 0, 0)->GetBBox().x0, 0.5f);
    EXPECT_LE(RunOf(block, 1, 0, 0)->GetBBox().y1, RunOf(block, 0, 0, 0)->GetBBox().y0 + 0.01f);
    const std::string saved = doc.SavedText("split.pdf");
    EXPECT_NE(std::string::npos, saved.find("pha Beta")) << saved;

    ASSERT_EQ(1, doc.Undo().Undo());
    EXPECT_EQ("Alpha Beta", BlockText(block));
    pagetest::ExpectRect(alpha, RunOf(block, 0, 0, 0)->GetBBox(), 0.01f);
    pagetest::ExpectRect(beta, RunOf(block, 0, 0, 2)->GetBBox(), 0.01f);
    EXPECT_TRUE(SamePosition(PdfTextPosition{0, 0, 0, 1}, cursor.caret));
    EXPECT_NE(std::string::npos, doc.SavedText("joined.pdf").find("Alpha Beta"));
    ASSERT_EQ(1, doc.Undo().Redo());
    EXPECT_EQ("Al|pha Beta", BlockText(block));
}

// The engine's undo names what it touched: a text block, modified, on page object 3.
TEST_F(PdfTextBlockTypingTest, UndoOfTypingReportsTheTextBlockAndItsPage)
{
    TypingDoc doc(3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextCursor& cursor = page->GetTextCursor();
    cursor.blockIndex = 0;
    cursor.caret = PdfTextPosition{0, 0, 0, 4};
    doc.Block(0).AddTextLines(cursor, {CodePoints("s")});
    folvane_undo_info info = FOLVANE_Undo(reinterpret_cast<folvane_document>(doc.Doc()));
    ASSERT_NE(nullptr, info);
    int32_t target = 0, operation = 0;
    EXPECT_EQ(1, FOLVANE_GetUndoOpTarget(info, &target));
    EXPECT_EQ(1, FOLVANE_GetUndoOpType(info, &operation));
    EXPECT_EQ(11, target);
    EXPECT_EQ(2, operation);
    FOLVANE_UNDO_PAGE_INFO_s pages[2] = {};
    ASSERT_EQ(1u, FOLVANE_GetUndoPageInfoList(info, pages, 2));
    EXPECT_EQ(3, pages[0].objNum);
    EXPECT_EQ(0, pages[0].genNum);
    FOLVANE_DestroyUndoInfo(info);
    EXPECT_EQ("Alpha", BlockText(doc.Block(0)));
}

// Text inside a form XObject: typed characters join the form's content (scaled by the form's
// placement), and a character its font cannot show gets a font of the form's own.
TEST_F(PdfTextBlockTypingTest, TypingIntoTextOfAFormStaysInTheForm)
{
    const std::string form = "BT /F1 10 Tf 0 0 Td (Inside) Tj ET";
    pagetest::OnePageDocument doc(
        "form.pdf", "/MediaBox [0 0 612 792]", "q 2 0 0 2 100 500 cm /Fx0 Do Q", "<< /XObject << /Fx0 5 0 R >> >>",
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /F1 6 0 R >> >> /Length " +
             std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
         kFont});
    ASSERT_NE(nullptr, doc.Doc());
    doc.Doc()->SetTextBlockGranularity(3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1u, page->GetTextBlocks().size());
    PdfTextBlock& block = *page->GetTextBlocks()[0];
    ASSERT_EQ("Inside", BlockText(block));
    ASSERT_TRUE(RunOf(block, 0, 0, 0)->IsInForm());
    PdfTextCursor& cursor = page->GetTextCursor();
    cursor.blockIndex = 0;
    cursor.caret = PdfTextPosition{0, 0, 0, 5};
    block.AddTextLines(cursor, {{'!', 0x4E2D}});
    EXPECT_EQ("Inside! \xE4\xB8\xAD", BlockText(block));
    const PdfPageText* added = RunOf(block, 0, 0, 1);
    ASSERT_NE(nullptr, added);
    EXPECT_TRUE(added->IsInForm());
    // Where "Inside!" ends on the page, at the form's scale.
    EXPECT_NEAR(RunOf(block, 0, 0, 0)->GetBBox().x1, added->GetOrigin().x, 0.05f);
    EXPECT_NEAR(RunOf(block, 0, 0, 0)->GetOrigin().y, added->GetOrigin().y, 0.05f);
    // With no size in the style, the size of the text beside it: 10 in the form, 20 on the page.
    EXPECT_FLOAT_EQ(10, added->GetTextObject()->GetTextState().GetFontSize());
    EXPECT_NEAR(20, added->GetFontSizeOnPage(), 0.01f);
    EXPECT_NEAR(20, RunOf(block, 0, 0, 0)->GetFontSizeOnPage(), 0.01f);
    const std::string path = doc.File("form-typed.pdf");
    ASSERT_TRUE(doc.Save(path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const std::string text = fzdoctest::Run({"pdftotext", "-enc", "UTF-8", "-raw", path, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("Inside!")) << text;
    EXPECT_NE(std::string::npos, text.find("\xE4\xB8\xAD")) << text;
    // The page's own content still only places the form.
    EXPECT_EQ(0, page->GetResources().DictGet("Font").DictLength());
}
