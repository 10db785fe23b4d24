/*
 * Allocates, wraps, converts and copies pixel buffers whose rows lie one stride apart. The
 * allocating and attaching calls first drop what the bitmap held and set the fields only once the
 * checks have passed, so a failed call leaves it empty rather than with its old pixels. Operations
 * that walk pixels ask HasValidLayout first, because GetRow does not check the row. Conversions
 * write into a new bitmap with a stride of its own, so padding in the source rows is not carried
 * over.
 */
#include "types/PdfBitmap.h"

#include <cstdlib>
#include <cstring>

namespace folvane {

PdfBitmap::~PdfBitmap()
{
    ReleasePixels();
}

int PdfBitmap::BitsPerPixel(uint32_t format)
{
    static const int kBits[] = {1, 8, 16, 32, 32, 32, 32};
    return (format >= 1 && format <= 7) ? kBits[format - 1] : 0;
}

void PdfBitmap::Clear()
{
    ReleasePixels();
    m_format = 0;
    m_width = 0;
    m_height = 0;
    m_stride = 0;
}

bool PdfBitmap::Allocate(int32_t width, int32_t height, uint32_t format)
{
    return AllocatePixels(width, height, format, true);
}

bool PdfBitmap::AllocateUncleared(int32_t width, int32_t height, uint32_t format)
{
    return AllocatePixels(width, height, format, false);
}

bool PdfBitmap::AllocatePixels(int32_t width, int32_t height, uint32_t format, bool zeroed)
{
    Clear();
    if (width <= 0 || height <= 0)
        return false;
    const int bits = BitsPerPixel(format);
    if (bits == 0)
        return false;
    // Adding 7 before dividing by 8 rounds a row up to whole bytes: 10 pixels of format 1 give 17
    // / 8 = 2 bytes, 10 pixels of format 5 give 327 / 8 = 40. The 64-bit arithmetic cannot wrap
    // here, so the limit checks see the true values before they are narrowed to 32 bits.
    const uint64_t rowBits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 7;
    if (rowBits <= 7 || rowBits > 0xffffffffu)
        return false;
    const uint64_t stride = rowBits / 8;
    const uint64_t size = stride * static_cast<uint64_t>(height);
    if (size == 0 || size > 0xffffffffu)
        return false;
    auto* data = static_cast<unsigned char*>(zeroed ? std::calloc(static_cast<size_t>(size), 1)
                                                    : std::malloc(static_cast<size_t>(size)));
    if (!data)
        return false;
    m_data = data;
    m_ownsData = true;
    m_format = format;
    m_width = width;
    m_height = height;
    m_stride = static_cast<uint32_t>(stride);
    m_dataSize = static_cast<uint32_t>(size);
    return true;
}

bool PdfBitmap::Attach(int32_t width, int32_t height, uint32_t format, unsigned char* data, uint32_t stride)
{
    Clear();
    if (width < 1 || height < 1)
        return false;
    // Without data the given stride is ignored and Allocate computes one from the width.
    if (!data)
        return Allocate(width, height, format);
    const int bits = BitsPerPixel(format);
    if (bits == 0)
        return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 7) / 8;
    const uint64_t size = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (stride < rowBytes || size > 0xffffffffu)
        return false;
    m_data = data;
    // ReleasePixels will only forget this pointer, not free it. The caller has to keep the memory
    // alive as long as the bitmap uses it, and InvertRgb writes straight into it.
    m_ownsData = false;
    m_dataSize = static_cast<uint32_t>(size);
    m_format = format;
    m_width = width;
    m_height = height;
    m_stride = stride;
    return true;
}

// Resets only the data fields; format and size stay, and HasValidLayout then fails on the null
// pointer. Ownership returns to true, which is harmless because freeing null does nothing.
void PdfBitmap::ReleasePixels()
{
    if (m_ownsData)
        std::free(m_data);
    m_data = nullptr;
    m_dataSize = 0;
    m_ownsData = true;
}

unsigned char* PdfBitmap::GetRow(int32_t row) const
{
    if (!m_data)
        return nullptr;
    // The row is widened before the multiplication so that, with a 64-bit size_t, the offset does
    // not wrap at 32 bits. The caller keeps it between 0 and height - 1.
    return m_data + static_cast<size_t>(row) * m_stride;
}

bool PdfBitmap::HasValidLayout() const
{
    const int bits = BitsPerPixel(m_format);
    if (!m_data || bits == 0 || m_width <= 0 || m_height <= 0)
        return false;
    // Example: format 5, 10 x 3 pixels and a stride of 48 give 40 bytes per row, so 48 * 2 + 40 =
    // 136 bytes are needed.
    const uint64_t rowBytes = (static_cast<uint64_t>(m_width) * static_cast<uint64_t>(bits) + 7) / 8;
    if (m_stride < rowBytes)
        return false;
    // The last row needs only its own bytes, not a whole stride.
    const uint64_t needed = static_cast<uint64_t>(m_stride) * static_cast<uint64_t>(m_height - 1) + rowBytes;
    return needed <= m_dataSize;
}

PdfBitmap* PdfBitmap::CreateAlphaMask() const
{
    int pixelBytes = 0;
    int alphaByte = 0;
    // Formats 4 and 6 also have a fourth byte, but it is not alpha, so they give no mask. Pixel 2
    // has its alpha at byte 2 * 2 + 1 = 5 in format 3 and at 2 * 4 + 3 = 11 in formats 5 and 7.
    switch (m_format) {
    case 3: pixelBytes = 2; alphaByte = 1; break;
    case 5:
    case 7: pixelBytes = 4; alphaByte = 3; break;
    default: return nullptr;
    }
    if (!HasValidLayout())
        return nullptr;
    auto* mask = new PdfBitmap();
    if (!mask->Allocate(m_width, m_height, 2)) {
        delete mask;
        return nullptr;
    }
    for (int32_t y = 0; y < m_height; ++y) {
        const unsigned char* src = GetRow(y);
        unsigned char* dst = mask->GetRow(y);
        for (int32_t x = 0; x < m_width; ++x)
            dst[x] = src[static_cast<size_t>(x) * pixelBytes + alphaByte];
    }
    return mask;
}

bool PdfBitmap::InvertRgb()
{
    if (m_format < 4 || m_format > 7 || !HasValidLayout())
        return false;
    // Rows may carry padding after their pixels: walk them by stride.
    for (int32_t y = 0; y < m_height; ++y) {
        unsigned char* p = GetRow(y);
        for (int32_t x = 0; x < m_width; ++x, p += 4) {
            const unsigned char t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
    // Indexed by format - 4, so the table relies on the range check above: 4 becomes 6 and 7
    // becomes 5.
    static const uint32_t kSwapped[] = {6, 7, 4, 5};
    m_format = kSwapped[m_format - 4];
    return true;
}

// Changes only the format number; the fourth bytes keep their values, whatever they hold.
bool PdfBitmap::SetHasAlpha(bool on)
{
    if (!m_data)
        return false;
    if (m_format == 4 || m_format == 5)
        m_format = on ? 5 : 4;
    else if (m_format == 6 || m_format == 7)
        m_format = on ? 7 : 6;
    else
        return false;
    return true;
}

PdfBitmap* PdfBitmap::ConvertGrayToRgb(uint32_t target) const
{
    if ((m_format != 2 && m_format != 3) || target < 4 || target > 7 || !HasValidLayout())
        return nullptr;
    auto* out = new PdfBitmap();
    if (!out->Allocate(m_width, m_height, target)) {
        delete out;
        return nullptr;
    }
    const bool hasAlpha = m_format == 3;
    for (int32_t y = 0; y < m_height; ++y) {
        const unsigned char* src = GetRow(y);
        unsigned char* dst = out->GetRow(y);
        for (int32_t x = 0; x < m_width; ++x, dst += 4) {
            const unsigned char g = hasAlpha ? src[2 * x] : src[x];
            // Equal colour bytes make the byte order irrelevant, so RGB and BGR targets share this
            // loop. Gray 80 with alpha 128 becomes 80, 80, 80, 128.
            dst[0] = dst[1] = dst[2] = g;
            dst[3] = hasAlpha ? src[2 * x + 1] : 255;
        }
    }
    return out;
}

PdfBitmap* PdfBitmap::Crop(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (m_format < 2 || x < 0 || x >= m_width || y < 0 || y >= m_height || !HasValidLayout())
        return nullptr;
    // Since x is below the width, the subtraction stays positive: at width 100 and x 90, a request
    // for 30 is cut to 10. A zero or negative w or h passes through here and is refused by
    // Allocate.
    if (w > m_width - x)
        w = m_width - x;
    if (h > m_height - y)
        h = m_height - y;
    auto* out = new PdfBitmap();
    if (!out->Allocate(w, h, m_format)) {
        delete out;
        return nullptr;
    }
    const size_t pixelBytes = static_cast<size_t>(BitsPerPixel(m_format) / 8);
    const size_t rowBytes = static_cast<size_t>(w) * pixelBytes;
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(out->GetRow(r), GetRow(y + r) + static_cast<size_t>(x) * pixelBytes, rowBytes);
    return out;
}

} // namespace folvane
