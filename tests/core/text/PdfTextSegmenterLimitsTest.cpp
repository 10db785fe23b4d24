// Text grouping on hostile pages: matrices that flatten the text, id ranges far wider than the
// page, and the work cap that keeps a page of very many objects from hanging its load.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "content/PdfPageObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSegmenter.h"

using folvane::PdfTextBlock;
using folvane::PdfTextSegmenter;

namespace {

const char* const kResources = "<< /Font << /F1 5 0 R >> >>";
const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

class TextPage : public pagetest::OnePageDocument {
public:
    explicit TextPage(const std::string& content)
        : OnePageDocument("segment.pdf", "/MediaBox [0 0 8000 5000]", content, kResources, {kFont})
    {
    }
};

// Owns what a segmenter returns.
struct Blocks {
    std::vector<PdfTextBlock*> list;
    explicit Blocks(std::vector<PdfTextBlock*> blocks) : list(std::move(blocks)) {}
    ~Blocks()
    {
        for (PdfTextBlock* block : list)
            delete block;
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
};

// The text objects the blocks' runs stand over; every one must appear once.
std::vector<const folvane::PdfPageObject*> Objects(const std::vector<PdfTextBlock*>& blocks)
{
    std::vector<const folvane::PdfPageObject*> objects;
    for (const PdfTextBlock* block : blocks) {
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            const folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const folvane::PdfTextLine* line = paragraph->GetLine(l);
                for (int r = 0; r < line->GetRunCount(); ++r) {
                    if (!line->GetRun(r)->IsVirtualSpace())
                        objects.push_back(line->GetRun(r)->GetPageObject());
                }
            }
        }
    }
    return objects;
}

void ExpectEachOnce(const std::vector<PdfTextBlock*>& blocks, size_t count)
{
    const std::vector<const folvane::PdfPageObject*> objects = Objects(blocks);
    EXPECT_EQ(count, objects.size());
    EXPECT_EQ(objects.size(), std::set<const folvane::PdfPageObject*>(objects.begin(), objects.end()).size());
}

} // namespace

TEST(PdfTextSegmenterLimitsTest, FlattenedTextNeverJoinsAndLeavesNoRunBehind)
{
    // A text matrix without extent: no direction, no scale, a box of no area.
    TextPage doc("BT /F1 10 Tf 0 0 0 0 100 700 Tm (Alpha) Tj ET "
             "BT /F1 10 Tf 0 0 0 0 100 700 Tm (Beta) Tj ET "
             "BT /F1 10 Tf 1 0 0 0 100 700 Tm (Gamma) Tj ET "
             "BT /F1 10 Tf 100 600 Td (Delta) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        PdfTextSegmenter segmenter(doc.Page());
        Blocks blocks(segmenter.Segment(mode));
        ExpectEachOnce(blocks.list, 4);
        // Nothing of no direction shares a line with anything.
        for (const PdfTextBlock* block : blocks.list) {
            for (int p = 0; p < block->GetParagraphCount(); ++p) {
                for (int l = 0; l < block->GetParagraph(p)->GetLineCount(); ++l)
                    EXPECT_EQ(1, block->GetParagraph(p)->GetLine(l)->GetRunCount());
            }
        }
    }
    // Rows drop the runs without a box and keep the one that has it.
    PdfTextSegmenter segmenter(doc.Page());
    Blocks rows(segmenter.Segment(4));
    ASSERT_EQ(1u, rows.list.size());
    ExpectEachOnce(rows.list, 1);
}

TEST(PdfTextSegmenterLimitsTest, TextScaledPastTheFloatRangeLandsOnceInEveryMode)
{
    // Boxes and distances of these overflow to infinity, and their differences to NaN.
    const std::string big = "3" + std::string(38, '0');
    TextPage doc("BT /F1 10 Tf " + big + " 0 0 " + big + " 100 700 Tm (Alpha) Tj ET "
                 "BT /F1 10 Tf -" + big + " 0 0 " + big + " 100 700 Tm (Beta) Tj ET "
                 "BT /F1 10 Tf 100 650 Td (Gamma) Tj ET "
                 "BT /F1 10 Tf " + big + " 0 0 " + big + " 140 650 Tm (Delta) Tj ET "
                 "BT /F1 10 Tf 160 650 Td (Epsilon) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        PdfTextSegmenter segmenter(doc.Page());
        Blocks blocks(segmenter.Segment(mode));
        ExpectEachOnce(blocks.list, 5);
    }
    PdfTextSegmenter segmenter(doc.Page());
    Blocks rows(segmenter.Segment(4));
    EXPECT_LE(Objects(rows.list).size(), 5u);
}

TEST(PdfTextSegmenterLimitsTest, IdRangesTakeThePageObjectsInIdOrder)
{
    TextPage doc("BT /F1 10 Tf 100 700 Td (Alpha) Tj ET "
             "BT /F1 10 Tf 100 688 Td (Beta) Tj ET "
             "BT /F1 10 Tf 300 400 Td (Gamma) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    std::vector<int32_t> ids;
    for (auto it = doc.Page()->Begin(); it != doc.Page()->End(); ++it)
        ids.push_back((*it)->GetId());
    ASSERT_EQ(3u, ids.size());
    struct Case {
        const char* name;
        int32_t first;
        int32_t last;
        int granularity;
        size_t runs;
    };
    const Case cases[] = {
        {"last below first", ids[2], ids[0], 0, 0},
        {"the first two, one block per run", ids[0], ids[1], 3, 2},
        {"the last two", ids[1], ids[2], 0, 2},
        // A range far wider than the page costs what the page holds.
        {"every id there can be", INT_MIN, INT_MAX, 0, 3},
        {"every id, one block per line", INT_MIN, INT_MAX, 2, 3},
        {"ids past the page", ids[2] + 1, INT_MAX, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextSegmenter segmenter(doc.Page());
        Blocks blocks(segmenter.SegmentObjectRange(c.first, c.last, c.granularity));
        ExpectEachOnce(blocks.list, c.runs);
    }
    // Through the page, at the document's granularity.
    std::vector<PdfTextBlock*> viaPage = doc.Page()->BuildTextBlocksForObjects(ids[0], ids[1]);
    Blocks owned(viaPage);
    ExpectEachOnce(owned.list, 2);
    ASSERT_EQ(1u, owned.list.size());
    EXPECT_EQ(2, owned.list[0]->GetParagraph(0)->GetLineCount());
}

TEST(PdfTextSegmenterLimitsTest, PastTheWorkCapEveryRunStillLandsOnce)
{
    // Many one-glyph runs drawn over each other on one baseline: the line groups that merge
    // into one another cost more the more they hold.
    std::ostringstream content;
    content << "BT /F1 10 Tf ";
    for (int i = 0; i < 4000; ++i)
        content << "1 0 0 1 " << (i % 200) * 6 << " 100 Tm (x) Tj ";
    content << "ET";
    TextPage doc(content.str());
    ASSERT_NE(nullptr, doc.Page());
    size_t full = 0;
    for (size_t limit : {PdfTextSegmenter::kDefaultWorkLimit, size_t(20000), size_t(0)}) {
        SCOPED_TRACE(limit);
        PdfTextSegmenter segmenter(doc.Page());
        segmenter.SetWorkLimit(limit);
        Blocks blocks(segmenter.Segment(0));
        ExpectEachOnce(blocks.list, 4000);
        EXPECT_LE(segmenter.GetWorkDone(), limit);
        if (limit == PdfTextSegmenter::kDefaultWorkLimit) {
            // With room to work the overprinted runs make one line.
            EXPECT_EQ(1u, blocks.list.size());
            full = blocks.list.size();
        } else {
            EXPECT_GE(blocks.list.size(), full);
        }
    }
}
