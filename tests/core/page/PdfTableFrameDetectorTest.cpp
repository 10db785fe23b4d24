// Table frames: grids drawn as stroked lines, thin filled rectangles and stroked rectangles, in
// page content and in forms, on upright and turned pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "page/PdfPage.h"
#include "page/PdfTableFrameDetector.h"

using folvane::PdfPage;
using folvane::PdfRect;
using folvane::PdfRulingLine;
using folvane::PdfTableFrameDetector;
using pagetest::ExpectRect;

namespace {

const char* kUpright = "/MediaBox [0 0 612 792]";
const char* kTurned = "/MediaBox [0 0 612 792] /CropBox [30 40 580 760] /Rotate 90";

std::string Line(float x0, float y0, float x1, float y1)
{
    return std::to_string(x0) + " " + std::to_string(y0) + " m " + std::to_string(x1) + " " + std::to_string(y1) +
           " l S\n";
}

// A 2 x 2 grid from (100, 500) to (300, 600): three horizontal and three vertical rules.
std::string Grid(float x0 = 100, float y0 = 500, float x1 = 300, float y1 = 600)
{
    const float mx = (x0 + x1) / 2;
    const float my = (y0 + y1) / 2;
    return Line(x0, y0, x1, y0) + Line(x0, my, x1, my) + Line(x0, y1, x1, y1) + Line(x0, y0, x0, y1) +
           Line(mx, y0, mx, y1) + Line(x1, y0, x1, y1);
}

std::vector<PdfRect> FramesOf(const std::string& content, const char* boxes = kUpright,
                              const std::string& resources = "<< >>", const std::vector<std::string>& extra = {})
{
    // Bevel joins: a stroke widens the box by half the line width, with no miter reach.
    pagetest::OnePageDocument doc("frames.pdf", boxes, "2 j\n" + content, resources, extra);
    PdfPage* page = doc.Page();
    if (!page)
        return {};
    return page->GetTableFrames();
}

// A rule's box as the engine bounds a stroke of width 1: a unit beyond its ends on every side.
PdfRect Widened(float x0, float y0, float x1, float y1)
{
    return PdfRect{x0 - 1, y0 - 1, x1 + 1, y1 + 1};
}

} // namespace

TEST(PdfTableFrameDetectorTest, GridShapes)
{
    struct Case {
        const char* name;
        std::string content;
        size_t frames;
    };
    const std::string outline = "100 500 200 100 re S\n";
    const std::string thinRules = "100 499.75 200 0.5 re f 100 549.75 200 0.5 re f 100 599.75 200 0.5 re f "
                                  "99.75 500 0.5 100 re f 199.75 500 0.5 100 re f 299.75 500 0.5 100 re f\n";
    const std::string twoHighRules = "100 499 200 2 re f 100 549 200 2 re f 100 599 200 2 re f "
                                     "99.75 500 0.5 100 re f 199.75 500 0.5 100 re f 299.75 500 0.5 100 re f\n";
    const std::string rest = Line(100, 550, 300, 550) + Line(100, 600, 300, 600) + Line(100, 500, 100, 600) +
                             Line(200, 500, 200, 600) + Line(300, 500, 300, 600);
    const std::vector<Case> cases = {
        {"one stroked rectangle is no table", outline, 0},
        {"a stroked rectangle with one inner vertical", outline + Line(200, 500, 200, 600), 1},
        {"stroked rules", Grid(), 1},
        {"rules as filled rectangles 0.5 thick", thinRules, 1},
        {"filled rectangles 2 high are no rules", twoHighRules, 0},
        {"touching pieces 0.3 apart in height merge", Line(100, 500, 200, 500) + Line(200.5f, 500.3f, 300, 500.3f) + rest, 1},
        {"touching pieces 0.6 apart in height stay apart", Line(100, 500, 200, 500) + Line(200.5f, 500.6f, 300, 500.6f) + rest, 0},
        {"two tables side by side", Grid(100, 500, 200, 600) + Grid(300, 500, 400, 600), 2},
        {"an inner vertical 3 above the top", Line(100, 500, 300, 500) + Line(100, 550, 300, 550) +
                                                  Line(100, 600, 300, 600) + Line(100, 500, 100, 600) +
                                                  Line(200, 500, 200, 603) + Line(300, 500, 300, 600), 0},
        {"curves are no rules", "100 500 m 200 500 250 500 300 500 c S\n" + Grid().substr(Grid().find('\n') + 1), 0},
        {"diagonals are no rules", Line(100, 500, 300, 501) + Grid().substr(Grid().find('\n') + 1), 0},
        {"paths clipped out are no rules", "q 400 0 10 10 re W n " + Line(100, 500, 300, 500) + "Q\n" +
                                               Grid().substr(Grid().find('\n') + 1), 0},
        {"a text-only clip hides nothing", "BT 7 Tr /F1 12 Tf 100 700 Td (x) Tj ET\n" + Grid(), 1},
    };
    const std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PdfRect> frames = FramesOf(c.content, kUpright, font);
        EXPECT_EQ(c.frames, frames.size());
    }
}

TEST(PdfTableFrameDetectorTest, FrameIsTheUnionOfTheOuterRulesInPageSpace)
{
    // A stroked rectangle of line width 1 with an inner vertical: the frame is the box of the
    // rectangle's path.
    std::vector<PdfRect> frames = FramesOf("100 500 200 100 re S\n" + Line(200, 500, 200, 600));
    ASSERT_EQ(1u, frames.size());
    ExpectRect(Widened(100, 500, 300, 600), frames[0], 0.01f);

    // The same grid on a turned page with an offset crop box: the same frame in page space.
    const std::vector<PdfRect> upright = FramesOf(Grid());
    const std::vector<PdfRect> turned = FramesOf(Grid(), kTurned);
    ASSERT_EQ(1u, upright.size());
    ASSERT_EQ(1u, turned.size());
    ExpectRect(Widened(100, 500, 300, 600), upright[0], 0.01f);
    ExpectRect(upright[0], turned[0], 0.01f);
}

TEST(PdfTableFrameDetectorTest, FormsAreLookedAtOnTheirOwnAndFirst)
{
    // A form whose grid lies at negative coordinates, placed by a matrix: its true frame. A
    // second form is a watermark: its grid does not count. The page's own grid comes last.
    const std::string grid = Grid(-80, -40, 80, 40);
    const std::string formDict = "<< /Type /XObject /Subtype /Form /BBox [-100 -50 100 50] /Length " +
                                 std::to_string(grid.size()) + " >>\nstream\n" + grid + "\nendstream";
    const std::string content = "q 1 0 0 1 300 200 cm /Fm0 Do Q\n"
                                "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC q 1 0 0 1 300 400 cm "
                                "/Fm0 Do Q EMC\n" +
                                Grid(100, 600, 200, 700);
    const std::vector<PdfRect> frames =
        FramesOf(content, kUpright, "<< /XObject << /Fm0 5 0 R >> >>", {formDict});
    ASSERT_EQ(2u, frames.size());
    ExpectRect(Widened(220, 160, 380, 240), frames[0], 0.01f);
    ExpectRect(Widened(100, 600, 200, 700), frames[1], 0.01f);
}

TEST(PdfTableFrameDetectorTest, FramesAreKeptUntilTheObjectsAreReloaded)
{
    pagetest::OnePageDocument doc("kept.pdf", kUpright, Grid());
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfRect>& first = page->GetTableFrames();
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(&first, &page->GetTableFrames());
    // Parsed again without paths: found again, and there are none.
    ASSERT_TRUE(page->ReloadPageObjects(4));
    EXPECT_TRUE(page->GetTableFrames().empty());
}

TEST(PdfTableFrameDetectorTest, ManyTouchingPiecesMergeIntoOneRule)
{
    // 20,000 touching pieces of the top rule, 0.75 long (a piece under 0.5 would be vertical);
    // the merge must not rescan after every join. The table reaches x = 15100: its frame is
    // not cut at 10000.
    std::string content;
    content.reserve(20000 * 40);
    for (int i = 0; i < 20000; ++i)
        content += Line(100 + i * 0.75f, 600, 100 + (i + 1) * 0.75f, 600);
    content += Line(100, 500, 15100, 500) + Line(100, 550, 15100, 550) + Line(100, 500, 100, 600) +
               Line(7600, 500, 7600, 600) + Line(15100, 500, 15100, 600);
    const std::vector<PdfRect> frames = FramesOf(content);
    ASSERT_EQ(1u, frames.size());
    ExpectRect(Widened(100, 500, 15100, 600), frames[0], 0.05f);
}

TEST(PdfTableFrameDetectorTest, MergeTakesPiecesReachedThroughOthers)
{
    // The first piece reaches the third only through the second, which starts before it.
    PdfTableFrameDetector detector;
    auto line = [](float x0, float x1, float y) {
        PdfRulingLine l;
        l.x0 = x0;
        l.x1 = x1;
        l.y0 = l.y1 = y;
        l.sources.push_back(nullptr);
        return l;
    };
    std::vector<PdfRulingLine> h = {line(50, 60, 100), line(59, 120, 100.2f), line(0, 49.5f, 100.1f),
                                    line(200, 210, 100), line(0, 300, 50)};
    std::vector<PdfRulingLine> v = {line(0, 0, 0), line(0, 0, 0), line(0, 0, 0)};
    for (PdfRulingLine& l : v) {
        l.x0 = l.x1 = 10;
        l.y0 = 100;
        l.y1 = 50;
    }
    v[1].x0 = v[1].x1 = 400;
    v[2].x0 = v[2].x1 = 800;
    ASSERT_TRUE(detector.MergeCollinearLines(h, v));
    ASSERT_EQ(3u, h.size());
    EXPECT_FLOAT_EQ(0, h[0].x0);
    EXPECT_FLOAT_EQ(120, h[0].x1);
    EXPECT_EQ(3u, h[0].sources.size());
    EXPECT_FLOAT_EQ(200, h[1].x0);
    EXPECT_FLOAT_EQ(50, h[2].y0);
    EXPECT_EQ(3u, v.size());
}
