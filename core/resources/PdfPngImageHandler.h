#pragma once

#include "resources/PdfImageService.h"

namespace folvane {

// PNG files through libpng. No header information (the engine never embeds PNG bytes).
class PdfPngImageHandler : public PdfImageService::ImageHandler {
public:
    bool ReadInfo(const char* path, PdfImageInfo& info) override;
    // Format 5 when the image has alpha (also from a tRNS chunk), else 4 with a filler of 0;
    // palettes, gray and 16-bit samples are expanded to 8-bit RGB.
    PdfBitmap* Decode(const char* path) override;
    // Formats 2 to 7 as gray, gray and alpha, RGB or RGBA, 8 bits a sample.
    bool Encode(PdfBitmapRef& bitmap, const char* path) override;
};

} // namespace folvane
