/*
 * Checks PdfImage from both ends: images are loaded from raw bitmaps, JPEG bytes or JPX bytes,
 * then compared with what they decode to in memory and, in several tests, with what a saved PDF
 * shows. TestBitmap feeds rows into LoadBitmap, and the results come back through GetPixmap,
 * GetMaskPixmap or ToBitmap. Tests that look at the stored object must call EnsureObjectNumber
 * first, because the indirect reference they inspect or save is built from the number it assigns.
 * The saved files are then handed to outside tools, so that a mistake made the same way in writing
 * and reading still shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzColorSpace.h"
#include "fz/FzImage.h"
#include "fz/FzObject.h"
#include "fz/FzRaster.h"
#include "types/PdfBitmap.h"
#include "resources/PdfImage.h"

using folvane::FzColorSpace;
using folvane::FzObject;
using folvane::FzRaster;
using folvane::PdfBitmap;
using folvane::PdfImage;

namespace {

// The library's name of the image's colour space: "DeviceRGB" for its device RGB space.
std::string SpaceOf(const TestLibDoc& t, const fz_image* image)
{
    return FzColorSpace::Name(t.ctx(), FzRaster::ImageColorSpace(image));
}

// A bitmap over a copy of the given rows, `stride` bytes apart; released at scope end.
class TestBitmap {
public:
    // The rows are copied into m_bytes before Attach gets their address, so the pointer stays good
    // for the life of this object even when the caller passes a temporary list.
    TestBitmap(int w, int h, uint32_t format, uint32_t stride, const std::vector<unsigned char>& bytes)
        : m_bytes(bytes)
    {
        // Takes the reference that the destructor gives back.
        m_bitmap->AddRef();
        // The result is kept for Ok() because a fatal gtest assertion cannot be used in a
        // constructor.
        m_ok = m_bitmap->Attach(w, h, format, m_bytes.data(), stride);
    }
    // The destructor body runs before members are destroyed, so the bitmap is released while the
    // pixels it was attached to still exist.
    ~TestBitmap() { m_bitmap->Release(); }
    const PdfBitmap& Get() const { return *m_bitmap; }
    bool Ok() const { return m_ok; }

private:
    std::vector<unsigned char> m_bytes;
    PdfBitmap* m_bitmap = new PdfBitmap();
    bool m_ok = false;
};

// Takes over the reference that ToBitmap returns without adding one, and releases it at scope end,
// also when a failed ASSERT leaves the test early. Null is accepted, so a result can be wrapped
// first and checked afterwards.
struct BitmapRef {
    PdfBitmap* p;
    explicit BitmapRef(PdfBitmap* b) : p(b) {}
    ~BitmapRef()
    {
        if (p)
            p->Release();
    }
    // Two holders of one pointer would release the same reference twice.
    BitmapRef(const BitmapRef&) = delete;
    BitmapRef& operator=(const BitmapRef&) = delete;
};

// Joins the rows without their padding, so the result compares directly with a tightly packed list
// whatever the stride is. It needs a format of at least 8 bits a pixel, since the division below
// works in whole bytes.
std::vector<unsigned char> Pixels(const PdfBitmap& b)
{
    std::vector<unsigned char> out;
    const int bpp = PdfBitmap::BitsPerPixel(b.GetFormat()) / 8;
    for (int y = 0; y < b.GetHeight(); ++y)
        out.insert(out.end(), b.GetRow(y), b.GetRow(y) + b.GetWidth() * bpp);
    return out;
}

// An image without a Decode array counts as not inverted.
bool HasInvertedDecode(const PdfImage& image)
{
    float decode[8];
    int count = 0;
    if (!FzRaster::ImageDecode(image.GetLibraryImage(), decode, 8, &count))
        return false;
    // Eight values are a low and a high bound for each of four components, so only CMYK-like
    // images can match. The first and last pairs are tested for running from 1 down to 0.
    return count == 8 && decode[0] == 1 && decode[1] == 0 && decode[6] == 1 && decode[7] == 0;
}

class PdfImageTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no test sees objects another one stored.
    TestLibDoc t;
};

} // namespace

TEST_F(PdfImageTest, RgbaBitmapRoundTripsWithItsAlphaAsSeparateMask)
{
    // Opaque red, green at alpha 128, blue at alpha 0, and 10 20 30 at alpha 64. The four alphas
    // differ, so a mask in the wrong order shows. The blue pixel must keep its colour although it
    // is fully transparent; multiplying colour by alpha on the way would turn it black.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 64};
    TestBitmap bitmap(2, 2, 5, 8, rgba);
    ASSERT_TRUE(bitmap.Ok());
    PdfImage image;
    ASSERT_TRUE(image.LoadBitmap(t.Get(), bitmap.Get()));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(SpaceOf(t, image.GetLibraryImage()), "DeviceRGB");
    ASSERT_NE(image.GetMaskImage(), nullptr);
    EXPECT_EQ(SpaceOf(t, image.GetMaskImage()), "DeviceGray");
    EXPECT_EQ(imagetest::PixmapColours(t.ctx(), image.GetMaskPixmap()),
              (std::vector<unsigned char>{255, 128, 0, 64}));
    // The colour image itself carries no alpha.
    EXPECT_EQ(imagetest::PixmapColours(t.ctx(), image.GetPixmap()),
              (std::vector<unsigned char>{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}));

    BitmapRef back(image.ToBitmap());
    ASSERT_NE(back.p, nullptr);
    // The caller gets exactly one reference, the one BitmapRef releases.
    EXPECT_EQ(back.p->GetRefCount(), 1);
    EXPECT_EQ(back.p->GetFormat(), 5u);
    EXPECT_EQ(Pixels(*back.p), rgba);
}

TEST_F(PdfImageTest, BitmapFormatsGiveTheirColourSpaceAndPackedSamples)
{
    struct Case {
        const char* name;
        uint32_t format;
        // Counted in bytes, not bits.
        int bpp;
        std::vector<unsigned char> pixel; // one pixel, repeated over a 3 x 2 bitmap
        const char* space; // the library's name of the image's colour space
        std::vector<unsigned char> samples; // decoded colour samples of one pixel
        std::vector<unsigned char> rgba;    // one pixel of ToBitmap
        // Whether the format has alpha, and so must produce a mask image.
        bool mask;
    };
    // In the rgb and bgr rows the fourth byte, 9, is filler: it must appear neither in the samples
    // nor as alpha, which comes back as 255.
    const std::vector<Case> cases = {
        {"gray", 2, 1, {77}, "DeviceGray", {77}, {77, 77, 77, 255}, false},
        {"gray alpha", 3, 2, {77, 200}, "DeviceGray", {77}, {77, 77, 77, 200}, true},
        {"rgb", 4, 4, {1, 2, 3, 9}, "DeviceRGB", {1, 2, 3}, {1, 2, 3, 255}, false},
        // BGR bytes stay in their order under a BGR colour space.
        {"bgr", 6, 4, {250, 5, 6, 9}, "DeviceBGR", {250, 5, 6}, {6, 5, 250, 255}, false},
        {"bgra", 7, 4, {250, 5, 6, 33}, "DeviceBGR", {250, 5, 6}, {6, 5, 250, 33}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows padded with junk: only the row's own bytes may be taken.
        const uint32_t stride = 3 * c.bpp + 5;
        // Each row is three pixels and five 0xEE bytes: 3 + 5 = 8 bytes for gray, 6 + 5 = 11 for
        // gray alpha, 12 + 5 = 17 for the four-byte formats.
        std::vector<unsigned char> bytes;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                bytes.insert(bytes.end(), c.pixel.begin(), c.pixel.end());
            bytes.insert(bytes.end(), 5, 0xEE);
        }
        TestBitmap bitmap(3, 2, c.format, stride, bytes);
        ASSERT_TRUE(bitmap.Ok());
        PdfImage image;
        ASSERT_TRUE(image.LoadBitmap(t.Get(), bitmap.Get()));
        EXPECT_EQ(SpaceOf(t, image.GetLibraryImage()), c.space);
        EXPECT_EQ(image.GetMaskImage() != nullptr, c.mask);
        // The decoded samples are expected tightly packed, for all 3 x 2 = 6 pixels.
        std::vector<unsigned char> want;
        for (int i = 0; i < 6; ++i)
            want.insert(want.end(), c.samples.begin(), c.samples.end());
        EXPECT_EQ(imagetest::PixmapColours(t.ctx(), image.GetPixmap()), want);
        BitmapRef back(image.ToBitmap());
        ASSERT_NE(back.p, nullptr);
        EXPECT_EQ(back.p->GetFormat(), c.mask ? 5u : 4u);
        // Bytes 8 to 11 of the second row are the third pixel, the last of the bitmap. A stride
        // mistake would have shifted junk into this row.
        EXPECT_EQ(std::vector<unsigned char>(back.p->GetRow(1) + 8, back.p->GetRow(1) + 12), c.rgba);
    }
}

TEST_F(PdfImageTest, UnusableBitmapsMakeNoImage)
{
    // One image object goes through all the refused loads, so the checks at the end also show that
    // none of them left anything behind.
    PdfImage image;
    // Eight one-bit pixels fit into one byte, so attaching succeeds and the refusal comes from
    // LoadBitmap itself.
    TestBitmap mono(8, 1, 1, 1, {0xAA});
    ASSERT_TRUE(mono.Ok());
    EXPECT_FALSE(image.LoadBitmap(t.Get(), mono.Get()));
    EXPECT_EQ(image.GetLibraryImage(), nullptr);
    PdfBitmap empty;
    EXPECT_FALSE(image.LoadBitmap(t.Get(), empty));
    // A stride too small for a row is refused before any pixel is read.
    PdfBitmap narrow;
    // Four pixels of four bytes need 16 bytes a row, but the stride is 4 and only 8 bytes exist,
    // so reading full rows would run past the array.
    unsigned char px[8] = {};
    EXPECT_FALSE(narrow.Attach(4, 2, 5, px, 4));
    EXPECT_FALSE(image.LoadBitmap(t.Get(), narrow));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.ToBitmap(), nullptr);
}

TEST_F(PdfImageTest, JpegImagesTakeTheGivenSizeAndTheirHeaderColourSpace)
{
    struct Case {
        const char* name;
        int components;
        bool adobe;
        const char* space; // the library's name of the image's colour space
        bool inverted;
    };
    // The two CMYK rows differ only in the adobe flag, so the inverted Decode must follow from
    // that flag and not from the component count.
    const std::vector<Case> cases = {
        {"gray", 1, false, "DeviceGray", false},
        {"rgb", 3, false, "DeviceRGB", false},
        {"adobe cmyk", 4, true, "DeviceCMYK", true},
        {"plain cmyk", 4, false, "DeviceCMYK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = imagetest::MakeJpeg(8, 8, c.components, c.adobe, {10, 20, 30, 40});
        // The id holds the object number in its low 32 bits and the generation above them: here 5
        // and 1, as read back below.
        PdfImage image(uint64_t(5) | (uint64_t(1) << 32));
        // Sizes other than the header's are taken as given.
        ASSERT_TRUE(image.LoadJpeg(t.Get(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 16, 4));
        EXPECT_EQ(image.GetWidth(), 16);
        EXPECT_EQ(image.GetHeight(), 4);
        EXPECT_EQ(SpaceOf(t, image.GetLibraryImage()), c.space);
        EXPECT_EQ(HasInvertedDecode(image), c.inverted);
        // Loading keeps the object id.
        EXPECT_EQ(image.GetObjectNumber(), 5);
        EXPECT_EQ(image.GetGeneration(), 1);
    }
    PdfImage image;
    const unsigned char junk[4] = {1, 2, 3, 4};
    // Unreadable headers fall back to RGB; missing data or sizes make nothing.
    ASSERT_TRUE(image.LoadJpeg(t.Get(), junk, sizeof junk, 2, 2));
    EXPECT_EQ(SpaceOf(t, image.GetLibraryImage()), "DeviceRGB");
    EXPECT_FALSE(image.LoadJpeg(t.Get(), nullptr, 0, 2, 2));
    EXPECT_FALSE(image.LoadJpeg(t.Get(), junk, sizeof junk, 0, 2));
    // The junk bytes had produced an image in this same object, so this also shows that refused
    // loads drop what was held before.
    EXPECT_FALSE(image.IsValid());
}

// Cyan ink stored the way Adobe writers store it (inverted) must come out cyan, here and in
// another reader of the saved file; plain CMYK data must not be inverted.
TEST_F(PdfImageTest, CmykJpegDecodesToItsColours)
{
    struct Case {
        const char* name;
        bool adobe;
        // The four component bytes as they stand in the JPEG, before a Decode array is applied.
        std::vector<unsigned char> stored;
    };
    const std::vector<Case> cases = {
        {"adobe", true, {0, 255, 255, 255}}, // C=255 M=0 Y=0 K=0, inverted
        {"plain", false, {255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own document, so a saved file holds only that case's image.
        TestLibDoc doc;
        const std::string jpeg = imagetest::MakeJpeg(16, 16, 4, c.adobe, c.stored);
        PdfImage image;
        ASSERT_TRUE(image.LoadJpeg(doc.Get(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 16, 16));
        BitmapRef bitmap(image.ToBitmap());
        ASSERT_NE(bitmap.p, nullptr);
        // Pixel (8, 8), four bytes a pixel, near the centre of the image. Both cases mean full
        // cyan ink, so both must give 0, 255, 255; the tolerance allows for lossy JPEG coding and
        // colour conversion.
        EXPECT_TRUE(imagetest::NearColour(bitmap.p->GetRow(8) + 8 * 4, {0, 255, 255}, 12));

        ASSERT_TRUE(image.EnsureObjectNumber());
        FzObject ref = FzObject::NewIndirect(doc.Get(), image.GetObjectNumber(), image.GetGeneration());
        // Only the Adobe case may carry a Decode array; one on the plain case would invert correct
        // data.
        EXPECT_EQ(ref.DictGet("Decode").IsEmpty(), !c.adobe);
        fzdoctest::TempDir dir;
        const std::string path = dir.File("cmyk.pdf");
        ASSERT_TRUE(imagetest::SaveImagePage(doc, ref, path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        // MuPDF's own renderer agrees with the bitmap; poppler converts CMYK its own way, so
        // there only the hue is checked (inverted ink would come out near black).
        imagetest::Raster m = imagetest::MutoolRender(path, dir.File("mupdf.ppm"));
        // Fatal on purpose: a render of another size must stop the test before pixel (8, 8) is
        // read.
        ASSERT_EQ(m.width, 16);
        EXPECT_TRUE(imagetest::NearColour(m.At(8, 8), {0, 255, 255}, 12));
        imagetest::Raster r = imagetest::PopplerRender(path, dir.File("page"));
        ASSERT_EQ(r.width, 16);
        const unsigned char* p = r.At(8, 8);
        // Low red with high green and blue is cyan within wide bounds. Near-black fails on both
        // green and blue.
        EXPECT_TRUE(p[0] < 60 && p[1] > 140 && p[2] > 200) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}

TEST_F(PdfImageTest, BgrBitmapKeepsItsColoursInTheSavedFile)
{
    // Blue in BGR byte order.
    std::vector<unsigned char> bytes;
    // 256 pixels of four bytes, giving the 64-byte rows attached below.
    for (int i = 0; i < 16 * 16; ++i)
        bytes.insert(bytes.end(), {255, 0, 0, 255});
    TestBitmap bitmap(16, 16, 6, 64, bytes);
    PdfImage image;
    ASSERT_TRUE(image.LoadBitmap(t.Get(), bitmap.Get()));
    ASSERT_TRUE(image.EnsureObjectNumber());
    // False the second time means the image already has its object, not that storing failed.
    EXPECT_FALSE(image.EnsureObjectNumber());
    FzObject ref = FzObject::NewIndirect(t.Get(), image.GetObjectNumber(), image.GetGeneration());
    fzdoctest::TempDir dir;
    const std::string path = dir.File("bgr.pdf");
    ASSERT_TRUE(imagetest::SaveImagePage(t, ref, path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    imagetest::Raster r = imagetest::PopplerRender(path, dir.File("page"));
    ASSERT_EQ(r.width, 16);
    // Bytes taken in RGB order would come out red here.
    EXPECT_TRUE(imagetest::NearColour(r.At(8, 8), {0, 0, 255}, 2));
}

TEST_F(PdfImageTest, CopiesShareTheImageButDecodeTheirOwnMask)
{
    TestBitmap bitmap(1, 1, 5, 4, {9, 8, 7, 100});
    PdfImage source;
    ASSERT_TRUE(source.LoadBitmap(t.Get(), bitmap.Get()));
    // The source is decoded before it is copied, so the copies have existing pixmaps to deal with.
    fz_pixmap* pixmap = source.GetPixmap();
    ASSERT_TRUE(pixmap && source.GetMaskPixmap());

    // The library may hand out its cached tile again, so only contents are compared.
    PdfImage copy(source);
    EXPECT_EQ(copy.GetLibraryImage(), source.GetLibraryImage());
    EXPECT_EQ(copy.GetPixmap(), pixmap);
    EXPECT_EQ(imagetest::PixmapColours(t.ctx(), copy.GetMaskPixmap()), (std::vector<unsigned char>{100}));

    // The target first decodes an image of its own with alpha 1. If assignment left that mask in
    // place, the check below would read 1 instead of 100.
    PdfImage target;
    TestBitmap other(1, 1, 5, 4, {1, 1, 1, 1});
    ASSERT_TRUE(target.LoadBitmap(t.Get(), other.Get()));
    ASSERT_TRUE(target.GetPixmap() && target.GetMaskPixmap());
    target = source;
    EXPECT_EQ(target.GetPixmap(), pixmap);
    EXPECT_EQ(imagetest::PixmapColours(t.ctx(), target.GetMaskPixmap()), (std::vector<unsigned char>{100}));

    PdfImage moved(std::move(copy));
    // Looking at the moved-from object is intended: a move must leave it without an image.
    EXPECT_EQ(copy.GetLibraryImage(), nullptr);
    EXPECT_EQ(moved.GetPixmap(), pixmap);
    // Here the receiver already holds an image, unlike in the move construction above.
    moved = std::move(target);
    EXPECT_EQ(target.GetLibraryImage(), nullptr);
    EXPECT_EQ(moved.GetLibraryImage(), source.GetLibraryImage());

    moved.Release();
    EXPECT_FALSE(moved.IsValid());
    EXPECT_FALSE(PdfImage().IsValid());
}

TEST_F(PdfImageTest, StoredBitmapReadsBackWithItsMask)
{
    TestBitmap bitmap(2, 1, 5, 8, {255, 0, 0, 255, 0, 0, 255, 0});
    PdfImage image;
    ASSERT_TRUE(image.LoadBitmap(t.Get(), bitmap.Get()));
    ASSERT_TRUE(image.EnsureObjectNumber());
    FzObject ref = FzObject::NewIndirect(t.Get(), image.GetObjectNumber(), 0);
    // The mask is stored as an object of its own and only referred to from the image dictionary.
    EXPECT_TRUE(ref.DictGet("SMask").IsIndirect());

    // An image over the stored object decodes to what was given.
    folvane::FzImage stored(ref);
    PdfImage back(t.Get(), stored.GetImage(), true, image.GetObjectId());
    BitmapRef pixels(back.ToBitmap());
    ASSERT_NE(pixels.p, nullptr);
    // The second pixel has alpha 0, so its blue survives only if colour and mask are stored apart.
    EXPECT_EQ(Pixels(*pixels.p), (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 0}));

    fzdoctest::TempDir dir;
    const std::string path = dir.File("rgba.pdf");
    ASSERT_TRUE(imagetest::SaveImagePage(t, ref, path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
}

TEST_F(PdfImageTest, JpxDataIsKeptAndStoredAsIs)
{
    // The bytes are not decoded on loading or storing: any content will do.
    const std::string jpx("\x00\x00\x00\x0cjP  \r\n\x87\n-payload-", 22);
    PdfImage image;
    ASSERT_TRUE(image.LoadJpx(t.Get(), reinterpret_cast<const unsigned char*>(jpx.data()), jpx.size(), 7, 3));
    // The size is the one passed to LoadJpx, as nothing is decoded to find another.
    EXPECT_EQ(image.GetWidth(), 7);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(SpaceOf(t, image.GetLibraryImage()), "DeviceRGB");
    EXPECT_FALSE(HasInvertedDecode(image));
    ASSERT_TRUE(image.EnsureObjectNumber());
    FzObject ref = FzObject::NewIndirect(t.Get(), image.GetObjectNumber(), image.GetGeneration());
    FzObject filter = ref.DictGet("Filter");
    EXPECT_EQ(filter.ToName(), "JPXDecode");
    // The raw stream is read without applying the filter, so it must equal the input byte for
    // byte. The length is passed along because the data begins with zero bytes, which would end a
    // plain C string at once.
    folvane::FzBuffer raw = ref.ReadRawStream();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.GetData()), raw.GetLength()), jpx);
}
