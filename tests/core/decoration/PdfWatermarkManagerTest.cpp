// Where the tiles of a watermark go: the placement matrices for single and tiled watermarks,
// alignments, offsets, scales, and a tile count a file may set to anything.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decoration/PdfWatermarkManager.h"

namespace {

using folvane::PdfDecorationGeometry;
using folvane::PdfMatrix;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfWatermarkManager;
using folvane::PdfWatermarkSettingsData;

// An unturned page: device y grows downwards from the top edge.
PdfDecorationGeometry Page(float width, float height)
{
    PdfDecorationGeometry geometry;
    geometry.width = width;
    geometry.height = height;
    // The height is captured by value because the callback outlives this call; a reference to the
    // parameter would dangle once Page returns.
    geometry.deviceToPdf = [height](const PdfPoint& p) { return PdfPoint{p.x, height - p.y}; };
    return geometry;
}

// The device point a matrix puts the centre of the box on.
PdfPoint CentreOnPage(const PdfMatrix& m, const PdfRect& box, float height)
{
    const float cx = (box.x0 + box.x1) / 2.0f;
    const float cy = (box.y0 + box.y1) / 2.0f;
    // The matrix works in PDF space, where y grows upwards, so y is taken from the height again.
    // The result can then be compared with centres measured down from the top edge, the inverse of
    // what deviceToPdf does.
    return PdfPoint{m.a * cx + m.c * cy + m.e, height - (m.b * cx + m.d * cy + m.f)};
}

} // namespace

// Each case runs ComputePlacementMatrices on an unturned page and compares where the centre of the
// box lands. Zero lines means one single placement; a positive count means that many rows, each
// filled with as many columns as fit the width.
TEST(PdfWatermarkManagerTest, TilesAndSinglePlacementsLandWhereTheSettingsSay)
{
    struct Case {
        const char* name;
        float width, height;
        PdfRect box;
        int sourceType;
        float scale, relativeScale;
        int lines, horizAlign, vertAlign;
        float horizValue, vertValue;
        int unit;
        // Expected centres in device space, in insertion order; and the x scale.
        std::vector<PdfPoint> centres;
        float a;
    };
    const PdfRect text{0, 0, 100, 40};
    // Tiles of the 100 x 40 text step by 120 across and 72 down, so 612 / 120 gives five columns
    // and 500 / 120 gives four. An odd count starts on the middle (306) and an even one just left
    // of it (250 - 10 - 50 = 190); both then go left to the edge before going right. For the
    // half-width image, 0.5 * 600 / 1000 gives the scale 0.3.
    const Case cases[] = {
        {"three rows of five, centred",
         612, 792, text, 0, 0, 0, 3, 1, 1, 0, 0, 3,
         {{306, 324}, {186, 324}, {66, 324}, {426, 324}, {546, 324},
          {306, 396}, {186, 396}, {66, 396}, {426, 396}, {546, 396},
          {306, 468}, {186, 468}, {66, 468}, {426, 468}, {546, 468}},
         1},
        {"four columns leave a gap of 20 about the middle",
         500, 792, text, 0, 0, 0, 1, 1, 1, 0, 0, 3, {{190, 396}, {70, 396}, {310, 396}, {430, 396}}, 1},
        {"tiled centred columns move left by the offset",
         500, 792, text, 0, 0, 0, 1, 1, 1, 50, 0, 3, {{140, 396}, {20, 396}, {260, 396}, {380, 396}}, 1},
        {"single centred moves right by the offset", 612, 792, text, 0, 0, 0, 0, 1, 1, 50, 0, 3, {{356, 396}}, 1},
        {"unit 10 takes a tenth of the width", 600, 800, text, 0, 0, 0, 0, 0, 0, 0.1f, 0, 10, {{110, 20}}, 1},
        {"top rows grow down, right columns go left",
         260, 200, text, 0, 0, 0, 2, 2, 0, 0, 0, 3, {{210, 20}, {90, 20}, {210, 92}, {90, 92}}, 1},
        {"bottom rows grow up", 130, 200, text, 0, 0, 0, 2, 0, 2, 0, 0, 3, {{50, 180}, {50, 108}}, 1},
        {"image at half its pixels", 600, 800, PdfRect{0, 0, 1000, 500}, 1, 0.5f, 0.5f, 0, 1, 1, 0, 0, 3,
         {{300, 400}}, 0.5f},
        {"image at half the page's width", 600, 800, PdfRect{0, 0, 1000, 500}, 1, 0, 0.5f, 0, 1, 1, 0, 0, 3,
         {{300, 400}}, 0.3f},
        {"text ignores an absolute scale", 600, 800, text, 0, 2.0f, 0, 0, 1, 1, 0, 0, 3, {{300, 400}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfWatermarkSettingsData settings;
        settings.sourceType = c.sourceType;
        settings.scale = c.scale;
        settings.relativeScale = c.relativeScale;
        settings.lines = c.lines;
        settings.alignment.horizAlign = c.horizAlign;
        settings.alignment.vertAlign = c.vertAlign;
        settings.alignment.horizValue = c.horizValue;
        settings.alignment.vertValue = c.vertValue;
        settings.alignment.unit = c.unit;
        const std::vector<PdfMatrix> matrices =
            PdfWatermarkManager::ComputePlacementMatrices(Page(c.width, c.height), settings, c.box);
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(c.centres.size(), matrices.size());
        for (size_t i = 0; i < matrices.size(); ++i) {
            // Tiles are matched by position in the list, so a change in the order of insertion
            // fails here even when the same places are covered.
            const PdfPoint at = CentreOnPage(matrices[i], c.box, c.height);
            EXPECT_NEAR(c.centres[i].x, at.x, 0.02f) << "tile " << i;
            EXPECT_NEAR(c.centres[i].y, at.y, 0.02f) << "tile " << i;
            EXPECT_NEAR(c.a, matrices[i].a, 1e-4f);
            EXPECT_NEAR(0.0f, matrices[i].b, 1e-4f);
        }
    }
}

TEST(PdfWatermarkManagerTest, TurnedWatermarksUseTheirTurnedExtent)
{
    // Turned a quarter, the 100 x 40 text stands 40 wide and 100 high: 612 / 60 gives ten columns.
    PdfWatermarkSettingsData settings;
    // Zero replaces the default relative scale, so the text keeps its own size and the extents
    // below can be worked out from 100 x 40.
    settings.relativeScale = 0;
    settings.rotation = -270;
    settings.lines = 1;
    const PdfRect box{0, 0, 100, 40};
    const std::vector<PdfMatrix> matrices = PdfWatermarkManager::ComputePlacementMatrices(Page(612, 792), settings, box);
    ASSERT_EQ(10u, matrices.size());
    EXPECT_NEAR(0.0f, matrices[0].a, 1e-4f);
    // Only the size of b is checked, which leaves the direction of the turn open; a near 0 and b
    // near 1 in size mean a quarter turn at scale 1.
    EXPECT_NEAR(1.0f, std::fabs(matrices[0].b), 1e-4f);
    const PdfPoint first = CentreOnPage(matrices[0], box, 792);
    // Ten columns are an even count, so the first tile stands left of the middle by half the gap
    // of 20 and half the turned width of 40: 306 - 10 - 20 = 276.
    EXPECT_NEAR(306.0f - 10.0f - 20.0f, first.x, 0.02f);
    EXPECT_NEAR(396.0f, first.y, 0.02f);
}

// The line count may be as large as an int holds, so the work and the result have to follow from
// the page and not from the count. The bound 12 * 5 is five columns across 612 and twelve rows, as
// 792 / 72 is 11 and one more may start at the edge.
TEST(PdfWatermarkManagerTest, AnyTileCountStaysOnThePageAndBounded)
{
    const PdfRect box{0, 0, 100, 40};
    struct Case {
        const char* name;
        int lines, vertAlign;
        float vertValue, width;
        PdfRect tileBox;
        size_t most;
    } cases[] = {
        {"a hundred million centred rows", 100000000, 1, 0, 612, box, 12 * 5},
        {"a hundred million rows from the top", 100000000, 0, 0, 612, box, 12 * 5},
        {"a hundred million rows from the bottom", 100000000, 2, 0, 612, box, 12 * 5},
        {"rows pushed far off the page", 100000000, 0, 1e9f, 612, box, 0},
        {"tiny tiles on a wide page hit the cap", 2147483647, 0, 0, 14400, PdfRect{0, 0, 0.01f, 0.01f},
         PdfWatermarkManager::kMaxTilesPerPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfWatermarkSettingsData settings;
        settings.relativeScale = 0;
        settings.lines = c.lines;
        settings.alignment.vertAlign = c.vertAlign;
        settings.alignment.vertValue = c.vertValue;
        const std::vector<PdfMatrix> matrices =
            PdfWatermarkManager::ComputePlacementMatrices(Page(c.width, 792), settings, c.tileBox);
        EXPECT_LE(matrices.size(), c.most);
        // An upper bound alone would also accept an empty result, so each case with room on the
        // page must give at least one tile. Rows pushed off by 1e9 must give none.
        if (c.most > 0) {
            EXPECT_GT(matrices.size(), 0u);
        }
        for (const PdfMatrix& m : matrices) {
            const PdfPoint at = CentreOnPage(m, c.tileBox, 792);
            // A centre may lie at most one text height of 40 beyond the page of 792, which gives
            // the limits -40 and 832.
            EXPECT_GT(at.y, -40.0f);
            EXPECT_LT(at.y, 832.0f);
        }
    }
}
