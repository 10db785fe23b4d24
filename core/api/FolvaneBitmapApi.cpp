/*
 * Hands reference-counted bitmaps to callers as opaque handles. A handle is the bitmap's own
 * pointer reinterpreted, so no table has to be kept in step with it. Creation from a size and from
 * the caller's pixels share one helper, and a PdfBitmapRef holds each new object until Detach
 * passes its reference to the caller. The accessors answer 0 or null for a null handle before they
 * touch the bitmap. Creation, conversion and saving run under FolvaneGuarded with their failure
 * value as the fallback.
 */
#include "FolvaneBitmapApi.h"

#include <new>

#include "FolvaneBitmapFormat.h"
#include "FolvaneGuard.h"
#include "resources/PdfImageService.h"
#include "types/PdfBitmap.h"
#include "types/PdfBitmapRef.h"

namespace {

folvane::PdfBitmap* BitmapOf(folvane_bitmap bitmap)
{
    return reinterpret_cast<folvane::PdfBitmap*>(bitmap);
}

// `referenced` carries the one reference that goes to the caller with the handle.
folvane_bitmap HandleOf(folvane::PdfBitmap* referenced)
{
    return reinterpret_cast<folvane_bitmap>(referenced);
}

// Null data selects Allocate and ignores the stride; any other data goes to Attach. The stride
// must be positive before its cast to unsigned: -4 would otherwise arrive as 4294967292.
folvane_bitmap NewBitmap(int32_t width, int32_t height, FOLVANE_BITMAP_FORMAT format, void* data, int32_t stride)
{
    const uint32_t internal = folvane::BitmapFormatFromApi(format);
    if (internal == 0 || (data && stride <= 0))
        return nullptr;
    return folvane::FolvaneGuarded<folvane_bitmap>(nullptr, [&]() -> folvane_bitmap {
        // Owns the bitmap while its storage is set up, so a failed Attach or Allocate releases it
        // on return. Only success detaches it.
        folvane::PdfBitmapRef bitmap(new folvane::PdfBitmap());
        const bool ok = data ? bitmap->Attach(width, height, internal, static_cast<unsigned char*>(data),
                                              static_cast<uint32_t>(stride))
                             : bitmap->Allocate(width, height, internal);
        return ok ? HandleOf(bitmap.Detach()) : nullptr;
    });
}

} // namespace

folvane_bitmap FOLVANE_CreateBitmap(int32_t width, int32_t height, FOLVANE_BITMAP_FORMAT format)
{
    return NewBitmap(width, height, format, nullptr, 0);
}

folvane_bitmap FOLVANE_CreateBitmapFromData(int32_t width, int32_t height, FOLVANE_BITMAP_FORMAT format, void* data,
                                            int32_t stride)
{
    return NewBitmap(width, height, format, data, stride);
}

folvane_bitmap FOLVANE_CreateBitmapFromFile(const char* path)
{
    if (!path)
        return nullptr;
    return folvane::FolvaneGuarded<folvane_bitmap>(nullptr, [&] {
        return HandleOf(folvane::PdfImageService::Instance().LoadBitmapFromFile(path));
    });
}

int32_t FOLVANE_GetBitmapFormat(folvane_bitmap bitmap)
{
    return bitmap ? folvane::BitmapFormatToApi(BitmapOf(bitmap)->GetFormat()) : 0;
}

int32_t FOLVANE_GetBitmapWidth(folvane_bitmap bitmap)
{
    return bitmap ? BitmapOf(bitmap)->GetWidth() : 0;
}

int32_t FOLVANE_GetBitmapHeight(folvane_bitmap bitmap)
{
    return bitmap ? BitmapOf(bitmap)->GetHeight() : 0;
}

int32_t FOLVANE_GetBitmapStride(folvane_bitmap bitmap)
{
    return bitmap ? static_cast<int32_t>(BitmapOf(bitmap)->GetStride()) : 0;
}

void* FOLVANE_GetBitmapData(folvane_bitmap bitmap)
{
    return bitmap ? BitmapOf(bitmap)->GetData() : nullptr;
}

int32_t FOLVANE_GetBitmapDataSize(folvane_bitmap bitmap)
{
    return bitmap ? static_cast<int32_t>(BitmapOf(bitmap)->GetDataSize()) : 0;
}

int32_t FOLVANE_InvertBitmapRGB(folvane_bitmap bitmap)
{
    return bitmap && BitmapOf(bitmap)->InvertRgb() ? 1 : 0;
}

folvane_bitmap FOLVANE_ConvertBitmapFromGrayToRgb(folvane_bitmap bitmap, FOLVANE_BITMAP_FORMAT format)
{
    const uint32_t target = folvane::BitmapFormatFromApi(format);
    // Refuses both an unknown format, which maps to 0, and the interface's 1, which maps to
    // internal 3. The interface's 2 maps to 4 and is the lowest accepted.
    if (!bitmap || target < 4)
        return nullptr;
    return folvane::FolvaneGuarded<folvane_bitmap>(nullptr, [&] {
        return HandleOf(folvane::PdfBitmapRef(BitmapOf(bitmap)->ConvertGrayToRgb(target)).Detach());
    });
}

int32_t FOLVANE_SaveBitmapToFile(folvane_bitmap bitmap, const char* path, int32_t fileType)
{
    if (!bitmap || !path)
        return 2;
    return folvane::FolvaneGuarded<int32_t>(1, [&] {
        // Held for the call, so that a handler's conversion can never free the caller's bitmap.
        folvane::PdfBitmapRef held(BitmapOf(bitmap));
        const int type = fileType == 1 ? folvane::kImageFilePng : folvane::kImageFileJpeg;
        return folvane::PdfImageService::Instance().SaveBitmapToFile(held.Get(), path, type) ? 0 : 1;
    });
}

void FOLVANE_DestroyBitmap(folvane_bitmap bitmap)
{
    if (bitmap)
        BitmapOf(bitmap)->Release();
}
