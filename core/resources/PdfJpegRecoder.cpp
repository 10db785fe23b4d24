/*
 * Compresses image samples as JPEG at a quality worked out from the quantisation table in another
 * JPEG's bytes. Encode checks its arguments, maps the component count to a TurboJPEG pixel format,
 * asks EstimateQuality for the quality and copies the compressed buffer into the caller's vector.
 * EstimateQuality walks the marker segments up to the first table and inverts the IJG scaling
 * formula. Neither keeps state between calls.
 */
#include "resources/PdfJpegRecoder.h"

#include <algorithm>
#include <cstdint>

#include <turbojpeg.h>

namespace folvane {

namespace {

// The luminance table of the JPEG standard's annex K, the base of the IJG quality scale.
constexpr int kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40, 57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

} // namespace

int PdfJpegRecoder::EstimateQuality(const unsigned char* jpeg, size_t length)
{
    constexpr int kDefault = 90;
    if (!jpeg || length < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return kDefault;
    size_t pos = 2;
    while (pos + 4 <= length) {
        if (jpeg[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const unsigned char marker = jpeg[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // Start of scan or end of image: no table before it.
        if (marker == 0xDA || marker == 0xD9)
            return kDefault;
        // The length is big-endian and counts its own two bytes but not the marker, so the next
        // segment starts at pos + 2 + segment.
        const size_t segment = (static_cast<size_t>(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        if (segment < 2 || pos + 2 + segment > length)
            return kDefault;
        if (marker == 0xDB && segment >= 3) {
            // The high four bits give the precision: 0 means 64 one-byte entries, anything else 64
            // big-endian two-byte ones. The table number in the low bits is not looked at.
            const unsigned char pq = jpeg[pos + 4] >> 4;
            const size_t need = pq ? 128 : 64;
            if (segment < 3 + need)
                return kDefault;
            // The order of the entries does not change their sum.
            uint64_t sum = 0;
            uint64_t standard = 0;
            for (size_t i = 0; i < 64; ++i) {
                const size_t at = pos + 5 + (pq ? 2 * i : i);
                sum += pq ? ((static_cast<unsigned>(jpeg[at]) << 8) | jpeg[at + 1]) : jpeg[at];
                standard += static_cast<uint64_t>(kStandardLuminance[i]);
            }
            // IJG scales the table by 200 - 2q percent from quality 50 up and by 5000 / q below;
            // this solves for q. Sums in the ratio 0.2 give scale 20 and quality 90, a ratio of 2
            // gives scale 200 and quality 25.
            const double scale = 100.0 * static_cast<double>(sum) / static_cast<double>(standard);
            const double quality = scale <= 100.0 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
            return std::max(1, std::min(100, static_cast<int>(quality + 0.5)));
        }
        pos += 2 + segment;
    }
    return kDefault;
}

bool PdfJpegRecoder::Encode(const unsigned char* samples, int width, int height, int components, size_t stride,
                            const unsigned char* original, size_t originalLength, std::vector<unsigned char>& out)
{
    out.clear();
    // The stride is narrowed to int for TurboJPEG further down, so a larger one is refused here.
    if (!samples || width <= 0 || height <= 0 || stride > 0x7fffffffu)
        return false;
    int format = 0;
    int subsampling = TJSAMP_444;
    switch (components) {
    case 1: format = TJPF_GRAY; subsampling = TJSAMP_GRAY; break;
    case 3: format = TJPF_RGB; break;
    case 4: format = TJPF_CMYK; break;
    default: return false;
    }
    const int quality = EstimateQuality(original, originalLength);
    tjhandle compressor = tjInitCompress();
    if (!compressor)
        return false;
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(compressor, samples, width, static_cast<int>(stride), height, format, &bytes, &size,
                               subsampling, quality, 0);
    const bool ok = rc == 0 && bytes && size > 0;
    if (ok)
        out.assign(bytes, bytes + size);
    tjFree(bytes);
    tjDestroy(compressor);
    return ok;
}

} // namespace folvane
