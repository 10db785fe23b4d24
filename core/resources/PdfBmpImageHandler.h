#pragma once

#include "resources/PdfImageService.h"

namespace folvane {

// Windows bitmap files (info headers of 40, 64, 108 and 124 bytes), decoded by our own reader
// over the whole file in memory: 1, 4, 8, 16, 24 and 32 bits, bit-field masks and RLE4/RLE8.
// Hostile or truncated files are refused, never decoded in part.
class PdfBmpImageHandler : public PdfImageService::ImageHandler {
public:
    bool ReadInfo(const char* path, PdfImageInfo& info) override;
    // Format 4, or 5 for bit fields with an alpha mask.
    PdfBitmap* Decode(const char* path) override;
    bool Encode(PdfBitmapRef& bitmap, const char* path) override;

    // The decoder over bytes already read; one reference for the caller, or null.
    static PdfBitmap* DecodeBytes(const unsigned char* data, size_t size);
};

} // namespace folvane
