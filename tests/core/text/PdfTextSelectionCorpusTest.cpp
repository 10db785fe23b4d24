// Selection and find on a real page, held against poppler: a drag over three lines of a
// paragraph reads what pdftotext reads in the region of those lines (tests/data/corpus/
// makeindex-drag.txt), and a found word is selected where pdftotext -bbox places it
// (word-centres.txt).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "TextBlockTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextSelector.h"

using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;

namespace {

// UTF-8 with every run of blanks one space, none at the ends.
std::string Folded(const std::string& text)
{
    std::string out;
    bool blank = false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up stay above 0x20; as a signed char they
    // would be negative and count as blanks.
    for (unsigned char c : text) {
        if (c <= 0x20) {
            // The blank is only noted here and written before the next visible byte. A run at the
            // start is dropped because out is still empty, one at the end because no byte follows:
            // " a \n b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(c);
    }
    return out;
}

// Joins the reference's lines into one folded string, leaving out empty lines and those that start
// with '#'. A file that can't be opened gives an empty string, which the caller has to check.
std::string ReadReference(const std::string& name)
{
    std::ifstream in(fzdoctest::CorpusFile(name));
    std::string line, text;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#')
            text += line + "\n";
    }
    return Folded(text);
}

// Folds the selection the same way as the reference, so the two compare by words and not by line
// breaks or spacing. The blank added after each line keeps its last word apart from the next
// line's first.
std::string SelectedText(const PdfTextCursor& cursor)
{
    std::string text;
    for (const std::vector<uint32_t>& line : cursor.selectionCodePoints)
        text += texttest::Utf8(line) + " ";
    return Folded(text);
}

struct Paragraph {
    // Minus one means that no paragraph was found; the test checks block before using it as an
    // index.
    int block = -1;
    int paragraph = -1;
};

// The first paragraph, in block order, with three lines of text.
Paragraph FirstThreeLineParagraph(const PdfPage& page)
{
    const std::vector<PdfTextBlock*>& blocks = page.GetTextBlocks();
    for (size_t b = 0; b < blocks.size(); ++b) {
        for (int p = 0; p < blocks[b]->GetParagraphCount(); ++p) {
            const folvane::PdfTextParagraph* paragraph = blocks[b]->GetParagraph(p);
            // The count is tested first because the three GetLine calls rely on it.
            if (paragraph->GetLineCount() >= 3 && !paragraph->GetLine(0)->IsEmpty() &&
                !paragraph->GetLine(1)->IsEmpty() && !paragraph->GetLine(2)->IsEmpty())
                return Paragraph{static_cast<int>(b), p};
        }
    }
    return Paragraph{};
}

// A point at half the rectangle's height and dx outside its left edge. Half height keeps it within
// this line's band, so it can't be taken for a point on a neighbouring line.
PdfPoint MiddleLeft(const PdfRect& r, float dx)
{
    return PdfPoint{r.x0 - dx, (r.y0 + r.y1) * 0.5f};
}

PdfPoint MiddleRight(const PdfRect& r, float dx)
{
    return PdfPoint{r.x1 + dx, (r.y0 + r.y1) * 0.5f};
}

// Opens a corpus file and loads its first page. The page is a plain pointer that is not deleted
// here, so doc is kept beside it for as long as the page is in use.
class CorpusPage {
public:
    explicit CorpusPage(const char* file)
        : doc(folvane::PdfDocument::OpenFile(fzdoctest::CorpusFile(file)))
    {
        // A constructor can't hold a fatal gtest assertion, so a document or page that fails to
        // load just leaves page null. Each test has to assert on page before it touches it.
        if (!doc)
            return;
        doc->InitPageList();
        page = doc->LoadPage(0);
        // Set before the tests first ask the page for its text blocks.
        if (page)
            page->SetTextBlockGranularity(0);
    }

    std::unique_ptr<folvane::PdfDocument> doc;
    PdfPage* page = nullptr;
};

} // namespace

TEST(PdfTextSelectionCorpusTest, ADragOverThreeLinesReadsWhatPopplerReadsThere)
{
    const std::string expected = ReadReference("makeindex-drag.txt");
    // A missing or empty reference stops the test here, where the cause is plain, and not later as
    // a text mismatch.
    ASSERT_FALSE(expected.empty());
    {
        CorpusPage corpus("makeindex.pdf");
        ASSERT_NE(nullptr, corpus.page);
        const Paragraph at = FirstThreeLineParagraph(*corpus.page);
        ASSERT_GE(at.block, 0);
        PdfTextBlock& block = *corpus.page->GetTextBlocks()[static_cast<size_t>(at.block)];
        const folvane::PdfTextParagraph* paragraph = block.GetParagraph(at.paragraph);
        const PdfRect first = paragraph->GetLine(0)->GetRect();
        const PdfRect third = paragraph->GetLine(2)->GetRect();
        // One cursor serves both directions, so the second drag must replace the lists of the
        // first. If it added to them, the counts below would be six and not three.
        PdfTextCursor cursor;
        // Both ways round: from the left of the first line to the right of the third, and back.
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "upwards" : "downwards");
            // Both points lie two units outside the text, so the drag has to take in the first
            // glyph of line one and the last glyph of line three.
            const PdfPoint a = MiddleLeft(first, 2), b = MiddleRight(third, 2);
            block.UpdateSelection(cursor, reversed ? b : a, reversed ? a : b);
            ASSERT_EQ(3u, cursor.selectionRects.size());
            ASSERT_EQ(3u, cursor.selectionCodePoints.size());
            EXPECT_EQ(expected, SelectedText(cursor));
            // The start is the upper end of the selection and the end the lower one, whichever
            // point the drag began at. That is why the same values hold in both passes.
            EXPECT_EQ(at.paragraph, cursor.selectionStart.paragraph);
            EXPECT_EQ(0, cursor.selectionStart.line);
            EXPECT_EQ(2, cursor.selectionEnd.line);
            EXPECT_EQ(cursor.selectionStart.paragraph, cursor.caret.paragraph);
            // Each rectangle lies on its line and spans it.
            for (int l = 0; l < 3; ++l) {
                const PdfRect line = paragraph->GetLine(l)->GetRect();
                const PdfRect& r = cursor.selectionRects[static_cast<size_t>(l)];
                EXPECT_NEAR(line.x0, r.x0, 0.5) << l;
                EXPECT_NEAR(line.x1, r.x1, 0.5) << l;
                // The bottom must agree closely, but the top is only bounded from above: a
                // rectangle may be lower than its line, though not empty.
                EXPECT_NEAR(line.y0, r.y0, 0.01) << l;
                EXPECT_LE(r.y1, line.y1 + 0.01f) << l;
                EXPECT_GT(r.y1, r.y0) << l;
            }
        }
    }
}

TEST(PdfTextSelectionCorpusTest, AFoundWordIsSelectedWherePopplerPlacesIt)
{
    // From word-centres.txt: page 1 words and the centres poppler gives them.
    struct Word {
        const char* file;
        const char* text;
        float x, y;
    };
    // Word keeps bare char pointers. They must point to string literals, as the pushed values do,
    // since the strings read from the file die with each turn of the loop.
    std::vector<Word> words;
    std::ifstream in(fzdoctest::CorpusFile("word-centres.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, text;
        int number = 0;
        float x = 0, y = 0;
        // Lines that don't have the five fields, such as remarks, fail to parse and are skipped,
        // as are words of other pages. Page number 1 in the list is index 0 for LoadPage.
        if (!(fields >> file >> number >> x >> y >> text) || number != 1)
            continue;
        for (const char* wanted : {"necessary", "described", "producing"}) {
            if (text == wanted && file == "makeindex.pdf")
                words.push_back(Word{"makeindex.pdf", wanted, x, y});
        }
    }
    // Exactly three means that each wanted word is listed once on the page. A second entry would
    // leave it open which of them the find should hit.
    ASSERT_EQ(3u, words.size());
    for (const Word& word : words) {
        SCOPED_TRACE(std::string(word.file) + " " + word.text);
        // The page holds the cursor, and a find goes on from an earlier hit. A document opened
        // anew for each word makes each search start from the beginning.
        CorpusPage corpus(word.file);
        ASSERT_NE(nullptr, corpus.page);
        const std::string text = word.text;
        // The wanted words are plain ASCII, so each char is one code point.
        ASSERT_TRUE(corpus.page->FindTextInTextBlock(std::vector<uint32_t>(text.begin(), text.end()),
                                                     folvane::PdfTextSelector::kWholeWord));
        const PdfTextCursor& cursor = corpus.page->GetTextCursor();
        ASSERT_TRUE(cursor.findMatch);
        // The word stands on one line and so gives one rectangle; the checks below read entry 0 of
        // both lists.
        ASSERT_EQ(1u, cursor.selectionRects.size());
        EXPECT_EQ(text, texttest::Utf8(cursor.selectionCodePoints[0]));
        const PdfRect& r = cursor.selectionRects[0];
        // Sideways the two centres must agree within one unit. In height poppler's centre only has
        // to fall inside the rectangle, widened by one unit at the bottom and the top.
        EXPECT_NEAR(word.x, (r.x0 + r.x1) * 0.5f, 1.0f);
        EXPECT_LE(r.y0 - 1, word.y);
        EXPECT_GE(r.y1 + 1, word.y);
        // The style at the hit is the text's.
        EXPECT_FALSE(cursor.style.fontName.empty());
        EXPECT_GT(cursor.style.fontSize, 5);
        // The caret is the selection start: after the hit's first glyph.
        EXPECT_GT(cursor.caretRect.x0, r.x0 + 1);
        EXPECT_LT(cursor.caretRect.x0, r.x1);
    }
}
