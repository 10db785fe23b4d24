#pragma once

#include <cstdint>
#include <vector>

#include "resources/PdfImage.h"

namespace folvane {

class PdfDocument;

// Image files a local caller names for the exports that place or draw an image. Only a regular
// file below the size cap is opened at all (a FIFO or a device would block or never end).
class FolvaneImageFile {
public:
    static constexpr uint64_t kMaxBytes = uint64_t(256) << 20;

    // The file type by its first bytes (PdfImageService codes); unknown (0) for a path that is
    // null, not a regular file, empty or over the cap.
    static int FileType(const char* path);
    // The whole file, or nothing (not a regular file, over the cap, a short read).
    static std::vector<unsigned char> ReadWhole(const char* path);
    // JPEG and JPEG 2000 as their bytes are, other types decoded; empty when it cannot be read.
    static PdfImage Load(PdfDocument& document, const char* path, int type);
};

} // namespace folvane
