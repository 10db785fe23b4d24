/*
 * Builds library images from JPEG, JPEG 2000, Flate or caller-described data, decodes images to
 * pixmaps and turns pixmaps into engine bitmaps. The JPEG path parses the header first, since the
 * component count and Adobe marker choose colour space and decode array, then shares one builder
 * with the JPEG 2000 path. The general path maps the interface's compression number to the
 * library's and fills the matching parameter block. Wherever an image is built, the compressed
 * record changes owner at the library call that makes the image, which decides who frees it on
 * failure. Nothing is remembered between calls; lifetimes rest on the library's reference counts.
 */
#include "fz/FzRaster.h"

#include <cstring>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"
#include "types/PdfBitmap.h"

namespace folvane {

namespace {

// An image over a copy of the bytes with the given compression. Raises on library errors.
fz_image* NewCompressedImage(fz_context* ctx, const unsigned char* bytes, size_t size, int type, int width,
                             int height, fz_colorspace* cs, float* decode)
{
    // Allocated before the try and not reassigned inside it, so the catch block sees the right
    // pointer without fz_var.
    fz_compressed_buffer* cb = fz_malloc_struct(ctx, fz_compressed_buffer);
    fz_try(ctx)
    {
        cb->buffer = fz_new_buffer_from_copied_data(ctx, bytes, size);
        cb->params.type = type;
        // -1 means unset: the decoder decides about the colour transform from the JPEG data
        // itself.
        if (type == FZ_IMAGE_JPEG)
            cb->params.u.jpeg.color_transform = -1;
    }
    fz_catch(ctx)
    {
        // Only a failed copy of the bytes gets here. The image does not exist yet, so the record
        // is still ours to free before the error goes on to the caller's guard.
        fz_drop_compressed_buffer(ctx, cb);
        fz_rethrow(ctx);
    }
    // Takes the record over, also when it fails.
    fz_image* image = fz_new_image_from_compressed_buffer(ctx, width, height, 8, cs, 96, 96, 0, 0, decode,
                                                          nullptr, cb, nullptr);
    // Inverted CMYK is said by the decode array, as a PDF reader will read it from the file;
    // the library's own inversion of CMYK JPEG would undo it.
    image->invert_cmyk_jpeg = 0;
    return image;
}

// Reads a big-endian number, the byte order of JPEG: 0x00 0x10 gives 16. The caller makes sure
// that two bytes are there.
uint16_t ReadU16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

} // namespace

fz_image* FzRaster::KeepImage(FzLibDoc document, fz_image* image)
{
    return (image && document.ctx) ? fz_keep_image(document.ctx, image) : nullptr;
}

void FzRaster::DropImage(FzLibDoc document, fz_image* image)
{
    if (image && document.ctx)
        fz_drop_image(document.ctx, image);
}

fz_pixmap* FzRaster::KeepPixmap(FzLibDoc document, fz_pixmap* pixmap)
{
    return (pixmap && document.ctx) ? fz_keep_pixmap(document.ctx, pixmap) : nullptr;
}

void FzRaster::DropPixmap(FzLibDoc document, fz_pixmap* pixmap)
{
    if (pixmap && document.ctx)
        fz_drop_pixmap(document.ctx, pixmap);
}

int FzRaster::ImageWidth(const fz_image* image)
{
    return image ? image->w : 0;
}

int FzRaster::ImageHeight(const fz_image* image)
{
    return image ? image->h : 0;
}

fz_image* FzRaster::MaskOf(const fz_image* image)
{
    // A borrowed pointer: no reference is added, so a caller that needs the mask for longer than
    // the image must keep it.
    return image ? image->mask : nullptr;
}

fz_colorspace* FzRaster::ImageColorSpace(const fz_image* image)
{
    return image ? image->colorspace : nullptr;
}

bool FzRaster::ImageDecode(const fz_image* image, float* decode, int capacity, int* count)
{
    if (!image || !image->use_decode || !decode || !count)
        return false;
    // A low and a high value per component: 2 floats for gray, 6 for RGB, 8 for CMYK. `capacity`
    // counts floats, not pairs, and an array that does not fit is refused whole, with `decode` and
    // `count` untouched.
    const int n = 2 * image->n;
    if (n > capacity || n > FZ_MAX_COLORS * 2)
        return false;
    std::memcpy(decode, image->decode, sizeof(float) * static_cast<size_t>(n));
    *count = n;
    return true;
}

fz_pixmap* FzRaster::DecodeImage(FzLibDoc document, fz_image* image)
{
    if (!document.IsValid() || !image)
        return nullptr;
    fz_context* ctx = document.ctx;
    return FzGuarded<fz_pixmap*>(ctx, nullptr, [&] {
        // No sub-area, matrix or target size is passed, so the library decodes the whole image
        // without scaling it down.
        return fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    });
}

bool FzRaster::ReadJpegHeader(const unsigned char* bytes, size_t size, JpegHeader* header)
{
    if (!bytes || !header || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    // Collected in a local and copied out only at a frame header, so a false return leaves the
    // caller's record as it was.
    JpegHeader found;
    size_t pos = 2;
    // Each round starts on a marker's 0xFF and steps over one segment. For FF D8 FF E0 00 10,
    // `pos` is 2, the marker is E0, the length at 4 is 16, and the next marker is expected at 4 +
    // 16 = 20.
    while (pos + 1 < size) {
        if (bytes[pos] != 0xFF)
            return false;
        // Fill bytes may precede a marker.
        while (pos + 1 < size && bytes[pos + 1] == 0xFF)
            ++pos;
        if (pos + 1 >= size)
            return false;
        const unsigned char marker = bytes[pos + 1];
        pos += 2;
        // These markers (TEM, the restart markers and a repeated start of image) stand alone.
        // Reading a length after them would take the next marker's bytes for a size.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        // End of image or start of scan before any frame header means there is nothing to find;
        // entropy-coded data after a scan header could not be walked by segments. The last test
        // makes sure the two length bytes exist.
        if (marker == 0xD9 || marker == 0xDA || pos + 2 > size)
            return false;
        const size_t length = ReadU16(bytes + pos);
        // The length counts its own two bytes, so a value below 2 is malformed and would wrap the
        // unsigned subtraction below.
        if (length < 2 || pos + length > size)
            return false;
        const unsigned char* segment = bytes + pos + 2;
        const size_t segmentSize = length - 2;
        if (marker == 0xEE && segmentSize >= 5 && std::memcmp(segment, "Adobe", 5) == 0)
            found.adobe = true;
        // The start-of-frame markers are C0 to CF without C4 (Huffman tables), C8 (reserved) and
        // CC (arithmetic coding conditioning), which share the range but hold no frame header.
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (segmentSize < 6)
                return false;
            // A frame header holds the precision in byte 0, height in 1 and 2, width in 3 and 4,
            // and the component count in byte 5; hence the minimum of 6 bytes.
            found.components = segment[5];
            *header = found;
            return true;
        }
        pos += length;
    }
    return false;
}

fz_image* FzRaster::NewJpegImage(FzLibDoc document, const unsigned char* bytes, size_t size, int width,
                                 int height)
{
    if (!document.IsValid() || !bytes || size == 0 || width <= 0 || height <= 0)
        return nullptr;
    fz_context* ctx = document.ctx;
    JpegHeader header;
    // RGB stays in force for three components, for any count other than 1 or 4, and for a header
    // that cannot be read.
    fz_colorspace* cs = fz_device_rgb(ctx);
    bool inverted = false;
    if (ReadJpegHeader(bytes, size, &header)) {
        if (header.components == 1) {
            cs = fz_device_gray(ctx);
        } else if (header.components == 4) {
            cs = fz_device_cmyk(ctx);
            // Adobe's writers store CMYK inverted; other CMYK JPEG data is plain.
            inverted = header.adobe;
        }
    }
    // One reversed pair for each of the four CMYK components: a sample of 0 becomes 1 and a sample
    // of 255 becomes 0.
    float decode[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    float* decodeArg = inverted ? decode : nullptr;
    return FzGuarded<fz_image*>(ctx, nullptr, [&] {
        return NewCompressedImage(ctx, bytes, size, FZ_IMAGE_JPEG, width, height, cs, decodeArg);
    });
}

fz_image* FzRaster::NewJpxImage(FzLibDoc document, const unsigned char* bytes, size_t size, int width,
                                int height)
{
    if (!document.IsValid() || !bytes || size == 0 || width <= 0 || height <= 0)
        return nullptr;
    fz_context* ctx = document.ctx;
    fz_colorspace* cs = fz_device_rgb(ctx);
    return FzGuarded<fz_image*>(ctx, nullptr, [&] {
        return NewCompressedImage(ctx, bytes, size, FZ_IMAGE_JPX, width, height, cs, nullptr);
    });
}

fz_image* FzRaster::NewFlateImage(FzLibDoc document, const FzBuffer& deflated, int width, int height,
                                  ColorKind kind)
{
    if (!document.IsValid() || deflated.IsEmpty() || deflated.GetLength() == 0 || width <= 0 || height <= 0)
        return nullptr;
    fz_context* ctx = document.ctx;
    fz_colorspace* cs = kind == ColorKind::Gray ? fz_device_gray(ctx)
                        : kind == ColorKind::Bgr ? fz_device_bgr(ctx)
                                                 : fz_device_rgb(ctx);
    fz_buffer* data = FzLibCast(deflated.GetBuffer());
    return FzGuarded<fz_image*>(ctx, nullptr, [&] {
        fz_compressed_buffer* cb = fz_malloc_struct(ctx, fz_compressed_buffer);
        cb->params.type = FZ_IMAGE_FLATE;
        // Predictor 1 is no prediction: the inflated bytes are the samples themselves, so the row
        // layout fields are not needed.
        cb->params.u.flate.predictor = 1;
        // The buffer is shared, not copied. The image's record needs a reference of its own,
        // because dropping the record drops the buffer too.
        cb->buffer = fz_keep_buffer(ctx, data);
        return fz_new_image_from_compressed_buffer(ctx, width, height, 8, cs, 96, 96, 0, 0, nullptr, nullptr, cb,
                                                   nullptr);
    });
}

namespace {

// The interface's numbers of compressions, mapped onto the library's enumeration by name: the
// library renumbered it since the interface was defined.
int LibraryCompression(int type)
{
    switch (type) {
    case 1: return FZ_IMAGE_JPEG;
    case 2: return FZ_IMAGE_JPX;
    case 3: return FZ_IMAGE_FAX;
    case 4: return FZ_IMAGE_JBIG2;
    case 5: return FZ_IMAGE_RAW;
    case 6: return FZ_IMAGE_RLD;
    case 7: return FZ_IMAGE_FLATE;
    case 8: return FZ_IMAGE_LZW;
    case 9: return FZ_IMAGE_PNG;
    case 10: return FZ_IMAGE_TIFF;
    case 11: return FZ_IMAGE_JXR;
    // Unknown serves as the refusal value that IsKnownCompression tests, so 0, the default type of
    // CompressedData, is refused as well.
    default: return FZ_IMAGE_UNKNOWN;
    }
}

void FillCompressionParams(fz_compression_params& params, const FzRaster::CompressedData& c)
{
    // The parameter blocks share one union, so it is cleared first and then only the block of the
    // mapped type is written; writing a second block would overwrite the first.
    std::memset(&params, 0, sizeof params);
    params.type = LibraryCompression(c.type);
    switch (params.type) {
    case FZ_IMAGE_JPEG: params.u.jpeg.color_transform = c.colorTransform; break;
    case FZ_IMAGE_JPX: params.u.jpx.smask_in_data = c.smaskInData; break;
    // The positions in the `fax`, `flate` and `lzw` arrays are a contract with the caller:
    // reordering the reads here silently changes the meaning of the values passed in.
    case FZ_IMAGE_FAX:
        params.u.fax.columns = c.fax[0];
        params.u.fax.rows = c.fax[1];
        params.u.fax.k = c.fax[2];
        params.u.fax.end_of_line = c.fax[3];
        params.u.fax.encoded_byte_align = c.fax[4];
        params.u.fax.end_of_block = c.fax[5];
        params.u.fax.black_is_1 = c.fax[6];
        params.u.fax.damaged_rows_before_error = c.fax[7];
        break;
    case FZ_IMAGE_FLATE:
        params.u.flate.columns = c.flate[0];
        params.u.flate.colors = c.flate[1];
        params.u.flate.predictor = c.flate[2];
        params.u.flate.bpc = c.flate[3];
        break;
    case FZ_IMAGE_LZW:
        params.u.lzw.columns = c.lzw[0];
        params.u.lzw.colors = c.lzw[1];
        params.u.lzw.predictor = c.lzw[2];
        params.u.lzw.bpc = c.lzw[3];
        params.u.lzw.early_change = c.lzw[4];
        break;
    case FZ_IMAGE_JBIG2:
        // Data as a PDF stream holds it, without globals.
        params.u.jbig2.embedded = 1;
        break;
    default: break;
    }
}

} // namespace

bool FzRaster::IsKnownCompression(int type)
{
    return LibraryCompression(type) != FZ_IMAGE_UNKNOWN;
}

fz_image* FzRaster::NewImageFromData(FzLibDoc document, const CompressedData& compression, const void* data,
                                       size_t length, int width, int height, int bitsPerComponent, int colorSpace,
                                       int xResolution, int yResolution, bool interpolate, bool imageMask,
                                       const float* decode, const int* colorKey, fz_image* mask)
{
    if (!document.IsValid() || !data || length == 0 || width <= 0 || height <= 0 ||
        !IsKnownCompression(compression.type))
        return nullptr;
    // A masked image cannot serve as a mask: the library forbids it.
    if (mask && mask->mask)
        return nullptr;
    fz_context* ctx = document.ctx;
    fz_colorspace* cs = nullptr;
    // An image mask keeps this count of 1 and a null colour space, so at most one pair is read
    // from each of its arrays.
    int components = 1;
    if (!imageMask) {
        cs = colorSpace == 1 ? fz_device_gray(ctx) : colorSpace == 4 ? fz_device_cmyk(ctx) : fz_device_rgb(ctx);
        components = colorSpace == 1 ? 1 : colorSpace == 4 ? 4 : 3;
    }
    // Only as many values as the colour space has components are read from the caller.
    float decodeCopy[FZ_MAX_COLORS * 2] = {};
    int keyCopy[FZ_MAX_COLORS * 2] = {};
    if (decode)
        std::memcpy(decodeCopy, decode, sizeof(float) * 2 * static_cast<size_t>(components));
    if (colorKey)
        std::memcpy(keyCopy, colorKey, sizeof(int) * 2 * static_cast<size_t>(components));
    fz_var(cs);
    fz_compressed_buffer* cb = nullptr;
    // `cb` changes inside the try, and a library error returns by longjmp; without fz_var the
    // catch block could see an old value.
    fz_var(cb);
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx)
    {
        cb = fz_malloc_struct(ctx, fz_compressed_buffer);
        FillCompressionParams(cb->params, compression);
        cb->buffer = fz_new_buffer_from_copied_data(ctx, static_cast<const unsigned char*>(data), length);
        // Clearing `cb` before the call prevents a double free: if the constructor raises, it has
        // released the record already and the catch block drops null, which does nothing. An error
        // in an earlier step leaves `cb` set, and the catch block frees it.
        fz_compressed_buffer* owned = cb;
        // Takes the record over, also when it fails.
        cb = nullptr;
        image = fz_new_image_from_compressed_buffer(ctx, width, height, bitsPerComponent, cs, xResolution,
                                                    yResolution, interpolate ? 1 : 0, imageMask ? 1 : 0,
                                                    decode ? decodeCopy : nullptr, colorKey ? keyCopy : nullptr,
                                                    owned, mask);
    }
    fz_catch(ctx)
    {
        fz_drop_compressed_buffer(ctx, cb);
        image = nullptr;
    }
    return image;
}

void FzRaster::SetMaskImage(FzLibDoc document, fz_image* image, fz_image* mask)
{
    if (!document.ctx || !image) {
        DropImage(document, mask);
        return;
    }
    if (image->mask == mask)
        return;
    // The image owns one reference to its mask, so the old one is released before the pointer is
    // replaced.
    fz_drop_image(document.ctx, image->mask);
    image->mask = mask;
}

PdfBitmap* FzRaster::PixmapToBitmap(FzLibDoc document, fz_pixmap* pixmap, fz_pixmap* mask)
{
    if (!document.IsValid() || !pixmap)
        return nullptr;
    fz_context* ctx = document.ctx;
    if (!fz_pixmap_colorspace(ctx, pixmap))
        return nullptr;
    // Keep alpha when the source has it: its colours are premultiplied and must be undone.
    fz_pixmap* rgb = FzGuarded<fz_pixmap*>(ctx, nullptr, [&] {
        return fz_convert_pixmap(ctx, pixmap, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
    });
    if (!rgb)
        return nullptr;

    const int w = fz_pixmap_width(ctx, rgb);
    const int h = fz_pixmap_height(ctx, rgb);
    const int n = fz_pixmap_components(ctx, rgb);
    const bool ownAlpha = fz_pixmap_alpha(ctx, rgb) != 0;
    // A mask of another size is ignored rather than scaled; the result then falls back to the
    // pixmap's own alpha, if it has one.
    const bool useMask = mask && fz_pixmap_width(ctx, mask) == w && fz_pixmap_height(ctx, mask) == h;
    auto* bitmap = new PdfBitmap();
    if (n < 3 || !bitmap->Allocate(w, h, (useMask || ownAlpha) ? 5 : 4)) {
        // No reference has been taken yet, so the bitmap is deleted directly; the converted pixmap
        // must be dropped on this path too.
        delete bitmap;
        fz_drop_pixmap(ctx, rgb);
        return nullptr;
    }
    bitmap->AddRef();

    const unsigned char* samples = fz_pixmap_samples(ctx, rgb);
    const ptrdiff_t stride = fz_pixmap_stride(ctx, rgb);
    const unsigned char* maskSamples = useMask ? fz_pixmap_samples(ctx, mask) : nullptr;
    const ptrdiff_t maskStride = useMask ? fz_pixmap_stride(ctx, mask) : 0;
    const int maskN = useMask ? fz_pixmap_components(ctx, mask) : 0;
    for (int y = 0; y < h; ++y) {
        // Rows are found by stride, as they may be longer than width times components.
        const unsigned char* src = samples + y * stride;
        unsigned char* dst = bitmap->GetRow(y);
        const unsigned char* maskRow = useMask ? maskSamples + y * maskStride : nullptr;
        for (int x = 0; x < w; ++x, src += n, dst += 4) {
            // Alpha is the last component of a pixel. It undoes the premultiplication even when a
            // separate mask supplies the output alpha.
            const unsigned a = ownAlpha ? src[n - 1] : 255u;
            for (int c = 0; c < 3; ++c) {
                unsigned v = src[c];
                if (a != 255u)
                    v = a ? (v * 255u + a / 2u) / a : 0u;
                dst[c] = static_cast<unsigned char>(v > 255u ? 255u : v);
            }
            // The first component of each mask pixel is taken. Without a mask or own alpha, this
            // byte is 255.
            dst[3] = useMask ? maskRow[static_cast<size_t>(x) * maskN] : static_cast<unsigned char>(a);
        }
    }
    fz_drop_pixmap(ctx, rgb);
    return bitmap;
}

} // namespace folvane
