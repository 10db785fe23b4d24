/*
 * Tells an image file's type from its first bytes and passes the work to a handler made for that
 * one call; a type without a handler makes the call fail. Reading goes by the signature found in
 * the file, while saving goes by the type code the caller gives. Separately, EstimateBitmapColor()
 * copies a 32-bit bitmap into a Leptonica image, has it segmented and reports one colour of the
 * resulting map. Leptonica is loaded on the first estimate that gets past the format checks.
 */
#include "resources/PdfImageService.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include <leptonica/allheaders.h>

#include "resources/PdfBmpImageHandler.h"
#include "resources/PdfImageFile.h"
#include "resources/PdfJp2ImageHandler.h"
#include "resources/PdfJpegImageHandler.h"
#include "resources/PdfPngImageHandler.h"

namespace folvane {

int DetectImageFileType(const unsigned char* head, size_t size)
{
    // The zero-filled copy lets each test below read up to 12 bytes without looking at size again.
    // A file of just the three bytes "II*" thus counts as TIFF, since its missing fourth byte
    // reads as zero.
    unsigned char b[16] = {};
    if (head)
        std::memcpy(b, head, size < sizeof(b) ? size : sizeof(b));
    static const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
    static const unsigned char kJp2[] = {0x00, 0x00, 0x00, 0x0c, 0x6a, 0x50, 0x20, 0x20, 0x0d, 0x0a, 0x87, 0x0a};
    if (std::memcmp(b, kPng, sizeof(kPng)) == 0)
        return kImageFilePng;
    if (b[0] == 0xff && b[1] == 0xd8)
        return kImageFileJpeg;
    if (std::memcmp(b, "GIF8", 4) == 0 && (b[4] == '7' || b[4] == '9') && b[5] == 'a')
        return kImageFileGif;
    if (b[0] == 'B' && b[1] == 'M')
        return kImageFileBmp;
    // Both byte orders of TIFF. The signatures contain a zero byte, so they are compared by length
    // and not as strings.
    if (std::memcmp(b, "MM\0*", 4) == 0 || std::memcmp(b, "II*\0", 4) == 0)
        return kImageFileTiff;
    if (b[0] == 'I' && b[1] == 'I' && b[2] == 0xbc && (b[3] == 0x01 || b[3] == 0x00))
        return kImageFileJpegXr;
    if (std::memcmp(b, kJp2, sizeof(kJp2)) == 0)
        return kImageFileJp2;
    // RIFF is a general container: bytes 4-7 hold its length and are skipped, and the form name at
    // byte 8 decides.
    if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return kImageFileWebp;
    return kImageFileUnknown;
}

int DetectImageFileType(const char* path)
{
    FILE* file = OpenImageFile(path, "rb");
    if (!file)
        return kImageFileUnknown;
    unsigned char head[16] = {};
    // A file shorter than 16 bytes is no error; the count tells the overload above how much to
    // use.
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return DetectImageFileType(head, got);
}

PdfImageService& PdfImageService::Instance()
{
    static PdfImageService service;
    return service;
}

int PdfImageService::GetFileType(const char* path) const
{
    return DetectImageFileType(path);
}

std::unique_ptr<PdfImageService::ImageHandler> PdfImageService::CreateHandler(int type) const
{
    // GIF, TIFF, JPEG XR and WebP are recognised by the detection but have no handler, so they end
    // in the default like unknown files.
    switch (type) {
    case kImageFileBmp: return std::make_unique<PdfBmpImageHandler>();
    case kImageFileJpeg: return std::make_unique<PdfJpegImageHandler>();
    case kImageFileJp2: return std::make_unique<PdfJp2ImageHandler>();
    case kImageFilePng: return std::make_unique<PdfPngImageHandler>();
    default: return nullptr;
    }
}

bool PdfImageService::ReadImageInfo(const char* path, PdfImageInfo& info) const
{
    std::unique_ptr<ImageHandler> handler = CreateHandler(GetFileType(path));
    return handler && handler->ReadInfo(path, info);
}

PdfBitmap* PdfImageService::LoadBitmapFromFile(const char* path) const
{
    std::unique_ptr<ImageHandler> handler = CreateHandler(GetFileType(path));
    return handler ? handler->Decode(path) : nullptr;
}

bool PdfImageService::SaveBitmapToFile(PdfBitmap* bitmap, const char* path, int type) const
{
    if (!bitmap || !path)
        return false;
    std::unique_ptr<ImageHandler> handler = CreateHandler(type);
    if (!handler)
        return false;
    // A second reference: a conversion the handler makes replaces this one, not the caller's.
    PdfBitmapRef held(bitmap);
    return handler->Encode(held, path);
}

namespace {

// Leptonica is opened at the first colour estimate, not with the engine: a document that is
// only viewed does not load it and the image libraries it brings. The calls are taken by name.
struct Leptonica {
    decltype(&::pixCreate) create;
    decltype(&::pixGetData) data;
    decltype(&::pixGetWpl) wpl;
    decltype(&::pixColorSegment) colorSegment;
    decltype(&::pixDestroy) destroy;
    decltype(&::pixGetColormap) colormap;
    decltype(&::pixcmapGetCount) mapCount;
    decltype(&::pixcmapGetColor) mapColor;
};

template <typename Fn>
bool Take(void* lib, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(::dlsym(lib, name));
    return fn != nullptr;
}

// Null when the library or one of its calls is not there: no colour is then estimated.
const Leptonica* GetLeptonica()
{
    // Initialised once, by the first caller, also when several threads arrive together. A failure
    // is kept as well: later calls return null without trying to load again.
    static const Leptonica* const loaded = []() -> const Leptonica* {
        void* lib = ::dlopen(FOLVANE_LEPT_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static Leptonica l;
        // The chain stops at the first missing call, which may leave the table partly filled; such
        // a table is never handed out.
        const bool all = Take(lib, "pixCreate", l.create) && Take(lib, "pixGetData", l.data) &&
                         Take(lib, "pixGetWpl", l.wpl) && Take(lib, "pixColorSegment", l.colorSegment) &&
                         Take(lib, "pixDestroy", l.destroy) && Take(lib, "pixGetColormap", l.colormap) &&
                         Take(lib, "pixcmapGetCount", l.mapCount) && Take(lib, "pixcmapGetColor", l.mapColor);
        // The library stays open for the process: its calls are kept.
        return all ? &l : nullptr;
    }();
    return loaded;
}

} // namespace

bool EstimateBitmapColor(const PdfBitmap& bitmap, float* out)
{
    const uint32_t format = bitmap.GetFormat();
    // Formats 4 to 7 have four bytes per pixel, which the fixed step of 4 in the copy loop depends
    // on.
    if (format < 4 || format > 7 || !bitmap.HasValidLayout())
        return false;
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    const Leptonica* lept = GetLeptonica();
    if (!lept)
        return false;
    PIX* pix = lept->create(w, h, 32);
    if (!pix)
        return false;
    // Leptonica's word holds red in its top byte, then green and blue. BGR bitmaps are read
    // in their own order so that they report their true colour too.
    const int redByte = format >= 6 ? 2 : 0;
    // Format 6 gives redByte 2 and blueByte 0, so the bytes 10, 20, 30, 40 become the word
    // 0x1e140a28: red 30, green 20, blue 10, and the fourth byte 40 at the bottom.
    const int blueByte = 2 - redByte;
    l_uint32* words = lept->data(pix);
    // Counted in 32-bit words, not bytes, so it can be added to the word pointer directly.
    const int32_t wpl = lept->wpl(pix);
    for (int32_t y = 0; y < h; ++y) {
        const unsigned char* src = bitmap.GetRow(y);
        l_uint32* dst = words + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        for (int32_t x = 0; x < w; ++x, src += 4)
            dst[x] = (l_uint32{src[redByte]} << 24) | (l_uint32{src[1]} << 16) | (l_uint32{src[blueByte]} << 8) |
                     src[3];
    }
    PIX* segmented = lept->colorSegment(pix, 16, 8, 6, 4, 0);
    // The segmented image is a separate one, so the source can go before the result is tested and
    // no return path leaks it.
    lept->destroy(&pix);
    if (!segmented)
        return false;
    bool found = false;
    l_int32 r = 0, g = 0, b = 0;
    if (PIXCMAP* map = lept->colormap(segmented)) {
        // The count is tested first because an empty map would make the index -1. The colour call
        // returns 0 on success.
        const l_int32 count = lept->mapCount(map);
        // The last entry of the map is the colour reported.
        found = count > 0 && lept->mapColor(map, count - 1, &r, &g, &b) == 0;
    }
    lept->destroy(&segmented);
    if (!found)
        return false;
    if (out) {
        // Scales 0-255 to 0-1: 51 becomes 0.2. The array is written only on success.
        out[0] = static_cast<float>(r) / 255.0f;
        out[1] = static_cast<float>(g) / 255.0f;
        out[2] = static_cast<float>(b) / 255.0f;
    }
    return true;
}

} // namespace folvane
