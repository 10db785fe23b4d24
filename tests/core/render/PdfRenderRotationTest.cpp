// View rotations of a page whose sides are not whole pixels (A4 at 150 dpi is 1240.16 x 1753.94
// pixels): each turned rendering is the upright one turned, pixels and point conversions alike,
// and agrees with MuPDF's own renderer turning the same page.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "types/PdfBitmap.h"

namespace {

using imagetest::Raster;

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

struct BitmapCloser {
    void operator()(folvane_bitmap_s* b) const { FOLVANE_DestroyBitmap(b); }
};
using BitmapPtr = std::unique_ptr<folvane_bitmap_s, BitmapCloser>;

constexpr int kDpi = 150;
constexpr float kZoom = kDpi / 72.0f;

// An A4 page that no turn maps onto itself: text at the top left, hairlines a fraction of a
// pixel wide along the right and bottom edges, a box at the top-left corner and a diagonal.
std::string A4Pdf(const fzdoctest::TempDir& dir, const std::string& pageExtra = "")
{
    const std::string content = "0 0 0 rg BT /F1 28 Tf 40 780 Td (Turned page 2R) Tj ET\n"
                                "0 0.6 0 rg 10.3 820.1 33.3 12.7 re f\n"
                                "1 0 0 RG 0.4 w 592.5 30 m 592.5 811 l S\n"
                                "0 0 1 RG 0.3 w 20 2.5 m 400 2.5 l S\n"
                                "0 0 0 RG 0.5 w 100 100 m 300 400 l S\n";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> " +
            pageExtra + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    const std::string path = dir.File("a4" + std::to_string(pageExtra.size()) + ".pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

// RGB over white of an RGBA rendering, as a viewer shows it; empty when there is none.
Raster ToRaster(folvane_bitmap b)
{
    const folvane::PdfBitmap* bitmap = reinterpret_cast<const folvane::PdfBitmap*>(b);
    return bitmap ? imagetest::RasterOverWhite(*bitmap) : Raster();
}

Raster RenderOurs(folvane_document doc, int rotate)
{
    BitmapPtr b(FOLVANE_RenderPageBitmap(doc, 0, FOLVANE_BITMAP_RGBA, kZoom, static_cast<FOLVANE_PAGE_ROTATE>(rotate),
                                         nullptr, 0, nullptr));
    return ToRaster(b.get());
}

// The raster turned clockwise by quarter x 90 degrees.
Raster Turned(const Raster& in, int quarter)
{
    Raster out;
    const bool across = quarter % 2 != 0;
    out.width = across ? in.height : in.width;
    out.height = across ? in.width : in.height;
    out.rgb.resize(in.rgb.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (quarter) {
            case 1: sx = y; sy = in.height - 1 - x; break;
            case 2: sx = in.width - 1 - x; sy = in.height - 1 - y; break;
            case 3: sx = in.width - 1 - y; sy = x; break;
            default: break;
            }
            std::copy_n(in.At(sx, sy), 3, &out.rgb[(static_cast<size_t>(y) * out.width + x) * 3]);
        }
    }
    return out;
}

// The largest difference of any channel of any pixel; 256 when the sizes differ.
int LargestDifference(const Raster& a, const Raster& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<int>(a.rgb[i]) - b.rgb[i]));
    return largest;
}

bool HaveMutool()
{
    return fzdoctest::Run({"mutool", "-v"}).status >= 0;
}

// Where the device point (x, y) of an upright w x h bitmap lies once the bitmap is turned
// clockwise by quarter x 90 degrees (points on pixel corners, as the conversions take them).
FOLVANE_DEVICE_POINT_s TurnedPoint(FOLVANE_DEVICE_POINT_s p, int w, int h, int quarter)
{
    switch (quarter) {
    case 1: return {h - p.y, p.x};
    case 2: return {w - p.x, h - p.y};
    case 3: return {p.y, w - p.x};
    default: return p;
    }
}

} // namespace

TEST(PdfRenderRotation, TurnedRenderingsAreTheUprightOneTurned)
{
    fzdoctest::TempDir dir;
    DocPtr doc(FOLVANE_LoadFile(A4Pdf(dir).c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    const Raster upright = RenderOurs(doc.get(), 0);
    ASSERT_EQ(1241, upright.width);
    ASSERT_EQ(1754, upright.height);
    // The turn puts the hairlines across the other axis of the anti-aliasing grid, which samples
    // rows and columns a little differently: a few levels at their edges, never a shifted edge.
    constexpr int kTolerance = 48;
    for (int quarter = 1; quarter < 4; ++quarter) {
        SCOPED_TRACE("rotation " + std::to_string(quarter));
        const Raster turned = RenderOurs(doc.get(), quarter);
        const Raster expected = Turned(upright, quarter);
        ASSERT_EQ(expected.width, turned.width);
        ASSERT_EQ(expected.height, turned.height);
        EXPECT_LE(LargestDifference(turned, expected), kTolerance)
            << 100 * imagetest::DifferingShare(turned, expected, kTolerance) << "% of pixels differ";
    }
}

TEST(PdfRenderRotation, EveryRotationMatchesMutool)
{
    if (!HaveMutool())
        GTEST_SKIP() << "mutool is not installed";
    // The same library draws both: only anti-aliasing levels may differ, by a few.
    constexpr int kTolerance = 48;
    fzdoctest::TempDir dir;
    // The page upright and turned by its own /Rotate, under every view rotation.
    for (const char* pageExtra : {"", "/Rotate 90"}) {
        const std::string pdf = A4Pdf(dir, pageExtra);
        DocPtr doc(FOLVANE_LoadFile(pdf.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        for (int quarter = 0; quarter < 4; ++quarter) {
            SCOPED_TRACE("rotation " + std::to_string(quarter) + " " + std::string(pageExtra));
            const std::string ppm = dir.File("mutool.ppm");
            const fzdoctest::RunResult run = fzdoctest::Run({"mutool", "draw", "-q", "-r", std::to_string(kDpi), "-R",
                                                             std::to_string(90 * quarter), "-o", ppm, pdf, "1"});
            ASSERT_EQ(0, run.status) << run.output;
            const Raster mutool = imagetest::ReadPpm(ppm);
            const Raster ours = RenderOurs(doc.get(), quarter);
            ASSERT_EQ(mutool.width, ours.width);
            ASSERT_EQ(mutool.height, ours.height);
            EXPECT_LE(LargestDifference(ours, mutool), kTolerance)
                << 100 * imagetest::DifferingShare(ours, mutool, kTolerance) << "% of pixels differ";
        }
    }
}

TEST(PdfRenderRotation, PointConversionsFollowTheTurnedPage)
{
    fzdoctest::TempDir dir;
    DocPtr doc(FOLVANE_LoadFile(A4Pdf(dir).c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    constexpr int kWidth = 1241, kHeight = 1754;
    // Device points of the upright bitmap: its corners, the hairline's column, inner points.
    const FOLVANE_DEVICE_POINT_s points[] = {{0, 0}, {kWidth, kHeight}, {kWidth, 0}, {0, kHeight},
                                             {1234, 100}, {7, 1750}, {620, 877}, {1, 1}};
    FOLVANE_SIZE_s size{};
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.get(), 0, &size));
    for (int quarter = 1; quarter < 4; ++quarter) {
        const auto rotate = static_cast<FOLVANE_PAGE_ROTATE>(quarter);
        for (const FOLVANE_DEVICE_POINT_s& p : points) {
            SCOPED_TRACE("rotation " + std::to_string(quarter) + " at " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
            FOLVANE_POINT_s page{};
            ASSERT_EQ(1, FOLVANE_DeviceToPagePoint(doc.get(), 0, FOLVANE_PAGE_ROTATE_NONE, &p, &page, kZoom));
            // The same page point shows where the turned bitmap shows that pixel corner ...
            const FOLVANE_DEVICE_POINT_s turned = TurnedPoint(p, kWidth, kHeight, quarter);
            FOLVANE_DEVICE_POINT_s device{};
            ASSERT_EQ(1, FOLVANE_PageToDevicePoint(doc.get(), 0, rotate, &page, &device, kZoom));
            EXPECT_EQ(turned.x, device.x);
            EXPECT_EQ(turned.y, device.y);
            // ... and that device point leads back to it.
            FOLVANE_POINT_s back{};
            ASSERT_EQ(1, FOLVANE_DeviceToPagePoint(doc.get(), 0, rotate, &turned, &back, kZoom));
            EXPECT_NEAR(page.x, back.x, 2e-3f);
            EXPECT_NEAR(page.y, back.y, 2e-3f);
            // The conversions of a caller-given page size agree (device space, y down).
            FOLVANE_POINT_s viewFree{};
            ASSERT_EQ(1, FOLVANE_TransformPointFromView(&size, rotate, &turned, &viewFree, kZoom));
            EXPECT_NEAR(p.x / kZoom, viewFree.x, 2e-3f);
            EXPECT_NEAR(p.y / kZoom, viewFree.y, 2e-3f);
            FOLVANE_DEVICE_POINT_s again{};
            ASSERT_EQ(1, FOLVANE_TransformPointToView(&size, rotate, &viewFree, &again, kZoom));
            EXPECT_EQ(turned.x, again.x);
            EXPECT_EQ(turned.y, again.y);
        }
    }
}
