// The image service: file types by signature, JPEG and JPEG 2000 information, decoding of
// JPEG and PNG, encoding of both, and the representative colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "resources/PdfImageService.h"
#include "resources/PdfJp2ImageHandler.h"
#include "types/PdfBitmap.h"
#include "types/PdfBitmapRef.h"

using folvane::PdfBitmap;
using folvane::PdfBitmapRef;
using folvane::PdfImageInfo;
using folvane::PdfImageService;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(TAVRIN_TEST_IMAGES) + "/" + name;
}

PdfImageService& Service()
{
    return PdfImageService::Instance();
}

// Adopt takes over the reference that comes with the raw pointer without adding one, which is why
// a decoded bitmap is later expected to have a count of 1. A failed load gives a reference that
// tests false.
PdfBitmapRef Load(const std::string& path)
{
    return PdfBitmapRef::Adopt(Service().LoadBitmapFromFile(path.c_str()));
}

// Works only for formats with four bytes per pixel, since x is multiplied by 4. Rows are found
// through GetRow, so padding does no harm. The bytes come back in memory order, so a blue-first
// bitmap would give blue first.
std::vector<unsigned char> Pixel(const PdfBitmap& b, int x, int y)
{
    const unsigned char* p = b.GetRow(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The 4 x 3 picture the colour fixtures were made from, RGB, top row first.
const unsigned char kSource[12][3] = {{255, 0, 0}, {0, 255, 0},     {0, 0, 255},   {255, 255, 255},
                                      {0, 0, 0},   {128, 128, 128}, {255, 255, 0}, {0, 255, 255},
                                      {255, 0, 255}, {10, 20, 30},  {200, 100, 50}, {1, 2, 3}};
// Expected values for the gray fixtures, row by row. The alpha table uses the same index, so pixel
// 3 is gray 150 with alpha 64.
const unsigned char kGray[12] = {0, 50, 100, 150, 200, 250, 255, 1, 10, 20, 30, 40};
const unsigned char kGrayAlpha[12] = {255, 0, 128, 64, 255, 255, 0, 10, 20, 30, 40, 50};

// The ASSERT macros need a void function and leave only this helper, not the calling test. Pixel i
// lies at column i % 4, row i / 4, so 6 is (2, 1), yellow. The fourth byte is not compared.
void ExpectSourcePicture(const PdfBitmap& b, const std::string& what)
{
    ASSERT_EQ(b.GetWidth(), 4) << what;
    ASSERT_EQ(b.GetHeight(), 3) << what;
    for (int i = 0; i < 12; ++i) {
        const std::vector<unsigned char> p = Pixel(b, i % 4, i / 4);
        EXPECT_EQ(std::vector<unsigned char>(p.begin(), p.begin() + 3),
                  std::vector<unsigned char>(kSource[i], kSource[i] + 3))
            << what << " pixel " << i;
    }
}

TEST(PdfImageServiceTest, FileTypeComesFromTheFirstBytes)
{
    fzdoctest::TempDir dir;
    // Strings holding zero bytes get an explicit length, since a plain literal would end at the
    // first zero. The near misses fix the limits: seven of the eight PNG bytes are not enough, and
    // RIFF counts only when WEBP follows the size field.
    const struct {
        std::string bytes;
        int type;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n", 8), 6},
        {std::string("\x89PNG\r\n\x1a", 7), 0},
        {"\xff\xd8", 3},
        {"\xff\xd8\xff\xe0rest", 3},
        {"GIF87a", 2},
        {"GIF89a....", 2},
        {"GIF88a", 0},
        {"BM", 1},
        {std::string("MM\0*", 4), 7},
        {std::string("II*\0", 4), 7},
        {std::string("II\xbc\x01", 4), 5},
        {std::string("II\xbc\x00", 4), 5},
        {std::string("\0\0\0\x0cjP  \r\n\x87\n", 12), 4},
        {std::string("\xff\x4f\xff\x51", 4), 0}, // a bare JPEG 2000 codestream
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), 8},
        {std::string("RIFF\x10\0\0\0WAVE", 12), 0},
        {"", 0},
        {"%PDF-1.7", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir.File("f" + std::to_string(n++));
        ASSERT_TRUE(fzdoctest::WriteFile(path, c.bytes));
        // n was already raised when the file was named, so a failure message counts the cases from
        // 1.
        EXPECT_EQ(Service().GetFileType(path.c_str()), c.type) << n;
        // Detection from memory must agree with detection from the file, including for an empty
        // buffer of size 0.
        EXPECT_EQ(folvane::DetectImageFileType(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.type)
            << n;
    }
    // A path that cannot be read gives 0, just like unknown content, so the result alone does not
    // tell a caller which of the two it was.
    EXPECT_EQ(Service().GetFileType(dir.File("missing").c_str()), 0);
    EXPECT_EQ(Service().GetFileType(nullptr), 0);
    EXPECT_EQ(Service().GetFileType(dir.Path().c_str()), 0); // a folder
}

TEST(PdfImageServiceTest, TypesWithoutAHandlerNeitherLoadNorInform)
{
    const std::string gif = Fixture("anim.gif");
    // Recognising a type and handling it are separate: a GIF is detected as 2, yet there is no
    // handler to load it or read its size.
    EXPECT_EQ(Service().GetFileType(gif.c_str()), 2);
    EXPECT_FALSE(Load(gif));
    PdfImageInfo info;
    EXPECT_FALSE(Service().ReadImageInfo(gif.c_str(), info));
    // 9 lies past the highest type in the signature table and must give null like the others.
    for (int type : {0, 2, 5, 7, 8, 9})
        EXPECT_EQ(Service().CreateHandler(type), nullptr) << type;
    PdfBitmapRef b(new PdfBitmap());
    ASSERT_TRUE(b->Allocate(2, 2, 5));
    fzdoctest::TempDir dir;
    // A bitmap of format 5 can be saved as PNG elsewhere in these tests, so the refusals here come
    // from the requested type and not from the pixels.
    EXPECT_FALSE(Service().SaveBitmapToFile(b.Get(), dir.File("x.gif").c_str(), 2));
    EXPECT_FALSE(Service().SaveBitmapToFile(b.Get(), dir.File("x.bmp").c_str(), 1));
    EXPECT_FALSE(Service().SaveBitmapToFile(b.Get(), dir.File("x.jp2").c_str(), 4));
}

TEST(PdfImageServiceTest, Jpeg2000InformationFromTheFileAndTheCodestream)
{
    PdfImageInfo info;
    ASSERT_TRUE(Service().ReadImageInfo(Fixture("img.jp2").c_str(), info));
    EXPECT_EQ(info.type, 4);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.components, 3);
    // Type 4 supports information only: the size is read, but there is no decoding to a bitmap.
    EXPECT_FALSE(Load(Fixture("img.jp2")));

    // A bare codestream is no known file type, but the handler itself reads it.
    EXPECT_FALSE(Service().ReadImageInfo(Fixture("img.j2k").c_str(), info));
    PdfImageInfo raw;
    EXPECT_TRUE(folvane::PdfJp2ImageHandler().ReadInfo(Fixture("img.j2k").c_str(), raw));
    EXPECT_EQ(raw.width, 4);

    fzdoctest::TempDir dir;
    const std::string cut = dir.File("cut.jp2");
    // Forty bytes keep the 12-byte signature, so the file is still taken for type 4 and the
    // failure has to come from reading the header.
    ASSERT_TRUE(fzdoctest::WriteFile(cut, fzdoctest::ReadFile(Fixture("img.jp2")).substr(0, 40)));
    EXPECT_FALSE(Service().ReadImageInfo(cut.c_str(), info));
}

TEST(PdfImageServiceTest, JpegInformationAndDecoding)
{
    fzdoctest::TempDir dir;
    const std::string rgb = dir.File("rgb.jpg");
    const std::string gray = dir.File("gray.jpg");
    ASSERT_TRUE(fzdoctest::WriteFile(rgb, imagetest::MakeJpeg(17, 9, 3, false, {200, 40, 90})));
    ASSERT_TRUE(fzdoctest::WriteFile(gray, imagetest::MakeJpeg(5, 6, 1, false, {77})));

    PdfImageInfo info;
    ASSERT_TRUE(Service().ReadImageInfo(rgb.c_str(), info));
    EXPECT_EQ(info.type, 3);
    EXPECT_EQ(info.width, 17);
    EXPECT_EQ(info.height, 9);
    EXPECT_EQ(info.components, 3);
    ASSERT_TRUE(Service().ReadImageInfo(gray.c_str(), info));
    EXPECT_EQ(info.components, 1);

    PdfBitmapRef b = Load(rgb);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetFormat(), 4u);
    EXPECT_EQ(b->GetRefCount(), 1);
    // The size 17 x 9 is no multiple of the 8 x 8 JPEG block, so this last pixel is the only real
    // one in its block. It would expose a decoder that mishandles partly used blocks.
    const std::vector<unsigned char> p = Pixel(*b, 16, 8);
    // JPEG is lossy and goes through a colour conversion, hence the tolerance.
    EXPECT_NEAR(p[0], 200, 3);
    EXPECT_NEAR(p[1], 40, 3);
    EXPECT_NEAR(p[2], 90, 3);
    // The fourth byte of format 4 is filler whose value depends on the decoder: JPEG leaves 255,
    // while the PNG tests find 0.
    EXPECT_EQ(p[3], 255);

    PdfBitmapRef g = Load(gray);
    ASSERT_TRUE(g);
    // A flat gray picture needs no colour conversion, so exact values are expected.
    EXPECT_EQ(Pixel(*g, 4, 5), (std::vector<unsigned char>{77, 77, 77, 255}));
}

TEST(PdfImageServiceTest, CmykJpegDecodesToRgbWithAndWithoutTheAdobeMarker)
{
    fzdoctest::TempDir dir;
    // Cyan ink with no black: red 0, green and blue full.
    const struct {
        bool adobe;
        std::vector<unsigned char> stored;
    } cases[] = {{true, {0, 255, 255, 255}}, {false, {255, 0, 0, 0}}};
    for (const auto& c : cases) {
        const std::string path = dir.File(c.adobe ? "adobe.jpg" : "plain.jpg");
        ASSERT_TRUE(fzdoctest::WriteFile(path, imagetest::MakeJpeg(8, 8, 4, c.adobe, c.stored)));
        PdfImageInfo info;
        ASSERT_TRUE(Service().ReadImageInfo(path.c_str(), info));
        // The information describes the file, so it says 4 although the decoded bitmap is RGB.
        EXPECT_EQ(info.components, 4);
        PdfBitmapRef b = Load(path);
        ASSERT_TRUE(b) << path;
        const std::vector<unsigned char> p = Pixel(*b, 3, 3);
        EXPECT_NEAR(p[0], 0, 4) << path;
        EXPECT_NEAR(p[1], 255, 4) << path;
        EXPECT_NEAR(p[2], 255, 4) << path;
        EXPECT_EQ(p[3], 255);
    }
}

TEST(PdfImageServiceTest, BrokenJpegsGiveNothingAndLeaveTheProcessRunning)
{
    fzdoctest::TempDir dir;
    const std::string whole = imagetest::MakeJpeg(64, 64, 3, false, {1, 2, 3});
    // The marker ff da starts the scan. Cutting in front of it leaves headers without picture
    // data, while keeping 30 bytes from there lets decoding start and then run dry.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"two-bytes", "\xff\xd8"},
        {"garbage", std::string("\xff\xd8", 2) + std::string(300, '\x42')},
        {"header-only", whole.substr(0, whole.find("\xff\xda"))},
        {"cut", whole.substr(0, whole.find("\xff\xda") + 30)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(fzdoctest::WriteFile(path, c.bytes));
        // The first two bytes settle the type, so these files pass detection and it is the decoder
        // that must refuse them.
        EXPECT_EQ(Service().GetFileType(path.c_str()), 3) << c.name;
        // A decoding error has to come back as a null bitmap; an error handler that ended the
        // process would take the remaining tests with it.
        EXPECT_FALSE(Load(path)) << c.name;
    }
    PdfImageInfo info;
    EXPECT_FALSE(Service().ReadImageInfo(dir.File("two-bytes").c_str(), info));
    // The size stands in front of the scan, so the information can be read from a file whose
    // picture cannot be decoded.
    EXPECT_TRUE(Service().ReadImageInfo(dir.File("cut").c_str(), info));
}

TEST(PdfImageServiceTest, PngDecodingExpandsToEightBitRgb)
{
    PdfBitmapRef gray = Load(Fixture("gray.png"));
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->GetFormat(), 4u);
    // Gray is copied into three equal channels and, with no alpha in the file, the fourth byte is
    // 0: pixel 5 becomes {250, 250, 250, 0}.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Pixel(*gray, i % 4, i / 4), (std::vector<unsigned char>{kGray[i], kGray[i], kGray[i], 0})) << i;

    PdfBitmapRef ga = Load(Fixture("gray_alpha.png"));
    ASSERT_TRUE(ga);
    EXPECT_EQ(ga->GetFormat(), 5u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Pixel(*ga, i % 4, i / 4), (std::vector<unsigned char>{kGray[i], kGray[i], kGray[i], kGrayAlpha[i]}))
            << i;

    PdfBitmapRef palette = Load(Fixture("palette_trns.png"));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->GetFormat(), 5u);
    EXPECT_EQ(Pixel(*palette, 0, 0), (std::vector<unsigned char>{255, 0, 0, 255}));
    // The transparent palette entry keeps its green next to alpha 0, so colours are not multiplied
    // by alpha.
    EXPECT_EQ(Pixel(*palette, 1, 2), (std::vector<unsigned char>{0, 255, 0, 0}));

    // Sixteen-bit samples and interlaced rows must end up as the same eight-bit picture, compared
    // exactly because PNG is lossless.
    for (const char* name : {"rgb16.png", "interlaced.png"}) {
        PdfBitmapRef b = Load(Fixture(name));
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->GetFormat(), 4u);
        ExpectSourcePicture(*b, name);
    }
}

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data)
{
    std::string out;
    // The length counts the data only, without type or CRC, so IEND gets 0. It is written high
    // byte first, and each cast keeps the low eight bits.
    const uint32_t n = static_cast<uint32_t>(data.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    out += type + data;
    // The CRC covers type and data but not the length, so it cannot be taken over out.
    const std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((crc >> s) & 0xff);
    return out;
}

// The braces select the initializer-list constructor, which keeps zero bytes: 64 gives 0, 0, 0,
// 64.
std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST(PdfImageServiceTest, HostilePngsAreRefused)
{
    fzdoctest::TempDir dir;
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::string good = fzdoctest::ReadFile(Fixture("interlaced.png"));
    // The five bytes after the size set depth 8 and colour type 2; the explicit length keeps the
    // trailing zeros.
    auto ihdr = [](uint32_t w, uint32_t h) { return Chunk("IHDR", Be32(w) + Be32(h) + std::string("\x08\x02\0\0\0", 5)); };
    // An IDAT of a few compressed zero bytes: far too little for the size claimed.
    const std::string tinyIdat = Chunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"signature-only", signature},
        {"cut", good.substr(0, good.size() - 30)},
        {"huge", signature + ihdr(60000, 60000) + tinyIdat + Chunk("IEND", "")},
        {"short-data", signature + ihdr(64, 64) + tinyIdat + Chunk("IEND", "")},
        {"zero-width", signature + ihdr(0, 4) + tinyIdat + Chunk("IEND", "")},
        {"bad-crc", good.substr(0, 29) + "\0" + good.substr(30)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(fzdoctest::WriteFile(path, c.bytes));
        // A partly decoded picture is not acceptable either; the loader has to return null.
        EXPECT_FALSE(Load(path)) << c.name;
    }
}

struct PngHeader {
    uint32_t width = 0, height = 0;
    // The colour type starts at -1 because 0 is a real one, gray, and a header that could not be
    // read must not pass for it.
    int depth = 0, colorType = -1;
};

PngHeader ReadIhdr(const std::string& bytes)
{
    PngHeader h;
    // 33 bytes are the signature (8), length (4), type (4), IHDR data (13) and CRC (4). The data
    // therefore starts at offset 16, with the width first.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0)
        return h;
    auto be = [&](size_t at) {
        // char may be signed, and without the uint8_t casts a byte of 0x80 or more would be
        // sign-extended and spoil the higher bits.
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    h.width = be(16);
    h.height = be(20);
    h.depth = uint8_t(bytes[24]);
    h.colorType = uint8_t(bytes[25]);
    return h;
}

TEST(PdfImageServiceTest, PngEncodingWritesTheColourTypeOfEachFormatInRgbOrder)
{
    fzdoctest::TempDir dir;
    // Formats 4 and 6 have a fourth byte that is not alpha and so become colour type 2, while 5
    // and 7 keep it as alpha in type 6. Formats 6 and 7 hold blue first.
    const struct {
        uint32_t format;
        int colorType;
        int bytesPerPixel;
    } cases[] = {{2, 0, 1}, {3, 4, 2}, {4, 2, 4}, {5, 6, 4}, {6, 2, 4}, {7, 6, 4}};
    for (const auto& c : cases) {
        // Two rows of three pixels with 5 bytes of padding after each row.
        const uint32_t stride = static_cast<uint32_t>(3 * c.bytesPerPixel + 5);
        // The filler 0xcc gives away an encoder that ignores the stride: in format 4 the second
        // row starts at byte 17, not 12.
        std::vector<unsigned char> memory(stride * 2, 0xcc);
        // Each byte gets a value that names its place: pixel (2, 1) is number 5, so its bytes are
        // 51, 52, 53 and 54.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int k = 0; k < c.bytesPerPixel; ++k)
                    memory[y * stride + x * c.bytesPerPixel + k] = static_cast<unsigned char>(10 * (y * 3 + x) + k + 1);
        PdfBitmapRef b(new PdfBitmap());
        ASSERT_TRUE(b->Attach(3, 2, c.format, memory.data(), stride));
        const std::string path = dir.File("f" + std::to_string(c.format) + ".png");
        ASSERT_TRUE(Service().SaveBitmapToFile(b.Get(), path.c_str(), 6)) << c.format;
        const PngHeader h = ReadIhdr(fzdoctest::ReadFile(path));
        EXPECT_EQ(h.width, 3u);
        EXPECT_EQ(h.height, 2u);
        EXPECT_EQ(h.depth, 8);
        EXPECT_EQ(h.colorType, c.colorType) << c.format;
        // An outside tool checks the file, so a mistake shared by the encoder and the decoder here
        // cannot hide. The test needs pngcheck to be installed.
        const fzdoctest::RunResult check = fzdoctest::Run({"pngcheck", "-v", path});
        EXPECT_EQ(check.status, 0) << check.output;

        PdfBitmapRef back = Load(path);
        ASSERT_TRUE(back) << c.format;
        const std::vector<unsigned char> p = Pixel(*back, 2, 1);
        const unsigned char base = 10 * 5 + 1; // first byte of pixel (2, 1)
        // Format 6 stores 51, 52, 53 as blue, green, red, so reading back in RGB order gives 53,
        // 52, 51, then 0 because no alpha was written.
        switch (c.format) {
        case 2: EXPECT_EQ(p, (std::vector<unsigned char>{base, base, base, 0})); break;
        case 3: EXPECT_EQ(p, (std::vector<unsigned char>{base, base, base, base + 1})); break;
        case 4: EXPECT_EQ(p, (std::vector<unsigned char>{base, base + 1, base + 2, 0})); break;
        case 5: EXPECT_EQ(p, (std::vector<unsigned char>{base, base + 1, base + 2, base + 3})); break;
        case 6: EXPECT_EQ(p, (std::vector<unsigned char>{base + 2, base + 1, base, 0})); break;
        case 7: EXPECT_EQ(p, (std::vector<unsigned char>{base + 2, base + 1, base, base + 3})); break;
        }
        // Swapping the channels for the file must not change the format of the caller's bitmap.
        EXPECT_EQ(b->GetFormat(), c.format);
    }
    PdfBitmapRef bits(new PdfBitmap());
    ASSERT_TRUE(bits->Allocate(8, 2, 1));
    // Format 1 is refused outright and not converted to gray.
    EXPECT_FALSE(Service().SaveBitmapToFile(bits.Get(), dir.File("bits.png").c_str(), 6));
}

TEST(PdfImageServiceTest, JpegEncodingHonoursStrideAndConvertsGrayAlphaOnACopy)
{
    fzdoctest::TempDir dir;
    // BGRA with padded rows: left half blue, right half red.
    const int w = 16, h = 8;
    const uint32_t stride = w * 4 + 12;
    std::vector<unsigned char> memory(stride * h, 0x80);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &memory[y * stride + x * 4];
            p[0] = x < w / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[3] = 255;
        }
    PdfBitmapRef bgra(new PdfBitmap());
    ASSERT_TRUE(bgra->Attach(w, h, 7, memory.data(), stride));
    const std::string path = dir.File("bgra.jpg");
    ASSERT_TRUE(Service().SaveBitmapToFile(bgra.Get(), path.c_str(), 3));
    // A second decoder has to accept the file; only its exit status is checked, not the picture it
    // writes.
    EXPECT_EQ(fzdoctest::Run({"djpeg", "-pnm", "-outfile", dir.File("bgra.ppm"), path}).status, 0);
    PdfBitmapRef back = Load(path);
    ASSERT_TRUE(back);
    // Columns 1 and 14 keep clear of the edge at 8, where JPEG lets colours bleed. Row 7 shows
    // stride mistakes best: stepping 64 bytes in place of 76 would be 84 bytes off by then.
    for (int y : {0, h - 1}) {
        const std::vector<unsigned char> left = Pixel(*back, 1, y);
        const std::vector<unsigned char> right = Pixel(*back, w - 2, y);
        EXPECT_NEAR(left[2], 255, 6) << y;
        EXPECT_NEAR(left[0], 0, 6) << y;
        EXPECT_NEAR(right[0], 255, 6) << y;
        EXPECT_NEAR(right[2], 0, 6) << y;
    }

    // Gray and alpha is written as colour; the caller's bitmap stays gray.
    PdfBitmapRef ga(new PdfBitmap());
    ASSERT_TRUE(ga->Allocate(4, 4, 3));
    // Pixels are gray and alpha pairs, so a step of 2 sets only the gray bytes.
    for (uint32_t i = 0; i < ga->GetDataSize(); i += 2)
        ga->GetData()[i] = 90;
    const std::string gaPath = dir.File("ga.jpg");
    ASSERT_TRUE(Service().SaveBitmapToFile(ga.Get(), gaPath.c_str(), 3));
    EXPECT_EQ(ga->GetFormat(), 3u);
    // A count of 1 shows that saving kept no reference to the caller's bitmap.
    EXPECT_EQ(ga->GetRefCount(), 1);
    PdfImageInfo info;
    ASSERT_TRUE(Service().ReadImageInfo(gaPath.c_str(), info));
    EXPECT_EQ(info.components, 3);

    // Plain gray stays one component.
    PdfBitmapRef gray(new PdfBitmap());
    ASSERT_TRUE(gray->Allocate(4, 4, 2));
    const std::string grayPath = dir.File("gray.jpg");
    // The pixels were never set, which does not matter, as only the component count is checked.
    ASSERT_TRUE(Service().SaveBitmapToFile(gray.Get(), grayPath.c_str(), 3));
    ASSERT_TRUE(Service().ReadImageInfo(grayPath.c_str(), info));
    EXPECT_EQ(info.components, 1);

    PdfBitmapRef bits(new PdfBitmap());
    ASSERT_TRUE(bits->Allocate(8, 2, 1));
    EXPECT_FALSE(Service().SaveBitmapToFile(bits.Get(), dir.File("bits.jpg").c_str(), 3));
    EXPECT_FALSE(Service().SaveBitmapToFile(nullptr, dir.File("none.jpg").c_str(), 3));
}

TEST(PdfImageServiceTest, SavingReplacesAWholeFileOrLeavesTheOldOne)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("keep.png");
    ASSERT_TRUE(fzdoctest::WriteFile(path, "old bytes"));
    // Under the common umask of 022 a new file would get 0644, and mkstemp gives 0600, so finding
    // 0640 afterwards means the old file's mode was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    PdfBitmapRef b(new PdfBitmap());
    ASSERT_TRUE(b->Allocate(2, 2, 5));
    ASSERT_TRUE(Service().SaveBitmapToFile(b.Get(), path.c_str(), 6));
    // The first byte of a PNG is not a letter, so the name starts at offset 1.
    EXPECT_EQ(fzdoctest::ReadFile(path).substr(1, 3), "PNG");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A bitmap the encoder refuses leaves the old file as it was and no temporary beside it.
    ASSERT_TRUE(fzdoctest::WriteFile(path, "old bytes"));
    PdfBitmapRef bits(new PdfBitmap());
    ASSERT_TRUE(bits->Allocate(8, 2, 1));
    EXPECT_FALSE(Service().SaveBitmapToFile(bits.Get(), path.c_str(), 6));
    EXPECT_EQ(fzdoctest::ReadFile(path), "old bytes");
    // The -A option also lists hidden names, so a leftover temporary starting with a dot would
    // show up.
    const fzdoctest::RunResult ls = fzdoctest::Run({"ls", "-A", dir.Path()});
    EXPECT_EQ(ls.output, "keep.png\n");

    // Through a symlink the file it names is replaced, the link stays.
    const std::string link = dir.File("link.png");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(Service().SaveBitmapToFile(b.Get(), link.c_str(), 6));
    // lstat looks at the link itself, where stat would follow it. A rename onto the link's own
    // path would have left a regular file here.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The file still held the old bytes before this save, so the PNG name proves that the write
    // went through the link.
    EXPECT_EQ(fzdoctest::ReadFile(path).substr(1, 3), "PNG");
}

TEST(PdfImageServiceTest, RepresentativeColourOfThirtyTwoBitBitmaps)
{
    const int w = 40, h = 40;
    for (uint32_t format : {4u, 5u, 6u, 7u}) {
        PdfBitmap b;
        ASSERT_TRUE(b.Allocate(w, h, format));
        // Swapping the positions of red and blue for formats 6 and 7 makes the same colour in all
        // four formats, so one set of expected values serves them all.
        const bool bgr = format >= 6;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = b.GetRow(y) + x * 4;
                p[bgr ? 2 : 0] = 200;
                p[1] = 60;
                p[bgr ? 0 : 2] = 20;
                p[3] = 255;
            }
        float colour[3] = {-1, -1, -1};
        ASSERT_TRUE(folvane::EstimateBitmapColor(b, colour)) << format;
        // The result is in RGB order on a scale of 0 to 1: 200 / 255 is about 0.78 and 20 / 255
        // about 0.08. The tolerance allows for an estimate but still catches swapped channels.
        EXPECT_NEAR(colour[0], 200 / 255.0f, 0.05f) << format;
        EXPECT_NEAR(colour[1], 60 / 255.0f, 0.05f) << format;
        EXPECT_NEAR(colour[2], 20 / 255.0f, 0.05f) << format;
        // The output array is optional; with null the call still says whether a colour can be
        // estimated.
        EXPECT_TRUE(folvane::EstimateBitmapColor(b, nullptr));
    }
    PdfBitmap gray;
    ASSERT_TRUE(gray.Allocate(8, 8, 2));
    float colour[3] = {-1, -1, -1};
    EXPECT_FALSE(folvane::EstimateBitmapColor(gray, colour));
    // A refused bitmap leaves the array untouched, and -1 lies outside the valid scale, so any
    // write would show.
    EXPECT_EQ(colour[0], -1);
    EXPECT_FALSE(folvane::EstimateBitmapColor(PdfBitmap(), colour));
}

} // namespace
