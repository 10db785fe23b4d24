// Text of several scripts typed with no font asked for: each character gets a font that has its
// glyph, the saved file reads back as typed and shows ink where the text stands; a character no
// face of the machine has makes the edit fail without an undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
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
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfPage;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextStyle;

namespace {

constexpr int kPageHeight = 792;

class BlankPage : public pagetest::OnePageDocument {
public:
    BlankPage() : OnePageDocument("blank.pdf", "/MediaBox [0 0 612 792]", "") {}
};

class PdfTextBlockScriptsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

// Dark pixels that poppler draws inside the box (page space), at 72 dpi.
int InkInBox(const std::string& pdf, const std::string& stem, const PdfRect& box)
{
    if (fzdoctest::Run({"pdftoppm", "-q", "-r", "72", "-gray", "-singlefile", pdf, stem}).status != 0)
        return -1;
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P5" || w <= 0 || h != kPageHeight)
        return -1;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (!in)
        return -1;
    const int x0 = std::max(0, static_cast<int>(box.x0) - 1), x1 = std::min(w, static_cast<int>(box.x1) + 2);
    const int y0 = std::max(0, kPageHeight - static_cast<int>(box.y1) - 2);
    const int y1 = std::min(h, kPageHeight - static_cast<int>(box.y0) + 1);
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            ink += pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] < 128 ? 1 : 0;
    }
    return ink;
}

// Without the tools' warning lines and the blanks around the text.
std::string Trimmed(std::string s)
{
    for (size_t at = s.find("warning:"); at != std::string::npos; at = s.find("warning:")) {
        const size_t end = s.find('\n', at);
        s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    s.erase(0, s.find_first_not_of(" \n\f"));
    s.erase(s.find_last_not_of(" \n\f") + 1);
    return s;
}

// The code points of UTF-8 text.
std::vector<uint32_t> Decode(const std::string& utf8)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t u = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(u);
        i += static_cast<size_t>(length);
    }
    return out;
}

// Poppler's bidirectional markers around a right-to-left line.
std::string WithoutDirectionMarks(const std::string& utf8)
{
    std::vector<uint32_t> kept;
    for (uint32_t u : Decode(utf8)) {
        if (u != 0x202A && u != 0x202B && u != 0x202C)
            kept.push_back(u);
    }
    return texttest::Utf8(kept);
}

// The boxes of the characters of the page's text objects, in content order.
std::vector<PdfRect> GlyphBoxes(const PdfPage& page)
{
    std::vector<PdfRect> boxes;
    for (int i = 0; i < page.GetObjectCount(); ++i) {
        folvane::PdfPageObject* object = page.GetObject(i);
        const folvane::PdfTextObject* text = object ? object->AsText() : nullptr;
        if (!text)
            continue;
        for (const folvane::PdfTextChar& c : text->GetChars())
            boxes.push_back(c.box);
    }
    return boxes;
}

struct ScriptRow {
    const char* name;
    const char* text;
    bool rightToLeft;
};

// A 24-pt text block at (100, 400) of the page.
PdfTextBlock& NewBlock(PdfPage& page)
{
    PdfTextStyle style;
    style.fontSize = 24;
    const int index = page.AddTextBlockAtPos(style, folvane::PdfPoint{100, 400});
    return *page.GetTextBlocks()[static_cast<size_t>(index)];
}

} // namespace

TEST_F(PdfTextBlockScriptsTest, TextOfEachScriptIsShownByAFaceThatHasIt)
{
    const ScriptRow rows[] = {
        {"Latin", "Hello", false},
        {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", true},
        {"Armenian", "\u0532\u0561\u0580\u0565\u0582", false},
        {"Arabic", "\u0633\u0644\u0627\u0645", true},
        {"Vietnamese", "Ti\u1EBFng", false},
        {"Chinese", "\u4E2D\u6587", false},
    };
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.name);
        BlankPage doc;
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfTextBlock& block = NewBlock(*page);
        const std::vector<uint32_t> typed = Decode(row.text);
        ASSERT_EQ(1, block.AddTextLines(page->GetTextCursor(), {typed}));
        // A character the caret's run cannot show starts a run of its own font.
        std::string blockText = texttest::BlockText(block);
        blockText.erase(std::remove(blockText.begin(), blockText.end(), ' '), blockText.end());
        ASSERT_EQ(row.text, blockText);

        // Every run's font has the glyphs; a Latin letter is not drawn by a CJK face.
        const folvane::PdfTextLine* line = block.GetParagraph(0)->GetLine(0);
        for (int r = 0; r < line->GetRunCount(); ++r) {
            const folvane::PdfPageText* run = line->GetRun(r);
            const folvane::PdfFont& font = run->GetTextObject()->GetTextState().GetFontRef();
            const std::string baseFont = font.GetDictionary().DictGet("BaseFont").ToName();
            if (std::string(row.name) != "Chinese") {
                EXPECT_EQ(std::string::npos, baseFont.find("CJK")) << baseFont;
            }
            for (const folvane::PdfTextChar& c : run->GetTextObject()->GetChars()) {
                ASSERT_EQ(1u, c.unicode.size());
                EXPECT_EQ(1, font.CanShowUnicode(c.unicode[0])) << std::hex << c.unicode[0] << " " << baseFont;
            }
        }
        const PdfRect box = block.GetBBox();
        ASSERT_GT(box.x1 - box.x0, 10);

        const std::string path = doc.File("typed.pdf");
        ASSERT_TRUE(doc.Save(path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));

        // The string codes follow the characters as typed: a reader in content order gets them.
        const fzdoctest::RunResult stream = fzdoctest::Run({"mutool", "draw", "-q", "-F", "txt", path, "1"});
        ASSERT_EQ(0, stream.status) << stream.output;
        EXPECT_EQ(row.text, Trimmed(stream.output));

        const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", "-enc", "UTF-8", path, "-"});
        ASSERT_EQ(0, text.status) << text.output;
        // Poppler orders a right-to-left word by where its glyphs stand: typed right-to-left
        // text is drawn right to left and reads back as typed.
        EXPECT_EQ(row.text, WithoutDirectionMarks(Trimmed(text.output)));

        // The glyphs stand right to left in typed order for those scripts, left to right else.
        const std::vector<PdfRect> drawn = GlyphBoxes(*page);
        ASSERT_EQ(typed.size(), drawn.size());
        if (std::string(row.name) != "Chinese") {
            for (size_t i = 1; i < drawn.size(); ++i) {
                SCOPED_TRACE(i);
                if (row.rightToLeft)
                    EXPECT_LT(drawn[i].x0, drawn[i - 1].x0);
                else
                    EXPECT_GT(drawn[i].x0, drawn[i - 1].x0);
            }
        }
        // Read back, every glyph stands where the editor drew it.
        std::unique_ptr<folvane::PdfDocument> reopened(folvane::PdfDocument::OpenFile(path));
        ASSERT_TRUE(reopened);
        reopened->InitPageList();
        PdfPage* again = reopened->LoadPage(0);
        ASSERT_NE(nullptr, again);
        const std::vector<PdfRect> read = GlyphBoxes(*again);
        ASSERT_EQ(drawn.size(), read.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(drawn[i].x0, read[i].x0, 0.01);
            EXPECT_NEAR(drawn[i].x1, read[i].x1, 0.01);
        }

        EXPECT_GT(InkInBox(path, doc.File("typed"), box), 20);
    }
}

TEST_F(PdfTextBlockScriptsTest, CharacterNoFaceHasFailsWithoutAStep)
{
    BlankPage doc;
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextBlock& block = NewBlock(*page);
    const size_t steps = doc.Doc()->GetUndoRedoManager()->GetUndoCount();
    // A private-use character of the last plane: no face of a stock system draws it.
    EXPECT_EQ(0, block.AddTextLines(page->GetTextCursor(), {{'A', 0x10FFFD}}));
    EXPECT_EQ(steps, doc.Doc()->GetUndoRedoManager()->GetUndoCount());
    EXPECT_EQ("", texttest::BlockText(block));
}

TEST_F(PdfTextBlockScriptsTest, ClickPutsTheCaretOnTheSideOfTheGlyphUnderThePoint)
{
    const ScriptRow rows[] = {
        {"Latin", "Hello", false},
        {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", true},
    };
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.name);
        BlankPage doc;
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfTextBlock& block = NewBlock(*page);
        folvane::PdfTextCursor& cursor = page->GetTextCursor();
        ASSERT_EQ(1, block.AddTextLines(cursor, {Decode(row.text)}));
        const folvane::PdfTextLine* line = block.GetParagraph(0)->GetLine(0);
        ASSERT_EQ(1, line->GetRunCount());
        const folvane::PdfPageText* run = line->GetRun(0);
        for (int c = 0; c < run->GetCharCount(); ++c) {
            SCOPED_TRACE(c);
            const PdfRect box = run->GetCharBox(c);
            const float y = (box.y0 + box.y1) * 0.5f;
            const float w = box.x1 - box.x0;
            // The side the text runs on puts the caret after the glyph, the other before it.
            const float afterX = row.rightToLeft ? box.x0 + w * 0.25f : box.x1 - w * 0.25f;
            const float beforeX = row.rightToLeft ? box.x1 - w * 0.25f : box.x0 + w * 0.25f;
            block.SetFocusAtPos(cursor, folvane::PdfPoint{afterX, y});
            EXPECT_EQ(0, cursor.caret.run);
            EXPECT_EQ(c, cursor.caret.character);
            EXPECT_NEAR(row.rightToLeft ? box.x0 : box.x1, cursor.caretRect.x0, 0.01);
            block.SetFocusAtPos(cursor, folvane::PdfPoint{beforeX, y});
            EXPECT_EQ(c == 0 ? -2 : c - 1, cursor.caret.character);
        }
    }
}

TEST_F(PdfTextBlockScriptsTest, TextTypedInsideARightToLeftRunAndUndoneLeavesItsGlyphsInPlace)
{
    BlankPage doc;
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfTextBlock& block = NewBlock(*page);
    folvane::PdfTextCursor& cursor = page->GetTextCursor();
    ASSERT_EQ(1, block.AddTextLines(cursor, {Decode("\u05E9\u05DC\u05D5\u05DD")}));
    const std::vector<PdfRect> before = GlyphBoxes(*page);
    ASSERT_EQ(4u, before.size());

    // After the second letter, a character of another face splits the run.
    block.SetFocusAtPos(cursor, folvane::PdfPoint{before[1].x0 + 1, (before[1].y0 + before[1].y1) * 0.5f});
    ASSERT_EQ(1, cursor.caret.character);
    ASSERT_EQ(1, block.AddTextLines(cursor, {{0x4E2D}}));
    const folvane::PdfTextLine* line = block.GetParagraph(0)->GetLine(0);
    ASSERT_EQ(3, line->GetRunCount());
    EXPECT_EQ(5u, GlyphBoxes(*page).size());
    // The runs follow each other along the line without overlapping.
    const auto glyphExtent = [](const folvane::PdfPageText* run) {
        PdfRect extent = run->GetCharBox(0);
        for (int c = 1; c < run->GetCharCount(); ++c) {
            extent.x0 = std::min(extent.x0, run->GetCharBox(c).x0);
            extent.x1 = std::max(extent.x1, run->GetCharBox(c).x1);
        }
        return extent;
    };
    for (int r = 1; r < line->GetRunCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_LE(glyphExtent(line->GetRun(r - 1)).x1, glyphExtent(line->GetRun(r)).x0 + 0.01f);
    }

    ASSERT_GT(doc.Doc()->GetUndoRedoManager()->Undo(), 0);
    EXPECT_EQ(1, block.GetParagraph(0)->GetLine(0)->GetRunCount());
    const std::vector<PdfRect> after = GlyphBoxes(*page);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(before[i].x0, after[i].x0, 0.01);
        EXPECT_NEAR(before[i].x1, after[i].x1, 0.01);
    }
    const std::string path = doc.File("undone.pdf");
    ASSERT_TRUE(doc.Save(path));
    const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", "-enc", "UTF-8", path, "-"});
    ASSERT_EQ(0, text.status) << text.output;
    EXPECT_EQ("\u05E9\u05DC\u05D5\u05DD", WithoutDirectionMarks(Trimmed(text.output)));
}
