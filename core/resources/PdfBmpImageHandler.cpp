/*
 * Turns a Windows bitmap held in memory into a PdfBitmap with four bytes per pixel. ParseHeaders
 * checks the headers and fills a BmpLayout with the size, channel masks, palette and start of the
 * pixel data; DecodeBytes then either runs DecodeRle or calls DecodeRow for each stored row.
 * FileRow maps file rows to bitmap rows, so the decoders count rows in file order. DecodeRow makes
 * no bounds checks of its own: DecodeBytes must first have checked that the rows fit in the data.
 */
#include "resources/PdfBmpImageHandler.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "resources/PdfImageFile.h"
#include "resources/PdfImageLimits.h"

namespace folvane {

namespace {

// Larger files are not read: the pixel cap keeps real images far below it.
constexpr size_t kMaxBmpFileBytes = size_t{1} << 30;

// Assembled byte by byte from little-endian data, so neither the host's byte order nor the
// alignment of p matters.
uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // False for a mask that is all ones or has holes.
    bool Set(uint32_t m)
    {
        mask = m;
        shift = 0;
        bits = 0;
        // An empty mask is accepted and leaves the channel absent; Get then returns its caller's
        // fallback value.
        if (m == 0)
            return true;
        // For the mask 0x03e0 the loop stops at shift 5 with m at 0x1f, and the count below gives
        // 5 bits.
        while (!(m & 1u)) {
            m >>= 1;
            ++shift;
        }
        // m now ends in a one bit. A solid run of ones shares no bit with the run plus one (0x1f &
        // 0x20 is 0), while a mask with a hole does (0x05 & 0x06 is 4). The full 32-bit mask needs
        // its own test, because m + 1 wraps to 0 there.
        if (m == 0xffffffffu || (m & (m + 1)) != 0)
            return false;
        while (m) {
            m >>= 1;
            ++bits;
        }
        return true;
    }

    // Channels of 8 bits or more keep their top 8 bits; narrower ones are scaled with rounding so
    // that the largest value reaches 255. In 5 bits, 16 gives (16 * 255 + 15) / 31 = 132 and 31
    // gives 255.
    unsigned char Get(uint32_t pixel, unsigned char missing) const
    {
        if (!mask)
            return missing;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<unsigned char>(v >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        return static_cast<unsigned char>((v * 255 + max / 2) / max);
    }
};

struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0; // rows in the file
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t format = 4;
    Channel red, green, blue, alpha;
    unsigned char palette[256][4] = {}; // R, G, B, 255; entries not in the file are black
    size_t dataStart = 0;
};

void PutPixel(unsigned char* dst, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
    dst[3] = a;
}

// In a bottom-up file of 10 rows, file row 0 is bitmap row 9.
unsigned char* FileRow(PdfBitmap& bitmap, const BmpLayout& l, int32_t fileRow)
{
    return bitmap.GetRow(l.topDown ? fileRow : l.height - 1 - fileRow);
}

// Pixels of 1 and 4 bits are packed from the high bit down: with 4 bits, x = 0 takes the high half
// of the byte and x = 1 the low half. Writes width * 4 bytes at dst and leaves the row's padding
// unread.
void DecodeRow(const BmpLayout& l, const unsigned char* src, unsigned char* dst)
{
    const int32_t w = l.width;
    switch (l.bitCount) {
    case 1:
        for (int32_t x = 0; x < w; ++x, dst += 4)
            std::memcpy(dst, l.palette[(src[x >> 3] >> (7 - (x & 7))) & 1], 4);
        break;
    case 4:
        for (int32_t x = 0; x < w; ++x, dst += 4)
            std::memcpy(dst, l.palette[(x & 1) ? (src[x >> 1] & 0x0f) : (src[x >> 1] >> 4)], 4);
        break;
    case 8:
        for (int32_t x = 0; x < w; ++x, dst += 4)
            std::memcpy(dst, l.palette[src[x]], 4);
        break;
    case 16:
        for (int32_t x = 0; x < w; ++x, dst += 4) {
            const uint32_t p = U16(src + 2 * x);
            PutPixel(dst, l.red.Get(p, 0), l.green.Get(p, 0), l.blue.Get(p, 0), l.alpha.Get(p, 255));
        }
        break;
    case 24:
        for (int32_t x = 0; x < w; ++x, dst += 4, src += 3)
            PutPixel(dst, src[2], src[1], src[0], 255);
        break;
    case 32:
        for (int32_t x = 0; x < w; ++x, dst += 4, src += 4) {
            if (l.compression == 0) {
                PutPixel(dst, src[2], src[1], src[0], src[3]);
            } else {
                const uint32_t p = U32(src);
                PutPixel(dst, l.red.Get(p, 0), l.green.Get(p, 0), l.blue.Get(p, 0), l.alpha.Get(p, 255));
            }
        }
        break;
    default:
        break;
    }
}

// RLE8 (compression 1) and RLE4 (compression 2), bottom-up. Encoders such as ImageMagick code the
// row's padding to 4 bytes too: pixels there are dropped. Pixels a run would put beyond the padded
// row or above the image are refused; the data must end with its end-of-bitmap mark.
bool DecodeRle(const BmpLayout& l, const unsigned char* p, const unsigned char* end, PdfBitmap& bitmap)
{
    const bool four = l.compression == 2;
    // The padded row length in pixels: with 8 bits and width 5, 40 bits round up to 64, so
    // rowPixels is 8 and pixels 5 to 7 are accepted but not stored.
    const int64_t rowPixels = (int64_t{l.bitCount} * l.width + 31) / 32 * 32 / l.bitCount;
    int64_t x = 0;
    int32_t y = 0;
    auto put = [&](unsigned index) -> bool {
        if (x >= rowPixels || y >= l.height)
            return false;
        if (x < l.width)
            std::memcpy(FileRow(bitmap, l, y) + static_cast<size_t>(x) * 4, l.palette[index & 0xff], 4);
        ++x;
        return true;
    };
    while (end - p >= 2) {
        const unsigned count = p[0];
        const unsigned value = p[1];
        p += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                const unsigned index = four ? ((i & 1) ? (value & 0x0f) : (value >> 4)) : value;
                if (!put(index))
                    return false;
            }
            continue;
        }
        // A count of zero makes the second byte an escape code: 0, 1 and 2 are commands, and 3 or
        // more is the length of a literal run.
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (end - p < 2)
                return false;
            x += p[0];
            y += p[1];
            p += 2;
            // The position may rest exactly on the end of the row or image, since nothing is
            // written until put, which tests it again.
            if (x > rowPixels || y > l.height)
                return false;
            break;
        default: { // literal run, padded to 16 bits
            // Five RLE4 pixels take 3 bytes, padded to 4.
            const size_t bytes = four ? (value + 1) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (static_cast<size_t>(end - p) < bytes)
                return false;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned index = four ? ((i & 1) ? (p[i >> 1] & 0x0f) : (p[i >> 1] >> 4)) : p[i];
                if (!put(index))
                    return false;
            }
            // The padding byte may be absent at the end of the data; stepping by the unpadded
            // length keeps p from passing end.
            p += static_cast<size_t>(end - p) < padded ? bytes : padded;
            break;
        }
        }
    }
    return false;
}

bool ParseHeaders(const unsigned char* data, size_t size, BmpLayout& l)
{
    // 18 bytes reach to the end of the header size field, which decides how much more must be
    // there.
    if (size < 18 || data[0] != 0x42 || data[1] != 0x4d)
        return false;
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    if (headerSize != 40 && headerSize != 64 && headerSize != 108 && headerSize != 124)
        return false;
    if (size < 14 + size_t{headerSize})
        return false;
    const unsigned char* h = data + 14;
    const int32_t width = static_cast<int32_t>(U32(h + 4));
    const int32_t height = static_cast<int32_t>(U32(h + 8));
    const uint16_t planes = U16(h + 12);
    l.bitCount = U16(h + 14);
    l.compression = U32(h + 16);
    const uint32_t colorsUsed = U32(h + 32);
    // INT32_MIN has no positive counterpart, so it is refused before the height is negated.
    if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const int b = l.bitCount;
    const uint32_t c = l.compression;
    const bool accepted = (c == 0 && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) ||
                          (c == 2 && b == 4) || (c == 1 && b == 8) || (c == 3 && (b == 16 || b == 32));
    if (!accepted)
        return false;
    l.width = width;
    l.topDown = height < 0;
    l.height = height < 0 ? -height : height;
    // Run-length data is bottom-up by definition.
    if (l.topDown && (c == 1 || c == 2))
        return false;
    if (!ImageSizeAllowed(static_cast<uint64_t>(l.width), static_cast<uint64_t>(l.height)))
        return false;

    size_t pos = 14 + size_t{headerSize};
    uint32_t masks[4] = {0, 0, 0, 0};
    if (c == 3) {
        // The longer headers contain four masks. After a shorter one three masks follow in the
        // data, so alpha stays 0 and reads as 255.
        if (headerSize >= 108) {
            for (int i = 0; i < 4; ++i)
                masks[i] = U32(h + 40 + 4 * i);
        } else {
            if (size - pos < 12)
                return false;
            for (int i = 0; i < 3; ++i)
                masks[i] = U32(data + pos + 4 * i);
            pos += 12;
        }
    } else if (b == 16) {
        masks[0] = 0x7c00; // 5-5-5
        masks[1] = 0x03e0;
        masks[2] = 0x001f;
    }
    if (!l.red.Set(masks[0]) || !l.green.Set(masks[1]) || !l.blue.Set(masks[2]) || !l.alpha.Set(masks[3]))
        return false;
    l.format = (c == 3 && masks[3] != 0) ? 5 : 4;

    if (b <= 8) {
        // A count of 0 means the full palette of the bit depth, 16 entries for 4 bits.
        const uint64_t colors = colorsUsed ? colorsUsed : (uint64_t{1} << b);
        if (colors > 256 || (size - pos) / 4 < colors)
            return false;
        // The whole table is filled first, so the decoders need no check for an index past the
        // stored colours.
        for (auto& entry : l.palette)
            PutPixel(entry, 0, 0, 0, 255);
        for (uint64_t i = 0; i < colors; ++i, pos += 4)
            PutPixel(l.palette[i], data[pos + 2], data[pos + 1], data[pos], 255);
    }
    // An offset that points into the headers, masks or palette, 0 included, is ignored and the
    // data starts right after them.
    if (pos < pixelOffset)
        pos = pixelOffset;
    // DecodeBytes subtracts dataStart from size and relies on this test.
    if (pos > size)
        return false;
    l.dataStart = pos;
    return true;
}

} // namespace

bool PdfBmpImageHandler::ReadInfo(const char*, PdfImageInfo&)
{
    return false;
}

PdfBitmap* PdfBmpImageHandler::Decode(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!ReadImageFile(path, kMaxBmpFileBytes, bytes))
        return nullptr;
    return DecodeBytes(bytes.data(), bytes.size());
}

PdfBitmap* PdfBmpImageHandler::DecodeBytes(const unsigned char* data, size_t size)
{
    if (!data)
        return nullptr;
    auto layout = std::make_unique<BmpLayout>();
    BmpLayout& l = *layout;
    if (!ParseHeaders(data, size, l))
        return nullptr;
    const bool rle = l.compression == 1 || l.compression == 2;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, rounded up to 128, so 16
    // bytes.
    const uint64_t rowBytes = ((uint64_t{static_cast<uint32_t>(l.bitCount)} * static_cast<uint64_t>(l.width) + 31) / 32) * 4;
    // Every row must be in the file: a cut file is refused, not shown with blank rows.
    if (!rle && (size - l.dataStart) / rowBytes < static_cast<uint64_t>(l.height))
        return nullptr;
    // Until AddRef at the end the bitmap belongs to this function alone, so the failure paths
    // delete it directly.
    auto* bitmap = new (std::nothrow) PdfBitmap();
    if (!bitmap || !bitmap->Allocate(l.width, l.height, l.format)) {
        delete bitmap;
        return nullptr;
    }
    bool ok = true;
    if (rle) {
        // Pixels a run skips are black, as the palette's first entry would not always be.
        for (int32_t y = 0; y < l.height; ++y) {
            // Just the fourth byte of a pixel is set here; the other three keep what Allocate left
            // there.
            unsigned char* row = bitmap->GetRow(y);
            for (int32_t x = 0; x < l.width; ++x)
                row[static_cast<size_t>(x) * 4 + 3] = 255;
        }
        ok = DecodeRle(l, data + l.dataStart, data + size, *bitmap);
    } else {
        const unsigned char* src = data + l.dataStart;
        for (int32_t y = 0; y < l.height; ++y, src += rowBytes)
            DecodeRow(l, src, FileRow(*bitmap, l, y));
    }
    if (!ok) {
        delete bitmap;
        return nullptr;
    }
    bitmap->AddRef();
    return bitmap;
}

bool PdfBmpImageHandler::Encode(PdfBitmapRef&, const char*)
{
    return false;
}

} // namespace folvane
