// Pages of tests/core/data/repairs (made by make_repair_pdfs.py) that other readers draw one way
// and the engine once drew another: drawn through the page rendering and compared with
// `mutool draw` and `pdftoppm` pictures of the same pages.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "PageRasterTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "types/PdfBitmap.h"

namespace {

using folvane::PdfBitmap;
using folvane::PdfDocument;
using folvane::PdfMatrix;
using folvane::PdfObjectRenderer;
using folvane::PdfPage;
using imagetest::Raster;

// Anti-aliasing of the readers differs by a few levels along every edge.
constexpr int kTolerance = 48;
constexpr double kMaxShare = 0.001;

std::string Fixture(const std::string& name)
{
    return std::string(TAVRIN_CORE_TEST_DATA) + "/repairs/" + name;
}

// The page at `dpi` pixels an inch (at 72, a point times the page's user unit is a pixel).
Raster RenderOurs(PdfDocument* doc, int index, int dpi)
{
    return imagetest::RenderPageOverWhite(doc, index, dpi);
}

void WritePpm(const std::string& path, const Raster& r)
{
    std::string bytes = "P6\n" + std::to_string(r.width) + " " + std::to_string(r.height) + "\n255\n";
    bytes.append(reinterpret_cast<const char*>(r.rgb.data()), r.rgb.size());
    fzdoctest::WriteFile(path, bytes);
}

// The box of the pixels that differ from the background colour inside an area, in pixels
// (x0, y0 inclusive, x1, y1 exclusive); all zero when none does.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0; }
};

Box InkBox(const Raster& r, int ax0, int ay0, int ax1, int ay1)
{
    Box b{1 << 30, 1 << 30, -1, -1};
    ax0 = std::max(ax0, 0);
    ay0 = std::max(ay0, 0);
    ax1 = std::min(ax1, r.width);
    ay1 = std::min(ay1, r.height);
    if (ax0 >= ax1 || ay0 >= ay1)
        return Box();
    const unsigned char* bg = r.At(ax0, ay0);
    for (int y = ay0; y < ay1; ++y) {
        for (int x = ax0; x < ax1; ++x) {
            const unsigned char* p = r.At(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(static_cast<int>(p[c]) - bg[c]) > 60;
            if (differs) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
        }
    }
    return b.x1 < 0 ? Box() : b;
}

struct PageCase {
    const char* file;
    int page;          // 1-based
    int dpi;           // ours and mutool's
    int width, height; // the displayed size in pixels at that resolution
    bool mutool;       // compared with mutool (which draws this page as other readers do)
    int popplerDpi;    // pdftoppm's resolution giving the same pixels (it leaves out UserUnit); 0: none
};

TEST(PdfRenderRepairs, PagesMatchMutoolAndPoppler)
{
    const std::vector<PageCase> cases = {
        // A luminosity soft mask cut to its group's BBox (poppler's edges of the box lie a pixel
        // further out: at three pixels a point that row and column weigh less).
        {"softmask-bbox.pdf", 1, 216, 900, 900, true, 216},
        // UserUnit 72 on an 8.5 x 11 box, 3, and 2.5 on a turned page.
        {"userunit.pdf", 1, 72, 612, 792, true, 72 * 72},
        {"userunit.pdf", 2, 72, 360, 240, true, 72 * 3},
        {"userunit.pdf", 3, 72, 150, 250, true, 180},
        // A crop box outside the media box shows the media box (mutool draws a box of its own).
        {"crop-outside.pdf", 1, 72, 200, 150, false, 72},
        {"crop-outside.pdf", 2, 72, 200, 150, true, 72},
        // 400 distinct states, each object keeping only the applications still in force.
        {"many-states.pdf", 1, 72, 300, 300, true, 72},
        // Notes with a stored look: the one on a 20 x 20 Rect is drawn, those at a point are not.
        {"zero-rect-note.pdf", 1, 72, 300, 300, true, 72},
        // Icons with NoRotate on turned pages stay upright, turned about the Rect's upper-left
        // corner; without it they turn with the page (poppler keeps notes upright whatever
        // their flags).
        {"rotated-icons.pdf", 1, 72, 200, 300, true, 72},
        {"rotated-icons.pdf", 2, 72, 200, 300, true, 72},
        {"rotated-icons.pdf", 3, 72, 200, 300, true, 0},
    };
    fzdoctest::TempDir dir;
    const char* keep = std::getenv("TAVRIN_KEEP_RENDERS");
    for (const PageCase& c : cases) {
        const std::string what = std::string(c.file) + " page " + std::to_string(c.page);
        SCOPED_TRACE(what);
        const std::string pdf = Fixture(c.file);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(pdf));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const Raster ours = RenderOurs(doc.get(), c.page - 1, c.dpi);
        EXPECT_EQ(c.width, ours.width);
        EXPECT_EQ(c.height, ours.height);
        const std::string tag = std::to_string(&c - &cases[0]);
        if (keep)
            WritePpm(std::string(keep) + "/ours-" + tag + ".ppm", ours);
        if (c.mutool) {
            const Raster mutool = imagetest::MutoolRender(pdf, dir.File(tag + "-mutool.ppm"), c.page, c.dpi);
            ASSERT_EQ(c.width, mutool.width);
            ASSERT_EQ(c.height, mutool.height);
            const double share = imagetest::DifferingShare(ours, mutool, kTolerance);
            std::printf("%s: %.3f%% of pixels differ from mutool\n", what.c_str(), share * 100);
            EXPECT_LT(share, kMaxShare);
        }
        if (c.popplerDpi) {
            const Raster poppler = imagetest::PopplerRender(pdf, dir.File(tag + "-poppler"), c.page, c.popplerDpi);
            ASSERT_EQ(c.width, poppler.width);
            ASSERT_EQ(c.height, poppler.height);
            const double share = imagetest::DifferingShare(ours, poppler, kTolerance);
            std::printf("%s: %.3f%% of pixels differ from poppler\n", what.c_str(), share * 100);
            EXPECT_LT(share, kMaxShare);
        }
    }
}

// Icons each reader builds itself (the looks differ): where they land. A note at a point
// hangs from it; a NoRotate note on a turned page stays upright at its Rect's upper-left corner
// as the page shows it.
TEST(PdfRenderRepairs, BuiltIconsLandWhereOtherReadersPutThem)
{
    struct IconCase {
        const char* file;
        int page;
        Box area;   // where to look, in pixels
        Box corner; // the corner the icon hangs from: x0, y0 (the rest unused)
    };
    const std::vector<IconCase> cases = {
        // Rect [100 100 100 100] on a 300 x 300 page: device (100, 200).
        {"zero-rect-note.pdf", 2, {70, 170, 140, 240}, {100, 200, 0, 0}},
        // The 20 x 20 note beside it.
        {"zero-rect-note.pdf", 2, {20, 30, 70, 80}, {30, 40, 0, 0}},
        // Rotate 90: Rect [40 40 60 60], upper-left corner (40, 60) shown at (60, 40).
        {"rotated-icons.pdf", 4, {45, 25, 100, 80}, {60, 40, 0, 0}},
        // Rect [150 150 170 170]: (150, 170) shown at (170, 150).
        {"rotated-icons.pdf", 4, {155, 135, 200, 190}, {170, 150, 0, 0}},
    };
    fzdoctest::TempDir dir;
    for (const IconCase& c : cases) {
        const std::string what = std::string(c.file) + " page " + std::to_string(c.page) + " at " +
                                 std::to_string(c.corner.x0) + "," + std::to_string(c.corner.y0);
        SCOPED_TRACE(what);
        const std::string pdf = Fixture(c.file);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(pdf));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const Raster ours = RenderOurs(doc.get(), c.page - 1, 72);
        const Raster mutool = imagetest::MutoolRender(pdf, dir.File("mutool.ppm"), c.page, 72);
        const Raster poppler = imagetest::PopplerRender(pdf, dir.File("poppler"), c.page, 72);
        const Box a = c.area;
        const Box mine = InkBox(ours, a.x0, a.y0, a.x1, a.y1);
        const Box theirs = InkBox(poppler, a.x0, a.y0, a.x1, a.y1);
        std::printf("%s: ours %d,%d-%d,%d, poppler %d,%d-%d,%d\n", what.c_str(), mine.x0, mine.y0, mine.x1,
                    mine.y1, theirs.x0, theirs.y0, theirs.x1, theirs.y1);
        ASSERT_FALSE(mine.Empty());
        ASSERT_FALSE(theirs.Empty());
        // Ours hangs from the corner, as poppler's does, a note's size (16 to 24 points; our
        // 16-point frame sits at the bottom of the note's 20-point box).
        EXPECT_LE(std::abs(mine.x0 - c.corner.x0), 4);
        EXPECT_LE(std::abs(mine.y0 - c.corner.y0), 4);
        EXPECT_LE(std::abs(theirs.x0 - c.corner.x0), 2);
        EXPECT_LE(std::abs(theirs.y0 - c.corner.y0), 2);
        EXPECT_GE(mine.x1 - mine.x0, 14);
        EXPECT_LE(mine.x1 - mine.x0, 24);
        EXPECT_GE(mine.y1 - mine.y0, 14);
        EXPECT_LE(mine.y1 - mine.y0, 24);
        // mutool draws its own icon there too, within a few points of the corner.
        const Box mu = InkBox(mutool, a.x0, a.y0, a.x1, a.y1);
        ASSERT_FALSE(mu.Empty());
        EXPECT_LE(std::abs(mu.x0 - c.corner.x0), 12);
        EXPECT_LE(std::abs(mu.y0 - c.corner.y0), 12);
    }
}

} // namespace
