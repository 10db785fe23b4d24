#pragma once

#include <cstdint>

#include "types/PdfRefCounted.h"

namespace folvane {

// The engine's reference-counted pixel buffer. Formats: 1 one bit per pixel, 2 gray, 3 gray and
// alpha, 4 RGB and a fourth byte, 5 RGBA, 6 BGR and a fourth byte, 7 BGRA. Rows are `stride`
// bytes apart; pixels within a row are packed.
class PdfBitmap : public PdfRefCounted {
public:
    PdfBitmap() = default;
    PdfBitmap(const PdfBitmap&) = delete;
    PdfBitmap& operator=(const PdfBitmap&) = delete;
    ~PdfBitmap() override;

    // Bits per pixel of a format 1 to 7; 0 for any other value.
    static int BitsPerPixel(uint32_t format);

    // Zeroed pixels of a stride computed from the width.
    bool Allocate(int32_t width, int32_t height, uint32_t format);
    // The same without clearing: for a caller that writes every pixel before any is read (a
    // draw device clears its target itself).
    bool AllocateUncleared(int32_t width, int32_t height, uint32_t format);
    // Wraps the caller's pixels (not copied, not owned) or, without data, allocates. Fails for
    // a stride too small for one row or a size beyond 32 bits.
    bool Attach(int32_t width, int32_t height, uint32_t format, unsigned char* data, uint32_t stride);
    void ReleasePixels();

    uint32_t GetFormat() const { return m_format; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t GetStride() const { return m_stride; }
    unsigned char* GetData() const { return m_data; }
    uint32_t GetDataSize() const { return m_dataSize; }
    // data + row x stride; the row is not checked.
    unsigned char* GetRow(int32_t row) const;

    // True when the fields describe pixels that can be read whole: a known format, a positive
    // size, a stride that holds a row and data that hold every row.
    bool HasValidLayout() const;

    // Swaps the first and third byte of every pixel of a 32-bit bitmap in place and turns
    // RGB formats into BGR ones and back (4 <-> 6, 5 <-> 7).
    bool InvertRgb();
    // Marks the fourth byte of a 32-bit bitmap as alpha or not (4 <-> 5, 6 <-> 7).
    bool SetHasAlpha(bool on);

    // The new bitmaps below start unreferenced: the caller takes the first reference.
    // A format-2 bitmap of the alpha bytes of a format 3, 5 or 7 bitmap; null otherwise.
    PdfBitmap* CreateAlphaMask() const;
    // A bitmap of `target` format (4 to 7) from a gray one (2 or 3): each colour byte takes the
    // gray value, the fourth the alpha (255 without).
    PdfBitmap* ConvertGrayToRgb(uint32_t target) const;
    // A copy of the part from (x, y), cut to the bitmap; null when (x, y) lies outside it, the
    // part is empty or the format is below 2.
    PdfBitmap* Crop(int32_t x, int32_t y, int32_t w, int32_t h) const;

private:
    void Clear();
    bool AllocatePixels(int32_t width, int32_t height, uint32_t format, bool zeroed);

    uint32_t m_format = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_stride = 0;
    unsigned char* m_data = nullptr;
    uint32_t m_dataSize = 0;
    bool m_ownsData = true;
};

} // namespace folvane
