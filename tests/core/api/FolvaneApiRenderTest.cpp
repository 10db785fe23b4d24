// Page rendering through the engine interface: the pixel box of zoom, view rotation and clip,
// the pixel formats handed out, whether comments are drawn, the stop callback, and the pixels
// against MuPDF's own command-line renderer on real pages.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "fz/FzPage.h"
#include "page/PdfPage.h"
#include "types/PdfBitmap.h"

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

folvane::PdfBitmap* Engine(folvane_bitmap b)
{
    return reinterpret_cast<folvane::PdfBitmap*>(b);
}

struct BitmapCloser {
    void operator()(folvane_bitmap_s* b) const { FOLVANE_DestroyBitmap(b); }
};
using BitmapPtr = std::unique_ptr<folvane_bitmap_s, BitmapCloser>;

// A file of one 200 x 200 page with the content (and further objects from 5 on) in `dir`.
std::string OnePagePdf(const fzdoctest::TempDir& dir, const std::string& content, const std::string& pageExtra = "",
                       const std::vector<std::string>& extra = {}, const std::string& catalogExtra = "")
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + pageExtra + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    const std::string path = dir.File("page.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

DocPtr Open(const std::string& path)
{
    return DocPtr(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
}

BitmapPtr Render(folvane_document doc, int index, FOLVANE_BITMAP_FORMAT format, float zoom,
                 FOLVANE_PAGE_ROTATE rotate = FOLVANE_PAGE_ROTATE_NONE, const FOLVANE_DEVICE_RECT_F_s* clip = nullptr,
                 int flags = 0, FOLVANE_RENDER_CLIENT_s* client = nullptr)
{
    return BitmapPtr(FOLVANE_RenderPageBitmap(doc, index, format, zoom, rotate, clip, flags, client));
}

const unsigned char* PixelAt(folvane_bitmap b, int x, int y)
{
    const folvane::PdfBitmap* bitmap = Engine(b);
    return bitmap->GetRow(y) + x * (bitmap->GetFormat() == 3 ? 2 : 4);
}

bool SamePixels(folvane_bitmap a, folvane_bitmap b)
{
    const folvane::PdfBitmap* x = Engine(a);
    const folvane::PdfBitmap* y = Engine(b);
    return x->GetDataSize() == y->GetDataSize() && std::memcmp(x->GetData(), y->GetData(), x->GetDataSize()) == 0;
}

// RGB over white of an RGBA rendering, as a viewer shows it.
imagetest::Raster ToRaster(folvane_bitmap b)
{
    return imagetest::RasterOverWhite(*Engine(b));
}

// A client that asks to stop from its nth question on (0: at once).
struct StopClient {
    FOLVANE_RENDER_CLIENT_s base;
    int stopAt = 0;
    int asked = 0;
};

int32_t AskStop(FOLVANE_RENDER_CLIENT_s* client)
{
    StopClient* self = reinterpret_cast<StopClient*>(client);
    return self->asked++ >= self->stopAt ? 1 : 0;
}

const char* kRedSquare = "1 0 0 rg 50 50 50 50 re f";

} // namespace

TEST(FolvaneApiRender, PixelBoxOfZoomRotationAndClip)
{
    DocPtr doc = Open(fzdoctest::CorpusFile("annotated.pdf"));
    ASSERT_TRUE(doc);
    struct Case {
        const char* what;
        float zoom;
        FOLVANE_PAGE_ROTATE rotate;
        bool clip;
        FOLVANE_DEVICE_RECT_F_s rect;
        int width, height; // 0: null
    };
    const Case cases[] = {
        {"letter", 1, FOLVANE_PAGE_ROTATE_NONE, false, {}, 612, 792},
        {"letter turned", 1, FOLVANE_PAGE_ROTATE_90, false, {}, 792, 612},
        {"half", 0.5f, FOLVANE_PAGE_ROTATE_270, false, {}, 396, 306},
        {"zoom 0", 0, FOLVANE_PAGE_ROTATE_NONE, false, {}, 0, 0},
        {"zoom -1", -1, FOLVANE_PAGE_ROTATE_NONE, false, {}, 0, 0},
        {"zoom NaN", std::nanf(""), FOLVANE_PAGE_ROTATE_NONE, false, {}, 0, 0},
        {"clip", 2, FOLVANE_PAGE_ROTATE_NONE, true, {50, 50, 150, 100}, 200, 100},
        {"clip turned", 2, FOLVANE_PAGE_ROTATE_90, true, {50, 50, 150, 100}, 100, 200},
        {"clip rounded outward", 1, FOLVANE_PAGE_ROTATE_NONE, true, {10.2f, 0, 10.9f, 5}, 1, 5},
        {"zero-width clip", 1, FOLVANE_PAGE_ROTATE_NONE, true, {100, 0, 100, 50}, 0, 0},
        {"huge zoom", 100000, FOLVANE_PAGE_ROTATE_NONE, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, c.zoom, c.rotate, c.clip ? &c.rect : nullptr,
                             FOLVANE_RENDER_NO_COMMENTS);
        if (c.width == 0) {
            EXPECT_FALSE(b) << c.what;
            continue;
        }
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(c.width, FOLVANE_GetBitmapWidth(b.get())) << c.what;
        EXPECT_EQ(c.height, FOLVANE_GetBitmapHeight(b.get())) << c.what;
    }
    EXPECT_FALSE(Render(nullptr, 0, FOLVANE_BITMAP_RGBA, 1));
    EXPECT_FALSE(Render(doc.get(), 2, FOLVANE_BITMAP_RGBA, 1));
    EXPECT_FALSE(Render(doc.get(), -1, FOLVANE_BITMAP_RGBA, 1));
}

TEST(FolvaneApiRender, FormatsAndTheClipOrigin)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(OnePagePdf(dir, kRedSquare));
    ASSERT_TRUE(doc);
    struct Case {
        FOLVANE_BITMAP_FORMAT asked;
        int32_t reported;
        std::vector<int> red; // the square's pixel
    };
    // Rendering gives gray with alpha, RGBA or BGRA.
    const Case cases[] = {
        {FOLVANE_BITMAP_GRAY_ALPHA, 1, {76, 255}},
        {FOLVANE_BITMAP_RGBX, 4, {255, 0, 0, 255}},
        {FOLVANE_BITMAP_BGRX, 5, {0, 0, 255, 255}},
        {FOLVANE_BITMAP_RGBA, 4, {255, 0, 0, 255}},
        {FOLVANE_BITMAP_BGRA, 5, {0, 0, 255, 255}},
        {static_cast<FOLVANE_BITMAP_FORMAT>(7), 4, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        BitmapPtr b = Render(doc.get(), 0, c.asked, 1);
        ASSERT_TRUE(b);
        EXPECT_EQ(c.reported, FOLVANE_GetBitmapFormat(b.get()));
        // Device (75, 125) is inside the square; (10, 10) is the white page.
        EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 75, 125), c.red, 2));
        std::vector<int> white(c.red.size(), 255);
        EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 10, 10), white, 0));
    }

    // The clip's corner is the bitmap's first pixel.
    const FOLVANE_DEVICE_RECT_F_s clip{50, 100, 150, 150};
    BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, &clip);
    ASSERT_TRUE(b);
    EXPECT_EQ(100, Engine(b.get())->GetWidth());
    EXPECT_EQ(50, Engine(b.get())->GetHeight());
    EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 10, 10), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 70, 10), {255, 255, 255, 255}, 0));
    // Turned by 180 degrees the square lands at the opposite corner.
    BitmapPtr turned = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_180);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(turned.get(), 125, 75), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(PixelAt(turned.get(), 75, 125), {255, 255, 255, 255}, 0));
}

TEST(FolvaneApiRender, CommentsOnlyWhenVisibleAndNotRefused)
{
    DocPtr doc = Open(fzdoctest::CorpusFile("annotated.pdf"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(1, FOLVANE_IsCommentsVisible(doc.get()));
    BitmapPtr with = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f);
    BitmapPtr refused = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f, FOLVANE_PAGE_ROTATE_NONE, nullptr,
                               FOLVANE_RENDER_NO_COMMENTS);
    FOLVANE_ShowComments(doc.get(), 0);
    EXPECT_EQ(0, FOLVANE_IsCommentsVisible(doc.get()));
    BitmapPtr hidden = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f);
    // Only 1 means visible.
    FOLVANE_ShowComments(doc.get(), 2);
    EXPECT_EQ(0, FOLVANE_IsCommentsVisible(doc.get()));
    FOLVANE_ShowComments(doc.get(), 1);
    BitmapPtr again = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f);
    ASSERT_TRUE(with && refused && hidden && again);
    EXPECT_FALSE(SamePixels(with.get(), refused.get()));
    EXPECT_TRUE(SamePixels(refused.get(), hidden.get()));
    EXPECT_TRUE(SamePixels(with.get(), again.get()));
}

TEST(FolvaneApiRender, PrintModeFollowsThePrintFlag)
{
    fzdoctest::TempDir dir;
    // A square comment hidden on screen (NoView) but printed (Print): /F 36.
    const std::string ap = "0 0 1 rg 0 0 40 40 re f";
    DocPtr doc = Open(OnePagePdf(
        dir, "", "/Annots [5 0 R]",
        {"<< /Type /Annot /Subtype /Square /Rect [100 100 140 140] /F 36 /AP << /N 6 0 R >> >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Length " + std::to_string(ap.size()) +
             " >>\nstream\n" + ap + "\nendstream"}));
    ASSERT_TRUE(doc);
    BitmapPtr screen = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1);
    BitmapPtr print = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr,
                             FOLVANE_RENDER_PRINTING);
    ASSERT_TRUE(screen && print);
    // Device (120, 80) is inside the comment.
    EXPECT_TRUE(imagetest::NearColour(PixelAt(screen.get(), 120, 80), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(imagetest::NearColour(PixelAt(print.get(), 120, 80), {0, 0, 255, 255}, 2));
}

TEST(FolvaneApiRender, AClientThatStopsGetsABitmapWithoutObjects)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(OnePagePdf(dir, std::string(kRedSquare) + "\n0 0 1 rg 120 120 20 20 re f"));
    ASSERT_TRUE(doc);
    StopClient atOnce;
    atOnce.base.needToStop = &AskStop;
    BitmapPtr stopped = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &atOnce.base);
    ASSERT_TRUE(stopped);
    EXPECT_GE(atOnce.asked, 1);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(stopped.get(), 75, 125), {255, 255, 255, 255}, 0));

    // Stopping at the second question: the first object is there, the second is not.
    StopClient later;
    later.base.needToStop = &AskStop;
    later.stopAt = 1;
    BitmapPtr half = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &later.base);
    ASSERT_TRUE(half);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(half.get(), 75, 125), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(PixelAt(half.get(), 130, 70), {255, 255, 255, 255}, 0));

    // A record without a function never stops.
    StopClient none;
    none.base.needToStop = nullptr;
    BitmapPtr whole = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &none.base);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(whole.get(), 130, 70), {0, 0, 255, 255}, 2));
}

TEST(FolvaneApiRender, PixelsMatchMutoolAtZoomsAndRotations)
{
    struct Case {
        const char* file;
        int page; // 1-based
        float zoom;
        int rotate;
    };
    const Case cases[] = {
        {"makeindex.pdf", 1, 0.5f, 0}, {"makeindex.pdf", 1, 0.5f, 1}, {"makeindex.pdf", 1, 0.5f, 2},
        {"makeindex.pdf", 1, 0.5f, 3}, {"texdraw.pdf", 10, 1, 1},     {"pic.pdf", 1, 1, 3},
        {"byrne-latex.pdf", 2, 2, 2},
    };
    // Anti-aliasing along edges differs by a few levels; the share of pixels beyond that stays
    // near zero when the page, its turn and its scale agree.
    constexpr int kTolerance = 48;
    constexpr double kMaxShare = 0.005;
    fzdoctest::TempDir dir;
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.file) + " page " + std::to_string(c.page) + " zoom " + std::to_string(c.zoom) + " rotate " +
            std::to_string(c.rotate);
        const std::string pdf = fzdoctest::CorpusFile(c.file);
        DocPtr doc = Open(pdf);
        ASSERT_TRUE(doc) << what;
        BitmapPtr ours = Render(doc.get(), c.page - 1, FOLVANE_BITMAP_RGBA, c.zoom,
                                static_cast<FOLVANE_PAGE_ROTATE>(c.rotate));
        ASSERT_TRUE(ours) << what;
        const std::string ppm = dir.File("mutool.ppm");
        fzdoctest::RunResult run =
            fzdoctest::Run({"mutool", "draw", "-q", "-r", std::to_string(static_cast<int>(72 * c.zoom)), "-R",
                            std::to_string(90 * c.rotate), "-o", ppm, pdf, std::to_string(c.page)});
        ASSERT_EQ(0, run.status) << what << run.output;
        const imagetest::Raster mutool = imagetest::ReadPpm(ppm);
        const imagetest::Raster mine = ToRaster(ours.get());
        EXPECT_EQ(mutool.width, mine.width) << what;
        EXPECT_EQ(mutool.height, mine.height) << what;
        EXPECT_LE(imagetest::DifferingShare(mine, mutool, kTolerance), kMaxShare) << what;
    }
}

namespace {

// A real beyond the float range: the engine refuses the whole content, the library skips the
// path it starts, which paints nothing.
const std::string kRefusedPrefix = std::string(40, '9') + ".5 0 m n\n";

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The share of pixels where some byte differs by more than `tolerance`; 1 when the bitmaps
// differ in size or format.
double DifferingShare(folvane_bitmap a, folvane_bitmap b, int tolerance)
{
    const folvane::PdfBitmap* x = Engine(a);
    const folvane::PdfBitmap* y = Engine(b);
    if (x->GetFormat() != y->GetFormat() || x->GetWidth() != y->GetWidth() || x->GetHeight() != y->GetHeight())
        return 1.0;
    const int bytes = x->GetFormat() == 3 ? 2 : 4;
    long long differing = 0;
    for (int row = 0; row < x->GetHeight(); ++row) {
        const unsigned char* p = x->GetRow(row);
        const unsigned char* q = y->GetRow(row);
        for (int i = 0; i < x->GetWidth(); ++i) {
            for (int c = 0; c < bytes; ++c) {
                if (std::abs(int(p[i * bytes + c]) - int(q[i * bytes + c])) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return double(differing) / (double(x->GetWidth()) * x->GetHeight());
}

} // namespace

// A page whose content the engine refuses to parse is drawn by MuPDF's own interpreter, as
// poppler draws it.
TEST(FolvaneApiRender, RefusedPagesAreDrawnAsPopplerDrawsThem)
{
    fzdoctest::TempDir dir, referenceDir, deepDir;
    const std::string square = " 0 0 100 100 re f";
    // Poppler takes minutes and gigabytes over a million q: it draws the page without them.
    const std::string millionQReference = OnePagePdf(referenceDir, "q q q" + square);
    // Saved states deeper than the library is let keep: the clip and colour set down there
    // still end with the outermost Q.
    const std::string deep = OnePagePdf(deepDir, Repeat("q ", 3000) + "0 0 60 60 re W n 1 0 0 rg" + square +
                                                     Repeat(" Q", 3000) + " 120 120 50 50 re f");
    struct Case {
        const char* what;
        std::string file;
        std::string reference;
        int x, y; // a device pixel at zoom 0.5 that the page paints black or red
    };
    const Case cases[] = {
        {"real beyond the float range", fzdoctest::CorpusFile("numbers-out-of-range.pdf"),
         fzdoctest::CorpusFile("numbers-out-of-range.pdf"), 25, 75},
        {"a million q", fzdoctest::CorpusFile("million-q.pdf"), millionQReference, 25, 75},
        {"3000 nested q", deep, deep, 70, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocPtr doc = Open(c.file);
        ASSERT_TRUE(doc);
        EXPECT_EQ(nullptr, reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(0));
        BitmapPtr ours = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f);
        ASSERT_TRUE(ours);
        const imagetest::Raster poppler = imagetest::PopplerRender(c.reference, dir.File("poppler"), 1, 36);
        ASSERT_GT(poppler.width, 0);
        const imagetest::Raster mine = ToRaster(ours.get());
        EXPECT_EQ(poppler.width, mine.width);
        EXPECT_EQ(poppler.height, mine.height);
        EXPECT_LE(imagetest::DifferingShare(mine, poppler, 48), 0.005);
        EXPECT_FALSE(imagetest::NearColour(PixelAt(ours.get(), c.x, c.y), {255, 255, 255, 255}, 16));
        // Drawing it does not enter it in the page map: it is never edited or written back.
        EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0));
    }
}

// The BGR formats are drawn in their own order: every pixel is the RGB rendering's with red and
// blue swapped, on photos, colour figures, comments and a page the engine refused.
TEST(FolvaneApiRender, BgrFormatsAreTheRgbPixelsSwapped)
{
    fzdoctest::TempDir dir;
    const std::string refused = OnePagePdf(dir, kRefusedPrefix + "0.2 0.6 0.9 rg 20 20 120 80 re f");
    struct Case {
        std::string file;
        int page;
        float zoom;
    };
    const Case cases[] = {
        {fzdoctest::CorpusFile("pic.pdf"), 0, 1.5f},
        {fzdoctest::CorpusFile("byrne-latex.pdf"), 3, 1},
        {fzdoctest::CorpusFile("annotated.pdf"), 0, 1},
        {refused, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DocPtr doc = Open(c.file);
        ASSERT_TRUE(doc);
        for (auto formats : {std::make_pair(FOLVANE_BITMAP_RGBA, FOLVANE_BITMAP_BGRA),
                             std::make_pair(FOLVANE_BITMAP_RGBX, FOLVANE_BITMAP_BGRX)}) {
            BitmapPtr rgb = Render(doc.get(), c.page, formats.first, c.zoom);
            BitmapPtr bgr = Render(doc.get(), c.page, formats.second, c.zoom);
            ASSERT_TRUE(rgb && bgr);
            ASSERT_EQ(5, FOLVANE_GetBitmapFormat(bgr.get()));
            const folvane::PdfBitmap* a = Engine(rgb.get());
            const folvane::PdfBitmap* b = Engine(bgr.get());
            ASSERT_EQ(a->GetWidth(), b->GetWidth());
            ASSERT_EQ(a->GetHeight(), b->GetHeight());
            size_t differing = 0;
            bool drawn = false;
            for (int y = 0; y < a->GetHeight(); ++y) {
                const unsigned char* p = a->GetRow(y);
                const unsigned char* q = b->GetRow(y);
                for (int x = 0; x < a->GetWidth(); ++x, p += 4, q += 4) {
                    if (p[0] != q[2] || p[1] != q[1] || p[2] != q[0] || p[3] != q[3])
                        ++differing;
                    drawn = drawn || p[0] != p[2];
                }
            }
            EXPECT_EQ(0u, differing);
            // Something coloured was drawn, or the swap would not show.
            EXPECT_TRUE(drawn);
        }
    }
}

// The same drawing on a page the engine parses and on one it refuses: the library's drawing of
// the refused one follows the view, the pixel box, the format and the flags as the engine's
// drawing of the other does.
TEST(FolvaneApiRender, RefusedPagesFollowTheViewFormatAndFlags)
{
    // Turned and cropped, with a comment and a comment shown in print only.
    const std::string drawing = "1 0 0 rg 30 40 50 60 re f 0 0 1 rg 120 120 30 20 re f";
    const std::string ap = "0 0.5 0 rg 0 0 30 30 re f";
    const std::string page = "/CropBox [10 20 190 190] /Rotate 90 /Annots [5 0 R 6 0 R] "
                             "/Resources << /Properties << /P 8 0 R >> >>";
    const std::vector<std::string> extra = {
        "<< /Type /Annot /Subtype /Square /Rect [40 130 70 160] /F 4 /AP << /N 7 0 R >> >>",
        "<< /Type /Annot /Subtype /Square /Rect [140 50 170 80] /F 36 /AP << /N 7 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 30 30] /Length " + std::to_string(ap.size()) + " >>\nstream\n" +
            ap + "\nendstream",
        "<< /Type /OCG /Name (screen only) /Usage << /Print << /PrintState /OFF >> /View << /ViewState /ON >> >> >>",
    };
    const std::string catalog = "/OCProperties << /OCGs [8 0 R] /D << /Order [8 0 R] /AS [<< /Event /Print "
                                "/Category [/Print] /OCGs [8 0 R] >>] >> >>";
    fzdoctest::TempDir parsedDir, refusedDir, optionalDir;
    DocPtr parsed = Open(OnePagePdf(parsedDir, drawing, page, extra, catalog));
    DocPtr refused = Open(OnePagePdf(refusedDir, kRefusedPrefix + drawing, page, extra, catalog));
    ASSERT_TRUE(parsed && refused);
    ASSERT_EQ(nullptr, reinterpret_cast<folvane::PdfDocument*>(refused.get())->LoadPage(0));
    ASSERT_NE(nullptr, reinterpret_cast<folvane::PdfDocument*>(parsed.get())->LoadPage(0));

    struct Case {
        const char* what;
        FOLVANE_BITMAP_FORMAT format;
        float zoom;
        FOLVANE_PAGE_ROTATE rotate;
        bool clip;
        FOLVANE_DEVICE_RECT_F_s rect;
        int flags;
    };
    const Case cases[] = {
        {"plain", FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, false, {}, 0},
        {"half, turned", FOLVANE_BITMAP_RGBA, 0.5f, FOLVANE_PAGE_ROTATE_90, false, {}, 0},
        {"clipped, turned back", FOLVANE_BITMAP_BGRA, 2, FOLVANE_PAGE_ROTATE_270, true, {20, 30, 120, 100}, 0},
        {"gray", FOLVANE_BITMAP_GRAY_ALPHA, 1, FOLVANE_PAGE_ROTATE_180, false, {}, 0},
        {"no comments", FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, false, {}, FOLVANE_RENDER_NO_COMMENTS},
        {"printing", FOLVANE_BITMAP_RGBX, 1, FOLVANE_PAGE_ROTATE_NONE, false, {}, FOLVANE_RENDER_PRINTING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapPtr want = Render(parsed.get(), 0, c.format, c.zoom, c.rotate, c.clip ? &c.rect : nullptr, c.flags);
        BitmapPtr got = Render(refused.get(), 0, c.format, c.zoom, c.rotate, c.clip ? &c.rect : nullptr, c.flags);
        ASSERT_TRUE(want && got);
        EXPECT_EQ(FOLVANE_GetBitmapFormat(want.get()), FOLVANE_GetBitmapFormat(got.get()));
        EXPECT_LE(DifferingShare(want.get(), got.get(), 48), 0.01);
    }
    // Drawn, the page is neither loaded nor changed: a save keeps its content as it was.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(refused.get(), 0));
    EXPECT_EQ(0, FOLVANE_IsDocDirty(refused.get()));
    const std::string saved = refusedDir.File("saved.pdf");
    const std::string expanded = refusedDir.File("expanded.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(refused.get(), saved.c_str()));
    EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--check", saved}).status);
    ASSERT_EQ(0, fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, expanded}).status);
    EXPECT_NE(std::string::npos, fzdoctest::ReadFile(expanded).find(kRefusedPrefix + drawing));

    // Printing also evaluates optional content for printing. The square of the group that is
    // off in print, at PDF (100, 30) to (140, 70), lands at device (40, 100) on the turned page.
    DocPtr optional = Open(OnePagePdf(optionalDir, kRefusedPrefix + "/OC /P BDC 0 1 0 rg 100 30 40 40 re f EMC",
                                      page, extra, catalog));
    ASSERT_TRUE(optional);
    BitmapPtr screen = Render(optional.get(), 0, FOLVANE_BITMAP_RGBA, 1);
    BitmapPtr print = Render(optional.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr,
                             FOLVANE_RENDER_PRINTING);
    ASSERT_TRUE(screen && print);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(screen.get(), 40, 100), {0, 255, 0, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(PixelAt(print.get(), 40, 100), {255, 255, 255, 255}, 0));
}

// The stop callback ends the library's drawing of a refused page as it ends the engine's object
// walk; the comments are drawn in any case.
TEST(FolvaneApiRender, ARefusedPageStopsWhenTheClientAsks)
{
    fzdoctest::TempDir dir;
    const std::string ap = "0 0 1 rg 0 0 20 20 re f";
    DocPtr doc = Open(OnePagePdf(
        dir, kRefusedPrefix + kRedSquare + "\n0 0 1 rg 120 120 20 20 re f", "/Annots [5 0 R]",
        {"<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /F 4 /AP << /N 6 0 R >> >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length " + std::to_string(ap.size()) +
             " >>\nstream\n" + ap + "\nendstream"}));
    ASSERT_TRUE(doc);
    struct Case {
        int stopAt;
        bool first, second; // the squares drawn
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{1000, true, true}}) {
        SCOPED_TRACE(c.stopAt);
        StopClient client;
        client.base.needToStop = &AskStop;
        client.stopAt = c.stopAt;
        BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &client.base);
        ASSERT_TRUE(b);
        EXPECT_GE(client.asked, 1);
        const std::vector<int> white{255, 255, 255, 255};
        EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 75, 125), c.first ? std::vector<int>{255, 0, 0, 255} : white, 2));
        EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 130, 70), c.second ? std::vector<int>{0, 0, 255, 255} : white, 2));
        // The comment at device (20, 180).
        EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 20, 180), {0, 0, 255, 255}, 2));
    }
}

// Forms that each paint the next twice double at every level: the library would draw every
// one of the 2^18 last ones. Past its limit of forms it stops.
TEST(FolvaneApiRender, ARefusedPageDrawsALimitedNumberOfForms)
{
    constexpr int kLevels = 18;
    std::vector<std::string> forms;
    for (int i = 1; i <= kLevels; ++i) {
        const int self = 4 + i; // objects 5 ... 4 + kLevels
        const std::string content =
            i < kLevels ? "/X Do /X Do" : "0 0 1 1 re f";
        const std::string resources =
            i < kLevels ? " /Resources << /XObject << /X " + std::to_string(self + 1) + " 0 R >> >>" : "";
        forms.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200]" + resources + " /Length " +
                        std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    fzdoctest::TempDir dir;
    // Refused at once for its saved states: the engine stops reading there.
    DocPtr doc = Open(OnePagePdf(dir, Repeat("q ", 3000) + "/X Do", "/Resources << /XObject << /X 5 0 R >> >>", forms));
    ASSERT_TRUE(doc);
    // A client that never stops counts the drawing calls.
    StopClient counter;
    counter.base.needToStop = &AskStop;
    counter.stopAt = INT32_MAX;
    BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.25f, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &counter.base);
    ASSERT_TRUE(b);
    EXPECT_GT(counter.asked, 1000);
    EXPECT_LT(counter.asked, 1 << kLevels);
}

// Forms 5 ... 4 + levels, each painting the next twice; the last fills the square (0, 0, 100, 100)
// in black. The page paints the first: 2^levels fills from a few hundred bytes.
std::vector<std::string> FanOutForms(int levels)
{
    std::vector<std::string> forms;
    for (int i = 1; i <= levels; ++i) {
        const std::string content = i < levels ? "/X Do /X Do" : "0 0 100 100 re f";
        const std::string resources =
            i < levels ? " /Resources << /XObject << /X " + std::to_string(5 + i) + " 0 R >> >>" : "";
        forms.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200]" + resources + " /Length " +
                        std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    return forms;
}

const char* kFanOutResources = "/Resources << /XObject << /X 5 0 R >> >>";

// The client is asked while a page that is not loaded yet is read, every few hundred operators.
// A page whose reading it stopped is not loaded: the bitmap has none of its content but its
// comment, as after any stop, and the next rendering reads the page whole. Read whole before
// the stop, the page is loaded and the stop ends the object walk as before.
TEST(FolvaneApiRender, AStopWhileThePageLoadsLeavesItUnloaded)
{
    const std::string ap = "0 0 1 rg 0 0 20 20 re f";
    // 801 operators: three questions while the page is read.
    const std::string content = "1 0 0 rg" + Repeat(" 50 50 50 50 re f", 400);
    const std::vector<std::string> annot = {
        "<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /F 4 /AP << /N 6 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length " + std::to_string(ap.size()) + " >>\nstream\n" +
            ap + "\nendstream"};
    struct Case {
        int stopAt;
        int asked;
        bool loaded;
    };
    const std::vector<int> white{255, 255, 255, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (const Case& c : {Case{0, 1, false}, Case{2, 3, false}, Case{3, 4, true}}) {
        SCOPED_TRACE(c.stopAt);
        fzdoctest::TempDir dir;
        const std::string path = OnePagePdf(dir, content, "/Annots [5 0 R]", annot);
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        StopClient client;
        client.base.needToStop = &AskStop;
        client.stopAt = c.stopAt;
        BitmapPtr stopped = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &client.base);
        ASSERT_TRUE(stopped);
        EXPECT_EQ(client.asked, c.asked);
        EXPECT_EQ(FOLVANE_IsPageLoaded(doc.get(), 0), c.loaded ? 1 : 0);
        EXPECT_TRUE(imagetest::NearColour(PixelAt(stopped.get(), 75, 125), white, 0));
        EXPECT_TRUE(imagetest::NearColour(PixelAt(stopped.get(), 20, 180), blue, 2));

        BitmapPtr whole = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1);
        ASSERT_TRUE(whole);
        EXPECT_EQ(FOLVANE_IsPageLoaded(doc.get(), 0), 1);
        EXPECT_TRUE(imagetest::NearColour(PixelAt(whole.get(), 75, 125), red, 2));
        DocPtr fresh = Open(path);
        ASSERT_TRUE(fresh);
        BitmapPtr expected = Render(fresh.get(), 0, FOLVANE_BITMAP_RGBA, 1);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(SamePixels(whole.get(), expected.get()));
    }
}

// A page whose forms fan out to 2^28 fills: the client's answer ends its reading at the question
// it stops at, and nothing of it is drawn or kept loaded.
TEST(FolvaneApiRender, AFanOutPageStopsWhileItLoads)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(OnePagePdf(dir, "/X Do", kFanOutResources, FanOutForms(28)));
    ASSERT_TRUE(doc);
    for (int stopAt : {0, 5, 300}) {
        SCOPED_TRACE(stopAt);
        StopClient client;
        client.base.needToStop = &AskStop;
        client.stopAt = stopAt;
        BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, &client.base);
        ASSERT_TRUE(b);
        EXPECT_EQ(client.asked, stopAt + 1);
        EXPECT_EQ(FOLVANE_IsPageLoaded(doc.get(), 0), 0);
        EXPECT_EQ(reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetLoadedPageCount(), 0u);
        EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 50, 150), {255, 255, 255, 255}, 0));
    }
}

// Without a client the fan-out page still ends: the engine refuses it at its object limit and
// the library draws it within its limit of forms.
TEST(FolvaneApiRender, AFanOutPageWithoutAClientEnds)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(OnePagePdf(dir, "/X Do", kFanOutResources, FanOutForms(28)));
    ASSERT_TRUE(doc);
    BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.25f);
    ASSERT_TRUE(b);
    EXPECT_EQ(FOLVANE_IsPageLoaded(doc.get(), 0), 0);
}

// A page the engine reads is drawn from its objects, edits included, and stays loaded.
TEST(FolvaneApiRender, AParsedPageIsDrawnFromTheEnginesObjects)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(OnePagePdf(dir, kRedSquare));
    ASSERT_TRUE(doc);
    folvane::PdfPage* page = reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // Not written back: the stored content still holds the square.
    page->DeleteAllObjects();
    BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(b.get(), 75, 125), {255, 255, 255, 255}, 0));
    EXPECT_EQ(1, FOLVANE_IsPageLoaded(doc.get(), 0));
}

// Saved states nested past what the engine parses are drawn by the library with every one
// kept, up to a depth of many thousands: a colour set inside is restored as poppler restores it.
// Deeper still, a restore of a state that was not kept ends the drawing there, and the
// document's failure record says so, instead of drawing the rest in a state the content left.
TEST(FolvaneApiRender, DeeplyNestedSavesAreRestoredOrTheDrawingEndsAndSaysSo)
{
    fzdoctest::TempDir dir, deeperDir, popplerDir;
    // 2,100 saves: the square is red, the blue of the innermost save is undone.
    const std::string nested =
        OnePagePdf(dir, Repeat("q ", 2099) + "1 0 0 rg q 0 0 1 rg Q 50 50 100 100 re f" + Repeat(" Q", 2099));
    {
        DocPtr doc = Open(nested);
        ASSERT_TRUE(doc);
        EXPECT_EQ(nullptr, reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(0));
        BitmapPtr ours = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f);
        ASSERT_TRUE(ours);
        const imagetest::Raster poppler = imagetest::PopplerRender(nested, popplerDir.File("poppler"), 1, 36);
        ASSERT_GT(poppler.width, 0);
        const unsigned char* theirs = poppler.At(50, 50);
        EXPECT_EQ(255, theirs[0]);
        EXPECT_EQ(0, theirs[2]);
        EXPECT_TRUE(imagetest::NearColour(PixelAt(ours.get(), 50, 50), {255, 0, 0, 255}, 0));
        // The engine's refusal to parse the page may be on record; a cut drawing is not.
        EXPECT_EQ(std::string::npos,
                  reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetStatus().message.find("drawn up to"));
    }
    // Past the saves the library is let keep: the grey square before them is drawn, the red one
    // after the restore that cannot be honoured is not, and the failure is recorded.
    const int deep = folvane::FzPage::kMaxSavedStates + 50;
    const std::string deeper = OnePagePdf(deeperDir, "0.5 g 120 120 50 50 re f " + Repeat("q ", deep) +
                                                         "1 0 0 rg q 0 0 1 rg Q 0 0 100 100 re f" + Repeat(" Q", deep));
    DocPtr doc = Open(deeper);
    ASSERT_TRUE(doc);
    BitmapPtr ours = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.5f);
    ASSERT_TRUE(ours);
    EXPECT_TRUE(imagetest::NearColour(PixelAt(ours.get(), 70, 30), {128, 128, 128, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(PixelAt(ours.get(), 25, 75), {255, 255, 255, 255}, 0));
    const folvane::PdfDocStatus status = reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetStatus();
    EXPECT_EQ(folvane::PdfDocStatus::Kind::Limit, status.kind) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("drawn up to")) << status.message;
}

// MuPDF keeps a record of some hundred bytes for every saved state: a million nested q would
// take more than half a gigabyte. The process's peak memory hardly grows.
TEST(FolvaneApiRender, AMillionSavedStatesTakeLittleMemory)
{
    DocPtr doc = Open(fzdoctest::CorpusFile("million-q.pdf"));
    ASSERT_TRUE(doc);
    rusage before{};
    ASSERT_EQ(0, getrusage(RUSAGE_SELF, &before));
    BitmapPtr b = Render(doc.get(), 0, FOLVANE_BITMAP_RGBA, 0.25f);
    ASSERT_TRUE(b);
    rusage after{};
    ASSERT_EQ(0, getrusage(RUSAGE_SELF, &after));
    // Kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 128 * 1024);
}
