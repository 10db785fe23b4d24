// Typing into paragraphs of real pages of several producers, as a user does: the caret a
// quarter into a line or at its end, a few letters, then many more, one keystroke at a time.
// Saved and read back by poppler, every line outside the edited paragraph is as it was, the
// typed words stand inside the paragraph and no stray one-letter lines appear; in the model the
// lines above the caret's did not move and the glyphs keep to the block's width.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FzDocTestSupport.h"
#include "TextBlockTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using namespace folvane;

namespace {

class PdfTextTypingPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

struct PageCase {
    const char* file;
    int page;        // 0-based
    bool atLineEnd;  // else a quarter into the line
    const char* what;
    bool shortText;  // a few words that fit on the line (a one-line block amid drawings)
};

std::string Collapse(const std::string& line)
{
    std::string out;
    bool space = false;
    for (char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::vector<std::string> LayoutLines(const std::string& path, int page)
{
    const std::string n = std::to_string(page + 1);
    const std::string text = fzdoctest::Run({"pdftotext", "-f", n, "-l", n, "-layout", path, "-"}).output;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        const std::string c = Collapse(row);
        if (!c.empty() && c != "\f")
            lines.push_back(c);
    }
    return lines;
}

// Lines of `before` that `after` no longer has in order (a longest common subsequence).
std::vector<size_t> LostLines(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    const size_t n = before.size(), m = after.size();
    std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            l[i][j] = before[i] == after[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    std::vector<size_t> lost;
    size_t i = 0, j = 0;
    while (i < n) {
        if (j < m && before[i] == after[j]) {
            ++i;
            ++j;
        } else if (j < m && l[i][j + 1] >= l[i + 1][j]) {
            ++j;
        } else {
            lost.push_back(i++);
        }
    }
    return lost;
}

int SingleLetterLines(const std::vector<std::string>& lines)
{
    int count = 0;
    for (const std::string& l : lines)
        count += l.size() == 1 && std::isalpha(static_cast<unsigned char>(l[0])) ? 1 : 0;
    return count;
}

std::string LineText(const PdfTextLine& line)
{
    std::string out;
    for (int r = 0; r < line.GetRunCount(); ++r) {
        const PdfPageText* run = line.GetRun(r);
        if (run->IsVirtualSpace()) {
            out += ' ';
            continue;
        }
        for (int32_t u : run->GetCodePoints(0, run->GetCharCount() - 1))
            out += u < 0x80 ? static_cast<char>(u) : '?';
    }
    return out;
}

// Origins and text of every run of a line, to see that nothing on it moved.
std::string LineShape(const PdfTextLine& line)
{
    std::ostringstream out;
    for (int r = 0; r < line.GetRunCount(); ++r) {
        const PdfPageText* run = line.GetRun(r);
        out << run->GetOrigin().x << ',' << run->GetOrigin().y << ' ';
    }
    return out.str() + LineText(line);
}

// A body paragraph: three lines or more, its second line long.
bool BodyParagraph(const PdfTextParagraph& p)
{
    if (p.GetLineCount() < 3)
        return false;
    const PdfTextLine* line = p.GetLine(1);
    const PdfRect box = line->GetBBox();
    return line->GetCharCount() > 30 && box.x1 - box.x0 > 150;
}

// The left and right edges of the glyphs of the block.
std::pair<float, float> GlyphExtent(const PdfTextBlock& block)
{
    float left = 1e9f, right = -1e9f;
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = block.GetParagraph(p);
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; r < line->GetRunCount(); ++r) {
                const PdfPageText* run = line->GetRun(r);
                for (int g = 0; !run->IsVirtualSpace() && g < run->GetCharCount(); ++g) {
                    left = std::min(left, run->GetCharBox(g).x0);
                    right = std::max(right, run->GetCharBox(g).x1);
                }
            }
        }
    }
    return {left, right};
}

} // namespace

TEST_F(PdfTextTypingPagesTest, TypedTextWrapsInsideItsParagraphAndLeavesTheRestOfThePage)
{
    const PageCase cases[] = {
        {"makeindex.pdf", 0, false, "Distiller, Type 1", false},
        {"makeindex.pdf", 0, true, "Distiller, line end", false},
        {"dvipdfmx.pdf", 4, false, "XeTeX body", false},
        {"dvipdfmx.pdf", 1, false, "XeTeX table of contents", false},
        {"luaharfbuzz.pdf", 1, true, "Skia, two columns", true},
        {"tug2003-slides.pdf", 1, true, "dvipdfmx slides", false},
        {"byrne-latex.pdf", 1, false, "LuaTeX, 1 Tf and a scaled Tm", false},
        {"texdraw.pdf", 1, false, "Ghostscript", false},
        {"etex_man.pdf", 1, true, "dvipdfm, Type 3", false},
        {"circuitikz-context.pdf", 0, true, "ConTeXt", true},
    };
    const std::string typed =
        "zq quokkas wander zealously over quiet hills while jovial foxes hum lengthy tunes beside rivers";
    // One page; a failed assertion ends only that page.
    auto typeInto = [&](const PageCase& c) {
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page + 1) + " " + c.what);
        const std::string source = fzdoctest::CorpusFile(c.file);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_NE(nullptr, doc);
        doc->InitPageList();
        PdfPage* page = doc->LoadPage(c.page);
        ASSERT_NE(nullptr, page);
        page->SetTextBlockGranularity(0);
        // The last body paragraph of its block, else (a table of contents, a table) one of two
        // lines, else one line of some length.
        auto [block, index] = texttest::FindParagraph(*page, [](const PdfTextParagraph& p) {
            const PdfTextBlock* owner = p.GetOwner();
            return BodyParagraph(p) && owner->GetParagraph(owner->GetParagraphCount() - 1) == &p;
        });
        if (!block)
            std::tie(block, index) = texttest::FindParagraph(*page, BodyParagraph);
        if (!block) {
            std::tie(block, index) = texttest::FindParagraph(
                *page, [](const PdfTextParagraph& p) { return p.GetLineCount() >= 2 && p.GetLine(1)->GetCharCount() > 10; });
        }
        if (!block) {
            std::tie(block, index) = texttest::FindParagraph(
                *page, [](const PdfTextParagraph& p) { return p.GetLine(0)->GetCharCount() > 12; });
        }
        ASSERT_NE(nullptr, block);
        const PdfTextParagraph* paragraph = block->GetParagraph(index);
        const int caretLine = std::min(1, paragraph->GetLineCount() - 1);
        const PdfRect lineBox = paragraph->GetLine(caretLine)->GetBBox();
        std::vector<std::string> above;
        for (int p = 0; p <= index; ++p) {
            const PdfTextParagraph* each = block->GetParagraph(p);
            for (int l = 0; l < (p == index ? caretLine : each->GetLineCount()); ++l)
                above.push_back(LineShape(*each->GetLine(l)));
        }
        const std::pair<float, float> extent = GlyphExtent(*block);

        PdfTextCursor& cursor = page->GetTextCursor();
        const float x = c.atLineEnd ? lineBox.x1 - 0.1f : lineBox.x0 + 0.25f * (lineBox.x1 - lineBox.x0);
        block->SetFocusAtPos(cursor, PdfPoint{x, 0.5f * (lineBox.y0 + lineBox.y1)});
        ASSERT_EQ(index, cursor.caret.paragraph);
        ASSERT_EQ(caretLine, cursor.caret.line);
        for (char ch : std::string(c.shortText ? " zq quokkas" : typed.c_str()))
            ASSERT_EQ(1, block->AddChar(cursor, static_cast<uint32_t>(ch))) << ch;

        // Nothing above the caret's line moved.
        std::vector<std::string> aboveAfter;
        for (int p = 0; p <= index; ++p) {
            const PdfTextParagraph* each = block->GetParagraph(p);
            for (int l = 0; l < (p == index ? caretLine : each->GetLineCount()); ++l)
                aboveAfter.push_back(LineShape(*each->GetLine(l)));
        }
        EXPECT_EQ(above, aboveAfter);
        // The typed text wraps inside the glyphs' old extent.
        const std::pair<float, float> now = GlyphExtent(*block);
        EXPECT_GE(now.first, extent.first - 0.5f);
        EXPECT_LE(now.second, std::max(extent.second, static_cast<float>(page->GetPageSize().width)) + 0.5f);
        if (paragraph->GetLineCount() > 2)
            EXPECT_LE(now.second, extent.second + 0.5f);
        const PdfRect crop = page->GetCropRect();
        EXPECT_TRUE(block->GetBBox().y0 >= crop.y0 - 1 || block->IsOverflowing());

        const std::string path = dir.File("typed.pdf");
        ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        const std::vector<std::string> before = LayoutLines(source, c.page);
        const std::vector<std::string> after = LayoutLines(path, c.page);
        std::string joined;
        for (const std::string& l : after)
            joined += l + "\n";
        for (const char* word : {"quokkas", "zealously", "jovial", "lengthy", "rivers"})
            if (!c.shortText || std::string(word) == "quokkas")
                EXPECT_NE(std::string::npos, joined.find(word)) << word << "\n" << joined;
        // Only the edited paragraph's lines changed: the lost lines are one run of lines.
        const std::vector<size_t> lost = LostLines(before, after);
        ASSERT_FALSE(lost.empty());
        EXPECT_LE(lost.back() - lost.front() + 1, static_cast<size_t>(paragraph->GetLineCount()) + 1)
            << "lost lines " << lost.front() << ".." << lost.back() << "\n" << joined;
        EXPECT_LE(static_cast<int>(lost.size()), paragraph->GetLineCount());
        EXPECT_EQ(SingleLetterLines(before), SingleLetterLines(after)) << joined;
    };
    for (const PageCase& c : cases)
        typeInto(c);
}
