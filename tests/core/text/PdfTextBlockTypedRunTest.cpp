// Text typed as a run of its own: as big on the page as the text it continues and running the
// same way (TeX's 1 Tf under a scaled Tm, a scaled cm, a turned Tm), and every character shown
// by some font, a face of the machine when the run's font lacks it, or the typing refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "TextBlockTestSupport.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfPage;
using folvane::PdfPageText;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextPosition;
using texttest::BlockText;
using texttest::RunOf;

namespace {

const char* const kResources = "<< /Font << /F1 5 0 R >> >>";
const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

class TypedRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

struct Word {
    std::string text;
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The words pdftotext finds on the first page, with their boxes (top-down coordinates).
std::vector<Word> Words(const std::string& path)
{
    const std::string out = fzdoctest::Run({"pdftotext", "-enc", "UTF-8", "-bbox", path, "-"}).output;
    std::vector<Word> words;
    for (size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
        Word w;
        if (std::sscanf(out.c_str() + at, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"", &w.xMin, &w.yMin,
                        &w.xMax, &w.yMax) != 4)
            continue;
        const size_t open = out.find('>', at);
        const size_t close = out.find("</word>", at);
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        w.text = out.substr(open + 1, close - open - 1);
        words.push_back(w);
    }
    return words;
}

const Word* FindWord(const std::vector<Word>& words, const std::string& text)
{
    for (const Word& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

std::string Dump(const std::vector<Word>& words)
{
    std::string out;
    for (const Word& w : words)
        out += w.text + " [" + std::to_string(w.xMin) + " " + std::to_string(w.yMin) + " " + std::to_string(w.xMax) +
               " " + std::to_string(w.yMax) + "]\n";
    return out;
}

// Clicks at the end of the block's only run, as the editor does, and leaves the caret after its
// last character.
PdfTextCursor& FocusEndOfRun(PdfPage& page)
{
    // The run's box is in the block's text frame, the click in rotated space.
    const PdfTextBlock& block = *page.GetTextBlocks()[0];
    const PdfRect box = RunOf(block, 0, 0, 0)->GetBBox();
    EXPECT_TRUE(page.FocusTextBlockAtPos(block.ToRotated(PdfPoint{box.x1 - 0.01f, (box.y0 + box.y1) / 2})));
    PdfTextCursor& cursor = page.GetTextCursor();
    cursor.caret = PdfTextPosition{0, 0, 0, RunOf(block, 0, 0, 0)->GetCharCount() - 1};
    return cursor;
}

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\f'; }),
               text.end());
    return text;
}

std::vector<uint32_t> CodePoints(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

} // namespace

// " Wow" goes into a run of its own (underlined, which the read text is not) in the font of
// "Hello"; pdftotext must then find both words equally high on one baseline, "Wow" following
// "Hello" along the line (upwards for the turned text matrix).
TEST_F(TypedRunTest, NewRunIsSizedAndPlacedLikeTheTextItContinues)
{
    struct Case {
        const char* name;
        const char* content;
        bool upward;
    };
    const Case cases[] = {
        {"TeX heading: 1 Tf under a scaled Tm", "BT /F1 1 Tf 24.7871 0 0 24.7871 72 600 Tm (Hello) Tj ET", false},
        {"scaled cm, 100 Tf", "q 0.1 0 0 0.1 0 0 cm BT /F1 100 Tf 720 6000 Td (Hello) Tj ET Q", false},
        {"text matrix turned by 90 degrees", "BT /F1 1 Tf 0 16 -16 0 300 200 Tm (Hello) Tj ET", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pagetest::OnePageDocument doc("scaled.pdf", "/MediaBox [0 0 612 792]", c.content, kResources, {kFont});
        ASSERT_NE(nullptr, doc.Doc());
        doc.Doc()->SetTextBlockGranularity(3);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        ASSERT_EQ(1u, page->GetTextBlocks().size());
        PdfTextBlock& block = *page->GetTextBlocks()[0];
        const PdfPageText* hello = RunOf(block, 0, 0, 0);
        PdfTextCursor& cursor = FocusEndOfRun(*page);
        // The size the editor offers is the size the text has on the page.
        EXPECT_NEAR(hello->GetFontSizeOnPage(), cursor.style.fontSize, 0.01f);
        cursor.style.fontName = "Helvetica";
        cursor.style.underline = true;
        ASSERT_EQ(1, block.AddTextLines(cursor, {CodePoints(" Wow")}));
        ASSERT_EQ(2, block.GetParagraph(0)->GetLine(0)->GetRunCount());
        const PdfPageText* typed = RunOf(block, 0, 0, 1);
        EXPECT_NEAR(hello->GetFontSizeOnPage(), typed->GetFontSizeOnPage(), 0.01f);

        const std::string path = doc.File("typed.pdf");
        ASSERT_TRUE(doc.Save(path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        const std::vector<Word> words = Words(path);
        const Word* before = FindWord(words, "Hello");
        const Word* after = FindWord(words, "Wow");
        ASSERT_TRUE(before && after) << Dump(words);
        if (!c.upward) {
            EXPECT_NEAR(before->yMax - before->yMin, after->yMax - after->yMin, 0.05f) << Dump(words);
            EXPECT_NEAR(before->yMax, after->yMax, 0.05f) << Dump(words);
            // After a blank, well within a font height.
            EXPECT_GT(after->xMin, before->xMax) << Dump(words);
            EXPECT_LT(after->xMin, before->xMax + 0.5f * (before->yMax - before->yMin)) << Dump(words);
        } else {
            EXPECT_NEAR(before->xMax - before->xMin, after->xMax - after->xMin, 0.05f) << Dump(words);
            EXPECT_NEAR(before->xMin, after->xMin, 0.05f) << Dump(words);
            EXPECT_LT(after->yMax, before->yMin) << Dump(words);
        }
    }
}

// A character the run's font lacks but a face of the machine has is typed in that face (a
// simple font naming it, readers find it too); a character no face has makes the typing fail
// whole: nothing inserted, no step, the caret where it was.
TEST_F(TypedRunTest, CharactersAreShownBySomeFaceOrTheTypingFails)
{
    folvane::PdfFontFileInfo face;
    const bool cjk = folvane::PdfFontService::Instance().FindSystemFontForCodePoint(0x4E2D, &face);
    // Supplementary private use: no face of a Debian machine has a glyph there.
    const uint32_t kPrivate = 0xF0041;
    const bool privateHasFace = folvane::PdfFontService::Instance().FindSystemFontForCodePoint(kPrivate, &face);
    struct Case {
        const char* name;
        std::vector<uint32_t> typed;
        bool shown;
        const char* saved; // UTF-8, for a shown case
    };
    const Case cases[] = {
        {"snowman", {0x2603}, true, "\xE2\x98\x83"},
        {"snowman after letters", {'a', 0x2603, 'b'}, true, "a\xE2\x98\x83" "b"},
        {"CJK", {0x4E2D}, true, "\xE4\xB8\xAD"},
        {"private use", {kPrivate}, false, nullptr},
        {"letters then private use", {'x', 'y', kPrivate}, false, nullptr},
    };
    // TeX's 1 Tf under a scaled Tm: the new run must come out as big as the text.
    const std::string content = "BT /F1 1 Tf 10.9091 0 0 10.9091 72 700 Tm (Hello) Tj ET";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "CJK" && !cjk)
            continue;
        if (!c.shown && privateHasFace) {
            std::fprintf(stderr, "%s has U+F0041: the refusal is not tried\n", face.name.c_str());
            continue;
        }
        pagetest::OnePageDocument doc("chars.pdf", "/MediaBox [0 0 612 792]", content, kResources, {kFont});
        ASSERT_NE(nullptr, doc.Doc());
        doc.Doc()->SetTextBlockGranularity(3);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfTextBlock& block = *page->GetTextBlocks()[0];
        PdfTextCursor& cursor = FocusEndOfRun(*page);
        const PdfTextCursor before = cursor;
        folvane::PdfUndoRedoManager& undo = *doc.Doc()->GetUndoRedoManager();
        const size_t steps = undo.GetUndoCount();
        if (!c.shown) {
            EXPECT_EQ(0, block.AddTextLines(cursor, {c.typed}));
            EXPECT_EQ(0, block.AddChar(cursor, kPrivate));
            EXPECT_EQ(steps, undo.GetUndoCount());
            EXPECT_EQ("Hello", BlockText(block));
            EXPECT_EQ(1, block.GetParagraph(0)->GetLine(0)->GetRunCount());
            EXPECT_EQ(before.caret.character, cursor.caret.character);
            EXPECT_EQ(before.caret.run, cursor.caret.run);
            continue;
        }
        ASSERT_EQ(1, block.AddTextLines(cursor, {c.typed}));
        EXPECT_EQ(steps + 1, undo.GetUndoCount());
        EXPECT_EQ("Hello" + std::string(c.saved), WithoutBlanks(BlockText(block)));
        // Every new run is as big as "Hello", shows real glyphs and sits on its baseline.
        const PdfPageText* hello = RunOf(block, 0, 0, 0);
        const folvane::PdfTextLine* line = block.GetParagraph(0)->GetLine(0);
        for (int r = 1; r < line->GetRunCount(); ++r) {
            const PdfPageText* run = line->GetRun(r);
            EXPECT_NEAR(hello->GetFontSizeOnPage(), run->GetFontSizeOnPage(), 0.01f) << r;
            EXPECT_NEAR(hello->GetOrigin().y, run->GetOrigin().y, 0.01f) << r;
            for (const folvane::PdfTextChar& ch : run->GetTextObject()->GetChars())
                EXPECT_FALSE(ch.blankGlyph) << r;
        }
        const std::string path = doc.File("typed.pdf");
        ASSERT_TRUE(doc.Save(path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        const std::string text =
            WithoutBlanks(fzdoctest::Run({"pdftotext", "-enc", "UTF-8", "-raw", path, "-"}).output);
        EXPECT_NE(std::string::npos, text.find(std::string("Hello") + c.saved)) << text;
        ASSERT_EQ(1, undo.Undo());
        EXPECT_EQ("Hello", BlockText(block));
    }
}

// A size given to selected text is its size on the page, whatever Tf, Tm and cm share of it; the
// saved page shows it so.
TEST_F(TypedRunTest, ANewSizeIsTheSizeOnThePage)
{
    const char* const contents[] = {
        "BT /F1 1 Tf 10.9091 0 0 10.9091 72 700 Tm (Hello) Tj ET",
        "q 0.1 0 0 0.1 0 0 cm BT /F1 100 Tf 720 7000 Td (Hello) Tj ET Q",
        "BT /F1 14 Tf 72 700 Td (Hello) Tj ET",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        pagetest::OnePageDocument doc("sized.pdf", "/MediaBox [0 0 612 792]", content, kResources, {kFont});
        ASSERT_NE(nullptr, doc.Doc());
        doc.Doc()->SetTextBlockGranularity(3);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfTextBlock& block = *page->GetTextBlocks()[0];
        PdfTextCursor& cursor = FocusEndOfRun(*page);
        block.SelectAll(cursor);
        folvane::PdfCompositeUndoRedoCmd composite;
        ASSERT_TRUE(block.ApplyFontSize(cursor, 20, composite));
        EXPECT_NEAR(20, RunOf(block, 0, 0, 0)->GetFontSizeOnPage(), 0.01f);
        // Typed next to it, new text is as big.
        cursor.caret = PdfTextPosition{0, 0, 0, 4};
        cursor.selectionStart = cursor.selectionEnd = PdfTextPosition();
        cursor.style.fontName = "Helvetica";
        cursor.style.underline = true;
        ASSERT_EQ(1, block.AddTextLines(cursor, {CodePoints(" Wow")}));
        const std::string path = doc.File("sized-out.pdf");
        ASSERT_TRUE(doc.Save(path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        const std::vector<Word> words = Words(path);
        const Word* hello = FindWord(words, "Hello");
        const Word* wow = FindWord(words, "Wow");
        ASSERT_TRUE(hello && wow) << Dump(words);
        // Helvetica's box is ascent 0.718 to descent 0.207 of the size in poppler's metrics.
        EXPECT_NEAR(20 * (0.718f + 0.207f), hello->yMax - hello->yMin, 1.0f) << Dump(words);
        EXPECT_NEAR(hello->yMax - hello->yMin, wow->yMax - wow->yMin, 0.05f) << Dump(words);
    }
}
