/*
 * Reads PNG files into PdfBitmap objects and writes bitmaps as PNG, both through libpng's
 * row-pointer calls. Decode and Encode each set up a state struct with the libpng objects and pass
 * it to ReadPng or WritePng, which hold the setjmp that a libpng error jumps back to. What those
 * two allocate is recorded in the state, so the caller can clean up after success and failure
 * alike. ReadInfo reports nothing for this format.
 */
#include "resources/PdfPngImageHandler.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <png.h>

#include "resources/PdfImageFile.h"
#include "resources/PdfImageLimits.h"

namespace folvane {

namespace {

// libpng reports through these; an error jumps back to the setjmp of the call.
void PngError(png_structp png, png_const_charp)
{
    // libpng does not allow an error handler to return. The jump makes setjmp in ReadPng or
    // WritePng return a second time with 1, and they answer false.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Plain data only across setjmp.
struct PngReadState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PdfBitmap* bitmap = nullptr;
    // Only the table of row pointers is allocated here; the samples it points to belong to the
    // bitmap.
    png_bytep* rows = nullptr;
};

bool ReadPng(PngReadState& s)
{
    // A longjmp runs no destructors and can leave changed locals indeterminate, so whatever must
    // be freed later is reached through s and not through a local.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_init_io(s.png, s.file);
    // No chunk may make libpng buffer more than this.
    png_set_chunk_malloc_max(s.png, 16u << 20);
    png_read_info(s.png, s.info);
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    if (!ImageSizeAllowed(width, height))
        return false;
    // Together these turn the PNG layouts into four 8-bit channels: palettes, low-depth gray and
    // tRNS are expanded, gray becomes RGB, 16-bit samples are scaled, and the filler adds the
    // fourth byte where there is no alpha. They must come before png_read_update_info, after which
    // the getters report the transformed layout.
    png_set_filler(s.png, 0, PNG_FILLER_AFTER);
    png_set_expand(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_scale_16(s.png);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    const png_byte colorType = png_get_color_type(s.png, s.info);
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    // png_read_image writes rowBytes into each row without knowing how large the bitmap's rows
    // are, so any other layout is refused.
    if (png_get_bit_depth(s.png, s.info) != 8 || png_get_channels(s.png, s.info) != 4 ||
        rowBytes != static_cast<size_t>(width) * 4)
        return false;
    s.bitmap = new (std::nothrow) PdfBitmap();
    if (!s.bitmap)
        return false;
    // The filler adds a channel but does not set the alpha bit of the colour type, so an opaque
    // image still gets format 4.
    const uint32_t format = (colorType & PNG_COLOR_MASK_ALPHA) ? 5 : 4;
    if (!s.bitmap->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height), format))
        return false;
    s.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!s.rows)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.bitmap->GetRow(static_cast<int32_t>(y));
    // An interlaced image is read in several passes over the same rows, so the table must cover
    // the full height beforehand.
    png_read_image(s.png, s.rows);
    png_read_end(s.png, nullptr);
    return true;
}

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    std::vector<unsigned char>* out = nullptr;
};

void PngWriteBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    // No exception may cross libpng's frames.
    try {
        out->insert(out->end(), data, data + size);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void PngFlush(png_structp) {}

bool WritePng(PngWriteState& s, const PdfBitmap& b)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool stripFiller = false;
    bool bgr = false;
    // Formats 4 and 6 take four bytes a pixel in memory but three channels in the file, so their
    // filler is dropped; 6 and 7 hold blue first and are swapped.
    switch (b.GetFormat()) {
    case 2: colorType = PNG_COLOR_TYPE_GRAY; break;
    case 3: colorType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case 4: stripFiller = true; break;
    case 5: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case 6: stripFiller = true; bgr = true; break;
    case 7: colorType = PNG_COLOR_TYPE_RGB_ALPHA; bgr = true; break;
    default: return false;
    }
    png_set_write_fn(s.png, s.out, PngWriteBytes, PngFlush);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(b.GetWidth()), static_cast<png_uint_32>(b.GetHeight()), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    // These describe the rows handed in, not the file, whose header already says RGB or RGBA;
    // libpng wants them after png_write_info.
    if (stripFiller)
        png_set_filler(s.png, 0, PNG_FILLER_AFTER);
    if (bgr)
        png_set_bgr(s.png);
    s.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(b.GetHeight())));
    if (!s.rows)
        return false;
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        s.rows[y] = b.GetRow(y);
    png_write_image(s.png, s.rows);
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

bool PdfPngImageHandler::ReadInfo(const char*, PdfImageInfo&)
{
    return false;
}

PdfBitmap* PdfPngImageHandler::Decode(const char* path)
{
    PngReadState s;
    s.file = OpenImageFile(path, "rb");
    if (!s.file)
        return nullptr;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    // s.info stays null when either libpng object could not be made, so this one test covers both
    // failures.
    const bool ok = s.info && ReadPng(s);
    png_destroy_read_struct(s.png ? &s.png : nullptr, s.info ? &s.info : nullptr, nullptr);
    std::fclose(s.file);
    std::free(s.rows);
    // Reading can fail after the bitmap was made, for example on damaged image data. It is deleted
    // directly, as the reference for the caller is only added on success.
    if (!ok) {
        delete s.bitmap;
        return nullptr;
    }
    s.bitmap->AddRef();
    return s.bitmap;
}

bool PdfPngImageHandler::Encode(PdfBitmapRef& bitmap, const char* path)
{
    if (!bitmap || !path || !bitmap->HasValidLayout())
        return false;
    std::vector<unsigned char> bytes;
    PngWriteState s;
    s.out = &bytes;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    const bool ok = s.info && WritePng(s, *bitmap.Get());
    png_destroy_write_struct(s.png ? &s.png : nullptr, s.info ? &s.info : nullptr);
    std::free(s.rows);
    // The path is not touched until libpng has finished, so a failed encoding leaves a file
    // already there as it was.
    return ok && WriteImageFile(path, bytes.data(), bytes.size());
}

} // namespace folvane
