#pragma once

#include "resources/PdfImageService.h"

namespace folvane {

// JPEG 2000 files: header information only (the engine embeds their bytes as they are and lets
// the PDF library decode them).
class PdfJp2ImageHandler : public PdfImageService::ImageHandler {
public:
    bool ReadInfo(const char* path, PdfImageInfo& info) override;
    PdfBitmap* Decode(const char* path) override;
    bool Encode(PdfBitmapRef& bitmap, const char* path) override;
};

} // namespace folvane
