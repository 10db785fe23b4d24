#pragma once

#include <cstddef>

#include "fz/FzBuffer.h"
#include "fz/FzLibDoc.h"

namespace folvane {

class PdfBitmap;

// Library image and pixmap operations for the engine's image values. Every call runs in the
// library's error frame; failures give null or false.
class FzRaster {
public:
    enum class ColorKind { Gray, Rgb, Bgr };

    // What the header of JPEG data says: its component count and whether it carries the Adobe
    // marker, whose CMYK samples are stored inverted.
    struct JpegHeader {
        int components = 0;
        bool adobe = false;
    };

    static fz_image* KeepImage(FzLibDoc document, fz_image* image);
    static void DropImage(FzLibDoc document, fz_image* image);
    static fz_pixmap* KeepPixmap(FzLibDoc document, fz_pixmap* pixmap);
    static void DropPixmap(FzLibDoc document, fz_pixmap* pixmap);
    static int ImageWidth(const fz_image* image);
    static int ImageHeight(const fz_image* image);
    static fz_image* MaskOf(const fz_image* image);
    static fz_colorspace* ImageColorSpace(const fz_image* image);
    // The decode array of the image when it has one of its own; false otherwise.
    static bool ImageDecode(const fz_image* image, float* decode, int capacity, int* count);

    // The image at its own size; a reference for the caller.
    static fz_pixmap* DecodeImage(FzLibDoc document, fz_image* image);

    // Parses the markers up to the first frame header; false when it finds none.
    static bool ReadJpegHeader(const unsigned char* bytes, size_t size, JpegHeader* header);
    // An image over a copy of JPEG bytes, of the given size: gray, RGB or CMYK by the header
    // (RGB when it cannot be read); Adobe CMYK gets the inverted decode array.
    static fz_image* NewJpegImage(FzLibDoc document, const unsigned char* bytes, size_t size, int width,
                                  int height);
    static fz_image* NewJpxImage(FzLibDoc document, const unsigned char* bytes, size_t size, int width,
                                 int height);
    // An image over 8-bit samples compressed as a zlib stream.
    static fz_image* NewFlateImage(FzLibDoc document, const FzBuffer& deflated, int width, int height,
                                   ColorKind kind);
    // Caller-supplied compressed image data. `type` uses the interface's numbering (1 JPEG,
    // 2 JPEG 2000, 3 CCITT fax, 4 JBIG2, 5 raw samples, 6 run length, 7 Flate, 8 LZW, 9 PNG,
    // 10 TIFF, 11 JPEG XR); only the parameter block of that type is read.
    struct CompressedData {
        int type = 0;
        int colorTransform = 0;
        int smaskInData = 0;
        int fax[8] = {};
        int flate[4] = {};
        int lzw[5] = {};
    };
    // True for the numbers CompressedData knows.
    static bool IsKnownCompression(int type);
    // An image over a copy of `length` bytes. Colour space 1 gray, 4 CMYK, else RGB; an image
    // mask has no colour space and one component. The decode array holds 2 values per
    // component and the colour key 2 per component (either may be null). The mask gets a
    // reference of the new image's own. Null on any library error.
    static fz_image* NewImageFromData(FzLibDoc document, const CompressedData& compression, const void* data,
                                        size_t length, int width, int height, int bitsPerComponent,
                                        int colorSpace, int xResolution, int yResolution, bool interpolate,
                                        bool imageMask, const float* decode, const int* colorKey,
                                        fz_image* mask);
    // The image takes over the caller's reference on the mask; a previous mask is dropped.
    static void SetMaskImage(FzLibDoc document, fz_image* image, fz_image* mask);

    // A format-4 bitmap of the pixmap in RGB, or format 5 with alpha from a mask of the same
    // size (or from the pixmap's own alpha). Null when the pixmap has no colour space.
    // The bitmap carries one reference, the caller's.
    static PdfBitmap* PixmapToBitmap(FzLibDoc document, fz_pixmap* pixmap, fz_pixmap* mask);
};

} // namespace folvane
