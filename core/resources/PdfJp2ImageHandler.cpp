/*
 * Reads size and component count from a JPEG 2000 header through OpenJPEG, without decoding
 * pixels; Decode() and Encode() refuse. The file is opened twice: once to look at its first two
 * bytes, which choose the codec, and once as the library's own stream.
 */
#include "resources/PdfJp2ImageHandler.h"

#include <cstdio>

#include <openjpeg.h>

#include "resources/PdfImageFile.h"

namespace folvane {

namespace {

void OpjQuiet(const char*, void*) {}

} // namespace

bool PdfJp2ImageHandler::ReadInfo(const char* path, PdfImageInfo& info)
{
    FILE* file = OpenImageFile(path, "rb");
    if (!file)
        return false;
    unsigned char head[2] = {0, 0};
    const size_t got = std::fread(head, 1, 2, file);
    std::fclose(file);
    if (got != 2)
        return false;
    opj_stream_t* stream = opj_stream_create_default_file_stream(path, OPJ_TRUE);
    if (!stream)
        return false;
    // A bare codestream starts with its SOC marker; everything else is read as a JP2 file.
    const bool raw = head[0] == 0xff && head[1] == 0x4f;
    opj_codec_t* codec = opj_create_decompress(raw ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_image_t* image = nullptr;
    bool ok = codec != nullptr;
    if (ok) {
        // Replaces the library's message output with a callback that does nothing; failure shows
        // only in the return values.
        opj_set_info_handler(codec, OpjQuiet, nullptr);
        opj_set_warning_handler(codec, OpjQuiet, nullptr);
        opj_set_error_handler(codec, OpjQuiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image;
    }
    PdfImageInfo read;
    if (ok) {
        read.type = kImageFileJp2;
        // The image area may start away from the grid's origin: x0 = 16 and x1 = 116 give a width
        // of 100. The differences are unsigned and would wrap if x1 were below x0, so the test
        // after them decides whether they count.
        read.width = static_cast<int>(image->x1 - image->x0);
        read.height = static_cast<int>(image->y1 - image->y0);
        read.components = static_cast<int>(image->numcomps);
        ok = image->x1 > image->x0 && image->y1 > image->y0 && image->x1 - image->x0 <= 0x7fffffffu &&
             image->y1 - image->y0 <= 0x7fffffffu && read.components > 0;
    }
    if (image)
        opj_image_destroy(image);
    if (codec)
        opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    // The caller's structure is written only after all checks have passed.
    if (ok)
        info = read;
    return ok;
}

PdfBitmap* PdfJp2ImageHandler::Decode(const char*)
{
    return nullptr;
}

bool PdfJp2ImageHandler::Encode(PdfBitmapRef&, const char*)
{
    return false;
}

} // namespace folvane
