// The page's edit model: elements of nested forms, text blocks at each granularity, clipping,
// appending and extracting blocks, new blocks at a point, replacing a match, erasing under a
// redaction, and the text cursor.

#include <cstring>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfContentParserTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextPosition;
using folvane::PdfTextStyle;
using pagetest::ExpectRect;

namespace {

// Three words in two rows: "Alpha" and "Beta" on one baseline, "Gamma" below.
const char* const kText = "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                          "BT /F1 20 Tf 300 700 Td (Beta) Tj ET "
                          "BT /F1 20 Tf 100 600 Td (Gamma) Tj ET";

// A one-page document written to a temporary file and loaded at the given granularity. Objects 1
// to 5 are the catalog, the page tree, the page, its content and Helvetica as /F1, so the first
// entry of extra becomes object 6. The xobjects string goes inside the page's Resources and must
// refer to those numbers. If opening or loading fails, Page() stays null, which is why the tests
// assert it first.
class EditPage {
public:
    EditPage(const std::string& content, int granularity, const std::string& boxes = "/MediaBox [0 0 612 792]",
             const std::vector<std::string>& extra = {}, const std::string& xobjects = "")
    {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R " + boxes + " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> " +
                xobjects + " >> >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        };
        objects.insert(objects.end(), extra.begin(), extra.end());
        m_path = m_dir.File("edit.pdf");
        fzdoctest::WriteFile(m_path, fzdoctest::MakePdf(objects));
        m_doc.reset(PdfDocument::OpenFile(m_path));
        if (m_doc) {
            m_doc->InitPageList();
            // Set before LoadPage so that the first edit model is already built at this
            // granularity.
            m_doc->SetTextBlockGranularity(granularity);
            m_page = m_doc->LoadPage(0);
        }
    }

    PdfDocument* Doc() const { return m_doc.get(); }
    PdfPage* Page() const { return m_page; }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    // Declared before m_doc and therefore destroyed after it: the document is closed before the
    // directory object goes.
    fzdoctest::TempDir m_dir;
    std::string m_path;
    std::unique_ptr<PdfDocument> m_doc;
    // Obtained from m_doc and not deleted here; it must not be used once the document is gone.
    PdfPage* m_page = nullptr;
};

// Runs joined by ' '; a virtual space is one ' ' in place of the joins at its sides.
std::string BlockText(const PdfTextBlock& block)
{
    // Paragraph and line breaks also become a single ' ', since the join depends only on whether a
    // run came before. Runs "Alpha" and "Beta" give "Alpha Beta", with or without a virtual space
    // between them.
    std::string text;
    bool afterSpace = false;
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const folvane::PdfTextParagraph* paragraph = block.GetParagraph(p);
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const folvane::PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; r < line->GetRunCount(); ++r) {
                const folvane::PdfPageText* run = line->GetRun(r);
                const bool space = run->IsVirtualSpace();
                // A virtual space adds its blank even at the very start of the text; an ordinary
                // run adds one only after another ordinary run.
                if (space || (!text.empty() && !afterSpace))
                    text += ' ';
                afterSpace = space;
                if (space)
                    continue;
                // The second index is inclusive, hence the count minus one. The cast to char below
                // is enough because the test texts are plain ASCII.
                for (int32_t u : run->GetCodePoints(0, run->GetCharCount() - 1))
                    text += static_cast<char>(u);
            }
        }
    }
    return text;
}

std::vector<std::string> Texts(const std::vector<PdfTextBlock*>& blocks)
{
    std::vector<std::string> texts;
    for (const PdfTextBlock* block : blocks)
        texts.push_back(BlockText(*block));
    return texts;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(PdfPageEditModelTest, ImagesOfANestedFormBecomeElementsWithFreshIdsOnRebuild)
{
    // The form is object 6 and the image object 7. The form draws the same image twice, at x 0 and
    // at x 20, and the page content does nothing but draw the form.
    const std::string form = "q 10 0 0 10 0 0 cm /Im0 Do Q q 10 0 0 10 20 0 cm /Im0 Do Q";
    // One RGB pixel at 8 bits per component takes exactly 3 bytes, matching the /Length 3 of the
    // image.
    const std::string pixels("\x10\x20\x30", 3);
    EditPage doc("/Fx0 Do", 0, "/MediaBox [0 0 612 792]",
                 {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im0 7 0 R >> >> "
                  "/Length " + std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
                  "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                  "/Length 3 >>\nstream\n" + pixels + "\nendstream"},
                 "/XObject << /Fx0 6 0 R >>");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    // Each drawing of the image makes its own element, so one image object yields two.
    ASSERT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(1, page->GetImageElements()[0]->GetId());
    EXPECT_EQ(2, page->GetImageElements()[1]->GetId());
    EXPECT_TRUE(page->GetImageElements()[0]->IsInForm());
    // The form itself gets no element here; its images are listed as the page's own and are told
    // apart by IsInForm.
    EXPECT_TRUE(page->GetFormElements().empty());
    // A rebuild hands out new ids: the counter only grows.
    page->ReloadPageObjects(0);
    // Reloading replaces the page objects, and the model has to be built over them again before
    // its elements are read.
    page->BuildEditModel();
    ASSERT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(3, page->GetImageElements()[0]->GetId());
    EXPECT_EQ(4, page->GetImageElements()[1]->GetId());
}

TEST(PdfPageEditModelTest, GranularitiesAndClipping)
{
    {
        SCOPED_TRACE("one block per run");
        EditPage doc(kText, 3);
        ASSERT_NE(nullptr, doc.Page());
        // The blocks come in content order, and "Alpha" and "Beta" stay apart although they share
        // a baseline.
        EXPECT_EQ((Strings{"Alpha", "Beta", "Gamma"}), Texts(doc.Page()->GetTextBlocks()));
        EXPECT_TRUE(doc.Page()->GetSourceTextBlocks().empty());
        // Clipping belongs to granularities 4 and 5.
        EXPECT_EQ(0, doc.Page()->ClipTextBlock(PdfRect{0, 0, 612, 792}));
        // The rectangle covered the whole page, so the 0 above comes from the granularity and not
        // from a rectangle that hit nothing.
        EXPECT_EQ(3u, doc.Page()->GetTextBlocks().size());
    }
    {
        SCOPED_TRACE("4: source blocks only, blocks on request");
        EditPage doc(kText, 4);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        EXPECT_TRUE(page->GetTextBlocks().empty());
        ASSERT_EQ(1u, page->GetSourceTextBlocks().size());
        // The row at y 700 with "Alpha" and "Beta" is one paragraph, the row at y 600 with "Gamma"
        // the other.
        EXPECT_EQ(2, page->GetSourceTextBlocks()[0]->GetParagraphCount());
        // Around "Beta" only.
        EXPECT_EQ(1, page->ClipTextBlock(PdfRect{280, 690, 400, 730}));
        EXPECT_EQ((Strings{"Beta"}), Texts(page->GetTextBlocks()));
        // Clipping moves runs rather than copying them: "Beta" has left the source block, so the
        // same text never stands in both lists.
        EXPECT_EQ("Alpha Gamma", BlockText(*page->GetSourceTextBlocks()[0]));
        // What moved out is not found again; a miss changes nothing.
        EXPECT_EQ(0, page->ClipTextBlock(PdfRect{280, 690, 400, 730}));
        EXPECT_EQ(0, page->ClipTextBlock(PdfRect{500, 10, 600, 20}));
        EXPECT_EQ(1u, page->GetTextBlocks().size());
        // The remaining box shrank to what is left.
        EXPECT_LT(page->GetSourceTextBlocks()[0]->GetRect().x1, 280);
    }
    {
        SCOPED_TRACE("5: one block, the clip of the page rectangle");
        // The crop box starts at y 650, between the rows at 700 and 600. At granularity 5 loading
        // the page already makes the clip, so no ClipTextBlock call is needed.
        EditPage doc(kText, 5, "/MediaBox [0 0 612 792] /CropBox [0 650 612 792]");
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        // The crop box leaves "Gamma" outside.
        EXPECT_EQ((Strings{"Alpha Beta"}), Texts(page->GetTextBlocks()));
        // Text outside the clip is not dropped; it stays behind in the source block.
        EXPECT_EQ("Gamma", BlockText(*page->GetSourceTextBlocks()[0]));
    }
    {
        SCOPED_TRACE("changing the granularity rebuilds the blocks");
        EditPage doc(kText, 4);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        // A cursor on block 0 would point into a list that the next call replaces, so the change
        // of granularity has to reset it to -1.
        page->GetTextCursor().blockIndex = 0;
        page->SetTextBlockGranularity(3);
        EXPECT_EQ(-1, page->GetTextCursor().blockIndex);
        EXPECT_EQ(3u, page->GetTextBlocks().size());
        EXPECT_TRUE(page->GetSourceTextBlocks().empty());
    }
}

TEST(PdfPageEditModelTest, AppendAndExtractBlocks)
{
    EditPage doc(kText, 3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    std::vector<PdfTextBlock*> none;
    // An empty list has no first index to return, and the answer is -1.
    EXPECT_EQ(-1, page->AppendTextBlocks(none));
    std::vector<PdfTextBlock*> two = {new PdfTextBlock(page), new PdfTextBlock(page)};
    // Kept aside because AppendTextBlocks empties the vector it is given; the pointer is compared
    // again after the extraction.
    PdfTextBlock* second = two[1];
    // The result is the index of the first appended block: the three runs hold 0 to 2, so the new
    // ones start at 3. The page now owns both blocks.
    EXPECT_EQ(3, page->AppendTextBlocks(two));
    EXPECT_TRUE(two.empty());
    EXPECT_EQ(5u, page->GetTextBlocks().size());

    // This is a reference to the page's own list, so every extraction below changes the page
    // itself.
    std::vector<PdfTextBlock*>& blocks = page->GetTextBlocks();
    struct Case {
        int start, count;
        size_t taken;
    };
    // With five blocks, start 4 and count 2 reach one past the end, and the call takes nothing
    // rather than the one block that exists. In the last case 2 + 0x7fffffff exceeds the range of
    // int, so a range check that adds the two as ints would overflow.
    for (const Case& c : {Case{4, 2, 0}, Case{-1, 1, 0}, Case{0, 0, 0}, Case{2, 0x7fffffff, 0}}) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(c.taken, PdfPage::ExtractTextBlocks(blocks, c.start, c.count).size());
        EXPECT_EQ(5u, blocks.size());
    }
    std::vector<PdfTextBlock*> taken = PdfPage::ExtractTextBlocks(blocks, 3, 2);
    ASSERT_EQ(2u, taken.size());
    // The taken blocks keep their order: the second appended one was at index 4 and is now at 1.
    EXPECT_EQ(second, taken[1]);
    EXPECT_EQ((Strings{"Alpha", "Beta", "Gamma"}), Texts(blocks));
    // Extraction hands the blocks over to the caller, so the page no longer frees them.
    for (PdfTextBlock* block : taken)
        delete block;
}

TEST(PdfPageEditModelTest, AddTextBlockAtPosReusesTheEmptyBlockAndFillsTheStyle)
{
    // The crop offset and the rotation are there to show that the block lands at the given point
    // unchanged: the point is already in the space of the block rectangles.
    EditPage doc(kText, 3, "/MediaBox [0 0 612 792] /CropBox [50 50 500 700] /Rotate 90");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextStyle style;
    // Set to show that filling in the font name and size leaves the caller's other choices alone.
    style.bold = true;
    // The style is passed by reference and comes back with the empty font name and the size filled
    // in.
    const int index = page->AddTextBlockAtPos(style, PdfPoint{40, 300});
    EXPECT_EQ("Courier", style.fontName);
    EXPECT_FLOAT_EQ(12, style.fontSize);
    EXPECT_EQ(3, index);
    PdfTextBlock* block = page->GetTextBlocks()[3];
    EXPECT_EQ(block, page->GetLastAddedTextBlock());
    EXPECT_TRUE(block->IsEmpty());
    // The point is the top left corner. The height is the font size, so the bottom is 300 - 12 =
    // 288, and an empty block is one unit wide.
    ExpectRect(PdfRect{40, 288, 41, 300}, block->GetRect());
    // A reference to the page's live cursor; adding the block has moved it there.
    const PdfTextCursor& cursor = page->GetTextCursor();
    EXPECT_EQ(3, cursor.blockIndex);
    EXPECT_EQ("Courier", cursor.style.fontName);
    EXPECT_TRUE(cursor.style.bold);
    EXPECT_EQ(0, cursor.caret.paragraph);
    EXPECT_EQ(0, cursor.caret.line);
    // The value -2 in run and character marks the place before the first character, the one
    // position a line without runs has.
    EXPECT_EQ(-2, cursor.caret.run);
    EXPECT_EQ(-2, cursor.caret.character);
    // The caret of a line without runs is that line's rectangle (one unit wide, drawn at x0).
    ExpectRect(PdfRect{40, 288, 41, 300}, cursor.caretRect);

    // Again elsewhere, nothing typed: the same block moves.
    PdfTextStyle big;
    big.fontName = "Times-Roman";
    big.fontSize = 30;
    // The last added block is still empty and last in the list, so it is reused: the index stays 3
    // and the count stays 4.
    EXPECT_EQ(3, page->AddTextBlockAtPos(big, PdfPoint{100, 100}));
    EXPECT_EQ("Times-Roman", big.fontName);
    EXPECT_EQ(4u, page->GetTextBlocks().size());
    // The new size gives the height: 100 - 30 = 70.
    ExpectRect(PdfRect{100, 70, 101, 100}, page->GetTextBlocks()[3]->GetRect());
    // Once the last added block is no longer last, a new one is made.
    std::vector<PdfTextBlock*> more = {new PdfTextBlock(page)};
    page->AppendTextBlocks(more);
    // The appended block took index 4, so the fresh one gets 5. The empty block at 3 is left where
    // it is.
    EXPECT_EQ(5, page->AddTextBlockAtPos(big, PdfPoint{10, 10}));
    EXPECT_EQ(6u, page->GetTextBlocks().size());
}

TEST(PdfPageEditModelTest, ReplaceWithoutAFindAndTheCursorCopy)
{
    EditPage doc(kText, 3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<uint32_t> text = {'X'};
    // The cursor is still in its initial state here, with no block and no match to replace.
    EXPECT_FALSE(page->ReplaceTextInTextBlock(text));
    // A selection that no find made.
    PdfTextCursor cursor;
    cursor.blockIndex = 0;
    // The four numbers are paragraph, line, run and character, so the selection runs from
    // character 0 to 4 of the first run.
    cursor.caret = PdfTextPosition{0, 0, 0, 4};
    cursor.selectionStart = PdfTextPosition{0, 0, 0, 0};
    cursor.selectionEnd = PdfTextPosition{0, 0, 0, 4};
    // These values need not fit the text. They only have to come back from the page's cursor,
    // which shows that the vectors are carried over as well.
    cursor.selectionRects = {PdfRect{1, 2, 3, 4}};
    cursor.selectionCodePoints = {{'A', 'l'}};
    cursor.style.fontName = "Helvetica";
    page->SetTextCursor(cursor);
    // Block and selection are valid, yet the call refuses: only a cursor flagged as a find match
    // may be replaced. The text must be left as it was.
    EXPECT_FALSE(page->ReplaceTextInTextBlock(text));
    EXPECT_EQ("Alpha", BlockText(*page->GetTextBlocks()[0]));
    // Since this refers to the page's cursor itself, it also shows the effect of the SetTextCursor
    // and Reset calls further down.
    const PdfTextCursor& kept = page->GetTextCursor();
    EXPECT_EQ(4, kept.caret.character);
    EXPECT_EQ("Helvetica", kept.style.fontName);
    ASSERT_EQ(1u, kept.selectionRects.size());
    EXPECT_EQ((std::vector<uint32_t>{'A', 'l'}), kept.selectionCodePoints[0]);
    // An index past the blocks fails even with the match flag.
    cursor.findMatch = true;
    cursor.blockIndex = 7;
    page->SetTextCursor(cursor);
    EXPECT_FALSE(page->ReplaceTextInTextBlock(text));

    page->GetTextCursor().Reset();
    EXPECT_EQ(-1, kept.blockIndex);
    EXPECT_FALSE(kept.caret.IsSet());
    EXPECT_TRUE(kept.selectionRects.empty());
    EXPECT_TRUE(kept.style.fontName.empty());
    // The scale goes back to 1, not to 0 like an ordinary cleared number.
    EXPECT_FLOAT_EQ(1.0f, kept.style.charScale);
    EXPECT_FALSE(kept.findMatch);
}

TEST(PdfPageEditModelTest, CaretMovesWithinItsLine)
{
    EditPage doc(kText, 4);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    // Granularity 4 is used because it keeps "Alpha" and "Beta" as two runs of one line; at 3 each
    // would have its own block and no move could cross runs.
    const PdfTextBlock* source = page->GetSourceTextBlocks()[0];
    const folvane::PdfTextLine* line = source->GetParagraph(0)->GetLine(0); // Alpha, Beta
    ASSERT_EQ(2, line->GetRunCount());
    PdfTextCursor c;
    c.caret = PdfTextPosition{0, 0, 1, 0};
    // From character 0 of "Beta" the caret crosses into the run before it and lands on that run's
    // last character, index 4 of "Alpha".
    EXPECT_TRUE(line->MoveCaretLeft(c));
    EXPECT_EQ((std::vector<int>{1 - 1, 4}), (std::vector<int>{c.caret.run, c.caret.character}));
    c.caret = PdfTextPosition{0, 0, 0, 0};
    // Left of the first character the caret goes from 0 straight to -2, the start of the line; -1
    // is not a stop on the way.
    EXPECT_TRUE(line->MoveCaretLeft(c));
    EXPECT_EQ(-2, c.caret.character);
    // At the start of the line there is nowhere left to go within it, and the false result tells
    // the caller so.
    EXPECT_FALSE(line->MoveCaretLeft(c));
    EXPECT_TRUE(line->MoveCaretRight(c));
    EXPECT_EQ(0, c.caret.character);
    c.caret = PdfTextPosition{0, 0, 0, 4};
    EXPECT_TRUE(line->MoveCaretRight(c));
    EXPECT_EQ((std::vector<int>{1, 0}), (std::vector<int>{c.caret.run, c.caret.character}));
    c.caret = PdfTextPosition{0, 0, 1, 3};
    // Index 3 is the last character of the last run. The move fails and must leave the caret where
    // it was.
    EXPECT_FALSE(line->MoveCaretRight(c));
    EXPECT_EQ(3, c.caret.character);
}

TEST(PdfPageEditModelTest, EraseKeepsTheGranularityAndLeavesNothingBehind)
{
    for (int granularity : {4, 5}) {
        SCOPED_TRACE(granularity);
        EditPage doc(kText, granularity);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        // "Beta" and the first letters of "Gamma" go.
        page->EraseTextInRect(page->PdfToRotatedRect(PdfRect{280, 690, 400, 730}));
        // Erasing takes rotated page coordinates, so the PDF rectangle is converted first. With
        // Helvetica's widths at 20 points, "G" ends near x 115.6 and "a" near 126.7: an edge at
        // 125 reaches into "a" but not into the first "m".
        page->EraseTextInRect(page->PdfToRotatedRect(PdfRect{90, 590, 125, 625}));
        // Erasing rebuilds the blocks, so a cursor into the old ones must not survive it.
        EXPECT_EQ(-1, page->GetTextCursor().blockIndex);
        ASSERT_EQ(1u, page->GetSourceTextBlocks().size());
        if (granularity == 4) {
            EXPECT_TRUE(page->GetTextBlocks().empty());
            // The source blocks survived the rebuild: a later clip still finds text.
            EXPECT_EQ(1, page->ClipTextBlock(PdfRect{50, 550, 300, 650}));
        }
        ASSERT_FALSE(page->GetTextBlocks().empty());
        // At granularity 4 this block is the lower row just clipped out; at 5 it is the block that
        // the rebuild made for the whole page.
        const std::string text = BlockText(*page->GetTextBlocks()[0]);
        EXPECT_EQ(std::string::npos, text.find("Beta"));
        EXPECT_NE(std::string::npos, text.find("mma"));
        EXPECT_EQ(std::string::npos, text.find("Gamma"));

        folvane::PdfSaveOptions options;
        const std::string saved = doc.File("erased.pdf");
        ASSERT_TRUE(doc.Doc()->Save(saved, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
        const fzdoctest::RunResult words = fzdoctest::Run({"pdftotext", "-raw", saved, "-"});
        EXPECT_EQ(std::string::npos, words.output.find("Beta")) << words.output;
        // The search is for "Gam" so that a word erased only in part would be noticed too. The
        // checks on the saved file show that the content changed, not just the model.
        EXPECT_EQ(std::string::npos, words.output.find("Gam")) << words.output;
        EXPECT_NE(std::string::npos, words.output.find("Alpha")) << words.output;
        EXPECT_NE(std::string::npos, words.output.find("mma")) << words.output;
        // What is left stays where it was: "mma" still starts right of x 125.
        const fzdoctest::RunResult boxes = fzdoctest::Run({"pdftotext", "-bbox", saved, "-"});
        // In the -bbox output the coordinates stand in the tag in front of the word, so the
        // nearest xMin before ">mma<" belongs to it. The 6 added below skips the characters of
        // xMin=" itself.
        const size_t at = boxes.output.find(">mma<");
        ASSERT_NE(std::string::npos, at) << boxes.output;
        const size_t x = boxes.output.rfind("xMin=\"", at);
        ASSERT_NE(std::string::npos, x);
        const float xMin = std::stof(boxes.output.substr(x + 6));
        // The first "m" stood near x 126.7. Had the rest closed up over the erased letters, it
        // would start at about 100.
        EXPECT_GT(xMin, 120);
        EXPECT_LT(xMin, 135);
    }
}

TEST(PdfPageEditModelTest, ErasingInsideARunKeepsTheCharactersAfterInPlace)
{
    EditPage doc(kText, 3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const folvane::PdfPageText* alpha = page->GetTextBlocks()[0]->GetParagraph(0)->GetLine(0)->GetRun(0);
    // The boxes are copied before the erase, and the run is fetched anew afterwards, because the
    // rebuild replaces the model that alpha points into.
    const PdfRect lastBefore = alpha->GetCharBox(4);
    const PdfRect firstBefore = alpha->GetCharBox(0);
    // "lph": the centres of characters 1 to 3.
    const float from = (alpha->GetCharBox(1).x0 + alpha->GetCharBox(1).x1) * 0.5f - 1;
    // One unit beyond the centres still lies inside "l" and "h", so the rectangle meets characters
    // 1 to 3 and stays clear of "A" and the last "a".
    const float to = (alpha->GetCharBox(3).x0 + alpha->GetCharBox(3).x1) * 0.5f + 1;
    page->EraseTextInRect(page->PdfToRotatedRect(PdfRect{from, 690, to, 730}));
    ASSERT_EQ(3u, page->GetTextBlocks().size());
    // BlockText puts a ' ' between runs, so "Aa" without one shows that the two letters are still
    // a single run with a gap inside.
    EXPECT_EQ("Aa", BlockText(*page->GetTextBlocks()[0]));
    const folvane::PdfPageText* rest = page->GetTextBlocks()[0]->GetParagraph(0)->GetLine(0)->GetRun(0);
    // Heights follow the glyphs left in the run (the descender of "p" went); places stay.
    EXPECT_NEAR(firstBefore.x0, rest->GetCharBox(0).x0, 0.01f);
    // Character 1 of what is left is the former character 4, so its box is compared with that one.
    EXPECT_NEAR(lastBefore.x0, rest->GetCharBox(1).x0, 0.01f);
    EXPECT_NEAR(lastBefore.x1, rest->GetCharBox(1).x1, 0.01f);

    folvane::PdfSaveOptions options;
    const std::string saved = doc.File("middle.pdf");
    ASSERT_TRUE(doc.Doc()->Save(saved, options));
    const fzdoctest::RunResult boxes = fzdoctest::Run({"pdftotext", "-bbox", saved, "-"});
    EXPECT_EQ(std::string::npos, boxes.output.find("lph")) << boxes.output;
    // The lone "a" is its own word now, where it stood before.
    const size_t at = boxes.output.find(">a<");
    ASSERT_NE(std::string::npos, at) << boxes.output;
    const size_t x = boxes.output.rfind("xMin=\"", at);
    ASSERT_NE(std::string::npos, x);
    EXPECT_NEAR(lastBefore.x0, std::stof(boxes.output.substr(x + 6)), 1.0f);
}

TEST(PdfPageEditModelTest, ErasingTheStartOfARunKeepsTheRestOnItsBaseline)
{
    // The erased "gy" reach below the baseline, "Atlas" does not: the characters' boxes lose
    // their depth, the text must not move down or up with them.
    EditPage doc("BT /F1 20 Tf 100 700 Td (gyAtlas) Tj ET", 3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1u, page->GetTextBlocks().size());
    const folvane::PdfPageText* run = page->GetTextBlocks()[0]->GetParagraph(0)->GetLine(0)->GetRun(0);
    // Characters 1 and 2 of "gyAtlas" are "y" and "A". Their boxes are turned into PDF space
    // because the erase rectangle is written in it.
    const PdfRect y = page->RotatedToPdfRect(run->GetCharBox(1));
    const PdfRect a = page->RotatedToPdfRect(run->GetCharBox(2));
    // The right edge lies halfway between the end of "y" and the start of "A", so the rectangle
    // meets both erased letters and not the "A".
    page->EraseTextInRect(page->PdfToRotatedRect(PdfRect{90, 680, (y.x1 + a.x0) * 0.5f, 730}));
    ASSERT_EQ(1u, page->GetTextBlocks().size());
    EXPECT_EQ("Atlas", BlockText(*page->GetTextBlocks()[0]));

    folvane::PdfSaveOptions options;
    const std::string saved = doc.File("start.pdf");
    ASSERT_TRUE(doc.Doc()->Save(saved, options));
    // Returns xMin, yMin, xMax and yMax of the first word that matches exactly, or an empty vector
    // if there is none; the size checks below turn that into a failure. Each key is searched from
    // the word's own tag, so values of an earlier word cannot be picked up.
    auto box = [](const std::string& path, const std::string& word) {
        const std::string out = fzdoctest::Run({"pdftotext", "-bbox", path, "-"}).output;
        const size_t at = out.find(">" + word + "<");
        const size_t from = out.rfind("<word", at);
        if (at == std::string::npos || from == std::string::npos)
            return std::vector<float>();
        std::vector<float> values;
        for (const char* key : {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""})
            values.push_back(std::stof(out.substr(out.find(key, from) + std::strlen(key))));
        return values;
    };
    // This is the source file that EditPage wrote, so it still has the whole word to compare with.
    const std::vector<float> before = box(doc.File("edit.pdf"), "gyAtlas");
    const std::vector<float> after = box(saved, "Atlas");
    ASSERT_EQ(4u, before.size());
    ASSERT_EQ(4u, after.size());
    EXPECT_NEAR(a.x0, after[0], 1.0f);
    EXPECT_NEAR(before[1], after[1], 0.05f) << "the baseline moved";
    EXPECT_NEAR(before[3], after[3], 0.05f) << "the baseline moved";
    // The right end is the same as that of the full word, so the remaining letters did not shift
    // sideways either.
    EXPECT_NEAR(before[2], after[2], 0.05f);
}

TEST(PdfPageEditModelTest, ReloadingDropsTheSourceBlocksWithTheirObjects)
{
    EditPage doc(kText, 4);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1u, page->GetSourceTextBlocks().size());
    // Only the objects are reloaded here. The model stays without source blocks until
    // BuildEditModel runs.
    page->ReloadPageObjects(0);
    // Their runs stood over the objects just deleted: a clip must not reach them.
    EXPECT_TRUE(page->GetSourceTextBlocks().empty());
    EXPECT_EQ(0, page->ClipTextBlock(PdfRect{0, 0, 612, 792}));
    // After the rebuild the same rectangle finds text again, which shows that the 0 before came
    // from the dropped blocks.
    page->BuildEditModel();
    EXPECT_EQ(1, page->ClipTextBlock(PdfRect{0, 0, 612, 792}));
}

// Erasing (what a redaction does to text) takes every character whose box the rectangle meets,
// however little of it: a thin bar through the middle of a word takes the word; a rectangle
// that only touches a box, or passes above it, leaves it.
TEST(PdfPageEditModelTest, ErasingTakesEveryCharacterTheRectangleMeets)
{
    struct Case {
        const char* name;
        float y0, y1; // across "Beta"
        int fromChar; // the rectangle starts this far into character 0 ("B"), in parts of 10
        const char* left;
    };
    // Overlap by any amount is enough, so starting 4 or 6 tenths into "B" makes no difference. At
    // 10 the rectangle begins exactly on its right edge and only touches it, so "B" stays and
    // "eta" goes.
    const Case cases[] = {
        {"a thin bar across the middle", 704, 706, 0, ""},
        {"the whole height", 690, 730, 0, ""},
        {"the right 60 % of B", 690, 730, 4, ""},
        {"the right 40 % of B", 690, 730, 6, ""},
        {"from the right edge of B on", 690, 730, 10, "B"},
        {"above the line", 760, 780, 0, "Beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditPage doc(kText, 3);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        const PdfRect b = page->GetTextBlocks()[1]->GetParagraph(0)->GetLine(0)->GetRun(0)->GetCharBox(0);
        // A fromChar of 6 starts the rectangle 6/10 of the way across "B". Its right end at 400 is
        // beyond the word, while "Alpha" lies left of it and "Gamma" a row lower.
        const float x0 = b.x0 + (b.x1 - b.x0) * static_cast<float>(c.fromChar) / 10.0f;
        page->EraseTextInRect(page->PdfToRotatedRect(PdfRect{x0, c.y0, 400, c.y1}));
        std::string left;
        for (const PdfTextBlock* block : page->GetTextBlocks()) {
            const std::string text = BlockText(*block);
            // Collecting whatever is neither "Alpha" nor "Gamma" gives an empty string both when
            // the erased block is gone and when it is left without text.
            if (text != "Alpha" && text != "Gamma")
                left += text;
        }
        EXPECT_EQ(c.left, left);
    }
}

// Building the text blocks hides the trailing blank of "Hello " from the model but keeps it in
// the content: an edit of the other run writes it back; an edit of that run drops it.
TEST(PdfPageEditModelTest, TrailingBlanksStayInTheContentUntilTheirRunIsEdited)
{
    EditPage doc("BT /F1 20 Tf 100 700 Td (Hello ) Tj ET BT /F1 20 Tf 100 650 Td (world) Tj ET", 3);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    folvane::PdfPageText* hello = nullptr;
    folvane::PdfPageText* world = nullptr;
    for (PdfTextBlock* block : page->GetTextBlocks()) {
        // The runs are told apart by their text, so the test does not depend on the order of the
        // blocks.
        folvane::PdfPageText* run = block->GetParagraph(0)->GetLine(0)->GetRun(0);
        (BlockText(*block) == "world" ? world : hello) = run;
    }
    ASSERT_NE(nullptr, hello);
    ASSERT_NE(nullptr, world);
    // The file has six characters in this run; the model counts only the five of "Hello".
    EXPECT_EQ(5, hello->GetCharCount());
    EXPECT_FALSE(hello->EndsWithBlank());

    // Saves under the given name and returns the decoded content of the first page. The checks in
    // it are EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    auto savedContent = [&doc](const std::string& name) {
        const std::string path = doc.File(name);
        folvane::PdfSaveOptions options;
        EXPECT_TRUE(doc.Doc()->Save(path, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        TestLibDoc saved(path);
        return parsertest::PageContent(saved, parsertest::PageObject(saved, 0));
    };
    // A colour change on the other run is enough to have the page content written again, while
    // "Hello " itself stays untouched.
    world->SetColorRGB(1, 0, 0);
    // Written back: the writer's TJ stands where the file had Tj.
    const std::string kept = savedContent("other-run.pdf");
    EXPECT_NE(std::string::npos, kept.find("[(world)] TJ")) << kept;
    EXPECT_NE(std::string::npos, kept.find("[(Hello )] TJ")) << kept;

    std::vector<int32_t> bang{'!'};
    // Index 5 is one past the last visible character, so the glyph is appended. The hidden blank
    // is not counted in the position.
    ASSERT_TRUE(hello->InsertGlyphs(5, hello->EncodeText(bang)));
    EXPECT_EQ(6, hello->GetCharCount());
    const std::string edited = savedContent("this-run.pdf");
    // The new character follows the "o" directly: the blank went with the edit, otherwise the
    // string would read "Hello !" or "Hello! ".
    EXPECT_NE(std::string::npos, edited.find("[(Hello!)] TJ")) << edited;
    EXPECT_EQ(std::string::npos, edited.find("Hello )")) << edited;
}
