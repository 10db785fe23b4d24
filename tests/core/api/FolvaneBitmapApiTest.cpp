// The bitmap exports: creation, the format numbers of the interface, caller memory, the
// conversions, files, and what each gives for a null handle.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneBitmapApi.h"

namespace {

// One handle, destroyed at scope end.
struct Handle {
    // Takes null as well: a refused creation is held as null, and the destructor hands it to
    // FOLVANE_DestroyBitmap, which the last test also calls with null.
    explicit Handle(folvane_bitmap b) : bitmap(b) {}
    ~Handle() { FOLVANE_DestroyBitmap(bitmap); }
    // A copy would make two owners of one handle, and the second destructor would destroy the
    // bitmap again.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    folvane_bitmap bitmap;
};

// Gives byte access to the pixels. The pointer is borrowed from the bitmap, so it must not be used
// after the Handle is gone.
unsigned char* Pixels(folvane_bitmap b)
{
    return static_cast<unsigned char*>(FOLVANE_GetBitmapData(b));
}

TEST(FolvaneBitmapApiTest, CreateReportsInterfaceFormatStrideAndSize)
{
    struct Case {
        int32_t w, h, format;
        // Bytes per pixel times width: 3 pixels of format 1 take 2 bytes each, so 6; formats 2 to
        // 5 take 4 bytes each, so 12.
        int32_t stride; // 0: no bitmap
    };
    const Case cases[] = {{3, 2, 1, 6}, {3, 2, 2, 12}, {3, 2, 3, 12}, {3, 2, 4, 12}, {3, 2, 5, 12},
                          {0, 10, 4, 0}, {10, 0, 4, 0}, {10, 10, 6, 0}, {10, 10, 0, 0}, {-3, 2, 1, 0}};
    for (const Case& c : cases) {
        // The cast carries numbers outside the interface, here 0 and 6, to the export so that its
        // own range check is tested.
        Handle h(FOLVANE_CreateBitmap(c.w, c.h, static_cast<FOLVANE_BITMAP_FORMAT>(c.format)));
        ASSERT_EQ(h.bitmap != nullptr, c.stride != 0) << c.w << "x" << c.h << " format " << c.format;
        if (!h.bitmap)
            continue;
        EXPECT_EQ(FOLVANE_GetBitmapFormat(h.bitmap), c.format);
        EXPECT_EQ(FOLVANE_GetBitmapWidth(h.bitmap), c.w);
        EXPECT_EQ(FOLVANE_GetBitmapHeight(h.bitmap), c.h);
        EXPECT_EQ(FOLVANE_GetBitmapStride(h.bitmap), c.stride);
        EXPECT_EQ(FOLVANE_GetBitmapDataSize(h.bitmap), c.stride * c.h);
        const unsigned char* p = Pixels(h.bitmap);
        ASSERT_NE(p, nullptr);
        // New pixels start as zero bytes in every format; 3 x 2 in format 1 compares 12 of them.
        EXPECT_EQ(std::vector<unsigned char>(p, p + c.stride * c.h), std::vector<unsigned char>(c.stride * c.h, 0));
    }
}

TEST(FolvaneBitmapApiTest, BitmapOverCallerMemoryKeepsItsStrideAndLeavesTheMemory)
{
    // Three rows of 20 bytes. A row of four BGRA pixels needs 16, so each row ends in 4 bytes of
    // padding.
    std::vector<unsigned char> memory(3 * 20, 0x11);
    {
        // The inner scope destroys the handle before the memory is compared, so the check after it
        // also covers what destruction does to the caller's bytes.
        Handle h(FOLVANE_CreateBitmapFromData(4, 3, FOLVANE_BITMAP_BGRA, memory.data(), 20));
        ASSERT_NE(h.bitmap, nullptr);
        EXPECT_EQ(FOLVANE_GetBitmapData(h.bitmap), memory.data());
        EXPECT_EQ(FOLVANE_GetBitmapStride(h.bitmap), 20);
        EXPECT_EQ(FOLVANE_GetBitmapDataSize(h.bitmap), 60);
        EXPECT_EQ(FOLVANE_GetBitmapFormat(h.bitmap), 5);
    }
    EXPECT_EQ(memory, std::vector<unsigned char>(60, 0x11));

    // A stride below one row, a negative one and an unknown format give nothing.
    EXPECT_EQ(FOLVANE_CreateBitmapFromData(4, 3, FOLVANE_BITMAP_BGRA, memory.data(), 15), nullptr);
    EXPECT_EQ(FOLVANE_CreateBitmapFromData(4, 3, FOLVANE_BITMAP_BGRA, memory.data(), -20), nullptr);
    EXPECT_EQ(FOLVANE_CreateBitmapFromData(4, 3, static_cast<FOLVANE_BITMAP_FORMAT>(7), memory.data(), 20), nullptr);
    // An empty size is refused even when memory and stride are usable.
    EXPECT_EQ(FOLVANE_CreateBitmapFromData(0, 3, FOLVANE_BITMAP_BGRA, memory.data(), 20), nullptr);

    // Without memory the pixels are allocated and the stride computed.
    Handle own(FOLVANE_CreateBitmapFromData(4, 3, FOLVANE_BITMAP_GRAY_ALPHA, nullptr, 0));
    ASSERT_NE(own.bitmap, nullptr);
    // 4 pixels of 2 bytes, with no padding; the 0 passed as stride is not taken over.
    EXPECT_EQ(FOLVANE_GetBitmapStride(own.bitmap), 8);
}

TEST(FolvaneBitmapApiTest, InvertTurnsRgbaIntoBgraRowByRow)
{
    // Two rows of one pixel, 8 bytes apart: the gap must not be touched.
    std::vector<unsigned char> memory = {1, 2, 3, 4, 0xee, 0xee, 0xee, 0xee, 5, 6, 7, 8};
    // The vector stops right after the second pixel: 8 bytes of stride and 4 of pixel make 12. A
    // conversion that ran over whole strides would leave it.
    Handle h(FOLVANE_CreateBitmapFromData(1, 2, FOLVANE_BITMAP_RGBA, memory.data(), 8));
    ASSERT_NE(h.bitmap, nullptr);
    ASSERT_EQ(FOLVANE_InvertBitmapRGB(h.bitmap), 1);
    EXPECT_EQ(FOLVANE_GetBitmapFormat(h.bitmap), 5);
    // Bytes 0 and 2 of each pixel change places, green and alpha stay: 1 2 3 4 becomes 3 2 1 4.
    EXPECT_EQ(memory, (std::vector<unsigned char>{3, 2, 1, 4, 0xee, 0xee, 0xee, 0xee, 7, 6, 5, 8}));

    Handle rgbx(FOLVANE_CreateBitmap(2, 2, FOLVANE_BITMAP_RGBX));
    ASSERT_EQ(FOLVANE_InvertBitmapRGB(rgbx.bitmap), 1);
    EXPECT_EQ(FOLVANE_GetBitmapFormat(rgbx.bitmap), 3);

    // Gray with alpha has no red and blue to exchange: the call reports 0 and leaves both the
    // format and the pixels alone.
    Handle gray(FOLVANE_CreateBitmap(2, 2, FOLVANE_BITMAP_GRAY_ALPHA));
    Pixels(gray.bitmap)[0] = 9;
    EXPECT_EQ(FOLVANE_InvertBitmapRGB(gray.bitmap), 0);
    EXPECT_EQ(FOLVANE_GetBitmapFormat(gray.bitmap), 1);
    EXPECT_EQ(Pixels(gray.bitmap)[0], 9);
}

TEST(FolvaneBitmapApiTest, GrayToRgbGivesANewBitmapOfTheAskedFormat)
{
    // Two pixels as gray and alpha pairs: 10 with alpha 200, and 20 with alpha 0.
    std::vector<unsigned char> memory = {10, 200, 20, 0};
    Handle gray(FOLVANE_CreateBitmapFromData(2, 1, FOLVANE_BITMAP_GRAY_ALPHA, memory.data(), 4));
    ASSERT_NE(gray.bitmap, nullptr);
    // The target must be a colour format. Gray itself and a number beyond the interface both give
    // null.
    EXPECT_EQ(FOLVANE_ConvertBitmapFromGrayToRgb(gray.bitmap, FOLVANE_BITMAP_GRAY_ALPHA), nullptr);
    EXPECT_EQ(FOLVANE_ConvertBitmapFromGrayToRgb(gray.bitmap, static_cast<FOLVANE_BITMAP_FORMAT>(6)), nullptr);
    // One expected byte list serves all four formats: gray is repeated in three channels, so red
    // and blue order cannot show, and alpha lands in the fourth byte.
    for (int format : {2, 3, 4, 5}) {
        // The result is a separate bitmap that needs its own destroy; the gray source is used
        // again in the next round.
        Handle rgb(FOLVANE_ConvertBitmapFromGrayToRgb(gray.bitmap, static_cast<FOLVANE_BITMAP_FORMAT>(format)));
        ASSERT_NE(rgb.bitmap, nullptr) << format;
        EXPECT_EQ(FOLVANE_GetBitmapFormat(rgb.bitmap), format);
        const unsigned char* p = Pixels(rgb.bitmap);
        EXPECT_EQ(std::vector<unsigned char>(p, p + 8), (std::vector<unsigned char>{10, 10, 10, 200, 20, 20, 20, 0}));
    }
    // Colour bitmaps are not gray.
    Handle rgba(FOLVANE_CreateBitmap(1, 1, FOLVANE_BITMAP_RGBA));
    EXPECT_EQ(FOLVANE_ConvertBitmapFromGrayToRgb(rgba.bitmap, FOLVANE_BITMAP_RGBA), nullptr);
}

TEST(FolvaneBitmapApiTest, SaveWritesPngForOneAndJpegOtherwise)
{
    fzdoctest::TempDir dir;
    Handle h(FOLVANE_CreateBitmap(8, 4, FOLVANE_BITMAP_BGRA));
    unsigned char* p = Pixels(h.bitmap);
    // Treats the image as one run of 32 pixels, which holds because a created bitmap has no row
    // padding. Blue and red differ widely, so a swapped channel order would show.
    for (int i = 0; i < 8 * 4; ++i) {
        p[i * 4 + 0] = 200; // blue
        p[i * 4 + 1] = 100;
        p[i * 4 + 2] = 50; // red
        p[i * 4 + 3] = 255;
    }
    const std::string png = dir.File("out.png");
    const std::string jpg = dir.File("out.jpg");
    ASSERT_EQ(FOLVANE_SaveBitmapToFile(h.bitmap, png.c_str(), 1), 0);
    ASSERT_EQ(FOLVANE_SaveBitmapToFile(h.bitmap, jpg.c_str(), 2), 0);
    // A PNG file carries the letters PNG from its second byte; a JPEG file begins with the bytes
    // FF D8.
    EXPECT_EQ(fzdoctest::ReadFile(png).substr(1, 3), "PNG");
    EXPECT_EQ(fzdoctest::ReadFile(jpg).substr(0, 2), "\xff\xd8");
    // The caller's bitmap is unchanged by the saves.
    EXPECT_EQ(FOLVANE_GetBitmapFormat(h.bitmap), 5);
    EXPECT_EQ(p[0], 200);

    // djpeg is a decoder independent of the exports. P6 is the colour form of its output; a
    // grayscale JPEG would give P5.
    const fzdoctest::RunResult djpeg = fzdoctest::Run({"djpeg", "-pnm", jpg});
    ASSERT_EQ(djpeg.status, 0) << djpeg.output;
    EXPECT_EQ(djpeg.output.substr(0, 2), "P6");

    // Back through the file decoder: colours survive in RGB order.
    for (const std::string& path : {png, jpg}) {
        Handle back(FOLVANE_CreateBitmapFromFile(path.c_str()));
        ASSERT_NE(back.bitmap, nullptr) << path;
        EXPECT_EQ(FOLVANE_GetBitmapWidth(back.bitmap), 8);
        EXPECT_EQ(FOLVANE_GetBitmapHeight(back.bitmap), 4);
        const unsigned char* q = Pixels(back.bitmap);
        // The tolerance is for JPEG, which is lossy; the first byte is now red, where the source
        // bitmap had blue first.
        EXPECT_NEAR(q[0], 50, 3) << path;
        EXPECT_NEAR(q[1], 100, 3) << path;
        EXPECT_NEAR(q[2], 200, 3) << path;
    }

    // The result tells the causes apart: 2 for a null path or bitmap, 1 for a file that cannot be
    // written.
    EXPECT_EQ(FOLVANE_SaveBitmapToFile(h.bitmap, nullptr, 2), 2);
    EXPECT_EQ(FOLVANE_SaveBitmapToFile(nullptr, jpg.c_str(), 2), 2);
    // The parent folders do not exist, and the save does not create them.
    const std::string missing = dir.File("no/such/folder/out.jpg");
    EXPECT_EQ(FOLVANE_SaveBitmapToFile(h.bitmap, missing.c_str(), 2), 1);
    EXPECT_EQ(FOLVANE_CreateBitmapFromFile(nullptr), nullptr);
    EXPECT_EQ(FOLVANE_CreateBitmapFromFile(missing.c_str()), nullptr);
}

TEST(FolvaneBitmapApiTest, NullHandleGivesTheFailureValueOfEveryExport)
{
    EXPECT_EQ(FOLVANE_GetBitmapFormat(nullptr), 0);
    EXPECT_EQ(FOLVANE_GetBitmapWidth(nullptr), 0);
    EXPECT_EQ(FOLVANE_GetBitmapHeight(nullptr), 0);
    EXPECT_EQ(FOLVANE_GetBitmapStride(nullptr), 0);
    EXPECT_EQ(FOLVANE_GetBitmapData(nullptr), nullptr);
    EXPECT_EQ(FOLVANE_GetBitmapDataSize(nullptr), 0);
    EXPECT_EQ(FOLVANE_InvertBitmapRGB(nullptr), 0);
    EXPECT_EQ(FOLVANE_ConvertBitmapFromGrayToRgb(nullptr, FOLVANE_BITMAP_RGBA), nullptr);
    // Returns nothing to compare; the test passes if the call comes back.
    FOLVANE_DestroyBitmap(nullptr);
}

} // namespace
