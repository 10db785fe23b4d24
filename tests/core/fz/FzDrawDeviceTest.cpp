/*
 * Drives a device that paints through MuPDF onto a caller's bitmap, and checks the pixel bytes
 * that come out. The device keeps a stack of open clips, groups, masks and tiles, and the tests
 * read its depth, its trace strings and the painted pixels to see that opening and closing calls
 * stay balanced when the input is empty or a library call fails. Transfer tables follow a fixed
 * order: open a group or mask for transfer, paint its content, apply the tables, then close it.
 * Most tests paint through one small canvas fixture that ties a library context, a bitmap and a
 * device together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzDrawDevice.h"
#include "fz/FzFont.h"
#include "fz/FzLibCast.h"
#include "fz/FzStrokeState.h"
#include "fz/FzTextRun.h"
#include "types/PdfBitmap.h"

using namespace folvane;
using fzdoctest::AddParsed;
using fzdoctest::AddStream;

namespace {

// Colour arrays hold one float per component of the colour space they are passed with: three for
// device RGB, and one for device gray in the case of kBlack.
const float kRed[3] = {1, 0, 0};
const float kGreen[3] = {0, 1, 0};
const float kBlue[3] = {0, 0, 1};
const float kBlack[1] = {0};

PdfMatrix Identity()
{
    return PdfMatrix();
}

PdfRect Rect(float x0, float y0, float x1, float y1)
{
    return PdfRect{x0, y0, x1, y1};
}

// Builds the path in the given library context. The caller owns the result and drops it with
// fz_drop_path; null means that building it failed.
fz_path* RectPath(fz_context* ctx, float x0, float y0, float x1, float y1)
{
    fz_path* path = nullptr;
    // fz_try rests on setjmp, so a local assigned inside the block goes through fz_var to keep its
    // value defined after a jump out of it.
    fz_var(path);
    fz_try(ctx) {
        path = fz_new_path(ctx);
        fz_rectto(ctx, path, x0, y0, x1, y1);
    }
    fz_catch(ctx) { path = nullptr; }
    return path;
}

// Counts the library's warnings that contain `needle`.
struct WarningCounter {
    explicit WarningCounter(fz_context* c, const char* n) : ctx(c), needle(n)
    {
        // The context stores the address of this object, so a counter must stay where it is and be
        // destroyed before the context.
        fz_set_warning_callback(ctx, &WarningCounter::Hook, this);
    }
    // Clears the callback rather than putting an earlier one back, so two counters on one context
    // must follow each other, not nest.
    ~WarningCounter() { fz_set_warning_callback(ctx, nullptr, nullptr); }
    // Static because the library takes a plain function pointer; the object comes back through the
    // user pointer given at registration.
    static void Hook(void* user, const char* message)
    {
        auto* self = static_cast<WarningCounter*>(user);
        if (strstr(message, self->needle))
            ++self->count;
    }
    fz_context* ctx;
    const char* needle;
    int count = 0;
};

// A small bitmap with a draw device over it; the library context comes with a document for
// fonts and images.
class Canvas {
public:
    // The bitmap needs its pixels before the device is created over it. The outcome is kept in
    // m_ok because a constructor cannot return one, so tests assert ok() before they draw.
    Canvas(int w, int h, uint32_t format, int x = 0, int y = 0)
    {
        m_bitmap.Allocate(w, h, format);
        m_ok = m_device.Create(m_doc.ctx(), &m_bitmap, x, y);
    }

    bool ok() const { return m_ok; }
    fz_context* ctx() const { return m_doc.ctx(); }
    const TestLibDoc& doc() const { return m_doc; }
    FzDrawDevice& dev() { return m_device; }
    PdfBitmap& bitmap() { return m_bitmap; }
    fz_colorspace* rgb() const { return fz_device_rgb(ctx()); }

    // The bytes of the pixel at (x, y) in the bitmap's own order.
    std::vector<int> At(int x, int y) const
    {
        // Two bytes per pixel for format 3 (gray, then a fourth-channel-like 255) and four for
        // formats 4 to 7, so At(1, 1) in format 3 reads bytes 2 and 3 of row 1.
        const int bytes = PdfBitmap::BitsPerPixel(m_bitmap.GetFormat()) / 8;
        const unsigned char* p = m_bitmap.GetRow(y) + x * bytes;
        return std::vector<int>(p, p + bytes);
    }

    // Fills the device-space rectangle with an RGB colour.
    void Fill(float x0, float y0, float x1, float y1, const float* rgb, float alpha = 1, bool evenOdd = false)
    {
        // Makes a fresh path for each call and drops it once the fill has been issued, so callers
        // have nothing to free.
        fz_path* path = RectPath(ctx(), x0, y0, x1, y1);
        m_device.FillPath(path, evenOdd, Identity(), fz_device_rgb(ctx()), rgb, alpha);
        fz_drop_path(ctx(), path);
    }

private:
    // Members are destroyed in reverse order: the device goes first, then the bitmap it draws on,
    // and the document with the library context last. Reordering these lines would leave the
    // device with a dead bitmap or context during its own destruction.
    TestLibDoc m_doc;
    PdfBitmap m_bitmap;
    FzDrawDevice m_device;
    bool m_ok = false;
};

std::vector<int> Rgba(int r, int g, int b, int a = 255)
{
    return {r, g, b, a};
}

bool Near(const std::vector<int>& a, const std::vector<int>& b, int tolerance)
{
    // Pixels of different length never match, so a two-byte gray pixel cannot pass for a four-byte
    // one. After that each component may differ by up to the tolerance on its own.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// Used as the image's pixel callback, so creating the image succeeds and the error comes only when
// a draw call asks for pixels. fz_throw jumps out, which is why there is no return.
fz_pixmap* FailToDecode(fz_context* ctx, fz_image*, fz_irect*, int, int, int*)
{
    fz_throw(ctx, FZ_ERROR_GENERIC, "undecodable test image");
}

// The library asks this for the image's size in memory; there is no data beyond the plain
// fz_image, so it is 0.
size_t NoSize(fz_context*, fz_image*)
{
    return 0;
}

// Nothing was allocated beyond the plain fz_image, so there is nothing extra to free here.
void DropNothing(fz_context*, fz_image*) {}

// An image whose pixels the library cannot get: every device call that draws it fails.
fz_image* BrokenImage(fz_context* ctx, bool imageMask = false)
{
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx) {
        // A stencil mask is 1 bit per component with no colour space; an ordinary image here is
        // 8-bit gray. Both are 4 by 4, and the caller drops the returned reference.
        image = fz_new_image_of_size(ctx, 4, 4, imageMask ? 1 : 8, imageMask ? nullptr : fz_device_gray(ctx), 72, 72,
                                     0, imageMask ? 1 : 0, nullptr, nullptr, nullptr, sizeof(fz_image), FailToDecode,
                                     NoSize, DropNothing);
    }
    fz_catch(ctx) { image = nullptr; }
    return image;
}

} // namespace

TEST(FzDrawDeviceTest, CreateTakesTheDrawableFormatsOnlyAndStartsWhite)
{
    struct Case {
        uint32_t format;
        bool drawable;
        // Its length also serves as the number of bytes per pixel below; it stays empty for
        // formats that must be refused.
        std::vector<int> white;
    };
    const Case cases[] = {
        {1, false, {}},
        {2, false, {}},
        {3, true, {255, 255}},
        {4, true, {255, 255, 255, 255}},
        {5, true, {255, 255, 255, 255}},
        {6, true, {255, 255, 255, 255}},
        {7, true, {255, 255, 255, 255}},
        {8, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TestLibDoc t;
        PdfBitmap bitmap;
        // Formats 1 and 2 do get pixels and are refused for their format, while for 8 the bitmap
        // is left unallocated.
        if (c.format <= 7) {
            ASSERT_TRUE(bitmap.Allocate(3, 2, c.format));
        }
        FzDrawDevice dev;
        EXPECT_EQ(c.drawable, dev.Create(t.ctx(), &bitmap, 0, 0));
        EXPECT_EQ(c.drawable, dev.IsValid());
        EXPECT_EQ(0, dev.GetDepth());
        if (c.drawable) {
            // Points at the last pixel of the 3 by 2 bitmap: row 1, two pixels in. With four bytes
            // per pixel that is byte 8 of the row, so the white start is checked at the far
            // corner.
            const unsigned char* p = bitmap.GetRow(1) + 2 * c.white.size();
            EXPECT_EQ(c.white, std::vector<int>(p, p + c.white.size()));
        }
    }
    // A bitmap without pixels, and no context.
    TestLibDoc t;
    PdfBitmap empty;
    FzDrawDevice dev;
    EXPECT_FALSE(dev.Create(t.ctx(), &empty, 0, 0));
    PdfBitmap bitmap;
    // This bitmap is a drawable one, so the first call below can fail only for its null context
    // and the second only for its null bitmap.
    bitmap.Allocate(2, 2, 5);
    EXPECT_FALSE(dev.Create(nullptr, &bitmap, 0, 0));
    EXPECT_FALSE(dev.Create(t.ctx(), nullptr, 0, 0));
    // Calls on a device that was never made draw nothing and do not crash.
    dev.PopTo(0);
    dev.PopClip();
    dev.EndGroup();
    EXPECT_EQ(0, dev.GetDepth());
}

TEST(FzDrawDeviceTest, FillLandsInEachFormatsChannelOrder)
{
    struct Case {
        uint32_t format;
        std::vector<int> red;
    };
    // Gray of pure red by the library's device formula; BGR keeps blue first.
    const Case cases[] = {
        {3, {77, 255}},
        {4, {255, 0, 0, 255}},
        {5, {255, 0, 0, 255}},
        {6, {0, 0, 255, 255}},
        {7, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Canvas k(4, 2, c.format);
        ASSERT_TRUE(k.ok());
        // Covers only the left half of the 4 by 2 bitmap, so (1, 1) must be red and (2, 0), just
        // past the edge, still white. For gray, 0.3 * 255 is 76.5, hence 77 with a tolerance of 1.
        k.Fill(0, 0, 2, 2, kRed);
        EXPECT_TRUE(Near(c.red, k.At(1, 1), 1));
        EXPECT_EQ(std::vector<int>(c.red.size(), 255), k.At(2, 0));
    }
}

TEST(FzDrawDeviceTest, OriginAndPaddedStrideMapDeviceSpaceOntoTheBitmap)
{
    TestLibDoc t;
    // Rows of 3 RGBA pixels padded to 20 bytes; the padding must stay as it was.
    std::vector<unsigned char> pixels(20 * 3, 0xAB);
    PdfBitmap bitmap;
    // The bitmap draws straight into the vector's memory, so the vector has to outlive the drawing
    // and must not be resized meanwhile.
    ASSERT_TRUE(bitmap.Attach(3, 3, 5, pixels.data(), 20));
    FzDrawDevice dev;
    // The origin is subtracted from device coordinates: the rectangle from (101, 51) to (102, 53)
    // lands on column 1, rows 1 and 2.
    ASSERT_TRUE(dev.Create(t.ctx(), &bitmap, 100, 50));
    fz_path* path = RectPath(t.ctx(), 101, 51, 102, 53);
    dev.FillPath(path, false, Identity(), fz_device_rgb(t.ctx()), kBlue, 1);
    fz_drop_path(t.ctx(), path);
    dev.Release();
    auto at = [&](int x, int y) { return std::vector<int>(&pixels[y * 20 + x * 4], &pixels[y * 20 + x * 4 + 4]); };
    EXPECT_EQ(Rgba(255, 255, 255), at(0, 0));
    EXPECT_EQ(Rgba(0, 0, 255), at(1, 1));
    EXPECT_EQ(Rgba(0, 0, 255), at(1, 2));
    EXPECT_EQ(Rgba(255, 255, 255), at(2, 2));
    // Three pixels take 12 bytes, so bytes 12 to 19 of each row are padding. A device that took
    // rows to be packed, or cleared whole strides, would change them.
    for (int y = 0; y < 3; ++y)
        for (int x = 12; x < 20; ++x)
            EXPECT_EQ(0xAB, pixels[y * 20 + x]) << y << "," << x;
}

TEST(FzDrawDeviceTest, ClipsLimitPaintingUntilPopped)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    // Clips intersect: columns 0 to 2 from this one and rows 2 to 4 from the next leave only the
    // lower left quarter. That is why (1, 3) turns red, while (1, 1) fails the second clip and (3,
    // 3) the first.
    k.dev().ClipRect(Rect(0, 0, 2, 4));
    EXPECT_EQ(1, k.dev().GetDepth());
    fz_path* right = RectPath(k.ctx(), 0, 2, 4, 4);
    k.dev().ClipPath(right, Rect(0, 2, 4, 4), false, Identity());
    fz_drop_path(k.ctx(), right);
    EXPECT_EQ(2, k.dev().GetDepth());
    k.Fill(0, 0, 4, 4, kRed);
    k.dev().PopClip();
    k.dev().PopClip();
    EXPECT_EQ(0, k.dev().GetDepth());
    // This corner lies outside both clips, so green here shows that both are really gone and not
    // just uncounted.
    k.Fill(3, 0, 4, 1, kGreen);
    EXPECT_EQ(Rgba(255, 0, 0), k.At(1, 3));
    EXPECT_EQ(Rgba(255, 255, 255), k.At(1, 1));
    EXPECT_EQ(Rgba(255, 255, 255), k.At(3, 3));
    EXPECT_EQ(Rgba(0, 255, 0), k.At(3, 0));
    // A pop without an open clip is ignored.
    k.dev().PopClip();
    EXPECT_EQ(0, k.dev().GetDepth());
}

TEST(FzDrawDeviceTest, PopToClosesEachEntryByItsKind)
{
    Canvas k(8, 8, 5);
    ASSERT_TRUE(k.ok());
    std::vector<std::string> trace;
    k.dev().SetTrace(&trace);
    k.dev().ClipRect(Rect(0, 0, 8, 8));
    k.dev().BeginGroup(Rect(0, 0, 8, 8), true, false, 0, 1);
    k.dev().BeginTile(Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), 4, 4, Identity());
    k.dev().BeginMask(Rect(0, 0, 8, 8), true, nullptr, nullptr);
    EXPECT_EQ(4, k.dev().GetDepth());
    trace.clear();
    // Targets below zero or above the current depth of 4 are ignored, so neither call closes
    // anything.
    k.dev().PopTo(-1);
    k.dev().PopTo(5);
    EXPECT_EQ(4, k.dev().GetDepth());
    // The argument is the depth to keep, not a number of entries to pop: from 4 down to 1 closes
    // the mask, the tile and the group, innermost first.
    k.dev().PopTo(1);
    EXPECT_EQ(1, k.dev().GetDepth());
    // A mask still being drawn is ended before it is popped like a clip.
    EXPECT_EQ((std::vector<std::string>{"end_mask", "pop_clip", "end_tile", "end_group"}), trace);
    k.dev().BeginMask(Rect(0, 0, 8, 8), false, nullptr, nullptr);
    // Ending the mask does not remove its entry; it turns into a clip for what is drawn next.
    // PopTo then closes it with pop_clip alone, without a second end_mask.
    k.dev().EndMask();
    EXPECT_EQ(2, k.dev().GetDepth());
    trace.clear();
    k.dev().PopTo(0);
    EXPECT_EQ((std::vector<std::string>{"pop_clip", "pop_clip"}), trace);
    // Drawing after everything is closed reaches the bitmap.
    k.Fill(0, 0, 8, 8, kRed);
    EXPECT_EQ(Rgba(255, 0, 0), k.At(4, 4));
}

TEST(FzDrawDeviceTest, MismatchedClosingCallsAreIgnored)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    k.dev().BeginGroup(Rect(0, 0, 4, 4), true, false, 0, 1);
    // The open entry is a group, so none of the next three calls matches it and the depth stays at
    // 1.
    k.dev().PopClip();
    k.dev().EndTile();
    k.dev().EndMask();
    EXPECT_EQ(1, k.dev().GetDepth());
    k.dev().ClipRect(Rect(0, 0, 2, 4));
    // Only the top entry can be closed. With a clip above the group this call does not unwind to
    // it, so the clip still cuts the red fill to the left half.
    k.dev().EndGroup();
    EXPECT_EQ(2, k.dev().GetDepth());
    k.Fill(0, 0, 4, 4, kRed);
    k.dev().PopTo(0);
    EXPECT_EQ(Rgba(255, 0, 0), k.At(0, 0));
    EXPECT_EQ(Rgba(255, 255, 255), k.At(3, 0));
}

TEST(FzDrawDeviceTest, AFailedCallDrawsNothingAndDrawingGoesOn)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    fz_image* broken = BrokenImage(k.ctx());
    fz_image* brokenMask = BrokenImage(k.ctx(), true);
    ASSERT_NE(nullptr, broken);
    ASSERT_NE(nullptr, brokenMask);
    // Images fill the unit square, so scaling by 4 spreads them over the whole bitmap; had any of
    // the calls drawn, the white check would notice.
    PdfMatrix whole;
    whole.a = 4;
    whole.d = 4;
    {
        // The block ends this counter before the next one is installed on the same context.
        WarningCounter failures(k.ctx(), "failed");
        k.dev().FillPath(nullptr, false, Identity(), k.rgb(), kRed, 1);
        k.dev().FillImage(broken, whole, 1);
        k.dev().FillImage(nullptr, whole, 1);
        k.dev().FillShade(nullptr, whole, 1);
        k.dev().FillImageMask(brokenMask, whole, k.rgb(), kRed, 1);
        // Five calls but two warnings: the null path, image and shade are skipped without a
        // failure, and only the two images that cannot be decoded reach the library and fail
        // there.
        EXPECT_EQ(2, failures.count);
    }
    EXPECT_EQ(Rgba(255, 255, 255), k.At(0, 0));
    k.Fill(0, 0, 4, 4, kGreen);
    EXPECT_EQ(Rgba(0, 255, 0), k.At(2, 2));

    // A clip whose library call fails still counts as one entry, matching the draw device,
    // which keeps its pushed state: the pop removes the failed clip, not the rectangle.
    k.dev().ClipRect(Rect(0, 0, 2, 4));
    {
        WarningCounter failures(k.ctx(), "clip image mask failed");
        k.dev().ClipImageMask(broken, Rect(0, 0, 4, 4), whole);
        EXPECT_EQ(1, failures.count);
    }
    EXPECT_EQ(2, k.dev().GetDepth());
    // If the failed clip had not been counted, this pop would remove the rectangle instead, and
    // the red fill would also cover (3, 1), which must stay green.
    k.dev().PopClip();
    k.Fill(0, 0, 4, 4, kRed);
    k.dev().PopClip();
    EXPECT_EQ(Rgba(255, 0, 0), k.At(1, 1));
    EXPECT_EQ(Rgba(0, 255, 0), k.At(3, 1));
    fz_drop_image(k.ctx(), broken);
    fz_drop_image(k.ctx(), brokenMask);
}

TEST(FzDrawDeviceTest, ClipsWithoutShapeClipEverythingAway)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    FzStrokeState stroke(k.ctx(), 0, 0, 1, 10, 0, {});
    // A run made from an empty font is not valid, so it offers no shape to clip to.
    FzTextRun none(FzFont(), Identity(), 0);
    // A missing shape means an empty clip, not an absent one. Each call still adds its entry, so
    // the caller's matching pop stays correct.
    k.dev().ClipPath(nullptr, Rect(0, 0, 4, 4), false, Identity());
    k.dev().ClipStrokePath(nullptr, Rect(0, 0, 4, 4), stroke, Identity());
    k.dev().ClipText(none, Identity());
    k.dev().ClipStrokeText(none, stroke, Identity());
    k.dev().ClipImageMask(nullptr, Rect(0, 0, 4, 4), Identity());
    EXPECT_EQ(5, k.dev().GetDepth());
    // Fills before each pop, with 5, 4, 3, 2 and at last 1 clip left. A clip that had wrongly let
    // paint through would show in the round where no other one covers for it, surely so for the
    // bottom one.
    for (int i = 0; i < 5; ++i) {
        k.Fill(0, 0, 4, 4, kRed);
        EXPECT_EQ(Rgba(255, 255, 255), k.At(1, 1)) << i;
        k.dev().PopClip();
    }
    EXPECT_EQ(0, k.dev().GetDepth());
}

TEST(FzDrawDeviceTest, TraceNamesEveryCall)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    std::vector<std::string> trace;
    k.dev().SetTrace(&trace);
    fz_path* path = RectPath(k.ctx(), 0, 0, 1, 1);
    FzStrokeState stroke(k.ctx(), 1, 1, 2, 10, 0, {});
    k.dev().FillPath(path, true, Identity(), k.rgb(), kRed, 0.5f);
    k.dev().StrokePath(path, stroke, Identity(), fz_device_gray(k.ctx()), kBlack, 1);
    k.dev().ClipPath(path, Rect(0, 0, 1, 1), true, Identity());
    k.dev().ClipStrokePath(path, Rect(0, 0, 1, 1), stroke, Identity());
    k.dev().ClipRect(Rect(0, 0, 1, 1));
    // Null images and shades draw nothing but still leave a trace line, since the trace records
    // the calls and not their effect.
    k.dev().FillImage(nullptr, Identity(), 0.25f);
    k.dev().FillShade(nullptr, Identity(), 1);
    // With no colour space and no colour the trace keeps both labels and leaves their values
    // empty.
    k.dev().FillImageMask(nullptr, Identity(), nullptr, nullptr, 1);
    k.dev().BeginGroup(Rect(0, 0, 4, 4), false, true, 12, 0.75f, true);
    k.dev().ApplyTransfer(PdfTransferTables(), false);
    k.dev().EndGroup();
    k.dev().BeginMask(Rect(0, 0, 4, 4), true, nullptr, nullptr, true);
    k.dev().EndMask();
    k.dev().BeginTile(Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), 2, 2, Identity());
    k.dev().EndTile();
    // Four entries are left: the path, stroke and rectangle clips, and the mask, which became a
    // clip at EndMask. They give the four pop_clip lines at the end.
    k.dev().PopTo(0);
    fz_drop_path(k.ctx(), path);
    const std::vector<std::string> expected = {
        "fill_path cs=DeviceRGB c=1,0,0 a=0.5 eo=1",
        "stroke_path cs=DeviceGray c=0 a=1",
        "clip_path eo=1",
        "clip_stroke_path",
        "clip_rect",
        "fill_image a=0.25",
        "fill_shade a=1",
        "fill_image_mask cs= c= a=1",
        "begin_group i=0 k=1 bm=12 a=0.75 tr=1",
        "apply_transfer mask=0",
        "end_group",
        "begin_mask lum=1 tr=1",
        "end_mask",
        "begin_tile",
        "end_tile",
        "pop_clip",
        "pop_clip",
        "pop_clip",
        "pop_clip",
    };
    EXPECT_EQ(expected, trace);
}

TEST(FzDrawDeviceTest, HostileTileStepsDrawNothingAndKeepTheStack)
{
    struct Case {
        const char* name;
        float xStep, yStep;
        PdfMatrix ctm;
    };
    PdfMatrix singular;
    // With a and d at zero the identity matrix loses its determinant and cannot be inverted, so
    // device space has no way back to the cell.
    singular.a = 0;
    singular.d = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Not-a-number, infinite and zero steps give no usable cell count. The tiny step is finite but
    // would need 8 / 0.001 = 8000 cells per axis, or 64 million in all.
    const Case cases[] = {
        {"zero x step", 0, 4, Identity()},
        {"zero y step", 4, 0, Identity()},
        {"NaN step", nan, 4, Identity()},
        {"infinite step", 4, inf, Identity()},
        {"too many cells", 0.001f, 0.001f, Identity()},
        {"singular matrix", 4, 4, singular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas k(8, 8, 5);
        ASSERT_TRUE(k.ok());
        // The refused tile still takes an entry, so that EndTile has its partner. Until then its
        // content is swallowed, even inside a further clip.
        k.dev().BeginTile(Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), c.xStep, c.yStep, c.ctm);
        EXPECT_EQ(1, k.dev().GetDepth());
        k.dev().ClipRect(Rect(0, 0, 8, 8));
        k.Fill(0, 0, 2, 2, kRed);
        k.dev().PopClip();
        k.dev().EndTile();
        EXPECT_EQ(0, k.dev().GetDepth());
        EXPECT_EQ(Rgba(255, 255, 255), k.At(0, 0));
        // Painting after EndTile must work again, which shows that the swallowing ended with the
        // tile.
        k.Fill(0, 0, 8, 8, kGreen);
        EXPECT_EQ(Rgba(0, 255, 0), k.At(0, 0));
    }
}

TEST(FzDrawDeviceTest, TileRepeatsItsCellOverTheArea)
{
    Canvas k(8, 8, 5);
    ASSERT_TRUE(k.ok());
    // Negative steps count as their size, as the library has it.
    k.dev().BeginTile(Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), -4, 4, Identity());
    // Painted once into the 4 by 4 cell; steps of 4 over the 8 by 8 area then give two by two
    // copies.
    k.Fill(0, 0, 2, 2, kRed);
    k.dev().EndTile();
    EXPECT_EQ(0, k.dev().GetDepth());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Folds a pixel back into its cell: (5, 4) becomes (1, 0) and is red, (2, 0) stays (2,
            // 0) and is white.
            const bool red = x % 4 < 2 && y % 4 < 2;
            EXPECT_EQ(red ? Rgba(255, 0, 0) : Rgba(255, 255, 255), k.At(x, y)) << x << "," << y;
        }
}

TEST(FzDrawDeviceTest, ReleaseClosesWhatIsStillOpen)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    k.dev().ClipRect(Rect(0, 0, 2, 4));
    k.dev().BeginGroup(Rect(0, 0, 4, 4), true, false, 0, 0.5f, true);
    k.dev().BeginMask(Rect(0, 0, 4, 4), false, nullptr, nullptr, true);
    k.Fill(0, 0, 4, 4, kRed);
    // Three entries are open here, one of them a mask whose content is still being drawn, and
    // Release has to close them all.
    k.dev().Release();
    EXPECT_FALSE(k.dev().IsValid());
    EXPECT_EQ(0, k.dev().GetDepth());
    // A device can be made again over the same bitmap.
    ASSERT_TRUE(k.dev().Create(k.ctx(), &k.bitmap(), 0, 0));
    // The old clip, group and mask must not carry over, so the first fill on the new device
    // reaches the bitmap directly.
    k.Fill(0, 0, 1, 1, kBlue);
    EXPECT_EQ(Rgba(0, 0, 255), k.At(0, 0));
}

namespace {

// Calls f with the table index and the input byte, and keeps the low 8 bits of the result. It
// takes a plain function pointer, so the lambdas passed in cannot capture anything.
PdfTransferTables Tables(int (*f)(int, int))
{
    PdfTransferTables t;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 256; ++j)
            t.table[k][j] = static_cast<uint8_t>(f(k, j));
    return t;
}

const PdfTransferTables kInvert = Tables([](int, int j) { return 255 - j; });
const PdfTransferTables kIdentity = Tables([](int, int j) { return j; });

// Paints the same group content twice: once in a group for transfer with the given tables,
// once in a plain isolated group; both onto the same backdrop.
void PaintGroup(Canvas& k, bool forTransfer, int blendMode, float alpha)
{
    // A partly transparent blue over white gives a backdrop that is neither white nor pure, so
    // blend modes and group alpha have something visible to act on.
    k.Fill(0, 0, 8, 8, kBlue, 0.6f);
    k.dev().BeginGroup(Rect(0, 0, 6, 8), true, false, blendMode, alpha, forTransfer);
    k.Fill(0, 0, 4, 4, kRed, 0.5f);
    // The overlap with the red square yields several alphas inside the group: 0.5, 0.75 and, where
    // both lie, 1 - 0.5 * 0.25 = 0.875. The fill also runs to column 8 while the group ends at 6,
    // which brings the group's edge into the comparison.
    k.Fill(2, 2, 8, 8, kGreen, 0.75f);
    if (forTransfer)
        k.dev().ApplyTransfer(kIdentity, false);
    k.dev().EndGroup();
}

} // namespace

TEST(FzDrawDeviceTest, TransferGroupMapsItsPixelsOnlyInsideTheGroup)
{
    struct Case {
        uint32_t format;
        std::vector<int> inside;
        std::vector<int> outside;
    };
    // Red inverted is cyan (BGR: blue first); the gray of red, 77, becomes 178.
    const Case cases[] = {
        {5, {0, 255, 255, 255}, {0, 255, 0, 255}},
        {7, {255, 255, 0, 255}, {0, 255, 0, 255}},
        {3, {178, 255}, {150, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Canvas k(8, 4, c.format);
        ASSERT_TRUE(k.ok());
        k.Fill(4, 0, 8, 4, kGreen);
        k.dev().BeginGroup(Rect(0, 0, 4, 4), true, false, 0, 1, true);
        EXPECT_EQ(1, k.dev().GetDepth());
        // The fill is wider than the group, so columns 4 to 8 must keep their green: neither the
        // red nor the tables may get past the group's area.
        k.Fill(0, 0, 8, 4, kRed);
        // Tables must be applied before EndGroup, while the layer still exists; after that the
        // call has nothing to work on.
        k.dev().ApplyTransfer(kInvert, false);
        k.dev().EndGroup();
        EXPECT_EQ(0, k.dev().GetDepth());
        EXPECT_TRUE(Near(c.inside, k.At(1, 1), 1));
        EXPECT_TRUE(Near(c.outside, k.At(6, 1), 1));
    }
}

TEST(FzDrawDeviceTest, TransferGroupWithIdentityTablesLooksLikeAPlainGroup)
{
    struct Case {
        int blendMode;
        float alpha;
    };
    // Multiply and difference depend on the backdrop, and the fractional alphas would expose an
    // alpha applied twice or not at all.
    const Case cases[] = {{FZ_BLEND_NORMAL, 1}, {FZ_BLEND_NORMAL, 0.5f}, {FZ_BLEND_MULTIPLY, 1},
                          {FZ_BLEND_DIFFERENCE, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blendMode);
        SCOPED_TRACE(c.alpha);
        Canvas transfer(8, 8, 5);
        Canvas plain(8, 8, 5);
        ASSERT_TRUE(transfer.ok() && plain.ok());
        // Both canvases get identical content, so the plain group serves as the reference, with
        // one step per byte allowed for rounding.
        PaintGroup(transfer, true, c.blendMode, c.alpha);
        PaintGroup(plain, false, c.blendMode, c.alpha);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_TRUE(Near(plain.At(x, y), transfer.At(x, y), 1))
                    << x << "," << y << ": " << plain.At(x, y)[0] << " " << transfer.At(x, y)[0];
    }
}

TEST(FzDrawDeviceTest, TransferTablesFollowTheColourComponents)
{
    // Table 0 (red) sends everything to 0, table 3 to 100; the others keep their values.
    const PdfTransferTables tables = Tables([](int k, int j) { return k == 0 ? 0 : (k == 3 ? 100 : j); });
    struct Case {
        uint32_t format;
        std::vector<int> white;
    };
    const Case cases[] = {
        {5, {0, 255, 255, 255}},
        {7, {255, 255, 0, 255}},
        {3, {100, 255}},
    };
    // White makes each input byte 255, so the output shows which table was used: red goes to 0
    // through table 0, in byte 0 for format 5 and byte 2 for format 7, while gray goes through
    // table 3 to 100.
    const float white[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Canvas k(2, 2, c.format);
        ASSERT_TRUE(k.ok());
        k.dev().BeginGroup(Rect(0, 0, 2, 2), true, false, 0, 1, true);
        k.Fill(0, 0, 2, 2, white);
        k.dev().ApplyTransfer(tables, false);
        k.dev().EndGroup();
        EXPECT_EQ(c.white, k.At(0, 0));
    }
}

TEST(FzDrawDeviceTest, EntriesNestInsideATransferGroup)
{
    Canvas k(8, 8, 5);
    ASSERT_TRUE(k.ok());
    k.dev().BeginGroup(Rect(0, 0, 8, 8), true, true, 0, 1, true);
    k.dev().ClipRect(Rect(0, 0, 4, 8));
    k.dev().BeginGroup(Rect(0, 0, 8, 8), true, false, 0, 1, true);
    EXPECT_EQ(3, k.dev().GetDepth());
    // The clip around the inner group limits this to columns 0 to 4, so (6, 1) stays white while
    // (1, 1) turns cyan once the inner layer is inverted.
    k.Fill(0, 0, 8, 4, kRed);
    // Tables apply to the innermost layer only.
    k.dev().ApplyTransfer(kInvert, false);
    k.dev().EndGroup();
    // The clip opened between the two groups goes after the inner group and before the blue fill,
    // which therefore reaches column 6. Inverting the outer layer as well would have changed this
    // blue.
    k.dev().PopClip();
    k.Fill(0, 4, 8, 8, kBlue);
    k.dev().ApplyTransfer(kIdentity, false);
    k.dev().EndGroup();
    EXPECT_EQ(0, k.dev().GetDepth());
    EXPECT_EQ(Rgba(0, 255, 255), k.At(1, 1));
    EXPECT_EQ(Rgba(255, 255, 255), k.At(6, 1));
    EXPECT_EQ(Rgba(0, 0, 255), k.At(6, 6));
}

TEST(FzDrawDeviceTest, TransferWithoutItsLayerChangesNothing)
{
    Canvas k(4, 4, 5);
    ASSERT_TRUE(k.ok());
    // A plain group is no layer; nor is a mask layer a group layer.
    k.dev().BeginGroup(Rect(0, 0, 4, 4), true, false, 0, 1);
    k.Fill(0, 0, 4, 4, kRed);
    // The flag picks the kind of layer: false for a group's, true for a mask's. Neither matches a
    // group begun without the transfer argument, so the red survives both calls.
    k.dev().ApplyTransfer(kInvert, false);
    k.dev().ApplyTransfer(kInvert, true);
    k.dev().EndGroup();
    EXPECT_EQ(Rgba(255, 0, 0), k.At(1, 1));
    k.dev().BeginGroup(Rect(0, 0, 4, 4), true, false, 0, 1, true);
    k.Fill(0, 0, 4, 4, kGreen);
    k.dev().ApplyTransfer(kInvert, true);
    k.dev().EndGroup();
    EXPECT_EQ(Rgba(0, 255, 0), k.At(1, 1));
    // The group is closed by now, so there is no layer at all, and what is already on the bitmap
    // must not be inverted.
    k.dev().ApplyTransfer(kInvert, false);
    EXPECT_EQ(Rgba(0, 255, 0), k.At(1, 1));
    // A group for transfer that lies outside the bitmap still counts as one entry.
    k.dev().BeginGroup(Rect(10, 10, 20, 20), true, false, 0, 1, true);
    EXPECT_EQ(1, k.dev().GetDepth());
    // The group does not touch the 4 by 4 bitmap, so this fill is lost even where it covers the
    // bitmap's own area.
    k.Fill(0, 0, 20, 20, kBlue);
    k.dev().ApplyTransfer(kInvert, false);
    k.dev().EndGroup();
    EXPECT_EQ(0, k.dev().GetDepth());
    EXPECT_EQ(Rgba(0, 255, 0), k.At(1, 1));
}

TEST(FzDrawDeviceTest, MaskTransferMapsTheMaskValues)
{
    struct Case {
        const char* name;
        bool luminosity;
        const PdfTransferTables* tables;
        // Mask content: the left half, white and opaque.
        bool redLeft, redRight;
    };
    const Case cases[] = {
        {"luminosity, no tables", true, nullptr, true, false},
        {"luminosity, identity", true, &kIdentity, true, false},
        {"luminosity, inverted", true, &kInvert, false, true},
        {"alpha, identity", false, &kIdentity, true, false},
        {"alpha, inverted", false, &kInvert, false, true},
    };
    const float white[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas k(8, 4, 5);
        ASSERT_TRUE(k.ok());
        // A black backdrop: outside the content the luminosity is 0.
        const float black[1] = {0};
        // The area reaches far beyond the bitmap, and the last argument asks for a layer that
        // tables can be applied to. The backdrop matters to the luminosity cases: 0 outside the
        // content becomes 255 when inverted, which opens the right half.
        k.dev().BeginMask(Rect(-1000, -1000, 1000, 1000), c.luminosity, fz_device_gray(k.ctx()), black, true);
        k.Fill(0, 0, 4, 4, white);
        // Skipping the call covers a mask begun for transfer that never gets tables; it must then
        // act like an ordinary mask.
        if (c.tables)
            k.dev().ApplyTransfer(*c.tables, true);
        // From here on the finished mask limits the red fill, until PopClip removes it.
        k.dev().EndMask();
        EXPECT_EQ(1, k.dev().GetDepth());
        k.Fill(0, 0, 8, 4, kRed);
        k.dev().PopClip();
        EXPECT_EQ(0, k.dev().GetDepth());
        EXPECT_EQ(c.redLeft ? Rgba(255, 0, 0) : Rgba(255, 255, 255), k.At(1, 1));
        EXPECT_EQ(c.redRight ? Rgba(255, 0, 0) : Rgba(255, 255, 255), k.At(6, 1));
    }
}

TEST(FzDrawDeviceTest, LuminosityMaskOfWhiteContentWithAnInvertingFunctionMasksEverythingOut)
{
    Canvas k(4, 4, 7);
    ASSERT_TRUE(k.ok());
    const float white[3] = {1, 1, 1};
    // Over the library's infinite rectangle, as the renderer begins luminosity masks.
    const fz_rect infinite = fz_infinite_rect;
    k.dev().BeginMask(PdfRect{infinite.x0, infinite.y0, infinite.x1, infinite.y1}, true, k.rgb(), nullptr, true);
    k.Fill(0, 0, 4, 4, white);
    // White has luminosity 255, which the tables turn into 0, so the mask lets none of the red
    // through.
    k.dev().ApplyTransfer(kInvert, true);
    k.dev().EndMask();
    k.Fill(0, 0, 4, 4, kRed);
    k.dev().PopClip();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Rgba(255, 255, 255), k.At(x, y)) << x << "," << y;
    // Mid gray through a non-linear table: the table maps the mask value itself.
    const PdfTransferTables square = Tables([](int, int j) { return j * j / 255; });
    const float gray[3] = {0.5f, 0.5f, 0.5f};
    k.dev().BeginMask(Rect(-1000, -1000, 1000, 1000), true, k.rgb(), nullptr, true);
    k.Fill(0, 0, 4, 4, gray);
    // 0.5 becomes 128, and 128 * 128 / 255 is 64 in integer division. Black at 64 / 255 over white
    // leaves 255 - 64 = 191.
    k.dev().ApplyTransfer(square, true);
    k.dev().EndMask();
    const float black[3] = {0, 0, 0};
    k.Fill(0, 0, 4, 4, black);
    k.dev().PopClip();
    // 128 -> 64: a quarter of the black comes through.
    EXPECT_TRUE(Near(Rgba(191, 191, 191), k.At(2, 2), 2)) << k.At(2, 2)[0];
}

TEST(FzDrawDeviceTest, ClipTextOfSeveralRunsIsOneEntryShowingEveryRun)
{
    Canvas k(40, 20, 5);
    ASSERT_TRUE(k.ok());
    FzFont font(AddParsed(k.doc().Get(), "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"), FzObject(), "F1");
    ASSERT_TRUE(font.HasLibraryFont());
    const int glyph = font.CidToGlyph(font.CharCodeToCid('H'));
    PdfMatrix size;
    // The negative d flips the glyph, whose outline has y pointing up, onto the bitmap, where y
    // grows downwards. The baseline is at y = 18.
    size.a = 20;
    size.d = -20;
    FzTextRun first(font, size, 0);
    FzTextRun second(font, size, 0);
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    ASSERT_TRUE(first.Add(glyph, 2, 18));
    ASSERT_TRUE(second.Add(glyph, 2, 18));
    EXPECT_EQ(1, first.GetGlyphCount());
    PdfMatrix shifted;
    shifted.e = 20;
    // The two arrays go in parallel: each run is placed by the matrix at the same index, which
    // puts the second H 20 pixels to the right.
    const FzTextRun* runs[] = {&first, &second};
    const PdfMatrix ctms[] = {Identity(), shifted};
    std::vector<std::string> trace;
    k.dev().SetTrace(&trace);
    k.dev().ClipText(runs, ctms, 2);
    // With no runs there is neither an entry nor a trace line, unlike the clip from a single
    // invalid run, which adds an entry that hides everything.
    k.dev().ClipText(runs, ctms, 0);
    EXPECT_EQ(1, k.dev().GetDepth());
    EXPECT_EQ(std::vector<std::string>{"clip_text n=2"}, trace);
    k.Fill(0, 0, 40, 20, kRed);
    k.dev().PopClip();
    // Accepts antialiased edges: red over white keeps the first byte at 255, and a second byte
    // below 128 means that more than half the pixel is covered.
    auto red = [&](int x, int y) { return k.At(x, y)[1] < 128 && k.At(x, y)[0] == 255; };
    // The left stem of each H shows red; between the stems above the bar it stays white.
    EXPECT_TRUE(red(4, 12));
    EXPECT_TRUE(red(24, 12));
    EXPECT_FALSE(red(8, 6));
    EXPECT_FALSE(red(28, 6));
    EXPECT_FALSE(red(16, 12));

    // One run alone clips to its own glyphs only.
    Canvas one(40, 20, 5);
    ASSERT_TRUE(one.ok());
    // Only the shifted run is passed, so the place where the first H stood must stay fully white.
    one.dev().ClipText(second, shifted);
    one.Fill(0, 0, 40, 20, kRed);
    one.dev().PopClip();
    EXPECT_EQ(Rgba(255, 255, 255), one.At(4, 12));
    EXPECT_EQ(255, one.At(24, 12)[0]);
    EXPECT_LT(one.At(24, 12)[1], 128);
}

TEST(FzDrawDeviceTest, TextRunNeedsALoadedFont)
{
    // Declared before the run, so the library context is still alive when the run is destroyed.
    TestLibDoc t;
    FzTextRun none(FzFont(), Identity(), 0);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.Add(1, 0, 0));
    EXPECT_EQ(0, none.GetGlyphCount());
    // The run keeps the library font when the handle it came from is gone.
    std::unique_ptr<FzTextRun> run;
    {
        FzFont font(AddParsed(t.Get(), "<</Type/Font/Subtype/Type1/BaseFont/Courier>>"), FzObject(), "F1");
        run.reset(new FzTextRun(font, Identity(), 1));
    }
    ASSERT_TRUE(run->IsValid());
    EXPECT_TRUE(run->Add(5, 1, 2));
    EXPECT_EQ(1, run->GetGlyphCount());
    // Looks into the library's own text object to see what Add stored. The constructor's last
    // argument shows up as the span's wmode, and the character code is 0 because only a glyph and
    // a position were given.
    const fz_text_span* span = folvane::FzLibCast(run->Get())->head;
    ASSERT_NE(nullptr, span);
    EXPECT_EQ(1u, span->wmode);
    EXPECT_EQ(0, span->items[0].ucs);
    EXPECT_FLOAT_EQ(1, span->items[0].x);
    EXPECT_FLOAT_EQ(2, span->items[0].y);
}
