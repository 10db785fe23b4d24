/*
 * Exercises bitmap storage, pixel conversions and the counted reference that holds a bitmap.
 * Pixels come from Allocate, which packs rows to whole bytes, or from Attach over a test's own
 * vector, where a wider stride leaves padding that exposes code stepping by row width. Operations
 * that change a bitmap in place answer with a bool; those that make a new one return a pointer,
 * null on refusal, which goes into a PdfBitmapRef. As checked here, format 1 is one bit a pixel, 2
 * gray, 3 gray with alpha, and 4 to 7 take four bytes, with alpha on in 5 and 7.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "types/PdfBitmap.h"
#include "types/PdfBitmapRef.h"

using folvane::PdfBitmap;
using folvane::PdfBitmapRef;

namespace {

// A bitmap over `bytes` (kept by the caller), `stride` bytes a row.
PdfBitmapRef Wrap(std::vector<unsigned char>& bytes, int w, int h, uint32_t format, uint32_t stride)
{
    // The bitmap refers to the vector's memory, so the vector must outlive the reference and must
    // not be resized while it is in use.
    PdfBitmapRef b(new PdfBitmap());
    // A refused Attach shows up as an empty reference, which callers can test before using the
    // bitmap.
    if (!b->Attach(w, h, format, bytes.data(), stride))
        return PdfBitmapRef();
    return b;
}

TEST(PdfBitmapTest, AllocateComputesStrideFromBitsAndRefusesBadSizes)
{
    struct Case {
        int32_t w, h;
        uint32_t format;
        bool ok;
        uint32_t stride;
    };
    // Stride is width times bits per pixel, rounded up to a byte: 9 one-bit pixels need 2 bytes, 3
    // pixels of format 3 need 6. The last two sizes overflow 32 bits at different points:
    // 0x40000000 x 4 is already 2^32 for one row, while 0x10000 x 4 fits as a stride and only the
    // product with the height, 2^34, does not.
    const Case cases[] = {
        {3, 2, 3, true, 6},   {9, 1, 1, true, 2},  {5, 5, 2, true, 5},  {2, 2, 7, true, 8},
        {0, 10, 5, false, 0}, {10, 0, 5, false, 0}, {-1, 1, 5, false, 0}, {1, 1, 0, false, 0},
        {1, 1, 8, false, 0},  {0x40000000, 2, 5, false, 0}, {0x10000, 0x10000, 5, false, 0},
    };
    for (const Case& c : cases) {
        PdfBitmap b;
        EXPECT_EQ(b.Allocate(c.w, c.h, c.format), c.ok) << c.w << "x" << c.h << " format " << c.format;
        // A refused size must leave stride, data size and pointer at zero, not half set.
        EXPECT_EQ(b.GetStride(), c.stride);
        EXPECT_EQ(b.GetDataSize(), c.stride * static_cast<uint32_t>(c.ok ? c.h : 0));
        EXPECT_EQ(b.GetData() != nullptr, c.ok);
    }
}

TEST(PdfBitmapTest, AttachKeepsCallerMemoryAndRefusesShortStridesAndOverflow)
{
    std::vector<unsigned char> bytes(64, 0xab);
    {
        PdfBitmap b;
        ASSERT_TRUE(b.Attach(3, 4, 5, bytes.data(), 16));
        EXPECT_EQ(b.GetData(), bytes.data());
        EXPECT_EQ(b.GetStride(), 16u);
        EXPECT_EQ(b.GetDataSize(), 64u);
        // Rows are found by stride, not by pixel width: row 2 starts at 2 x 16 = 32, although
        // three pixels fill only 12 bytes.
        EXPECT_EQ(b.GetRow(2), bytes.data() + 32);
    }
    EXPECT_EQ(bytes[0], 0xab); // not freed, not cleared

    PdfBitmap b;
    EXPECT_FALSE(b.Attach(4, 2, 5, bytes.data(), 15)); // a row of 4 RGBA pixels needs 16
    EXPECT_FALSE(b.Attach(4, 2, 9, bytes.data(), 16));
    EXPECT_FALSE(b.Attach(0, 2, 5, bytes.data(), 16));
    EXPECT_FALSE(b.Attach(1, 0x7fffffff, 5, bytes.data(), 4)); // height x stride beyond 32 bits
    // None of the four refusals above may leave the bitmap pointing at the caller's memory or
    // carrying a format.
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetFormat(), 0u);

    // Without data the stride given is ignored and pixels are allocated.
    ASSERT_TRUE(b.Attach(3, 2, 3, nullptr, 1));
    EXPECT_EQ(b.GetStride(), 6u);
    EXPECT_NE(b.GetData(), nullptr);
    b.ReleasePixels();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetDataSize(), 0u);
    EXPECT_EQ(b.GetRow(0), nullptr);
}

TEST(PdfBitmapTest, InvertRgbSwapsRedAndBlueOfEveryRowAndLeavesThePadding)
{
    // Two rows of two pixels, 3 bytes of padding after each row.
    std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 90, 91, 92,
                                        9, 10, 11, 12, 13, 14, 15, 16, 93, 94, 95};
    // The stride of 11 is 8 pixel bytes plus 3 of padding, so a swap running straight through the
    // buffer would hit 90 to 92 and misplace the second row.
    PdfBitmapRef b = Wrap(bytes, 2, 2, 5, 11);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->InvertRgb());
    EXPECT_EQ(b->GetFormat(), 7u);
    const std::vector<unsigned char> once = {3, 2, 1, 4, 7, 6, 5, 8, 90, 91, 92,
                                             11, 10, 9, 12, 15, 14, 13, 16, 93, 94, 95};
    EXPECT_EQ(bytes, once);
    // A second swap restores the first format, so the call is its own inverse.
    ASSERT_TRUE(b->InvertRgb());
    EXPECT_EQ(b->GetFormat(), 5u);

    // The format number moves along with the bytes, 4 with 6 and 5 with 7, so the alpha setting
    // survives the swap.
    const uint32_t pairs[][2] = {{4, 6}, {6, 4}, {5, 7}, {7, 5}};
    for (const auto& p : pairs) {
        PdfBitmap c;
        ASSERT_TRUE(c.Allocate(1, 1, p[0]));
        EXPECT_TRUE(c.InvertRgb());
        EXPECT_EQ(c.GetFormat(), p[1]);
    }
    for (uint32_t format : {1u, 2u, 3u}) {
        PdfBitmap g;
        ASSERT_TRUE(g.Allocate(2, 2, format));
        // A known byte shows that a refused swap leaves the pixels as they were, not just the
        // format.
        g.GetData()[0] = 7;
        EXPECT_FALSE(g.InvertRgb());
        EXPECT_EQ(g.GetFormat(), format);
        EXPECT_EQ(g.GetData()[0], 7);
    }
    PdfBitmap empty;
    EXPECT_FALSE(empty.InvertRgb());
}

TEST(PdfBitmapTest, SetHasAlphaSwitchesOnlyThirtyTwoBitFormats)
{
    const struct {
        uint32_t from;
        bool on;
        uint32_t to;
    } cases[] = {{4, true, 5}, {5, false, 4}, {5, true, 5}, {6, true, 7}, {7, false, 6}, {4, false, 4}};
    for (const auto& c : cases) {
        PdfBitmap b;
        ASSERT_TRUE(b.Allocate(1, 1, c.from));
        EXPECT_TRUE(b.SetHasAlpha(c.on));
        EXPECT_EQ(b.GetFormat(), c.to);
    }
    PdfBitmap gray;
    // Format 3 does carry an alpha byte, yet it is refused because the switch exists only between
    // the four-byte formats.
    ASSERT_TRUE(gray.Allocate(1, 1, 3));
    EXPECT_FALSE(gray.SetHasAlpha(true));
    EXPECT_EQ(gray.GetFormat(), 3u);
    PdfBitmap none;
    EXPECT_FALSE(none.SetHasAlpha(true));
}

TEST(PdfBitmapTest, ConvertGrayToRgbCopiesGrayAndAlphaIntoEveryTargetFormat)
{
    // Gray and alpha, a padded stride of 5 for two pixels.
    std::vector<unsigned char> ga = {10, 200, 20, 100, 0, 30, 50, 40, 0, 0};
    PdfBitmapRef src = Wrap(ga, 2, 2, 3, 5);
    ASSERT_TRUE(src);
    for (uint32_t target : {4u, 5u, 6u, 7u}) {
        PdfBitmapRef out(src->ConvertGrayToRgb(target));
        ASSERT_TRUE(out) << target;
        EXPECT_EQ(out->GetFormat(), target);
        EXPECT_EQ(out->GetRefCount(), 1);
        // The source of row 1 starts at byte 5. Stepping by the 4 pixel bytes would read the
        // padding as gray and give 0, 30 for the first pixel.
        const unsigned char* r1 = out->GetRow(1);
        EXPECT_EQ(std::vector<unsigned char>(out->GetRow(0), out->GetRow(0) + 8),
                  (std::vector<unsigned char>{10, 10, 10, 200, 20, 20, 20, 100}));
        EXPECT_EQ(std::vector<unsigned char>(r1, r1 + 8), (std::vector<unsigned char>{30, 30, 30, 50, 40, 40, 40, 0}));
    }
    // Format 2 has no alpha to copy, so the fourth byte of each pixel becomes 255.
    std::vector<unsigned char> g = {7, 8};
    PdfBitmapRef plain = Wrap(g, 2, 1, 2, 2);
    PdfBitmapRef rgb(plain->ConvertGrayToRgb(4));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(std::vector<unsigned char>(rgb->GetData(), rgb->GetData() + 8),
              (std::vector<unsigned char>{7, 7, 7, 255, 8, 8, 8, 255}));

    EXPECT_EQ(src->ConvertGrayToRgb(3), nullptr);
    EXPECT_EQ(src->ConvertGrayToRgb(8), nullptr);
    EXPECT_EQ(rgb->ConvertGrayToRgb(5), nullptr); // not gray
    EXPECT_EQ(PdfBitmap().ConvertGrayToRgb(4), nullptr);
}

TEST(PdfBitmapTest, CropCutsToTheBitmapAndCopiesRowsByStride)
{
    PdfBitmap b;
    ASSERT_TRUE(b.Allocate(10, 10, 5));
    // The first byte of each pixel encodes its position as y * 10 + x, at most 99, so a cropped
    // value tells where it came from: 38 is row 3, column 8.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            b.GetRow(y)[x * 4] = static_cast<unsigned char>(y * 10 + x);

    // Ten columns are asked for from column 8 on, but only 8 and 9 exist, so the width is cut to
    // 2.
    PdfBitmapRef right(b.Crop(8, 0, 10, 10));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetWidth(), 2);
    EXPECT_EQ(right->GetHeight(), 10);
    EXPECT_EQ(right->GetFormat(), 5u);
    EXPECT_EQ(right->GetRow(3)[0], 38);
    EXPECT_EQ(right->GetRow(3)[4], 39);

    PdfBitmapRef inner(b.Crop(2, 3, 3, 2));
    ASSERT_TRUE(inner);
    // Byte 8 is the third pixel of the second cropped row: column 2 + 2 and row 3 + 1, hence 44.
    EXPECT_EQ(inner->GetRow(1)[8], 44);

    // Only the far edges are cut. A start on or past the right or bottom edge, a negative start or
    // an empty size is refused.
    EXPECT_EQ(b.Crop(10, 0, 1, 1), nullptr);
    EXPECT_EQ(b.Crop(0, 10, 1, 1), nullptr);
    EXPECT_EQ(b.Crop(-1, 0, 1, 1), nullptr);
    EXPECT_EQ(b.Crop(0, 0, 0, 1), nullptr);

    // A gray bitmap with padded rows.
    std::vector<unsigned char> g = {1, 2, 3, 0, 4, 5, 6, 0};
    PdfBitmapRef gray = Wrap(g, 3, 2, 2, 4);
    PdfBitmapRef cut(gray->Crop(1, 0, 5, 5));
    ASSERT_TRUE(cut);
    // The copy is packed again: two gray pixels make a stride of 2, without the source's padding
    // byte.
    EXPECT_EQ(cut->GetStride(), 2u);
    EXPECT_EQ(std::vector<unsigned char>(cut->GetData(), cut->GetData() + 4), (std::vector<unsigned char>{2, 3, 5, 6}));

    // One-bit pixels are refused even for a rectangle that lies wholly inside.
    PdfBitmap bits;
    ASSERT_TRUE(bits.Allocate(8, 8, 1));
    EXPECT_EQ(bits.Crop(0, 0, 1, 1), nullptr);
}

TEST(PdfBitmapTest, AlphaMaskOfGrayAlphaAndRgba)
{
    // Each pair is gray then alpha, with two padding bytes after each row. The mask keeps the
    // second byte of each pair and packs its own rows, so its four bytes are contiguous.
    std::vector<unsigned char> ga = {1, 11, 2, 22, 0, 0, 3, 33, 4, 44, 0, 0};
    PdfBitmapRef src = Wrap(ga, 2, 2, 3, 6);
    PdfBitmapRef mask(src->CreateAlphaMask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetFormat(), 2u);
    EXPECT_EQ(std::vector<unsigned char>(mask->GetData(), mask->GetData() + 4),
              (std::vector<unsigned char>{11, 22, 33, 44}));
    PdfBitmap rgb;
    ASSERT_TRUE(rgb.Allocate(1, 1, 4));
    EXPECT_EQ(rgb.CreateAlphaMask(), nullptr);
}

TEST(PdfBitmapRefTest, CopiesShareAndTheLastDropFrees)
{
    auto* raw = new PdfBitmap();
    PdfBitmapRef a(raw);
    EXPECT_EQ(raw->GetRefCount(), 1);
    {
        PdfBitmapRef b = a;
        EXPECT_EQ(raw->GetRefCount(), 2);
        // A move passes the count on, so it stays at 2 and b is left empty; a copy would have made
        // it 3.
        PdfBitmapRef c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->GetRefCount(), 2);
    }
    EXPECT_EQ(raw->GetRefCount(), 1);
    // Detach followed by Adopt must leave the count at 1. The raw pointer needs a new owner in
    // between, since a no longer refers to the bitmap.
    PdfBitmap* detached = a.Detach();
    EXPECT_FALSE(a);
    PdfBitmapRef adopted = PdfBitmapRef::Adopt(detached);
    EXPECT_EQ(detached->GetRefCount(), 1);
}

} // namespace
