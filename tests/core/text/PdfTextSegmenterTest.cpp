// Segmentation of a page's text into blocks: the modes, writing direction, separator paths,
// line groups, paragraphs, blocks of paragraphs, rows, object ranges, and the work bound on
// pages of many objects. Pages are hand-made in the shapes real files have: plain Tf sizes,
// TeX's 1 Tf under a scaled text matrix, and a page turned by /Rotate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "decoration/PdfWatermarkManager.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSegmenter.h"
#include "text/PdfTextSeparator.h"
#include "text/TextBlockTestSupport.h"

using folvane::PdfPage;
using folvane::PdfPageText;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using folvane::PdfTextSegmenter;
using folvane::PdfTextSeparator;

namespace {

using Strings = std::vector<std::string>;
using OwnedBlocks = std::vector<std::unique_ptr<PdfTextBlock>>;

const char* const kBoxes = "/MediaBox [0 0 612 792]";
// Turned a quarter clockwise: rotated space is 792 wide and 612 high, (x, y) there is PDF
// (612 - y, x).
const char* const kTurnedBoxes = "/MediaBox [0 0 612 792] /Rotate 90";

// Helvetica's x: 500 units wide, ink from the baseline to 524 units.
constexpr float kXWidth = 0.5f;
constexpr float kXHeight = 0.524f;

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// How a test page sets its words: Tf sizes under Td, TeX's 1 Tf under a scaled Tm, or a turned
// page whose text matrix turns the text back upright.
enum class Style { kPlain, kTeX, kTurnedPage };

const char* StyleName(Style style)
{
    switch (style) {
    case Style::kPlain:
        return "plain";
    case Style::kTeX:
        return "TeX";
    case Style::kTurnedPage:
        return "turned page";
    }
    return "";
}

const char* BoxesOf(Style style)
{
    return style == Style::kTurnedPage ? kTurnedBoxes : kBoxes;
}

// A word of Helvetica whose baseline starts at (x, y) of rotated page space, shown at `size`
// and turned by `degrees` (counter-clockwise) about its origin.
std::string Word(Style style, double x, double y, const std::string& text, double size = 10, double degrees = 0)
{
    const double r = degrees * M_PI / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const std::string shown = " (" + text + ") Tj ET\n";
    switch (style) {
    case Style::kPlain:
        if (degrees == 0)
            return "BT /F1 " + Num(size) + " Tf " + Num(x) + " " + Num(y) + " Td" + shown;
        return "BT /F1 " + Num(size) + " Tf " + Num(c) + " " + Num(s) + " " + Num(-s) + " " + Num(c) + " " + Num(x) +
               " " + Num(y) + " Tm" + shown;
    case Style::kTeX:
        return "BT /F1 1 Tf " + Num(size * c) + " " + Num(size * s) + " " + Num(-size * s) + " " + Num(size * c) + " " +
               Num(x) + " " + Num(y) + " Tm" + shown;
    case Style::kTurnedPage:
        // The turn by `degrees`, then a quarter turn back against the page's rotation.
        return "BT /F1 " + Num(size) + " Tf " + Num(-s) + " " + Num(c) + " " + Num(-c) + " " + Num(-s) + " " +
               Num(612 - y) + " " + Num(x) + " Tm" + shown;
    }
    return "";
}

std::string Word(double x, double y, const std::string& text, double size = 10)
{
    return Word(Style::kPlain, x, y, text, size);
}

std::string Xs(int count)
{
    return std::string(static_cast<size_t>(count), 'x');
}

std::string FormXObject(const std::string& content)
{
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Length " +
           std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// A one-page document: Helvetica as /F1, a vertical Type0 font over it as /F2, extra objects
// from 7 on. The page builds its own blocks at `granularity` when it loads.
class SegPage {
public:
    explicit SegPage(const std::string& content, const std::string& boxes = kBoxes,
                     const std::vector<std::string>& extra = {}, const std::string& xobjects = "",
                     int granularity = 3)
    {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R " + boxes + " /Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R >> " +
                xobjects + " >> >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-V /DescendantFonts [<< /Type /Font "
            "/Subtype /CIDFontType0 /BaseFont /Helvetica /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
            "/Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 >> >>] >>",
        };
        objects.insert(objects.end(), extra.begin(), extra.end());
        const std::string path = m_dir.File("segment.pdf");
        fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
        m_doc.reset(folvane::PdfDocument::OpenFile(path));
        if (m_doc) {
            m_doc->InitPageList();
            m_doc->SetTextBlockGranularity(granularity);
            m_page = m_doc->LoadPage(0);
        }
    }

    PdfPage* Page() const { return m_page; }

    // The ids of the page's own text objects, in content order.
    std::vector<int32_t> TextIds() const
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < m_page->GetObjectCount(); ++i) {
            if (m_page->GetObject(i)->AsText())
                ids.push_back(m_page->GetObject(i)->GetId());
        }
        return ids;
    }

private:
    fzdoctest::TempDir m_dir;
    std::unique_ptr<folvane::PdfDocument> m_doc;
    PdfPage* m_page = nullptr;
};

OwnedBlocks Own(std::vector<PdfTextBlock*> blocks)
{
    OwnedBlocks owned;
    for (PdfTextBlock* block : blocks)
        owned.emplace_back(block);
    return owned;
}

OwnedBlocks Segment(PdfPage* page, int mode)
{
    // As the page's own: the document's decorations tell which forms are watermarks.
    PdfTextSegmenter segmenter(page, page->GetDocument() ? page->GetDocument()->GetWatermarkManager() : nullptr);
    return Own(segmenter.Segment(mode));
}

std::string RunText(const PdfPageText& run)
{
    if (run.IsVirtualSpace())
        return "_";
    std::vector<uint32_t> text;
    for (int32_t u : run.GetCodePoints(0, run.GetCharCount() - 1))
        text.push_back(static_cast<uint32_t>(u));
    return (run.IsVertical() ? "^" : "") + texttest::Utf8(text);
}

// Runs joined by ' ' (a gap space shows as '_', a vertical run starts with '^'), lines by " / ",
// paragraphs by " | ".
std::string Layout(const PdfTextBlock& block)
{
    std::string out;
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const folvane::PdfTextParagraph* paragraph = block.GetParagraph(p);
        if (p > 0)
            out += " | ";
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const folvane::PdfTextLine* line = paragraph->GetLine(l);
            if (l > 0)
                out += " / ";
            for (int r = 0; r < line->GetRunCount(); ++r)
                out += (r ? " " : "") + RunText(*line->GetRun(r));
        }
    }
    return out;
}

template <typename BlockList>
Strings Layouts(const BlockList& blocks)
{
    Strings out;
    for (const auto& block : blocks)
        out.push_back(Layout(*block));
    return out;
}

template <typename BlockList>
std::vector<const PdfPageText*> AllRuns(const BlockList& blocks)
{
    std::vector<const PdfPageText*> runs;
    for (const auto& block : blocks) {
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            const folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const folvane::PdfTextLine* line = paragraph->GetLine(l);
                for (int r = 0; r < line->GetRunCount(); ++r)
                    runs.push_back(line->GetRun(r));
            }
        }
    }
    return runs;
}

// Every text object stands in exactly one run of exactly one block, and there are `count`.
template <typename BlockList>
::testing::AssertionResult EachObjectOnce(const BlockList& blocks, size_t count)
{
    std::vector<const folvane::PdfTextObject*> objects;
    for (const PdfPageText* run : AllRuns(blocks)) {
        if (run->IsVirtualSpace())
            continue;
        if (!run->GetTextObject())
            return ::testing::AssertionFailure() << "a run without a text object";
        objects.push_back(run->GetTextObject());
    }
    std::sort(objects.begin(), objects.end());
    if (std::adjacent_find(objects.begin(), objects.end()) != objects.end())
        return ::testing::AssertionFailure() << "a text object stands in two runs";
    if (objects.size() != count)
        return ::testing::AssertionFailure() << objects.size() << " text objects in blocks, expected " << count;
    return ::testing::AssertionSuccess();
}

bool IsEmptyRect(const PdfRect& r)
{
    return r.x0 == r.x1 || r.y0 == r.y1;
}

int LineCount(const PdfTextBlock& block)
{
    int lines = 0;
    for (int p = 0; p < block.GetParagraphCount(); ++p)
        lines += block.GetParagraph(p)->GetLineCount();
    return lines;
}

} // namespace

// ---- Modes ----

// Three words on two lines of the page (the third line a paragraph of its own under them), a
// form drawn first, and what must give nothing: a watermark form, clip-only text and blanks.
TEST(PdfTextSegmenterTest, EachModeGroupsThePageAndItsFormAndSkipsWhatIsNotShown)
{
    const std::string content = "/Fx0 Do\n" + Word(100, 700, "Alpha") + Word(140, 700, "Beta") +
                                Word(100, 686, "Gappy") + Word(100, 660, "Omega") +
                                "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC /Fx1 Do EMC\n"
                                "BT 7 Tr /F1 10 Tf 100 500 Td (Hidden) Tj ET\n"
                                "BT /F1 10 Tf 100 450 Td (   ) Tj ET\n";
    SegPage doc(content, kBoxes, {FormXObject(Word(100, 300, "Delta")), FormXObject(Word(300, 400, "Mark"))},
                "/XObject << /Fx0 7 0 R /Fx1 8 0 R >>");
    ASSERT_NE(nullptr, doc.Page());

    const Strings grouped = {"Alpha _ Beta / Gappy | Omega", "Delta"};
    struct Case {
        int mode;
        Strings layouts;
    };
    const Case cases[] = {
        {3, {"Alpha", "Beta", "Gappy", "Omega", "Delta"}},
        {2, {"Alpha _ Beta", "Gappy", "Omega", "Delta"}},
        {1, {"Alpha _ Beta / Gappy", "Omega", "Delta"}},
        {0, grouped},
        {9, grouped},
        // Rows: no gap spaces.
        {4, {"Alpha Beta | Gappy | Omega", "Delta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        const OwnedBlocks blocks = Segment(doc.Page(), c.mode);
        EXPECT_EQ(c.layouts, Layouts(blocks));
        EXPECT_TRUE(EachObjectOnce(blocks, 5));
        for (const auto& block : blocks) {
            SCOPED_TRACE(Layout(*block));
            // Only blocks of several lines keep a frame to wrap in, and only outside modes 2 to 4.
            const bool framed = c.mode != 2 && c.mode != 3 && c.mode != 4 && LineCount(*block) >= 2;
            EXPECT_EQ(framed, !IsEmptyRect(block->GetFixedRect()));
            if (framed)
                pagetest::ExpectRect(block->GetRect(), block->GetFixedRect());
        }
    }

    // The page builds the same at its document's granularity; 4 goes to the source blocks.
    for (const Case& c : cases) {
        SCOPED_TRACE("page granularity " + std::to_string(c.mode));
        doc.Page()->SetTextBlockGranularity(c.mode);
        const bool rows = c.mode == 4;
        EXPECT_EQ(c.layouts, Layouts(rows ? doc.Page()->GetSourceTextBlocks() : doc.Page()->GetTextBlocks()));
        EXPECT_EQ(rows, doc.Page()->GetTextBlocks().empty());
    }
}

TEST(PdfTextSegmenterTest, PagesWithoutShownTextGiveNoBlocksInAnyMode)
{
    const std::string watermark = FormXObject(Word(300, 400, "Mark"));
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"clip-only text", "BT 7 Tr /F1 10 Tf 100 500 Td (Hidden) Tj ET\n"},
        {"blanks", "BT /F1 10 Tf 100 450 Td (    ) Tj ET\nBT /F1 1 Tf 10 0 0 10 100 400 Tm ( ) Tj ET\n"},
        {"a watermark form", "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC /Fx1 Do EMC\n"},
        {"no content", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegPage doc(c.content, kBoxes, {watermark}, "/XObject << /Fx1 7 0 R >>");
        ASSERT_NE(nullptr, doc.Page());
        for (int mode : {0, 1, 2, 3, 4, 9}) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            EXPECT_TRUE(Segment(doc.Page(), mode).empty());
        }
    }
}

// ---- Direction and separators ----

TEST(PdfTextSegmenterTest, RunsTurnedApartByMoreThanAboutTwoDegreesNeverShareALineOrBlock)
{
    struct Case {
        double degrees;
        bool together;
    };
    const Case cases[] = {{0, true}, {2, true}, {-2, true}, {3, false}, {-3, false}, {90, false}};
    for (Style style : {Style::kPlain, Style::kTeX, Style::kTurnedPage}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ", turned by " + Num(c.degrees));
            SegPage doc(Word(style, 100, 500, Xs(4)) + Word(style, 125, 500, Xs(4), 10, c.degrees), BoxesOf(style));
            ASSERT_NE(nullptr, doc.Page());
            const size_t expected = c.together ? 1 : 2;
            EXPECT_EQ(expected, Segment(doc.Page(), 2).size());
            EXPECT_EQ(expected, Segment(doc.Page(), 0).size());
        }
    }
    // A line under another, turned clockwise: its top stays `gap` under the upper line's bottom.
    // At 2 below it continues the paragraph, at 8 it is a paragraph of the same block.
    struct Stacked {
        double degrees;
        double gap;
        int mode;
        size_t blocks;
    };
    const Stacked stacked[] = {{-2, 2, 1, 1}, {-3, 2, 1, 2}, {-2, 8, 0, 1}, {-3, 8, 0, 2}};
    for (Style style : {Style::kPlain, Style::kTeX, Style::kTurnedPage}) {
        for (const Stacked& c : stacked) {
            SCOPED_TRACE(std::string(StyleName(style)) + ", lower line turned by " + Num(c.degrees) + ", gap " +
                         Num(c.gap) + ", mode " + std::to_string(c.mode));
            const double lower = 500 - c.gap - 10 * kXHeight * std::cos(c.degrees * M_PI / 180);
            SegPage doc(Word(style, 100, 500, Xs(8)) + Word(style, 100, lower, Xs(8), 10, c.degrees), BoxesOf(style));
            ASSERT_NE(nullptr, doc.Page());
            EXPECT_EQ(c.blocks, Segment(doc.Page(), c.mode).size());
        }
    }
}

// Two words with a gap of 5 (x 120 to 125, y 500 to 505.24) and a path near them, on an upright
// page and on one turned by /Rotate 90, where the words and the rules run down the view.
TEST(PdfTextSegmenterTest, OnlyStraightVisibleRulesAcrossTheGapKeepWordsApart)
{
    struct Case {
        const char* name;
        const char* path;
        size_t lines;
    };
    const Case cases[] = {
        {"no path", "", 1},
        {"stroked vertical line in the gap", "122.5 495 m 122.5 512 l S", 2},
        {"stroked horizontal line in the gap", "121 502 m 124 502 l S", 1},
        {"stroked frame around both words", "95 490 55 25 re S", 1},
        // Round joins: a mitred stroke's box reaches ten line widths out and would enclose the gap.
        {"stroked frame around the right word", "q 1 j 123 495 25 15 re S Q", 2},
        {"filled bar 1.5 wide in the gap", "121.75 495 1.5 17 re f", 2},
        {"filled bar 3 wide in the gap", "121 495 3 17 re f", 1},
        {"curve across the gap", "122.5 495 m 124 500 121 507 122.5 512 c S", 1},
        {"vertical line clipped out of view", "q 300 300 10 10 re W n 122.5 495 m 122.5 512 l S Q", 1},
        {"vertical line beside the words", "160 495 m 160 512 l S", 1},
    };
    for (const char* boxes : {kBoxes, kTurnedBoxes}) {
        for (Style style : {Style::kPlain, Style::kTeX}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(boxes) + ", " + StyleName(style) + ": " + c.name);
                SegPage doc(Word(style, 100, 500, Xs(4)) + c.path + "\n" + Word(style, 125, 500, Xs(4)), boxes);
                ASSERT_NE(nullptr, doc.Page());
                EXPECT_EQ(c.lines, Segment(doc.Page(), 2).size());
                // Words kept apart by a rule stay apart as paragraphs and blocks too.
                EXPECT_EQ(c.lines, Segment(doc.Page(), 0).size());
            }
        }
    }
}

// On a turned page, a paragraph set upright in PDF space (down the view) and one turned back
// (across it) are each grouped along their own text, in the order of the content, and each
// block reports its place on the page in rotated space; so are lines set sideways on an
// upright page.
TEST(PdfTextSegmenterTest, OnATurnedPageEachDirectionOfTextIsGroupedAlongItself)
{
    std::string content;
    for (int i = 0; i < 3; ++i)
        content += Word(Style::kPlain, 100, 700 - 7 * i, Xs(20));
    for (int i = 0; i < 3; ++i)
        content += Word(Style::kTurnedPage, 100, 300 - 7 * i, std::string(20, 'o'));
    SegPage doc(content, kTurnedBoxes);
    ASSERT_NE(nullptr, doc.Page());
    const OwnedBlocks blocks = Segment(doc.Page(), 0);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ((Strings{Xs(20) + " / " + Xs(20) + " / " + Xs(20),
                       std::string(20, 'o') + " / " + std::string(20, 'o') + " / " + std::string(20, 'o')}),
              Layouts(blocks));
    // Down the view: taller than wide there; across it: wider than tall.
    const PdfRect down = blocks[0]->ToRotated(blocks[0]->GetRect());
    const PdfRect across = blocks[1]->ToRotated(blocks[1]->GetRect());
    EXPECT_GT(down.y1 - down.y0, down.x1 - down.x0);
    EXPECT_GT(across.x1 - across.x0, across.y1 - across.y0);
    // Rotated (x, y) is PDF (612 - y, x): the first paragraph starts at PDF x 100, so at the top.
    EXPECT_NEAR(612 - 100, down.y1, 1);
    EXPECT_NEAR(100, across.x0, 1);
    EXPECT_EQ(-1, blocks[1]->GetFrame());
    EXPECT_NE(-1, blocks[0]->GetFrame());

    // Vertical writing upright in PDF space stands in the same frame as the text beside it.
    SegPage vertical(Word(Style::kPlain, 100, 700, Xs(20)) + "BT /F2 10 Tf 300 500 Td <00240025> Tj ET\n", kTurnedBoxes);
    ASSERT_NE(nullptr, vertical.Page());
    const OwnedBlocks both = Segment(vertical.Page(), 2);
    ASSERT_EQ(2u, both.size());
    EXPECT_EQ(both[0]->GetFrame(), both[1]->GetFrame());
    EXPECT_NE(-1, both[1]->GetFrame());

    // An upright page whose writer put the turn into the content (Ghostscript's copy of a turned
    // page): lines that run up the view are grouped along themselves as well, apart from the
    // line across it.
    std::string sideways = Word(Style::kPlain, 100, 700, Xs(20));
    for (int i = 0; i < 3; ++i)
        sideways += Word(Style::kPlain, 300 + 7 * i, 300, std::string(20, 'o'), 10, 90);
    SegPage upright(sideways, kBoxes);
    ASSERT_NE(nullptr, upright.Page());
    const OwnedBlocks up = Segment(upright.Page(), 0);
    ASSERT_EQ(2u, up.size());
    EXPECT_EQ((Strings{Xs(20), std::string(20, 'o') + " / " + std::string(20, 'o') + " / " + std::string(20, 'o')}),
              Layouts(up));
    EXPECT_EQ(-1, up[0]->GetFrame());
    EXPECT_NE(-1, up[1]->GetFrame());
    const PdfRect tall = up[1]->ToRotated(up[1]->GetRect());
    EXPECT_GT(tall.y1 - tall.y0, tall.x1 - tall.x0);
}

TEST(PdfTextSegmenterTest, SeparatorBetweenRectangles)
{
    const PdfRect left{100, 700, 120, 710};
    const PdfRect right{125, 700, 145, 710};
    const PdfRect upper{100, 720, 140, 730};
    const PdfRect lower{100, 700, 140, 710};
    struct Case {
        const char* name;
        PdfTextSeparator separator;
        bool sideBySide;
        PdfRect a;
        PdfRect b;
        bool found;
    };
    const Case cases[] = {
        // Side by side: the gap is {120, 700, 125, 710}.
        {"vertical rule in the gap", {{122, 695, 123, 715}, false, true}, true, left, right, true},
        {"vertical rule, rectangles swapped", {{122, 695, 123, 715}, false, true}, true, right, left, true},
        {"vertical rule asked one above the other", {{122, 695, 123, 715}, false, true}, false, left, right, false},
        {"horizontal rule in the gap", {{121, 704, 124, 705}, true, false}, true, left, right, false},
        {"both flags", {{122, 704, 123, 705}, true, true}, true, left, right, false},
        {"box strictly around the gap", {{95, 690, 150, 720}, false, false}, true, left, right, false},
        {"box sharing the gap's left edge", {{120, 690, 150, 720}, false, false}, true, left, right, true},
        {"box inside the gap", {{121, 701, 124, 709}, false, false}, true, left, right, true},
        {"vertical rule touching the gap's edge only", {{125, 695, 126, 715}, false, true}, true, left, right, false},
        {"vertical rule beside the gap", {{130, 695, 131, 715}, false, true}, true, left, right, false},
        // One above the other: the gap is {100, 710, 140, 720}.
        {"horizontal rule between", {{90, 714, 150, 715}, true, false}, false, upper, lower, true},
        {"horizontal rule, rectangles swapped", {{90, 714, 150, 715}, true, false}, false, lower, upper, true},
        {"horizontal rule asked side by side", {{90, 714, 150, 715}, true, false}, true, upper, lower, false},
        {"vertical rule between", {{119, 705, 121, 725}, false, true}, false, upper, lower, false},
        {"box between", {{110, 712, 130, 718}, false, false}, false, upper, lower, true},
        {"box strictly around", {{90, 690, 150, 740}, false, false}, false, upper, lower, false},
        // No gap at all.
        {"touching side by side", {{0, 0, 1000, 1000}, false, false}, true, left, PdfRect{120, 700, 140, 710}, false},
        {"overlapping", {{0, 0, 1000, 1000}, false, false}, true, left, PdfRect{110, 705, 140, 715}, false},
        {"overlapping, one above the other", {{0, 0, 1000, 1000}, false, false}, false, left,
         PdfRect{110, 705, 140, 715}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, PdfTextSegmenter::HasSeparatorBetween({c.separator}, c.sideBySide, c.a, c.b));
    }
    // Any separator that counts is enough; none gives none.
    const PdfTextSeparator rule{{122, 695, 123, 715}, false, true};
    const PdfTextSeparator frame{{95, 690, 150, 720}, false, false};
    EXPECT_TRUE(PdfTextSegmenter::HasSeparatorBetween({frame, rule}, true, left, right));
    EXPECT_FALSE(PdfTextSegmenter::HasSeparatorBetween({}, true, left, right));
}

// ---- Lines ----

// "xxxx" from x 100 to 120 on baseline 500, then a second word `gap` to the right, its
// baseline `rise` higher, at `size`.
TEST(PdfTextSegmenterTest, RunsJoinALineWithinTheirScale)
{
    struct Case {
        const char* name;
        double rise;
        double size;
        double gap;
        size_t lines;
    };
    const Case cases[] = {
        {"same baseline, gap 14.9 (1.5 scale is 15)", 0, 10, 14.9, 1},
        {"same baseline, gap 15.1", 0, 10, 15.1, 2},
        {"same baseline, touching", 0, 10, 0, 1},
        {"baseline 6 up (over half the scale), gap 9.9", 6, 10, 9.9, 1},
        {"baseline 6 up, gap 10.1", 6, 10, 10.1, 2},
        {"size 5 raised 4.5 (another baseline), gap 1.4 (0.3 of 5 is 1.5)", 4.5, 5, 1.4, 1},
        {"size 5 raised 4.5, gap 1.6", 4.5, 5, 1.6, 2},
        {"size 5 raised 6, clear of the first word", 6, 5, 0.5, 2},
    };
    for (Style style : {Style::kPlain, Style::kTeX, Style::kTurnedPage}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ": " + c.name);
            SegPage doc(Word(style, 100, 500, Xs(4)) + Word(style, 120 + c.gap, 500 + c.rise, Xs(4), c.size),
                        BoxesOf(style));
            ASSERT_NE(nullptr, doc.Page());
            EXPECT_EQ(c.lines, Segment(doc.Page(), 2).size());
        }
    }
}

TEST(PdfTextSegmenterTest, GapSpacesFillGapsOfOneUnitOrMore)
{
    struct Case {
        double gap;
        const char* layout;
    };
    const Case cases[] = {{0.5, "xxxx xxxx"}, {0.99, "xxxx xxxx"}, {1, "xxxx _ xxxx"}, {5, "xxxx _ xxxx"}};
    for (Style style : {Style::kPlain, Style::kTeX}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ", gap " + Num(c.gap));
            SegPage doc(Word(style, 100, 500, Xs(4)) + Word(style, 120 + c.gap, 500, Xs(4)));
            ASSERT_NE(nullptr, doc.Page());
            const OwnedBlocks blocks = Segment(doc.Page(), 2);
            ASSERT_EQ(1u, blocks.size());
            EXPECT_EQ(c.layout, Layout(*blocks[0]));
            const folvane::PdfTextLine* line = blocks[0]->GetParagraph(0)->GetLine(0);
            if (line->GetRunCount() == 3) {
                // The space covers the gap.
                const PdfRect space = line->GetRun(1)->GetBBox();
                EXPECT_NEAR(120, space.x0, 1e-3);
                EXPECT_NEAR(120 + c.gap, space.x1, 1e-3);
            }
            // Rows have no gap spaces.
            EXPECT_EQ((Strings{"xxxx xxxx"}), Layouts(Segment(doc.Page(), 4)));
        }
    }
}

// A big one-letter run first on the page, the next run on another baseline 2 units to its right
// (within 0.3 of that run's scale), overlapping it and at most half as tall.
TEST(PdfTextSegmenterTest, ALargeInitialStaysAloneOnlyAsTheHoldersFirstGroup)
{
    // "W" at 40: x 100 to 137.76, y 460 to 489.16. Lines of "xxxx" start at 139.76.
    const std::string initial = Word(100, 460, "W", 40) + Word(139.76, 480, Xs(4)) + Word(139.76, 468, Xs(4));
    {
        SCOPED_TRACE("first on the page");
        SegPage doc(initial);
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ((Strings{"W", "xxxx", "xxxx"}), Layouts(Segment(doc.Page(), 2)));
        // No block takes in the initial's paragraph.
        const OwnedBlocks blocks = Segment(doc.Page(), 0);
        EXPECT_EQ((Strings{"W", "xxxx | xxxx"}), Layouts(blocks));
        EXPECT_TRUE(EachObjectOnce(blocks, 3));
    }
    {
        SCOPED_TRACE("after other text");
        SegPage doc(Word(300, 700, "Intro") + initial);
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ((Strings{"Intro", "W _ xxxx", "xxxx"}), Layouts(Segment(doc.Page(), 2)));
        EXPECT_EQ((Strings{"Intro", "W _ xxxx | xxxx"}), Layouts(Segment(doc.Page(), 0)));
    }
}

TEST(PdfTextSegmenterTest, TextDrawnTwiceWithASmallOffsetIsOneLine)
{
    for (Style style : {Style::kPlain, Style::kTeX, Style::kTurnedPage}) {
        SCOPED_TRACE(StyleName(style));
        SegPage doc(Word(style, 100, 500, "Bold") + Word(style, 100.3, 500, "Bold"), BoxesOf(style));
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ((Strings{"Bold Bold"}), Layouts(Segment(doc.Page(), 2)));
        const OwnedBlocks blocks = Segment(doc.Page(), 0);
        EXPECT_EQ((Strings{"Bold Bold"}), Layouts(blocks));
        EXPECT_TRUE(EachObjectOnce(blocks, 2));
    }
}

// Groups come out in the order the content made them, also after pieces of one row made apart
// were merged.
TEST(PdfTextSegmenterTest, LinesComeInContentOrderAndPiecesOfARowMergeWhenTheyTouch)
{
    {
        SegPage doc(Word(100, 400, "Lower") + Word(100, 600, "Upper"));
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ((Strings{"Lower", "Upper"}), Layouts(Segment(doc.Page(), 2)));
        EXPECT_EQ((Strings{"Lower", "Upper"}), Layouts(Segment(doc.Page(), 0)));
    }
    // "xxxx" from 100 to 120 on 700, then a line far below, then a piece of the first row.
    struct Case {
        const char* name;
        double x;
        double y;
        Strings lines;
    };
    const Case cases[] = {
        {"touching", 120, 700, {"xxxx xxxx", "zzzz"}},
        {"0.05 apart", 120.05, 700, {"xxxx", "zzzz", "xxxx"}},
        {"overlapping, baselines 4.9 apart (half the scale is 5)", 118, 704.9, {"xxxx xxxx", "zzzz"}},
        {"overlapping, baselines 5.1 apart", 118, 705.1, {"xxxx", "zzzz", "xxxx"}},
    };
    for (Style style : {Style::kPlain, Style::kTeX}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ": " + c.name);
            SegPage doc(Word(style, 100, 700, Xs(4)) + Word(style, 100, 600, "zzzz") + Word(style, c.x, c.y, Xs(4)));
            ASSERT_NE(nullptr, doc.Page());
            const OwnedBlocks blocks = Segment(doc.Page(), 2);
            EXPECT_EQ(c.lines, Layouts(blocks));
            EXPECT_TRUE(EachObjectOnce(blocks, 3));
        }
    }
}

// ---- Paragraphs ----

namespace {

struct Placed {
    double x;
    double y;
    std::string text;
    double size = 10;
};

std::string Content(const std::vector<Placed>& words, Style style = Style::kPlain)
{
    std::string content;
    for (const Placed& w : words)
        content += Word(style, w.x, w.y, w.text, w.size);
    return content;
}

} // namespace

// Lines of x (height 5.24 at size 10, each character 5 wide), grouped as paragraphs (mode 1:
// one block per paragraph).
TEST(PdfTextSegmenterTest, LinesJoinAParagraphWithinTheLimitsOfItsFirstLine)
{
    const std::string x8 = Xs(8);
    // Baseline 500; a second line 2 below it has its baseline at 492.76.
    const double second = 500 - 2 - 10 * kXHeight;
    struct Case {
        const char* name;
        Placed line;
        bool joins;
    };
    const Case cases[] = {
        {"same left edge and width, 2 below", {100, second, x8}, true},
        {"indent 9.9 (2 characters are 10)", {109.9, second, x8}, true},
        {"indent 10.1", {110.1, second, x8}, false},
        {"outdent 19.9 (4 characters are 20)", {80.1, second, x8}, true},
        {"outdent 20.1", {79.9, second, x8}, false},
        {"gap 5.1 (the line height is 5.24)", {100, 500 - 5.24 - 5.1, x8}, true},
        {"gap 5.4", {100, 500 - 5.24 - 5.4, x8}, false},
        {"smaller line at 6.8 (1.5 times its height is over 5.24)", {100, 500 - 2 - 6.8 * kXHeight, x8, 6.8}, true},
        {"smaller line at 6.5", {100, 500 - 2 - 6.5 * kXHeight, x8, 6.5}, false},
        {"twice as wide", {100, second, Xs(16)}, true},
        {"more than twice as wide", {100, second, Xs(17)}, false},
    };
    for (Style style : {Style::kPlain, Style::kTeX}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ": " + c.name);
            SegPage doc(Content({{100, 500, x8}, c.line}, style));
            ASSERT_NE(nullptr, doc.Page());
            const OwnedBlocks blocks = Segment(doc.Page(), 1);
            if (c.joins) {
                EXPECT_EQ((Strings{x8 + " / " + c.line.text}), Layouts(blocks));
            } else {
                EXPECT_EQ((Strings{x8, c.line.text}), Layouts(blocks));
            }
        }
    }
    // The paragraph keeps the gap between its lines.
    SegPage doc(Content({{100, 500, x8}, {100, second, x8}}));
    ASSERT_NE(nullptr, doc.Page());
    const OwnedBlocks blocks = Segment(doc.Page(), 1);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_NEAR(2, blocks[0]->GetParagraph(0)->lineGap, 1e-3);
}

// Two lines of x 8 apart (baselines 500 and 492, gap 2.76); then a third line.
TEST(PdfTextSegmenterTest, LongerParagraphsTakeLinesWithinTheirIndentAndSpacing)
{
    const std::string x8 = Xs(8);
    const double third = 484;
    struct Case {
        const char* name;
        Placed line;
        bool joins;
    };
    const Case cases[] = {
        {"capital, indent 7.4 (1.5 characters are 7.5)", {107.4, third, "X" + Xs(7)}, true},
        {"capital, indent 7.6", {107.6, third, "X" + Xs(7)}, false},
        {"small letter, indent 7.6", {107.6, third, x8}, true},
        {"small letter, indent 8.9 (1.8 characters are 9)", {108.9, third, x8}, true},
        {"small letter, indent 9.1", {109.1, third, x8}, false},
        {"digit, indent 8.9", {108.9, third, "1" + Xs(7)}, true},
        {"outdent 12.4 (2.5 characters are 12.5)", {87.6, third, x8}, true},
        {"outdent 12.6", {87.4, third, x8}, false},
        // The gap changes with the step: only the step's quarter (2) decides.
        {"baseline step 1.9 longer", {100, third - 1.9, x8}, true},
        {"baseline step 2.1 longer", {100, third - 2.1, x8}, false},
        {"baseline step 1.9 shorter", {100, third + 1.9, x8}, true},
    };
    for (Style style : {Style::kPlain, Style::kTeX}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ": " + c.name);
            SegPage doc(Content({{100, 500, x8}, {100, 492, x8}, c.line}, style));
            ASSERT_NE(nullptr, doc.Page());
            const OwnedBlocks blocks = Segment(doc.Page(), 1);
            if (c.joins) {
                EXPECT_EQ((Strings{x8 + " / " + x8 + " / " + c.line.text}), Layouts(blocks));
            } else {
                EXPECT_EQ((Strings{x8 + " / " + x8, c.line.text}), Layouts(blocks));
            }
        }
    }
}

// ---- Blocks of paragraphs ----

// Two one-line paragraphs of 16 x (80 wide, 5.24 high: twice the height is 10.48, four times
// 20.96): the upper on baseline 500 at x 100, the lower `gap` below at `x`.
TEST(PdfTextSegmenterTest, ParagraphsJoinTheBlockAboveWithinTwiceAndFourTimesTheirHeight)
{
    const std::string x16 = Xs(16);
    struct Case {
        const char* name;
        double gap;
        double x;
        std::string text;
        bool joins;
        float upperIndent;
        float lowerIndent;
    };
    const Case cases[] = {
        {"gap 10.3", 10.3, 100, x16, true, 0, 0},
        {"gap 10.7", 10.7, 100, x16, false, 0, 0},
        {"gap 7, indent 20.8", 7, 120.8, x16, true, 0, 20.8f},
        {"gap 7, indent 21.1", 7, 121.1, x16, false, 0, 0},
        {"gap 7, outdent 20.8", 7, 79.2, x16, true, 20.8f, 0},
        {"gap 7, outdent 21.1", 7, 78.9, x16, false, 0, 0},
        // Within one line height the right edges may line up instead.
        {"gap 4, indent 30, right edges aligned", 4, 130, Xs(10), true, 0, 30},
        {"gap 7, indent 30, right edges aligned", 7, 130, Xs(10), false, 0, 0},
        {"gap 4, indent 30, right edges 30 apart", 4, 130, x16, false, 0, 0},
    };
    for (Style style : {Style::kPlain, Style::kTeX}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StyleName(style)) + ": " + c.name);
            SegPage doc(Content({{100, 500, x16}, {c.x, 500 - c.gap - 10 * kXHeight, c.text}}, style));
            ASSERT_NE(nullptr, doc.Page());
            const OwnedBlocks blocks = Segment(doc.Page(), 0);
            if (!c.joins) {
                ASSERT_EQ((Strings{x16, c.text}), Layouts(blocks));
                // Single-line blocks keep no frame.
                EXPECT_TRUE(IsEmptyRect(blocks[0]->GetFixedRect()));
                EXPECT_TRUE(IsEmptyRect(blocks[1]->GetFixedRect()));
                EXPECT_EQ(0, blocks[0]->GetParagraph(0)->indent);
                EXPECT_EQ(0, blocks[1]->GetParagraph(0)->indent);
                continue;
            }
            ASSERT_EQ((Strings{x16 + " | " + c.text}), Layouts(blocks));
            const PdfTextBlock& block = *blocks[0];
            pagetest::ExpectRect(block.GetRect(), block.GetFixedRect());
            EXPECT_NEAR(c.upperIndent, block.GetParagraph(0)->indent, 1e-3);
            EXPECT_NEAR(c.lowerIndent, block.GetParagraph(1)->indent, 1e-3);
            EXPECT_NEAR(c.gap, block.GetParagraph(1)->paragraphGap, 1e-3);
        }
    }
}

TEST(PdfTextSegmenterTest, AHorizontalRuleBetweenParagraphsKeepsThemInTwoBlocks)
{
    const std::string x16 = Xs(16);
    // Upper bottom at 500, lower top at 492.
    const std::string words = Content({{100, 500, x16}, {100, 492 - 10 * kXHeight, x16}});
    struct Case {
        const char* name;
        const char* path;
        size_t blocks;
    };
    const Case cases[] = {
        {"no rule", "", 1},
        {"horizontal rule between", "90 496 m 190 496 l S", 2},
        {"thin filled bar between", "90 495.5 100 1 re f", 2},
        {"vertical rule between", "150 493 m 150 499 l S", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegPage doc(words + c.path + "\n");
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ(c.blocks, Segment(doc.Page(), 0).size());
    }
}

// A heading across two columns; under it a paragraph in each column, on shared baselines. The
// right column rising above the left paragraph's last line keeps the left one out of the
// heading's block; a right column starting lower does not.
TEST(PdfTextSegmenterTest, AHeadingOverTwoColumnsTakesTheLeftColumnOnlyWhenTheRightDoesNotRiseBesideIt)
{
    const std::string heading = Xs(38);
    const std::string column = Xs(28);
    // Heading at 16: x 100 to 404, y 700 to 708.38. Columns at 10: x 100 to 240 and 260 to 400,
    // lines 2 apart.
    const double step = 2 + 10 * kXHeight;
    const std::string top = Word(100, 700, heading, 16) + Word(100, 688, column) + Word(100, 688 - step, column) +
                            Word(100, 688 - 2 * step, column);
    const std::string left = column + " / " + column + " / " + column;
    {
        SCOPED_TRACE("right column beside the left");
        SegPage doc(top + Word(260, 688, column) + Word(260, 688 - step, column) + Word(260, 688 - 2 * step, column));
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ((Strings{heading, left, left}), Layouts(Segment(doc.Page(), 0)));
    }
    {
        // Its first line reaches into the united rectangle but not above the left's last line.
        SCOPED_TRACE("right column starting below the top of the left's last line");
        const double below = 688 - 2 * step - 2.76;
        SegPage doc(top + Word(260, below, column) + Word(260, below - step, column));
        ASSERT_NE(nullptr, doc.Page());
        const OwnedBlocks blocks = Segment(doc.Page(), 0);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(0u, Layout(*blocks[0]).find(heading + " | " + left));
        EXPECT_TRUE(EachObjectOnce(blocks, 6));
    }
}

// A form's two paragraphs would make one block; a block of the page lying in their united
// rectangle keeps them apart.
TEST(PdfTextSegmenterTest, BlocksOfEarlierHoldersKeepALaterHoldersParagraphsApart)
{
    const std::string x16 = Xs(16);
    // Form lines: x 100 to 180, y 500 to 505.24 and 486.76 to 492.
    const std::string form = FormXObject(Word(100, 500, x16) + Word(100, 492 - 10 * kXHeight, x16));
    struct Case {
        const char* name;
        std::string page;
        Strings layouts;
    };
    const Case cases[] = {
        {"page word far away", Word(400, 300, "far", 2), {"far", x16 + " | " + x16}},
        {"page word between the form's lines", Word(150, 494, "in", 2), {"in", x16, x16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegPage doc("/Fx0 Do\n" + c.page, kBoxes, {form}, "/XObject << /Fx0 7 0 R >>");
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ(c.layouts, Layouts(Segment(doc.Page(), 0)));
    }
}

// ---- Rows ----

TEST(PdfTextSegmenterTest, RowsHoldTheRunsOfEveryColumnOnABaselineOrderedByX)
{
    const std::string leftColumn = Word(100, 700, "L1") + Word(100, 688, "L2") + Word(100, 676, "L3");
    const std::string rightColumn = Word(300, 700, "R1") + Word(300, 688, "R2") + Word(300, 676, "R3");
    for (const std::string& content : {leftColumn + rightColumn, rightColumn + leftColumn}) {
        SegPage doc(content);
        ASSERT_NE(nullptr, doc.Page());
        const OwnedBlocks blocks = Segment(doc.Page(), 4);
        EXPECT_EQ((Strings{"L1 R1 | L2 R2 | L3 R3"}), Layouts(blocks));
        ASSERT_EQ(1u, blocks.size());
        // Rows carry no frame and no indent.
        EXPECT_TRUE(IsEmptyRect(blocks[0]->GetFixedRect()));
        for (int p = 0; p < blocks[0]->GetParagraphCount(); ++p)
            EXPECT_EQ(0, blocks[0]->GetParagraph(p)->indent);
    }
}

// "xxxx" on baseline 500 (x 100 to 120), then "pppp", reaching lower and higher than it.
TEST(PdfTextSegmenterTest, ARunOffTheRowsBaselineAndFarFromItsEndsStartsARow)
{
    struct Case {
        const char* name;
        double x;
        double y;
        Strings layouts;
    };
    const Case cases[] = {
        {"far right, baseline 0.9 higher (a fifth of the height is 1.05)", 300, 500.9, {"xxxx pppp"}},
        {"far right, baseline 1.5 higher", 300, 501.5, {"pppp | xxxx"}},
        {"next to the row's end, baseline 1.5 higher", 122, 501.5, {"xxxx pppp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegPage doc(Word(100, 500, Xs(4)) + Word(c.x, c.y, "pppp"));
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ(c.layouts, Layouts(Segment(doc.Page(), 4)));
    }
}

// The middle run of three on one baseline: written horizontally it joins the row; vertically it
// is a paragraph of its own.
TEST(PdfTextSegmenterTest, AVerticalRunIsARowOfItsOwn)
{
    const std::string sides = Word(100, 700, Xs(4)) + Word(200, 700, Xs(4));
    {
        SegPage doc(Word(100, 700, Xs(4)) + Word(300, 700, "AB") + Word(200, 700, Xs(4)));
        ASSERT_NE(nullptr, doc.Page());
        EXPECT_EQ((Strings{"xxxx xxxx AB"}), Layouts(Segment(doc.Page(), 4)));
    }
    SegPage doc(Word(100, 700, Xs(4)) + "BT /F2 10 Tf 300 700 Td <00240025> Tj ET\n" + Word(200, 700, Xs(4)));
    ASSERT_NE(nullptr, doc.Page());
    const OwnedBlocks blocks = Segment(doc.Page(), 4);
    ASSERT_EQ(1u, blocks.size());
    ASSERT_EQ(2, blocks[0]->GetParagraphCount());
    EXPECT_EQ("xxxx xxxx", Layout(*blocks[0]).substr(0, 9));
    const folvane::PdfTextLine* line = blocks[0]->GetParagraph(1)->GetLine(0);
    ASSERT_EQ(1, line->GetRunCount());
    EXPECT_TRUE(line->GetRun(0)->IsVertical());
    // Outside rows too a vertical run is a line of its own.
    const OwnedBlocks lines = Segment(doc.Page(), 2);
    EXPECT_EQ(3u, lines.size());
    EXPECT_TRUE(EachObjectOnce(lines, 3));
}

TEST(PdfTextSegmenterTest, RowsDropRunsWithAnEmptyBox)
{
    const std::string empty = "BT /F1 0 Tf 150 500 Td (abc) Tj ET\n";
    {
        SegPage doc(Word(100, 500, Xs(4)) + empty);
        ASSERT_NE(nullptr, doc.Page());
        const OwnedBlocks blocks = Segment(doc.Page(), 4);
        EXPECT_EQ((Strings{"xxxx"}), Layouts(blocks));
        EXPECT_TRUE(EachObjectOnce(blocks, 1));
    }
    SegPage doc(empty + empty);
    ASSERT_NE(nullptr, doc.Page());
    EXPECT_TRUE(Segment(doc.Page(), 4).empty());
    // The page's own rows at granularity 4 and 5 hold nothing either.
    doc.Page()->SetTextBlockGranularity(4);
    EXPECT_TRUE(doc.Page()->GetSourceTextBlocks().empty());
    doc.Page()->SetTextBlockGranularity(5);
    EXPECT_TRUE(doc.Page()->GetTextBlocks().empty());
}

// ---- Object ranges ----

TEST(PdfTextSegmenterTest, AnObjectRangeSegmentsOnlyItsOwnTextObjects)
{
    const std::string form = FormXObject(Word(100, 300, "Form"));
    SegPage doc(Word(100, 700, "One") + "/Fx0 Do\n" + Word(100, 690, "Two") + Word(100, 680, "Three"), kBoxes,
                {form}, "/XObject << /Fx0 7 0 R >>");
    ASSERT_NE(nullptr, doc.Page());
    const std::vector<int32_t> ids = doc.TextIds();
    ASSERT_EQ(3u, ids.size());
    struct Case {
        const char* name;
        int32_t first;
        int32_t last;
        int granularity;
        Strings layouts;
    };
    const Case cases[] = {
        {"last below first", ids[1], ids[0], 0, {}},
        {"last below first, per run", ids[1], ids[0], 3, {}},
        {"first two, per run", ids[0], ids[1], 3, {"One", "Two"}},
        {"first two, per line", ids[0], ids[1], 2, {"One", "Two"}},
        {"first two, per paragraph", ids[0], ids[1], 1, {"One / Two"}},
        {"first two, grouped", ids[0], ids[1], 0, {"One / Two"}},
        {"one object", ids[2], ids[2], 0, {"Three"}},
        // Ids without an object are passed over.
        {"all and beyond", ids[0], ids[2] + 100, 1, {"One / Two / Three"}},
        {"granularity 4 groups paragraphs", ids[0], ids[2], 4, {"One / Two / Three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextSegmenter segmenter(doc.Page());
        const OwnedBlocks blocks = Own(segmenter.SegmentObjectRange(c.first, c.last, c.granularity));
        EXPECT_EQ(c.layouts, Layouts(blocks));
    }
}

// ---- Cost ----

namespace {

std::string GlyphAt(double x, double y)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "BT /F1 5 Tf %.2f %.2f Td (x) Tj ET\n", x, y);
    return buf;
}

// The page's own blocks hold every run once and the segmenter stayed within its bound.
void ExpectBoundedPartition(const SegPage& doc, size_t objects)
{
    ASSERT_NE(nullptr, doc.Page());
    ASSERT_EQ(static_cast<int>(objects), doc.Page()->GetObjectCount());
    EXPECT_TRUE(EachObjectOnce(doc.Page()->GetTextBlocks(), objects));
    EXPECT_LE(doc.Page()->GetTextSegmenter()->GetWorkDone(), PdfTextSegmenter::kDefaultWorkLimit);
}

} // namespace

TEST(PdfTextSegmenterTest, TwoHundredThousandGlyphsOnOneBaseline)
{
    constexpr int kCount = 200000;
    std::string content;
    content.reserve(kCount * 40);
    for (int i = 0; i < kCount; ++i)
        content += GlyphAt(10 + i * 5 * kXWidth, 500);
    SegPage doc(content, "/MediaBox [0 0 500100 1000]", {}, "", 0);
    ExpectBoundedPartition(doc, kCount);
}

// 400 columns by 500 rows, 20 apart, in a scrambled content order: no two cells join.
TEST(PdfTextSegmenterTest, TwoHundredThousandGlyphsInAGrid)
{
    constexpr int kColumns = 400;
    constexpr int kRows = 500;
    std::vector<int> order(kColumns * kRows);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    uint32_t seed = 12345;
    for (size_t i = order.size() - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(order[i], order[(seed >> 8) % (i + 1)]);
    }
    std::string content;
    content.reserve(order.size() * 40);
    for (int cell : order)
        content += GlyphAt(10 + 20 * (cell % kColumns), 10 + 20 * (cell / kColumns));
    SegPage doc(content, "/MediaBox [0 0 8020 10020]", {}, "", 0);
    ExpectBoundedPartition(doc, order.size());
}

// With the work bound nearly spent at once, every run still ends in exactly one block, in every
// mode.
TEST(PdfTextSegmenterTest, ASmallWorkLimitStillPlacesEveryRunOnce)
{
    std::string content;
    for (int row = 0; row < 30; ++row) {
        for (int word = 0; word < 6; ++word)
            content += Word(100 + 30 * word, 700 - 7.24 * row, Xs(4));
    }
    SegPage doc(content);
    ASSERT_NE(nullptr, doc.Page());
    for (int mode : {0, 1, 2, 3, 4}) {
        for (size_t limit : {size_t(0), size_t(50), size_t(1000), PdfTextSegmenter::kDefaultWorkLimit}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", limit " + std::to_string(limit));
            PdfTextSegmenter segmenter(doc.Page());
            segmenter.SetWorkLimit(limit);
            const OwnedBlocks blocks = Own(segmenter.Segment(mode));
            EXPECT_TRUE(EachObjectOnce(blocks, 180));
            EXPECT_LE(segmenter.GetWorkDone(), limit);
        }
    }
}
