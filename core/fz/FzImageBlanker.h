#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

class FzImage;

// Decoded samples of one image: `height` rows of `stride` bytes, `components` samples of `bpc`
// bits per pixel, packed as PDF image data is.
struct FzImageSamples {
    int width = 0;
    int height = 0;
    int components = 0;
    int bpc = 0;
    size_t stride = 0;
    std::vector<unsigned char> data;
};

// Blanks the pixels of an image that lie under an area of the page, in a new image: the
// original objects stay untouched for whatever else shows them. The result has the same size,
// colour space and bits per component; a JPEG stays JPEG when the encoder manages, anything
// else is stored with Flate. A JPEG 2000 picture is stored as the 8-bit samples it decodes to,
// in the device colour space of those, its alpha as a soft mask. Soft masks and stencil masks
// of an image XObject are blanked alike, in new objects of their own.
class FzImageBlanker {
public:
    enum class Status {
        Unchanged,   // no pixel meets the area
        Blanked,     // the replacement holds the blanked image
        Undecodable, // the image (or a mask) cannot be read, or is past the pixel cap
    };
    // Encodes 8-bit samples as JPEG at the quality of the original JPEG bytes; false when it
    // cannot.
    using JpegEncoder = std::function<bool(const FzImageSamples& samples, const unsigned char* original,
                                           size_t originalLength, std::vector<unsigned char>& out)>;

    // `pixelToPage` maps image pixel space (origin top left, one unit per pixel) to the page
    // space the area is in. A pixel goes when its square meets the area's inside.
    FzImageBlanker(const PdfMatrix& pixelToPage, const PdfRect& area, uint64_t maxPixels, JpegEncoder encoder);

    // An image XObject (indirect); on Blanked `replacement` is the new XObject's reference.
    Status BlankXObject(const FzObject& xobject, FzObject& replacement) const;
    // An inline image; on Blanked `replacement` is a new image (owned by the caller).
    Status BlankInline(const FzImage& image, FzImage*& replacement) const;

private:
    Status BlankStream(const FzObject& xobject, int baseWidth, int baseHeight, FzObject& replacement, int depth) const;
    // Blanks every pixel under the area; the count of pixels that went.
    uint64_t BlankPixels(FzImageSamples& samples, const std::vector<unsigned>& blank, int baseWidth,
                         int baseHeight) const;

    PdfMatrix m_pixelToPage;
    PdfRect m_area;
    uint64_t m_maxPixels;
    JpegEncoder m_encoder;
};

} // namespace folvane
