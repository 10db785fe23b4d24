// The BMP reader: the files ImageMagick writes, row order, every bit depth it decodes, and
// hostile headers and data, which it refuses without reading past the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageFileTestSupport.h"
#include "resources/PdfBmpImageHandler.h"
#include "resources/PdfImageService.h"
#include "types/PdfBitmap.h"
#include "types/PdfBitmapRef.h"

using folvane::PdfBitmap;
using folvane::PdfBitmapRef;
using folvane::PdfBmpImageHandler;

using imagefiletest::Fixture;
using imagefiletest::kSource;
using imagefiletest::Pixel;

namespace {

// Passes the in-memory bytes straight to DecodeBytes and gives the raw result to a PdfBitmapRef,
// which then owns it. A refused file comes back as an empty reference, so the tests check success
// and refusal alike by testing the reference as a condition.
PdfBitmapRef Decode(const std::string& bytes)
{
    return PdfBitmapRef::Adopt(
        PdfBmpImageHandler::DecodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// Goes through the image service instead of calling the BMP reader directly, so the fixture tests
// also cover opening the file and reaching a decoder for it.
PdfBitmapRef LoadFile(const std::string& path)
{
    return PdfBitmapRef::Adopt(folvane::PdfImageService::Instance().LoadBitmapFromFile(path.c_str()));
}

// Appends the low 16 bits of v, low byte first, whatever the byte order of the host. Higher bits
// are dropped: 0x12345 is written as 45 23.
void Le16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

// Splits the value into two halves and writes the low one first, so 0x0000f08f becomes 8f f0 00
// 00. Signed fields are cast before the call: a height of -2 arrives as 0xfffffffe and is stored
// as fe ff ff ff.
void Le32(std::string& s, uint32_t v)
{
    Le16(s, v & 0xffff);
    Le16(s, v >> 16);
}

// Describes one BMP file for MakeBmp. Nothing here is checked or made consistent, so a test can
// state a header that contradicts its data. The defaults give a 2 x 2 uncompressed 24-bit picture,
// but pixels starts empty: the test must supply the rows itself, padded to 4 bytes and normally
// bottom row first.
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint32_t planes = 1;
    uint32_t bits = 24;
    // The tests use 0 for plain rows, 1 for RLE8, 2 for RLE4 and 3 for channel masks.
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks; // after a 40-byte header, or inside a 108/124-byte one
    std::string palette;        // B, G, R, 0 per entry
    std::string pixels;
    int32_t offsetAdjust = 0; // added to the true pixel offset
};

// Builds the file in the order the format demands: 14 bytes of file header, the info header, masks
// that follow a short header, the palette, then the pixels. The info header is assembled first
// because the pixel offset in the file header depends on its final length.
std::string MakeBmp(const BmpSpec& s)
{
    std::string info;
    Le32(info, s.headerSize);
    Le32(info, static_cast<uint32_t>(s.width));
    Le32(info, static_cast<uint32_t>(s.height));
    Le16(info, s.planes);
    Le16(info, s.bits);
    Le32(info, s.compression);
    // The true length of the pixel string, even when a test has cut it or made it disagree with
    // width and height.
    Le32(info, static_cast<uint32_t>(s.pixels.size()));
    Le32(info, 2835);
    Le32(info, 2835);
    Le32(info, s.colorsUsed);
    Le32(info, 0);
    std::string extra;
    // From 108 bytes up the masks are part of the header, directly after its first 40 bytes. Four
    // are written in any case, with 0 for a missing one, so the fields behind them keep their
    // place. With a shorter header, just the masks given are written, after the header.
    if (s.headerSize >= 108) {
        for (size_t i = 0; i < 4; ++i)
            Le32(info, i < s.masks.size() ? s.masks[i] : 0);
    } else {
        for (uint32_t m : s.masks)
            Le32(extra, m);
    }
    // Zeros fill the rest of a header longer than the fields written so far. The header is never
    // shortened: with headerSize 12 the size field says 12, yet the 40 bytes of fields still
    // follow.
    if (s.headerSize > info.size())
        info.resize(s.headerSize, '\0');
    // With a 40-byte header, no masks and no palette this is 14 + 40 = 54. offsetAdjust shifts the
    // stated offset alone; the pixels stay directly behind the palette. The file size written
    // below is computed from the shifted offset.
    const uint32_t offset = static_cast<uint32_t>(14 + info.size() + extra.size() + s.palette.size()) + s.offsetAdjust;
    std::string file = "BM";
    Le32(file, static_cast<uint32_t>(offset + s.pixels.size()));
    Le32(file, 0);
    Le32(file, offset);
    return file + info + extra + s.palette + s.pixels;
}


TEST(PdfBmpImageHandlerTest, ImageMagickFilesOfEveryKind)
{
    const struct {
        const char* name;
        uint32_t format;
        // A 5-bit channel has 32 levels, about 8 apart on the 0 to 255 scale, so the decoded value
        // may differ from the source by up to one such step.
        int tolerance; // 5-5-5 keeps 5 bits a channel
        int pixels;    // ImageMagick's 16 colours have no room for the last one
    } cases[] = {{"rgb24.bmp", 4, 0, 12}, {"pal4.bmp", 4, 0, 11}, {"rgb555.bmp", 4, 8, 12}, {"rgba_v5.bmp", 5, 0, 0}};
    for (const auto& c : cases) {
        PdfBitmapRef b = LoadFile(Fixture(c.name));
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->GetFormat(), c.format) << c.name;
        ASSERT_EQ(b->GetWidth(), 4);
        ASSERT_EQ(b->GetHeight(), 3);
        // This fixture holds a different picture from kSource, which is why its pixels count in
        // the table is 0. The three samples come from three different rows, and the green one has
        // alpha 0, which shows that the file's alpha is kept and not replaced by 255.
        if (c.format == 5) {
            // Red, green (clear), blue, white on every row.
            EXPECT_EQ(Pixel(*b, 0, 2), (std::vector<unsigned char>{255, 0, 0, 255}));
            EXPECT_EQ(Pixel(*b, 1, 0), (std::vector<unsigned char>{0, 255, 0, 0}));
            EXPECT_EQ(Pixel(*b, 3, 1), (std::vector<unsigned char>{255, 255, 255, 255}));
            continue;
        }
        // i counts pixels row by row from the top left, so with a width of 4 pixel 6 is column 2
        // of row 1. A bitmap decoded upside down would fail here.
        for (int i = 0; i < c.pixels; ++i) {
            const std::vector<unsigned char> p = Pixel(*b, i % 4, i / 4);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], kSource[i][k], c.tolerance) << c.name << " pixel " << i << " channel " << k;
            EXPECT_EQ(p[3], 255);
        }
    }
    // One bit a pixel: ImageMagick's dither of the picture.
    PdfBitmapRef mono = LoadFile(Fixture("mono.bmp"));
    ASSERT_TRUE(mono);
    // 1 stands for white, row by row from the top. Comparing the first channel is enough to tell
    // white from black.
    const int white[12] = {0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Pixel(*mono, i % 4, i / 4)[0], white[i] ? 255 : 0) << i;
    // Run-length coded with 256 colours.
    PdfBitmapRef rle = LoadFile(Fixture("rle8.bmp"));
    ASSERT_TRUE(rle);
    // Stops at 11, as for the other palette file, and compares the colour channels without the
    // alpha byte.
    for (int i = 0; i < 11; ++i) {
        const std::vector<unsigned char> p = Pixel(*rle, i % 4, i / 4);
        EXPECT_EQ(std::vector<unsigned char>(p.begin(), p.begin() + 3), std::vector<unsigned char>(kSource[i], kSource[i] + 3))
            << i;
    }
}

TEST(PdfBmpImageHandlerTest, TopDownAndBottomUpGiveTheSameBitmap)
{
    // 3 x 2 at 24 bits, rows padded to 12 bytes; the file's first row is the bottom one.
    BmpSpec up;
    up.width = 3;
    up.height = 2;
    // The length is passed explicitly because the row contains zero bytes, at which a plain C
    // string would end. Three pixels take 9 bytes, and 3 more pad the row to 12.
    up.pixels = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12) + // bottom
                std::string("\x11\x12\x13\x14\x15\x16\x17\x18\x19\0\0\0", 12);  // top
    BmpSpec down = up;
    // A negative height marks the rows as stored top first. Swapping the two 12-byte rows as well
    // makes both files describe the same picture.
    down.height = -2;
    down.pixels = up.pixels.substr(12) + up.pixels.substr(0, 12);
    PdfBitmapRef a = Decode(MakeBmp(up));
    PdfBitmapRef b = Decode(MakeBmp(down));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // The file stores blue, green, red: the top row starts 11 12 13, so red is 0x13 and blue 0x11.
    EXPECT_EQ(Pixel(*a, 0, 0), (std::vector<unsigned char>{0x13, 0x12, 0x11, 255}));
    EXPECT_EQ(Pixel(*a, 2, 1), (std::vector<unsigned char>{0x09, 0x08, 0x07, 255}));
    EXPECT_EQ(b->GetHeight(), 2);
    // Compares the whole buffers, so any difference in the rows that the two samples above miss is
    // caught too.
    EXPECT_EQ(std::vector<unsigned char>(a->GetData(), a->GetData() + a->GetDataSize()),
              std::vector<unsigned char>(b->GetData(), b->GetData() + b->GetDataSize()));
}

TEST(PdfBmpImageHandlerTest, PaletteDepthsBitFieldsAndRunLengths)
{
    const std::string palette = std::string("\x00\x00\xff\0", 4) + std::string("\x00\xff\x00\0", 4) +
                                std::string("\xff\x00\x00\0", 4); // red, green, blue
    const std::vector<unsigned char> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
                                     black = {0, 0, 0, 255};

    BmpSpec four; // 3 pixels: odd width takes its last pixel from a high nibble
    four.width = 3;
    four.height = 1;
    four.bits = 4;
    four.colorsUsed = 3;
    four.palette = palette;
    // The nibbles are 0, 1, 2 and 15. With a width of 3 the last one is padding, so its index must
    // not matter.
    four.pixels = std::string("\x01\x2f\0\0", 4); // index 15 lies beyond the palette
    PdfBitmapRef b4 = Decode(MakeBmp(four));
    ASSERT_TRUE(b4);
    EXPECT_EQ(Pixel(*b4, 0, 0), red);
    EXPECT_EQ(Pixel(*b4, 1, 0), green);
    EXPECT_EQ(Pixel(*b4, 2, 0), blue);
    // Now the third pixel itself has index 15, while the palette has 3 entries. The file is still
    // accepted and that pixel comes out black.
    four.pixels = std::string("\x01\xf0\0\0", 4);
    PdfBitmapRef b4b = Decode(MakeBmp(four));
    ASSERT_TRUE(b4b);
    EXPECT_EQ(Pixel(*b4b, 2, 0), black);

    BmpSpec eight;
    eight.width = 2;
    eight.height = 1;
    eight.bits = 8;
    eight.colorsUsed = 3;
    eight.palette = palette;
    eight.pixels = std::string("\x02\x01\0\0", 4);
    PdfBitmapRef b8 = Decode(MakeBmp(eight));
    ASSERT_TRUE(b8);
    EXPECT_EQ(Pixel(*b8, 0, 0), blue);

    // 32 bits with a 40-byte header and three masks after it (red in the low byte).
    BmpSpec fields;
    fields.width = 1;
    fields.height = 1;
    fields.bits = 32;
    fields.compression = 3;
    fields.masks = {0x000000ff, 0x0000ff00, 0x00ff0000};
    // Read low byte first this is 0x40302010. The masks pick 0x10, 0x20 and 0x30; no mask covers
    // the 0x40, so it must not turn up as alpha, and the format stays 4.
    fields.pixels = std::string("\x10\x20\x30\x40", 4);
    PdfBitmapRef bf = Decode(MakeBmp(fields));
    ASSERT_TRUE(bf);
    EXPECT_EQ(bf->GetFormat(), 4u);
    EXPECT_EQ(Pixel(*bf, 0, 0), (std::vector<unsigned char>{0x10, 0x20, 0x30, 255}));

    // 16 bits 4-4-4-4 in a 108-byte header: with an alpha mask it is RGBA.
    BmpSpec v4;
    v4.headerSize = 108;
    v4.width = 1;
    v4.height = 1;
    v4.bits = 16;
    v4.compression = 3;
    v4.masks = {0xf000, 0x0f00, 0x00f0, 0x000f}; // 4-4-4-4
    v4.pixels = std::string("\x8f\xf0\0\0", 4);  // 0xf08f: red 15, green 0, blue 8, alpha 15
    PdfBitmapRef b16 = Decode(MakeBmp(v4));
    ASSERT_TRUE(b16);
    EXPECT_EQ(b16->GetFormat(), 5u);
    // Four-bit values are stretched to the full range: 15 becomes 255 and 8 becomes 8 * 255 / 15 =
    // 136.
    EXPECT_EQ(Pixel(*b16, 0, 0), (std::vector<unsigned char>{255, 0, 136, 255}));

    // RLE4: a run of 3 alternating nibbles, end of line, a literal of 3, end of bitmap.
    BmpSpec rle4;
    rle4.width = 4;
    rle4.height = 2;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.colorsUsed = 3;
    rle4.palette = palette;
    // 03 01 gives indices 0, 1, 0; 00 00 ends the line; 00 03 announces three literal nibbles, 2,
    // 1, 2, held in the bytes 21 20; 00 01 ends the bitmap. Neither row sets its fourth pixel.
    rle4.pixels = std::string("\x03\x01\x00\x00\x00\x03\x21\x20\x00\x01", 10);
    PdfBitmapRef r4 = Decode(MakeBmp(rle4));
    ASSERT_TRUE(r4);
    // File row 0 is the bottom one; pixels no run reaches are black.
    EXPECT_EQ(Pixel(*r4, 0, 1), red);
    EXPECT_EQ(Pixel(*r4, 1, 1), green);
    EXPECT_EQ(Pixel(*r4, 2, 1), red);
    // Index 0 is red in this palette, so black shows that an unreached pixel is not simply treated
    // as index 0.
    EXPECT_EQ(Pixel(*r4, 3, 1), black);
    EXPECT_EQ(Pixel(*r4, 0, 0), blue);
    EXPECT_EQ(Pixel(*r4, 1, 0), green);
    EXPECT_EQ(Pixel(*r4, 2, 0), blue);
    EXPECT_EQ(Pixel(*r4, 3, 0), black);
    // A delta moves right and up: a run of one after it lands in the top row's last pixel.
    rle4.pixels = std::string("\x03\x01\x00\x02\x00\x01\x01\x22\x00\x01", 10);
    PdfBitmapRef r4b = Decode(MakeBmp(rle4));
    ASSERT_TRUE(r4b);
    // The first run leaves the position at x = 3 in the bottom row. The delta 00 02 00 01 adds 0
    // to x and 1 to the row, so the single pixel of index 2 falls at x = 3 of the top row.
    EXPECT_EQ(Pixel(*r4b, 3, 0), blue);
    EXPECT_EQ(Pixel(*r4b, 0, 0), black);
}

TEST(PdfBmpImageHandlerTest, RunLengthsOverTheRowPaddingAreClipped)
{
    const std::string palette = std::string("\x00\x00\xff\0", 4) + std::string("\x00\xff\x00\0", 4) +
                                std::string("\xff\x00\x00\0", 4); // red, green, blue
    const std::vector<unsigned char> colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const std::vector<unsigned char> black = {0, 0, 0, 255};
    // ImageMagick codes each row with its padding to 4 bytes as runs, then an end of line; the
    // padding bytes are 0, so a row ending in index 0 runs on into them.
    PdfBitmapRef made = LoadFile(Fixture("rle8_w5.bmp"));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->GetWidth(), 5);
    ASSERT_EQ(made->GetHeight(), 3);
    const unsigned char source[15][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0},           // top row
        {0, 0, 0}, {128, 128, 128}, {255, 255, 0}, {0, 255, 255}, {0, 0, 0},         //
        {255, 0, 255}, {10, 20, 30}, {200, 100, 50}, {1, 2, 3}, {255, 0, 0}};        // bottom row
    for (int i = 0; i < 15; ++i) {
        const std::vector<unsigned char> p = Pixel(*made, i % 5, i / 5);
        for (int k = 0; k < 3; ++k) // ImageMagick folds (1, 2, 3) into black
            EXPECT_NEAR(p[k], source[i][k], 3) << "pixel " << i << " channel " << k;
        EXPECT_EQ(p[3], 255);
    }

    // These streams step over the picture's width but stay within the padded row, so they must
    // decode with the excess dropped. In the first, one pixel of index 1 and a run of three 0s
    // fill 4 places where the picture has 3, giving 1, 0, 0. In the last, the delta moves from x =
    // 2 to x = 4, exactly the end of the padded row.
    const struct {
        const char* name;
        uint32_t bits;
        int32_t width;
        std::string data;             // two rows, bottom first
        std::vector<int> top, bottom; // palette index per pixel, -1 for black
    } goods[] = {
        {"RLE8, width 3, last run into the padding", 8, 3,
         std::string("\x01\x01\x03\x00\x00\x00" "\x03\x02\x01\x00\x00\x00" "\x00\x01", 14), {2, 2, 2}, {1, 0, 0}},
        {"RLE8, width 5, one run over the row and its padding", 8, 5,
         std::string("\x08\x00\x00\x00" "\x02\x01\x03\x02\x03\x00\x00\x00" "\x00\x01", 14), {1, 1, 2, 2, 2},
         {0, 0, 0, 0, 0}},
        {"RLE4, width 3, run and literal over the padded 8 pixels", 4, 3,
         std::string("\x08\x12\x00\x00" "\x00\x07\x21\x00\x12\x20\x00\x00" "\x00\x01", 14), {2, 1, 0},
         {1, 2, 1}},
        {"RLE8, width 3, a delta into the padding", 8, 3,
         std::string("\x02\x01\x00\x02\x02\x00\x00\x00" "\x01\x02\x00\x01", 12), {2, -1, -1}, {1, 1, -1}},
    };
    for (const auto& g : goods) {
        BmpSpec s;
        s.width = g.width;
        s.height = 2;
        s.bits = g.bits;
        s.compression = g.bits == 8 ? 1 : 2;
        s.colorsUsed = 3;
        s.palette = palette;
        s.pixels = g.data;
        // Kept as a string because the loop at the end cuts it. The cuts start where the run data
        // begins and go up to one byte short of the whole, which leaves the end mark 00 01
        // incomplete.
        const std::string file = MakeBmp(s);
        PdfBitmapRef b = Decode(file);
        ASSERT_TRUE(b) << g.name;
        ASSERT_EQ(b->GetWidth(), g.width);
        for (int32_t x = 0; x < g.width; ++x) {
            // Data is listed bottom row first, but row 0 of the bitmap is the top one, so top is
            // compared with y = 0 and bottom with y = 1.
            EXPECT_EQ(Pixel(*b, x, 0), g.top[x] < 0 ? black : colours[g.top[x]]) << g.name << " top " << x;
            EXPECT_EQ(Pixel(*b, x, 1), g.bottom[x] < 0 ? black : colours[g.bottom[x]]) << g.name << " bottom " << x;
        }
        // A cut file has no end-of-bitmap mark.
        for (size_t n = file.size() - g.data.size(); n < file.size(); ++n)
            EXPECT_FALSE(Decode(file.substr(0, n))) << g.name << " cut to " << n;
    }

    // Runs beyond the padded row or the image are refused, at 3 pixels wide (padded to 4 at 8 bits,
    // to 8 at 4 bits).
    const struct {
        // Apart from the literal cut short, these streams end with a proper 00 01, so a missing
        // end mark cannot be the reason for the refusal. The overruns are the smallest possible: 5
        // places where the padded row has 4, or 9 where it has 8.
        const char* name;
        uint32_t bits;
        std::string data;
    } hostile[] = {
        {"RLE8 run past the padding", 8, std::string("\x05\x00\x00\x01", 4)},
        {"RLE8 runs adding up past the padding", 8, std::string("\x03\x00\x02\x00\x00\x01", 6)},
        {"RLE8 literal past the padding", 8, std::string("\x00\x05\x00\x01\x02\x00\x01\x00\x00\x01", 10)},
        {"RLE8 delta past the padding", 8, std::string("\x00\x02\x05\x00\x00\x01", 6)},
        {"RLE4 run past the padding", 4, std::string("\x09\x12\x00\x01", 4)},
        {"RLE4 literal past the padding", 4, std::string("\x00\x09\x12\x12\x12\x12\x12\x00\x00\x01", 10)},
        {"run above the image", 8, std::string("\x04\x01\x00\x00\x04\x01\x00\x00\x01\x01\x00\x01", 12)},
        {"delta above the image", 8, std::string("\x00\x02\x00\x03\x00\x01", 6)},
        {"literal cut by the end of the file", 8, std::string("\x00\x04\x01\x02", 4)},
    };
    for (const auto& h : hostile) {
        BmpSpec s;
        s.width = 3;
        s.height = 2;
        s.bits = h.bits;
        s.compression = h.bits == 8 ? 1 : 2;
        s.colorsUsed = 3;
        s.palette = palette;
        s.pixels = h.data;
        EXPECT_FALSE(Decode(MakeBmp(s))) << h.name;
    }
}

TEST(PdfBmpImageHandlerTest, HostileHeadersAndDataAreRefused)
{
    // The starting point for the header cases: a row of 2 pixels takes 6 bytes, padded to 8, so
    // two rows need 16. It must decode first, otherwise the refusals below would prove nothing
    // about the changes made to it.
    BmpSpec ok;
    ok.width = 2;
    ok.height = 2;
    ok.pixels = std::string(16, '\x40');
    ASSERT_TRUE(Decode(MakeBmp(ok)));

    const std::string palette256(256 * 4, '\x10');
    const std::string onePalette(4, '\0');
    // Each case changes the good file in one way.
    const std::vector<std::pair<const char*, std::function<void(BmpSpec&)>>> changes = {
        {"12-byte header", [](BmpSpec& s) { s.headerSize = 12; }},
        {"56-byte header", [](BmpSpec& s) { s.headerSize = 56; }},
        {"two planes", [](BmpSpec& s) { s.planes = 2; }},
        {"zero width", [](BmpSpec& s) { s.width = 0; }},
        {"negative width", [](BmpSpec& s) { s.width = -2; }},
        {"zero height", [](BmpSpec& s) { s.height = 0; }},
        {"height -2^31", [](BmpSpec& s) { s.height = INT32_MIN; }},
        {"huge", [](BmpSpec& s) { s.width = s.height = 0x7fffffff; }},
        {"over the pixel cap", [](BmpSpec& s) { s.width = s.height = 100000; }},
        {"7 bits", [](BmpSpec& s) { s.bits = 7; }},
        {"0 bits", [](BmpSpec& s) { s.bits = 0; }},
        {"RLE8 at 24 bits", [](BmpSpec& s) { s.compression = 1; }},
        {"RLE8 at 4 bits", [](BmpSpec& s) { s.bits = 4, s.compression = 1; }},
        {"JPEG inside", [](BmpSpec& s) { s.bits = 8, s.compression = 4; }},
        {"257 colours", [&](BmpSpec& s) { s.bits = 8, s.colorsUsed = 257, s.palette = palette256 + onePalette; }},
        {"colour count overflow", [](BmpSpec& s) { s.bits = 8, s.colorsUsed = 0xffffffff; }},
        {"palette beyond the file",
         [](BmpSpec& s) { s.bits = 8, s.colorsUsed = 200, s.palette = std::string(10, '\0'), s.pixels.clear(); }},
        {"all-ones mask", [](BmpSpec& s) { s.bits = 32, s.compression = 3, s.masks = {0xffffffff, 0xff00, 0xff}; }},
        {"mask with a hole", [](BmpSpec& s) { s.bits = 32, s.compression = 3, s.masks = {0x0f0f, 0xf000, 0xf0000}; }},
        {"masks beyond the file", [](BmpSpec& s) { s.bits = 32, s.compression = 3, s.masks = {0xff}, s.pixels.clear(); }},
        {"last row cut", [](BmpSpec& s) { s.pixels.pop_back(); }},
        {"pixel offset beyond the file", [](BmpSpec& s) { s.offsetAdjust = 1000; }},
    };
    std::vector<std::pair<const char*, std::string>> cases;
    // Works on a fresh copy each time, so changes do not add up. Some cases aim at arithmetic:
    // 0xffffffff colours of 4 bytes exceed 32 bits, and the height -2^31 has no positive
    // counterpart in an int32_t. Others aim at lengths: 200 colours need 800 bytes where 10 are
    // present, and an offset of 1054 lies far outside a 70-byte file.
    for (const auto& change : changes) {
        BmpSpec s = ok;
        change.second(s);
        cases.emplace_back(change.first, MakeBmp(s));
    }
    // Run-length data, 8 bits with one palette entry.
    const std::pair<const char*, std::string> runs[] = {
        {"run past the row", std::string("\x05\x00", 2)},
        {"delta past the image", std::string("\x02\x00\x00\x02\x00\x09", 6)},
        {"runs without an end", std::string("\x02\x00\x00\x00", 4)},
        {"literal past the file", std::string("\x00\x05\x00\x00", 4)},
        {"top-down run lengths", std::string("\x00\x01", 2)},
    };
    // The 2-pixel rows are padded to 4, so a run of 5 is one too long, and a delta of 9 rows
    // leaves a picture of 2.
    for (const auto& run : runs) {
        BmpSpec s = ok;
        s.bits = 8;
        s.compression = 1;
        s.colorsUsed = 1;
        s.palette = onePalette;
        s.pixels = run.second;
        // The table holds a label and data but no height, so this case is picked by its label; the
        // two strings must stay equal. Its data is just an end mark, which leaves the negative
        // height as the thing under test.
        if (std::string(run.first) == "top-down run lengths")
            s.height = -2;
        cases.emplace_back(run.first, MakeBmp(s));
    }

    for (const auto& c : cases)
        EXPECT_FALSE(Decode(c.second)) << c.first;

    // Every prefix of a good file is refused (or, for the whole file, decoded), never read past.
    const std::string whole = fzdoctest::ReadFile(Fixture("pal4.bmp"));
    // Each prefix is copied into a vector of exactly its size, so a read past the end leaves the
    // allocation, where a memory checker can see it, and does not quietly land in the rest of the
    // file. The first round passes a length of 0.
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<unsigned char> exact(whole.begin(), whole.begin() + static_cast<long>(n));
        EXPECT_EQ(PdfBmpImageHandler::DecodeBytes(exact.data(), exact.size()), nullptr) << n;
    }
    // A null pointer is refused even though the length claims 10 bytes.
    EXPECT_EQ(PdfBmpImageHandler::DecodeBytes(nullptr, 10), nullptr);

    fzdoctest::TempDir dir;
    const std::string path = dir.File("two.bmp");
    // The right signature with nothing behind it: two bytes, too few even for the 14-byte file
    // header.
    ASSERT_TRUE(fzdoctest::WriteFile(path, "BM"));
    EXPECT_FALSE(LoadFile(path));
    EXPECT_FALSE(LoadFile(dir.File("missing.bmp")));
}

} // namespace
