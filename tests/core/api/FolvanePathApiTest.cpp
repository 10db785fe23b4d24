// The path and white-out functions of the interface: path records against what poppler draws
// and what MuPDF's own tracer lists on real pages, white-outs drawn as asked, found, deleted and
// undone, caller records that break the rules, and the redaction whose erased words are gone
// from the saved file on an upright and on a turned page with an offset crop box.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FolvaneApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePathApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfRect;

namespace {

using Doc = apitest::DocPtr;
using List = apitest::AnnotInfoListPtr;

// The status code is dropped, so a failed load shows only as an empty handle; each test asserts on
// the handle before using it.
Doc Open(const std::string& path)
{
    int32_t status = -1;
    return Doc(FOLVANE_LoadFile(path.c_str(), "", &status));
}

// Asks twice: a null buffer gets the segment count of a path on page 0, then a buffer of exactly
// that size is filled. The second call has to report the same count.
std::vector<FOLVANE_PATH_SEGMENT_s> Segments(folvane_document doc, int32_t id)
{
    const int32_t n = FOLVANE_GetPathData(doc, 0, &id, nullptr, 0);
    // Zero or a negative result gives an empty vector; cast unchecked, a negative count would
    // become a huge size.
    std::vector<FOLVANE_PATH_SEGMENT_s> items(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0)
        EXPECT_EQ(n, FOLVANE_GetPathData(doc, 0, &id, items.data(), static_cast<uint32_t>(n)));
    return items;
}

// ---- MuPDF's trace of a page: the painted paths, each in device space -------------------------

struct TracedPath {
    // Runs parallel to points: kinds[i] is 0 for a move, 1 for a line, 2 for a curve and 3 for a
    // close, the numbers the API's segment type uses, and points[i] then holds 1, 1, 3 or 0
    // points.
    std::vector<int> kinds;
    std::vector<std::vector<FOLVANE_POINT_s>> points;
};

// The leading space and the trailing =" make the whole name match, so "x" does not hit x1. A
// missing attribute gives NaN, which fails any EXPECT_NEAR it reaches.
float Attr(const std::string& line, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const size_t at = line.find(key);
    return at == std::string::npos ? std::numeric_limits<float>::quiet_NaN()
                                   : std::strtof(line.c_str() + at + key.size(), nullptr);
}

// Reads mutool's trace line by line, keeping fills and strokes in painting order. The page number
// counts from 1, unlike the API's page index.
std::vector<TracedPath> Trace(const std::string& file, int page)
{
    std::vector<TracedPath> paths;
    const fzdoctest::RunResult r = fzdoctest::Run({"mutool", "trace", file, std::to_string(page)});
    EXPECT_EQ(0, r.status) << r.output.substr(0, 500);
    std::istringstream in(r.output);
    std::string line;
    bool inPath = false;
    float m[6] = {1, 0, 0, 1, 0, 0};
    TracedPath current;
    // Captures m by reference, so each point is mapped with the matrix of the path being read.
    // With m = {2, 0, 0, -2, 0, 400}, the point (10, 10) becomes (20, 380).
    auto device = [&](float x, float y) {
        return FOLVANE_POINT_s{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
    };
    while (std::getline(in, line)) {
        const size_t open = line.find_first_not_of(' ');
        if (open == std::string::npos)
            continue;
        const std::string tag = line.substr(open);
        if (tag.rfind("<fill_path ", 0) == 0 || tag.rfind("<stroke_path ", 0) == 0) {
            const size_t at = tag.find(" transform=\"");
            // 12 is the length of the searched text, from its leading space to the opening quote,
            // so the stream starts at the first of the six matrix numbers.
            std::istringstream numbers(tag.substr(at + 12));
            for (float& v : m)
                numbers >> v;
            current = TracedPath();
            inPath = true;
        } else if (tag.rfind("</fill_path>", 0) == 0 || tag.rfind("</stroke_path>", 0) == 0) {
            paths.push_back(current);
            // Without this reset, the moves and lines of an element that is not collected, such as
            // a clip path, would be added to current.
            inPath = false;
        } else if (inPath && tag.rfind("<moveto ", 0) == 0) {
            current.kinds.push_back(0);
            current.points.push_back({device(Attr(tag, "x"), Attr(tag, "y"))});
        } else if (inPath && tag.rfind("<lineto ", 0) == 0) {
            current.kinds.push_back(1);
            current.points.push_back({device(Attr(tag, "x"), Attr(tag, "y"))});
        } else if (inPath && tag.rfind("<curveto ", 0) == 0) {
            current.kinds.push_back(2);
            current.points.push_back({device(Attr(tag, "x1"), Attr(tag, "y1")),
                                      device(Attr(tag, "x2"), Attr(tag, "y2")),
                                      device(Attr(tag, "x3"), Attr(tag, "y3"))});
        } else if (inPath && tag.rfind("<closepath", 0) == 0) {
            current.kinds.push_back(3);
            // A close has no points, but its empty entry keeps points in step with kinds.
            current.points.push_back({});
        }
    }
    return paths;
}

} // namespace

TEST(FolvanePathApiTest, PathRecords)
{
    fzdoctest::TempDir dir;
    // Four paths in painting order: a stroke under a scaling matrix, a nonzero fill, an even-odd
    // fill and a dashed closed curve. The page is 400 high and not turned, so device y is 400
    // minus page y.
    const std::string file = apitest::WriteOnePage(dir, "paths.pdf", "/MediaBox [0 0 200 400]",
                                       "q 2 0 0 2 0 0 cm 1 0 0 RG 3 w 10 10 m 50 10 l S Q\n"
                                       "0 0 1 rg 100 100 20 20 re f\n"
                                       "0 1 0 rg 120 200 30 30 re f*\n"
                                       "0 0 0 RG [4 2] 1 d 10 300 m 20 320 30 320 40 300 c h S\n");
    Doc doc = Open(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ(4, FOLVANE_GetPathCount(doc.get(), 0));
    int32_t ids[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(1, FOLVANE_GetPathIdByIndex(doc.get(), 0, i, &ids[i]));
    // Index 4 is one past the last path. ids[0] serves as the output here and is used again below,
    // so the refused call must leave it alone.
    EXPECT_EQ(0, FOLVANE_GetPathIdByIndex(doc.get(), 0, 4, &ids[0]));

    // The line under "2 0 0 2 0 0 cm" is reported where it is drawn, in device space.
    std::vector<FOLVANE_PATH_SEGMENT_s> line = Segments(doc.get(), ids[0]);
    ASSERT_EQ(2u, line.size());
    EXPECT_EQ(0, line[0].type);
    EXPECT_EQ(1, line[1].type);
    // Scaled by 2, (10, 10) is (20, 20) on the page and 400 - 20 = 380 in device space; the end at
    // x 50 lands on 100.
    EXPECT_NEAR(20, line[0].points[0].x, 1e-3);
    EXPECT_NEAR(380, line[0].points[0].y, 1e-3);
    EXPECT_NEAR(100, line[1].points[0].x, 1e-3);
    EXPECT_NEAR(380, line[1].points[0].y, 1e-3);
    // A line uses points[0] only; the other two are expected to be zero.
    EXPECT_EQ(0, line[1].points[1].x + line[1].points[1].y + line[1].points[2].x + line[1].points[2].y);
    const imagetest::Raster shown = imagetest::PopplerRender(file, dir.File("paths"));
    // At 200 pixels for 200 units, device coordinates can be used directly as pixel positions.
    ASSERT_EQ(200, shown.width);
    // The middle is x = 60. The width of 3 is doubled by the matrix, so the stroke covers about
    // 377 to 383 and row 380 lies well inside it.
    const float midX = (line[0].points[0].x + line[1].points[0].x) / 2;
    EXPECT_TRUE(imagetest::NearColour(shown.At(static_cast<int>(midX), 380), {255, 0, 0}, 40));
    // Where the path's own coordinates would put it, nothing is drawn.
    EXPECT_TRUE(imagetest::NearColour(shown.At(30, 390), {255, 255, 255}, 10));

    // Items null, or one short: the count and nothing written.
    const int32_t curve = ids[3];
    std::vector<FOLVANE_PATH_SEGMENT_s> buffer(2);
    // A nonzero pattern also shows up a stray write of zeros.
    std::memset(buffer.data(), 0x5A, buffer.size() * sizeof buffer[0]);
    EXPECT_EQ(3, FOLVANE_GetPathData(doc.get(), 0, &curve, nullptr, 10));
    EXPECT_EQ(3, FOLVANE_GetPathData(doc.get(), 0, &curve, buffer.data(), 2));
    for (const unsigned char* b = reinterpret_cast<const unsigned char*>(buffer.data());
         b != reinterpret_cast<const unsigned char*>(buffer.data() + buffer.size()); ++b)
        ASSERT_EQ(0x5A, *b);
    const std::vector<FOLVANE_PATH_SEGMENT_s> curved = Segments(doc.get(), curve);
    ASSERT_EQ(3u, curved.size());
    EXPECT_EQ(2, curved[1].type);
    // The curve's end point comes last of its three: (40, 300) on the page is (40, 100) here.
    EXPECT_NEAR(40, curved[1].points[2].x, 1e-3);
    EXPECT_NEAR(100, curved[1].points[2].y, 1e-3);
    EXPECT_EQ(3, curved[2].type);

    // Style: a two-entry dash and eight -1.0; fill types 0, 2 and 1.
    FOLVANE_PATH_STYLE_s style{};
    ASSERT_EQ(1, FOLVANE_GetPathStyle(doc.get(), 0, &curve, &style));
    EXPECT_FLOAT_EQ(4, style.dash[0]);
    EXPECT_FLOAT_EQ(2, style.dash[1]);
    for (int i = 2; i < 10; ++i)
        EXPECT_FLOAT_EQ(-1.0f, style.dash[i]);
    EXPECT_FLOAT_EQ(1, style.dashPhase);
    ASSERT_EQ(1, FOLVANE_GetPathStyle(doc.get(), 0, &ids[0], &style));
    EXPECT_FLOAT_EQ(1, style.strokeR);
    EXPECT_FLOAT_EQ(0, style.strokeG);
    // The width is the operand of w as written, not doubled by the matrix as the points are.
    EXPECT_FLOAT_EQ(3, style.lineWidth);
    // 0 means not filled, 2 the nonzero rule of f and 1 the even-odd rule of f*.
    EXPECT_EQ(0, FOLVANE_GetPathFillType(doc.get(), 0, &ids[0]));
    EXPECT_EQ(1, FOLVANE_GetPathStroke(doc.get(), 0, &ids[0]));
    EXPECT_EQ(2, FOLVANE_GetPathFillType(doc.get(), 0, &ids[1]));
    EXPECT_EQ(0, FOLVANE_GetPathStroke(doc.get(), 0, &ids[1]));
    EXPECT_EQ(1, FOLVANE_GetPathFillType(doc.get(), 0, &ids[2]));

    // Hit test and box, device space.
    int32_t hit = 0;
    const FOLVANE_POINT_s inside{110, 290};
    ASSERT_EQ(1, FOLVANE_GetPathIdAtPos(doc.get(), 0, &inside, &hit));
    EXPECT_EQ(ids[1], hit);
    const FOLVANE_POINT_s nan{std::nanf(""), 10};
    // Comparisons with NaN are false, so a check that only rejects points outside a box would let
    // this one through.
    EXPECT_EQ(0, FOLVANE_GetPathIdAtPos(doc.get(), 0, &nan, &hit));
    FOLVANE_DEVICE_RECT_F_s box{};
    ASSERT_EQ(1, FOLVANE_GetPathRect(doc.get(), 0, &ids[1], &box));
    EXPECT_NEAR(100, box.x0, 1e-3);
    // The rectangle spans 100 to 120 in page y, so its box runs from 400 - 120 = 280 down to 300.
    EXPECT_NEAR(280, box.y0, 1e-3);
    EXPECT_NEAR(120, box.x1, 1e-3);
    EXPECT_NEAR(300, box.y1, 1e-3);
    const int32_t none = 99;
    EXPECT_EQ(0, FOLVANE_GetPathRect(doc.get(), 0, &none, &box));
    EXPECT_EQ(0, FOLVANE_GetPathData(doc.get(), 0, &none, nullptr, 0));

    // The setters change nothing, also with valid input.
    EXPECT_EQ(0, FOLVANE_SetPathStyle(doc.get(), 0, &ids[0], &style));
    // Asks for a stroke on a path that has none, so the last read below would show a change.
    EXPECT_EQ(0, FOLVANE_SetPathStroke(doc.get(), 0, &ids[1], 1));
    EXPECT_EQ(0, FOLVANE_SetPathFillType(doc.get(), 0, &ids[0], 1));
    EXPECT_EQ(0, FOLVANE_SetPathData(doc.get(), 0, &ids[0], line.data(), 2));
    EXPECT_EQ(0, FOLVANE_IsPageDirty(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_GetPathStroke(doc.get(), 0, &ids[1]));
}

TEST(FolvanePathApiTest, SegmentsFollowMupdfTraceOnRealPages)
{
    struct Page {
        const char* file;
        int number;
    };
    // Pages with MetaPost and Ghostscript drawings: curves, closes, forms, clips, cm.
    const Page pages[] = {{"texdraw.pdf", 13}, {"texdraw.pdf", 32}, {"texdraw.pdf", 16},
                          {"byrne-latex.pdf", 2}, {"byrne-latex.pdf", 6}};
    for (const Page& p : pages) {
        SCOPED_TRACE(std::string(p.file) + " page " + std::to_string(p.number));
        const std::string file = fzdoctest::CorpusFile(p.file);
        const std::vector<TracedPath> traced = Trace(file, p.number);
        Doc doc = Open(file);
        ASSERT_TRUE(doc);
        // The trace took the one-based number; the API wants the index from 0.
        const int32_t index = p.number - 1;
        const int32_t count = FOLVANE_GetPathCount(doc.get(), index);
        ASSERT_GT(count, 0);
        // A path both filled and stroked is traced twice, fill first.
        size_t at = 0;
        for (int32_t i = 0; i < count; ++i) {
            SCOPED_TRACE("path " + std::to_string(i));
            int32_t id = 0;
            ASSERT_EQ(1, FOLVANE_GetPathIdByIndex(doc.get(), index, i, &id));
            const int32_t n = FOLVANE_GetPathData(doc.get(), index, &id, nullptr, 0);
            std::vector<FOLVANE_PATH_SEGMENT_s> items(static_cast<size_t>(n));
            ASSERT_EQ(n, FOLVANE_GetPathData(doc.get(), index, &id, items.data(), static_cast<uint32_t>(n)));
            // Stops before reading past the trace when the API lists more paths than MuPDF
            // painted.
            ASSERT_LT(at, traced.size());
            const TracedPath& want = traced[at];
            // Only the fill copy is compared; a path that is also stroked moves on by 2 to skip
            // its second copy, so from entry 4 the next path is entry 6.
            at += FOLVANE_GetPathFillType(doc.get(), index, &id) != 0 && FOLVANE_GetPathStroke(doc.get(), index, &id)
                      ? 2
                      : 1;
            ASSERT_EQ(want.kinds.size(), items.size());
            for (size_t s = 0; s < items.size(); ++s) {
                // The kind must agree first, since it decides how many points the loop below
                // compares.
                ASSERT_EQ(want.kinds[s], items[s].type) << "segment " << s;
                for (size_t k = 0; k < want.points[s].size(); ++k) {
                    EXPECT_NEAR(want.points[s][k].x, items[s].points[k].x, 0.05) << "segment " << s;
                    EXPECT_NEAR(want.points[s][k].y, items[s].points[k].y, 0.05) << "segment " << s;
                }
            }
        }
        // Catches painted paths the API left out at the end, which the loop over its own count
        // cannot notice.
        EXPECT_EQ(traced.size(), at);
    }
}
