#pragma once

#include <cstddef>
#include <vector>

namespace folvane {

// Encodes changed samples of a JPEG image again as JPEG, at the quality the original's
// luminance quantisation table shows, so that a recoded image keeps the size class it had.
class PdfJpegRecoder {
public:
    // 8-bit samples with 1 (gray), 3 (RGB) or 4 (CMYK, stored as the original had them)
    // components, rows of `stride` bytes. False when TurboJPEG cannot encode them.
    static bool Encode(const unsigned char* samples, int width, int height, int components, size_t stride,
                       const unsigned char* original, size_t originalLength, std::vector<unsigned char>& out);
    // The IJG quality (1 to 100) whose scaled standard table matches the original's first
    // quantisation table best; 90 when the bytes hold none.
    static int EstimateQuality(const unsigned char* jpeg, size_t length);
};

} // namespace folvane
