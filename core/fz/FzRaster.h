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
    // The image takes over the caller's reference on the mask; a previous mask is dropped.
    static void SetMaskImage(FzLibDoc document, fz_image* image, fz_image* mask);

    // A format-4 bitmap of the pixmap in RGB, or format 5 with alpha from a mask of the same
    // size (or from the pixmap's own alpha). Null when the pixmap has no colour space.
    // The bitmap carries one reference, the caller's.
    static PdfBitmap* PixmapToBitmap(FzLibDoc document, fz_pixmap* pixmap, fz_pixmap* mask);
};

} // namespace folvane
