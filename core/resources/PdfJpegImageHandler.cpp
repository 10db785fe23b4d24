/*
 * Reads JPEG files with libjpeg into RGBA bitmaps and writes bitmaps with TurboJPEG. A libjpeg
 * error jumps back into ReadJpeg(), so whatever has to be freed is kept in JpegReadState, where it
 * can still be reached after a jump. ReadInfo() and Decode() open the file, call ReadJpeg() and
 * then TearDown() whatever the outcome. TearDown() leaves the bitmap alone, as that is the result.
 */
#include "resources/PdfJpegImageHandler.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <turbojpeg.h>

#include "resources/PdfImageFile.h"
#include "resources/PdfImageLimits.h"

namespace folvane {

namespace {

// libjpeg's own error manager ends the process; ours jumps back to the caller.
struct JpegError {
    // Has to stay the first member: the callbacks get a pointer to it and cast that to JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool truncated;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// The library pads a file that ends early with gray and goes on; such an image is not whole.
void JpegNoteWarning(j_common_ptr cinfo, int level)
{
    // Negative levels are warnings and the others are trace messages. The flag is only noted here;
    // ReadJpeg() turns it into a failure at the end.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(cinfo->err)->truncated = true;
}

// An Adobe CMYK file stores 255 - ink; a plain one stores the ink.
inline unsigned char CmykToChannel(unsigned c, unsigned k, bool inverted)
{
    if (!inverted) {
        c = 255 - c;
        k = 255 - k;
    }
    // Both values are now 255 - ink, and their product is scaled back to 0-255 with rounding.
    // Plain ink c = 55, k = 127 becomes 200 and 128, and (25600 + 127) / 255 gives 100.
    return static_cast<unsigned char>((c * k + 127) / 255);
}

// Everything that lives across setjmp is plain data, so a jump skips no destructor.
struct JpegReadState {
    jpeg_decompress_struct cinfo;
    JpegError err;
    FILE* file = nullptr;
    PdfBitmap* bitmap = nullptr;
    unsigned char* row = nullptr;
};

void SetUp(JpegReadState& s)
{
    // cinfo points into the same structure from here on, so a JpegReadState must not be copied or
    // moved once set up.
    s.cinfo.err = jpeg_std_error(&s.err.mgr);
    s.err.mgr.error_exit = JpegErrorExit;
    s.err.mgr.output_message = JpegQuiet;
    s.err.mgr.emit_message = JpegNoteWarning;
    s.err.truncated = false;
    jpeg_create_decompress(&s.cinfo);
    jpeg_stdio_src(&s.cinfo, s.file);
}

void TearDown(JpegReadState& s)
{
    jpeg_destroy_decompress(&s.cinfo);
    std::fclose(s.file);
    std::free(s.row);
    s.row = nullptr;
}

// Returns true with the header read; false when the file is not a readable JPEG.
bool ReadJpeg(JpegReadState& s, bool decode)
{
    // Errors raised by the library after this point come back here with a nonzero value. The plain
    // "return false" exits further down do not pass through this branch and leave s.bitmap to
    // Decode().
    if (setjmp(s.err.jump)) {
        if (s.bitmap) {
            delete s.bitmap;
            s.bitmap = nullptr;
        }
        return false;
    }
    SetUp(s);
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!decode)
        return true;
    // Stands before jpeg_start_decompress(), which allocates working memory according to the
    // image's size.
    if (!ImageSizeAllowed(s.cinfo.image_width, s.cinfo.image_height))
        return false;
    const bool cmyk = s.cinfo.out_color_space == JCS_CMYK;
    // CMYK is the one case converted by hand below; for the rest, gray included, the library is
    // asked to deliver RGBA. Both ways give 4 components per pixel, which the check after the
    // start confirms and the loop's steps of 4 need.
    if (!cmyk)
        s.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&s.cinfo);
    const uint64_t rowBytes = uint64_t{s.cinfo.output_width} * static_cast<uint64_t>(s.cinfo.output_components);
    if (rowBytes == 0 || s.cinfo.output_components != 4)
        return false;
    auto* bitmap = new (std::nothrow) PdfBitmap();
    s.bitmap = bitmap;
    if (!bitmap)
        return false;
    if (!bitmap->Allocate(static_cast<int32_t>(s.cinfo.output_width), static_cast<int32_t>(s.cinfo.output_height), 4))
        return false;
    s.row = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (!s.row)
        return false;
    const bool inverted = s.cinfo.saw_Adobe_marker != 0;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        // The row is looked up before reading, because jpeg_read_scanlines() advances
        // output_scanline.
        unsigned char* dst = bitmap->GetRow(static_cast<int32_t>(s.cinfo.output_scanline));
        JSAMPROW rows[1] = {s.row};
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1)
            return false;
        const unsigned char* src = s.row;
        for (JDIMENSION x = 0; x < s.cinfo.output_width; ++x, src += 4, dst += 4) {
            if (cmyk) {
                dst[0] = CmykToChannel(src[0], src[3], inverted);
                dst[1] = CmykToChannel(src[1], src[3], inverted);
                dst[2] = CmykToChannel(src[2], src[3], inverted);
                dst[3] = 255;
            } else {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    // Tested last, since the padding of a short file may begin at any row; a picture completed
    // with gray is rejected.
    return !s.err.truncated;
}

} // namespace

bool PdfJpegImageHandler::ReadInfo(const char* path, PdfImageInfo& info)
{
    JpegReadState s;
    s.file = OpenImageFile(path, "rb");
    if (!s.file)
        return false;
    const bool ok = ReadJpeg(s, false);
    // Copied out before TearDown() destroys the decompressor they are stored in.
    const int width = static_cast<int>(s.cinfo.image_width);
    const int height = static_cast<int>(s.cinfo.image_height);
    const int components = s.cinfo.num_components;
    TearDown(s);
    if (!ok || width <= 0 || height <= 0 || components <= 0)
        return false;
    info = PdfImageInfo{kImageFileJpeg, width, height, components};
    return true;
}

PdfBitmap* PdfJpegImageHandler::Decode(const char* path)
{
    JpegReadState s;
    s.file = OpenImageFile(path, "rb");
    if (!s.file)
        return nullptr;
    const bool ok = ReadJpeg(s, true);
    PdfBitmap* bitmap = s.bitmap;
    TearDown(s);
    if (!ok) {
        // Frees a bitmap left by an early exit. After a library error the pointer is already null
        // and the delete does nothing.
        delete bitmap;
        return nullptr;
    }
    bitmap->AddRef();
    return bitmap;
}

bool PdfJpegImageHandler::Encode(PdfBitmapRef& bitmap, const char* path)
{
    if (!bitmap || !path)
        return false;
    // Gray with alpha has no case in the switch below, so it is converted first and the holder
    // then refers to the new bitmap.
    if (bitmap->GetFormat() == 3) {
        PdfBitmap* rgb = bitmap->ConvertGrayToRgb(4);
        if (!rgb)
            return false;
        bitmap = PdfBitmapRef(rgb);
    }
    const PdfBitmap& b = *bitmap.Get();
    int pixelFormat = 0;
    // Colour is stored at full resolution. The alpha byte of the four-byte formats is not stored,
    // as JPEG has no channel for it.
    int subsampling = TJSAMP_444;
    switch (b.GetFormat()) {
    case 2: pixelFormat = TJPF_GRAY; subsampling = TJSAMP_GRAY; break;
    case 4:
    case 5: pixelFormat = TJPF_RGBA; break;
    case 6:
    case 7: pixelFormat = TJPF_BGRA; break;
    default: return false;
    }
    // The compressor takes the pitch as an int, so a larger stride would not survive the cast.
    if (!b.HasValidLayout() || b.GetStride() > 0x7fffffffu)
        return false;
    tjhandle compressor = tjInitCompress();
    if (!compressor)
        return false;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // The pitch is the bitmap's stride: its rows may be padded.
    const int rc = tjCompress2(compressor, b.GetData(), b.GetWidth(), static_cast<int>(b.GetStride()), b.GetHeight(),
                               pixelFormat, &out, &outSize, subsampling, 100, TJFLAG_FASTDCT);
    bool ok = rc == 0 && out && outSize > 0;
    if (ok)
        ok = WriteImageFile(path, out, outSize);
    // The compressor allocated this buffer because out was null on entry; it is freed whether or
    // not the file was written.
    tjFree(out);
    tjDestroy(compressor);
    return ok;
}

} // namespace folvane
