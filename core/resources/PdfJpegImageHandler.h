#pragma once

#include "resources/PdfImageService.h"

namespace folvane {

// JPEG files: header information and decoding through libjpeg, encoding through TurboJPEG.
class PdfJpegImageHandler : public PdfImageService::ImageHandler {
public:
    bool ReadInfo(const char* path, PdfImageInfo& info) override;
    // Format 4 (RGB and a filler of 255); CMYK and YCCK files are converted to RGB.
    PdfBitmap* Decode(const char* path) override;
    // Formats 2 and 4 to 7 (3 is converted to 4 first); quality 100, no chroma subsampling.
    bool Encode(PdfBitmapRef& bitmap, const char* path) override;
};

} // namespace folvane
