// Each character style and paragraph setting on a few words of a real page's paragraph (TeX
// output): the saved file passes qpdf and poppler, poppler's rendering changes only around the
// block, and after undo through the document's history the page reads and looks as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "FzDocTestSupport.h"
#include "TextBlockTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;

namespace {

constexpr int kDpi = 50;
constexpr int kTolerance = 60;

std::string PageText(const std::string& path)
{
    return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", path, "-"}).output;
}

bool Differs(const imagetest::Raster& a, const imagetest::Raster& b, int x, int y)
{
    const unsigned char* p = a.At(x, y);
    const unsigned char* q = b.At(x, y);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(static_cast<int>(p[c]) - q[c]) > kTolerance)
            return true;
    }
    return false;
}

// Differing pixels outside the rectangle (page space, y up), which is taken in pixels at the
// rendering's resolution.
int DifferingOutside(const imagetest::Raster& a, const imagetest::Raster& b, const PdfRect& r, float pageHeight)
{
    const float k = kDpi / 72.0f;
    const int x0 = static_cast<int>(std::floor(r.x0 * k)), x1 = static_cast<int>(std::ceil(r.x1 * k));
    const int y0 = static_cast<int>(std::floor((pageHeight - r.y1) * k));
    const int y1 = static_cast<int>(std::ceil((pageHeight - r.y0) * k));
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                continue;
            differing += Differs(a, b, x, y) ? 1 : 0;
        }
    }
    return differing;
}

PdfRect Union(const PdfRect& a, const PdfRect& b)
{
    return PdfRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

using BlockEdit = std::function<bool(PdfTextBlock&, PdfTextCursor&, PdfCompositeUndoRedoCmd&)>;

} // namespace

TEST(PdfTextBlockStyleCorpusTest, EachStyleOnARealParagraphChangesOnlyTheBlockAndUndoGivesThePageBack)
{
    struct Case {
        const char* name;
        BlockEdit edit;
        bool needsFrame;
    };
    const Case cases[] = {
        {"size 14", [](auto& b, auto& c, auto& k) { return b.ApplyFontSize(c, 14, k); }, false},
        {"colour red", [](auto& b, auto& c, auto& k) { return b.ApplyFontColor(c, 1, 0, 0, k); }, false},
        {"bold", [](auto& b, auto& c, auto& k) { return b.ApplyBold(c, true, k); }, false},
        {"italic", [](auto& b, auto& c, auto& k) { return b.ApplyItalic(c, true, k); }, false},
        {"underline", [](auto& b, auto& c, auto& k) { return b.ApplyUnderline(c, true, k); }, false},
        {"strike-through", [](auto& b, auto& c, auto& k) { return b.ApplyStrikethrough(c, true, k); }, false},
        {"superscript", [](auto& b, auto& c, auto& k) { return b.ApplySuperscript(c, true, k); }, false},
        {"scale 1.5", [](auto& b, auto& c, auto& k) { return b.ApplyCharScale(c, 1.5f, k); }, false},
        {"spacing 1", [](auto& b, auto& c, auto& k) { return b.ApplyCharSpacing(c, 1, k); }, false},
        {"centred", [](auto& b, auto& c, auto& k) { return b.ApplyAlignment(c, 1, k); }, true},
        {"line gap 6", [](auto& b, auto& c, auto& k) { return b.ApplyLineGap(c, 6, k); }, false},
        {"paragraph gap 12", [](auto& b, auto& c, auto& k) { return b.ApplyParagraphGap(c, 12, k); }, false},
    };

    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    const imagetest::Raster original = imagetest::PopplerRender(source, dir.File("original"), 1, kDpi);
    ASSERT_GT(original.width, 0);
    const std::string originalText = PageText(source);
    ASSERT_FALSE(originalText.empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_NE(nullptr, doc);
        doc->InitPageList();
        PdfPage* page = doc->LoadPage(0);
        ASSERT_NE(nullptr, page);
        page->SetTextBlockGranularity(0);
        const float height = page->GetPageSize().height;

        // The first paragraph of three lines or more whose middle line has some length.
        const auto [block, index] = texttest::FindParagraph(*page, [](const PdfTextParagraph& p) {
            return p.GetLineCount() >= 3 && p.GetLine(1)->GetCharCount() > 20;
        });
        ASSERT_NE(nullptr, block);
        if (c.needsFrame)
            block->SetFixedRectUnrecorded(block->GetBBox());

        // A few words in the middle of the middle line: from a third of its runs to two
        // thirds, or inside its one run.
        const PdfTextLine& line = *block->GetParagraph(index)->GetLine(1);
        PdfTextCursor& cursor = page->GetTextCursor();
        PdfTextPosition start = block->GetParagraph(index)->GetStartPosition(index);
        start.line = 1;
        PdfTextPosition end = start;
        const int runs = line.GetRunCount();
        if (runs >= 3) {
            start.run = runs / 3;
            start.character = 0;
            end.run = 2 * runs / 3;
            end.character = 0;
        } else {
            const int chars = line.GetRun(0)->GetCharCount();
            start.run = end.run = 0;
            start.character = chars / 3;
            end.character = 2 * chars / 3;
        }
        cursor.selectionStart = start;
        cursor.selectionEnd = end;
        cursor.caret = end;
        block->RefreshSelection(cursor);
        ASSERT_FALSE(cursor.selectionRects.empty());

        std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
        ASSERT_TRUE(c.edit(*block, cursor, *composite));
        ASSERT_FALSE(composite->IsEmpty());
        PdfRect changed = Union(block->GetRect(), block->GetBBox());
        changed = PdfRect{changed.x0 - 20, changed.y0 - 20, changed.x1 + 20, changed.y1 + 20};

        page->SetModified(true);
        PdfSaveOptions options;
        const std::string styled = dir.File(std::string("styled-") + std::to_string(&c - cases) + ".pdf");
        ASSERT_TRUE(doc->Save(styled, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(styled));
        EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", styled}).status);
        const imagetest::Raster after =
            imagetest::PopplerRender(styled, dir.File("styled-" + std::to_string(&c - cases)), 1, kDpi);
        ASSERT_EQ(original.width, after.width);
        ASSERT_EQ(original.height, after.height);
        // Text outside the block is written again with its positions a few millionths of a
        // unit off; a glyph stem that sits on a pixel edge then snaps one pixel over (7 pixels
        // of the date line on this page). Text that moved or vanished costs hundreds.
        EXPECT_LE(DifferingOutside(original, after, changed, height), 20);
        EXPECT_GT(imagetest::DifferingShare(original, after, kTolerance), 0.0);

        page->PushUndoCommand(composite.release());
        folvane_undo_info info = FOLVANE_Undo(reinterpret_cast<folvane_document>(doc.get()));
        ASSERT_NE(nullptr, info);
        FOLVANE_DestroyUndoInfo(info);
        page->SetModified(true);
        const std::string undone = dir.File(std::string("undone-") + std::to_string(&c - cases) + ".pdf");
        ASSERT_TRUE(doc->Save(undone, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
        EXPECT_EQ(originalText, PageText(undone));
        const imagetest::Raster back =
            imagetest::PopplerRender(undone, dir.File("undone-" + std::to_string(&c - cases)), 1, kDpi);
        EXPECT_LE(imagetest::DifferingShare(original, back, kTolerance), 0.001);
    }
}
