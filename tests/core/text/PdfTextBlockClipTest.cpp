// Clipping text out of a block splits runs at characters: what the rectangle covers moves into
// the new block, the rest stays, and nothing moves on the page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "TextBlockTestSupport.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using folvane::PdfPage;
using folvane::PdfPageText;
using folvane::PdfRect;
using folvane::PdfTextBlock;
using texttest::BlockText;

namespace {

const char* const kText = "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                          "BT /F1 20 Tf 300 700 Td (Beta) Tj ET "
                          "BT /F1 20 Tf 100 600 Td (Gamma) Tj ET";

class ClipDoc : public pagetest::OnePageDocument {
public:
    explicit ClipDoc(int granularity)
        : OnePageDocument("clip.pdf", "/MediaBox [0 0 612 792]", kText, "<< /Font << /F1 5 0 R >> >>",
                          {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
    {
        if (Doc())
            Doc()->SetTextBlockGranularity(granularity);
    }
};

const PdfPageText* FirstRun(const PdfTextBlock& block)
{
    return block.GetParagraph(0)->GetLine(0)->GetRun(0);
}

} // namespace

TEST(PdfTextBlockClipTest, TheCoveredCharactersOfARunMoveOutWhereTheyStand)
{
    ClipDoc doc(4);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1u, page->GetSourceTextBlocks().size());
    const PdfTextBlock& source = *page->GetSourceTextBlocks()[0];
    const PdfPageText* alpha = FirstRun(source);
    const PdfRect p = alpha->GetCharBox(2);
    const PdfRect h = alpha->GetCharBox(3);
    const PdfRect a = alpha->GetCharBox(4);
    // Most of "p" and "h", nothing of "l" and "a".
    ASSERT_EQ(1, page->ClipTextBlock(PdfRect{p.x0 + 1, 650, h.x1 - 1, 750}));
    ASSERT_EQ(1u, page->GetTextBlocks().size());
    const PdfTextBlock& clipped = *page->GetTextBlocks()[0];
    EXPECT_EQ("ph", BlockText(clipped));
    EXPECT_EQ("Al a Beta|Gamma", BlockText(source));
    EXPECT_NEAR(p.x0, FirstRun(clipped)->GetCharBox(0).x0, 0.01f);
    EXPECT_NEAR(h.x1, FirstRun(clipped)->GetCharBox(1).x1, 0.01f);
    EXPECT_NEAR(a.x0, source.GetParagraph(0)->GetLine(0)->GetRun(1)->GetCharBox(0).x0, 0.01f);
    // One paragraph: the new block keeps an unset frame, its rectangle is its text's.
    EXPECT_EQ(clipped.GetFixedRect().x0, clipped.GetFixedRect().x1);
    EXPECT_NEAR(p.x0, clipped.GetRect().x0, 0.01f);

    // The pieces are written where the word stood: readers still see one word.
    page->SetModified(true);
    const std::string path = doc.File("clipped.pdf");
    ASSERT_TRUE(doc.Save(path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const std::string text = fzdoctest::Run({"pdftotext", "-raw", path, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("Alpha Beta")) << text;
}

TEST(PdfTextBlockClipTest, RectanglesThatTakeNothing)
{
    struct Case {
        const char* name;
        PdfRect rect;
        bool toLeftEdge; // x1 becomes the block's left edge
    };
    const Case cases[] = {
        {"touches the block's edge only", PdfRect{0, 0, 0, 792}, true},
        {"between two words", PdfRect{220, 650, 290, 750}, false},
        {"a thin strip across the letters", PdfRect{90, 704, 400, 706}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDoc doc(4);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfRect rect = c.rect;
        if (c.toLeftEdge)
            rect.x1 = page->GetSourceTextBlocks()[0]->GetRect().x0;
        EXPECT_EQ(0, page->ClipTextBlock(rect));
        EXPECT_TRUE(page->GetTextBlocks().empty());
        EXPECT_EQ("Alpha Beta|Gamma", BlockText(*page->GetSourceTextBlocks()[0]));
    }
}

TEST(PdfTextBlockClipTest, TwoParagraphsGetAFrameAndKeepTheirDistance)
{
    ClipDoc doc(4);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    // "Al" of "Alpha" and "Ga" of "Gamma".
    const PdfTextBlock& source = *page->GetSourceTextBlocks()[0];
    // Just past the middle of Gamma's "a", short of the middle of Alpha's "p".
    const PdfRect a = source.GetParagraph(1)->GetLine(0)->GetRun(0)->GetCharBox(1);
    const float right = (a.x0 + a.x1) * 0.5f + 1;
    ASSERT_LT(right, (FirstRun(source)->GetCharBox(2).x0 + FirstRun(source)->GetCharBox(2).x1) * 0.5f);
    ASSERT_EQ(1, page->ClipTextBlock(PdfRect{50, 550, right, 750}));
    const PdfTextBlock& clipped = *page->GetTextBlocks()[0];
    EXPECT_EQ("Al|Ga", BlockText(clipped));
    EXPECT_EQ("pha Beta|mma", BlockText(source));
    pagetest::ExpectRect(clipped.GetBBox(), clipped.GetFixedRect(), 0.01f);
    EXPECT_NEAR(clipped.GetParagraph(0)->GetBBox().y0 - clipped.GetParagraph(1)->GetBBox().y1,
                clipped.GetParagraph(1)->paragraphGap, 0.01f);
}
