/*
 * Reads, places and edits the images of a page, and keeps standalone image handles that can be
 * placed later. Callers name an image by a per-page id and use device coordinates; the helpers
 * load the page, look up the id and convert to the page's rotated space before the page object
 * does the work. Simple edits run through EditImage, lookups of one value through ReadRecord, and
 * bitmaps and files end in PlaceImage or ReplacePixels. An image handle keeps the document it was
 * made for, and its image is looked up with the document given in the call.
 */
#include "FolvaneImageApi.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "FolvaneImageFile.h"
#include "FolvaneVyImage.h"
#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "fz/FzRaster.h"
#include "page/PdfImageEditor.h"
#include "page/PdfOcrRequest.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "resources/PdfImage.h"
#include "resources/PdfImageInfo.h"
#include "resources/PdfImageLimits.h"
#include "resources/PdfImageService.h"
#include "types/PdfBitmap.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;

// Callers fill this record themselves, so a changed member or padding has to stop the build
// instead of shifting the fields they pass.
static_assert(sizeof(FOLVANE_IMAGE_COMPRESSION_s) == 80, "the compression record is 80 bytes");
// These come as an array: lines[i] is read at byte 24 * i, so another size would misread the
// records after the first.
static_assert(sizeof(FOLVANE_OCR_TEXT_s) == 24, "the recognised-line record is 24 bytes");

using folvane::FolvaneGuarded;
using folvane::PdfBitmap;
using folvane::PdfDocument;
using folvane::PdfImage;
using folvane::PdfPage;
using folvane::PdfPageImage;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Results of the four functions that add or replace from a bitmap or a file. Here 0 means success,
// while the edits through EditImage return 1 for success and 0 for failure.
constexpr int32_t kOk = 0;
constexpr int32_t kBadArgument = 2;
constexpr int32_t kUnsupportedFile = 4;
constexpr int32_t kFailed = 5;
constexpr int32_t kNoPage = 103;

bool HasPage(const PdfDocument& document, int32_t index)
{
    return index >= 0 && index < document.GetPageCount();
}

// Null for an index that names no page and for a page whose content the engine refused.
PdfPage* PageOf(folvane_document doc, int32_t index)
{
    PdfDocument* document = DocOf(doc);
    return document && HasPage(*document, index) ? document->LoadPage(index) : nullptr;
}

// Ids come through an unsigned pointer; one beyond the int32 range names no image.
int32_t IdOf(const uint32_t* id)
{
    // 2147483647 passes unchanged and 2147483648 becomes 0. Callers must therefore test for an id
    // above 0 before they use the result.
    return *id <= static_cast<uint32_t>(INT32_MAX) ? static_cast<int32_t>(*id) : 0;
}

PdfPageImage::Data RecordOf(folvane_document doc, int32_t index, const uint32_t* id)
{
    PdfPage* page = id ? PageOf(doc, index) : nullptr;
    const int32_t wanted = id ? IdOf(id) : 0;
    // A null id, an unusable page and an id out of range all end in a default record, so callers
    // recognise a hit by a record id above 0.
    return page && wanted > 0 ? page->GetImageById(wanted) : PdfPageImage::Data();
}

// 1 when the page holds an image with the id, after `fill` has read its record; else 0.
template <class Fill>
int32_t ReadRecord(folvane_document doc, int32_t page, const uint32_t* id, Fill fill)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // A local copy that ends with the call: `fill` has to copy values out and must not keep a
        // reference to it.
        const PdfPageImage::Data record = RecordOf(doc, page, id);
        if (record.id <= 0)
            return 0;
        fill(record);
        return 1;
    });
}

// A size worked out in floating point as an int32 by truncation; false when it is not finite
// or leaves the int32 range, which no image can have.
bool TruncatedSize(double value, int32_t& out)
{
    // The range is tested before the cast because converting an out-of-range double to int32 is
    // undefined. The bounds are exclusive and allow for truncation: 2147483647.9 passes and
    // becomes 2147483647, while 2147483648.0 is refused.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool Finite(const PdfRect& r)
{
    // All four edges are tested one by one, since a NaN makes ordinary comparisons false and could
    // slip through a range test.
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

PdfImage ImageOfBitmap(PdfDocument& document, folvane_bitmap bitmap)
{
    // With a null bitmap this default image is returned as it is, and the IsValid test in
    // PlaceImage or ReplacePixels decides what happens.
    PdfImage image;
    if (bitmap)
        image.LoadBitmap(document.GetLibraryDocument(), *reinterpret_cast<PdfBitmap*>(bitmap));
    return image;
}

int32_t PlaceImage(PdfPage& page, const PdfImage& image, const FOLVANE_DEVICE_RECT_F_s& rect, int32_t* idOut)
{
    // An image that could not be built from the bitmap or file stops here, before the page is
    // changed.
    if (!image.IsValid())
        return kFailed;
    int32_t w = 0;
    int32_t h = 0;
    // The size is the difference of the device edges, cut to whole units: x0 = 10.5 and x1 =
    // 110.25 give 99.75 and so 99.
    if (!TruncatedSize(static_cast<double>(rect.x1) - rect.x0, w) ||
        !TruncatedSize(static_cast<double>(rect.y1) - rect.y0, h))
        return kFailed;
    // An empty, reversed or less than one unit wide rectangle takes the image's own pixel width,
    // and the height is decided separately. A 640 x 480 image in a rectangle 200 wide and 0.5 high
    // is placed at 200 x 480.
    if (w <= 0)
        w = image.GetWidth();
    if (h <= 0)
        h = image.GetHeight();
    const PdfRect r = page.DeviceToRotatedRect(folvane::ConvertRectFromApi(rect));
    // The size test above looked at the device rectangle only; the converted one supplies the
    // position and needs its own test.
    if (!Finite(r))
        return kFailed;
    // Only the corner (x0, y1) of the converted rectangle is used. The size stays the w by h
    // worked out from the device rectangle.
    const PdfPageImage::Data record = page.AddImage(image, w, h, PdfPoint{r.x0, r.y1});
    if (record.id <= 0)
        return kFailed;
    // Written after a success only; on failure the caller's variable keeps its old value.
    if (idOut)
        *idOut = record.id;
    page.SetModified(true);
    page.SetImageDirty(true);
    return kOk;
}

int32_t ReplacePixels(PdfPage& page, int32_t id, const PdfImage& image)
{
    // An invalid image or an id of 0 is refused before ReplaceImage is called, so the page is not
    // touched.
    if (!image.IsValid() || id <= 0 || !page.ReplaceImage(id, image))
        return kFailed;
    page.SetModified(true);
    // New pixels also set the image mark; an edit through EditImage sets the modified mark alone.
    page.SetImageDirty(true);
    return kOk;
}

int32_t FileType(const char* path)
{
    return folvane::FolvaneImageFile::FileType(path);
}

// A page edit by image id: 1 and the page marked dirty when it succeeded.
template <typename Edit>
int32_t EditImage(folvane_document doc, int32_t index, const uint32_t* id, Edit edit)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* page = PageOf(doc, index);
        const int32_t wanted = IdOf(id);
        // The edit stands last in the condition, so it gets a loaded page and an id above 0. When
        // it returns false the page is not marked.
        if (!page || wanted <= 0 || !edit(*page, wanted))
            return 0;
        page->SetModified(true);
        return 1;
    });
}

uint64_t XObjectIdOf(const FOLVANE_OBJECT_ID_s& id)
{
    // The generation goes into the upper 32 bits and the object number into the lower: object 12,
    // generation 1 gives 4294967308. The casts to uint32_t keep a negative number from spreading
    // its sign bits over the generation.
    return static_cast<uint32_t>(id.objNum) | (static_cast<uint64_t>(static_cast<uint32_t>(id.genNum)) << 32);
}

bool BitsPerComponentAllowed(int32_t bits, bool imageMask)
{
    // A mask has one bit per sample in PDF. Other images may use 1, 2, 4, 8 or 16, so 3 or 32 is
    // refused.
    if (imageMask)
        return bits == 1;
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

const PdfImage* HandleImage(folvane_document doc, folvane_vy_image image)
{
    // The lookup takes the document together with the handle; each caller treats null as a
    // failure.
    return folvane::VyImageForDocument(DocOf(doc), image);
}

} // namespace

int32_t FOLVANE_GetImageCount(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        // 0 stands both for a page without images and for a page that could not be loaded.
        return loaded ? static_cast<int32_t>(loaded->GetImageElements().size()) : 0;
    });
}

int32_t FOLVANE_GetImageIdByIndex(folvane_document doc, int32_t page, int32_t index, int32_t* id)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        const PdfPageImage::Data record = loaded ? loaded->GetImageByIndex(index) : PdfPageImage::Data();
        // The index is not compared with the count here; a record without an id above 0 means
        // there is no such image. A null id pointer makes the call a plain existence test.
        if (record.id <= 0)
            return 0;
        if (id)
            *id = record.id;
        return 1;
    });
}

int32_t FOLVANE_GetImageObjectId(folvane_document doc, int32_t page, const uint32_t* id, FOLVANE_OBJECT_ID_s* objectId)
{
    return ReadRecord(doc, page, id, [&](const PdfPageImage::Data& record) {
        // The number and generation written here have the form that FOLVANE_AddImageObject and
        // FOLVANE_DeleteImageObject accept.
        if (objectId)
            *objectId = FOLVANE_OBJECT_ID_s{record.xobjectNumber, record.xobjectGeneration};
    });
}

int32_t FOLVANE_GetImageIdAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point, int32_t* id)
{
    if (!doc || !point)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        if (!loaded)
            return 0;
        // The page does its hit test in rotated page space, so the device point has to be
        // converted first.
        const PdfPageImage::Data record = loaded->GetImageAtPos(loaded->DeviceToRotatedPoint(PdfPoint{point->x, point->y}));
        if (record.id <= 0)
            return 0;
        if (id)
            *id = record.id;
        return 1;
    });
}

int32_t FOLVANE_GetImageRect(folvane_document doc, int32_t page, const uint32_t* id, FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // Needed besides the record: the record's rectangle is in rotated page space, and only the
        // page can turn it back into device units.
        PdfPage* loaded = PageOf(doc, page);
        const PdfPageImage::Data record = RecordOf(doc, page, id);
        if (!loaded || record.id <= 0)
            return 0;
        if (rect)
            *rect = folvane::ConvertRectToApi(loaded->RotatedToDeviceRect(record.rect));
        return 1;
    });
}

int32_t FOLVANE_GetImageMatrix(folvane_document doc, int32_t page, const uint32_t* id, float matrix[6])
{
    return ReadRecord(doc, page, id, [&](const PdfPageImage::Data& record) {
        // Unlike the rectangle, the matrix goes out without a conversion to device units.
        if (matrix)
            folvane::ConvertMatrixToApi(record.pageMatrix, matrix);
    });
}

int32_t FOLVANE_GetImageOpacity(folvane_document doc, int32_t page, const uint32_t* id, float* opacity)
{
    return ReadRecord(doc, page, id, [&](const PdfPageImage::Data& record) {
        if (opacity)
            *opacity = record.opacity;
    });
}

int32_t FOLVANE_GetImagePixelSize(folvane_document doc, int32_t page, const uint32_t* id, int32_t size[2])
{
    return ReadRecord(doc, page, id, [&](const PdfPageImage::Data& record) {
        if (size) {
            // The image's own width and height in pixels, whatever size it has on the page.
            size[0] = record.image.GetWidth();
            size[1] = record.image.GetHeight();
        }
    });
}

folvane_bitmap FOLVANE_GetImageBitmap(folvane_document doc, int32_t page, const uint32_t* id)
{
    if (!doc || !id)
        return nullptr;
    return FolvaneGuarded<folvane_bitmap>(nullptr, [&]() -> folvane_bitmap {
        PdfPageImage::Data record = RecordOf(doc, page, id);
        if (record.id <= 0)
            return nullptr;
        // The handle is a cast PdfBitmap pointer, which ImageOfBitmap casts back, so the result
        // can be passed on to FOLVANE_AddImage or FOLVANE_ReplaceImage.
        return reinterpret_cast<folvane_bitmap>(record.image.ToBitmap());
    });
}

folvane_bitmap FOLVANE_GetImageRenderedBitmap(folvane_document, int32_t, const uint32_t*)
{
    return nullptr;
}

int32_t FOLVANE_AddImage(folvane_document doc, int32_t page, folvane_bitmap bitmap, const FOLVANE_DEVICE_RECT_F_s* rect,
                         int32_t* id)
{
    // A null bitmap is not refused here but left to the validity test in PlaceImage, whereas
    // FOLVANE_ReplaceImage answers 2 for it.
    if (!doc || !rect)
        return kBadArgument;
    return FolvaneGuarded<int32_t>(kFailed, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return kNoPage;
        PdfPage* loaded = document->LoadPage(page);
        // The index is known to be valid by now, so a page that will not load gives 5, and 103 is
        // kept for an index outside the document.
        if (!loaded)
            return kFailed;
        return PlaceImage(*loaded, ImageOfBitmap(*document, bitmap), *rect, id);
    });
}

int32_t FOLVANE_AddImageFromFile(folvane_document doc, int32_t page, const char* path,
                                 const FOLVANE_DEVICE_RECT_F_s* rect, int32_t* id)
{
    return FolvaneGuarded<int32_t>(kFailed, [&]() -> int32_t {
        // The file type is checked before the other arguments: an unknown file gives 4 even when
        // the document or the rectangle is null.
        const int type = FileType(path);
        if (type == folvane::kImageFileUnknown)
            return kUnsupportedFile;
        if (!doc || !rect)
            return kBadArgument;
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return kNoPage;
        PdfPage* loaded = document->LoadPage(page);
        if (!loaded)
            return kFailed;
        // The file is loaded last, so no image is built for a page that cannot take it.
        return PlaceImage(*loaded, folvane::FolvaneImageFile::Load(*document, path, type), *rect, id);
    });
}

int32_t FOLVANE_ReplaceImage(folvane_document doc, int32_t page, const uint32_t* id, folvane_bitmap bitmap)
{
    if (!doc || !id || !bitmap)
        return kBadArgument;
    return FolvaneGuarded<int32_t>(kFailed, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return kNoPage;
        PdfPage* loaded = document->LoadPage(page);
        if (!loaded)
            return kFailed;
        // An id above 2147483647 becomes 0 in IdOf and is then refused by ReplacePixels, so the
        // caller sees 5 and not 2.
        return ReplacePixels(*loaded, IdOf(id), ImageOfBitmap(*document, bitmap));
    });
}

int32_t FOLVANE_ReplaceImageFromFile(folvane_document doc, int32_t page, const uint32_t* id, const char* path)
{
    return FolvaneGuarded<int32_t>(kFailed, [&]() -> int32_t {
        // As in FOLVANE_AddImageFromFile, an unknown file type outranks null arguments and a bad
        // page.
        const int type = FileType(path);
        if (type == folvane::kImageFileUnknown)
            return kUnsupportedFile;
        if (!doc || !id)
            return kBadArgument;
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return kNoPage;
        PdfPage* loaded = document->LoadPage(page);
        if (!loaded)
            return kFailed;
        return ReplacePixels(*loaded, IdOf(id), folvane::FolvaneImageFile::Load(*document, path, type));
    });
}

int32_t FOLVANE_DeleteImage(folvane_document doc, int32_t page, const uint32_t* id)
{
    return EditImage(doc, page, id, [](PdfPage& p, int32_t i) { return p.DeleteImage(i) == 1; });
}

int32_t FOLVANE_RotateImage(folvane_document doc, int32_t page, const uint32_t* id, float angle)
{
    return EditImage(doc, page, id, [angle](PdfPage& p, int32_t i) { return p.RotateImage(i, angle); });
}

int32_t FOLVANE_FlipImage(folvane_document doc, int32_t page, const uint32_t* id, int32_t horizontal, int32_t vertical)
{
    // Only 1 turns a direction on; 2 or -1 counts as off. FOLVANE_SetImageTopBottom differs and
    // takes any nonzero value as true.
    return EditImage(doc, page, id, [=](PdfPage& p, int32_t i) { return p.FlipImage(i, horizontal == 1, vertical == 1); });
}

int32_t FOLVANE_SetImageRect(folvane_document doc, int32_t page, const uint32_t* id, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!rect)
        return 0;
    return EditImage(doc, page, id, [rect](PdfPage& p, int32_t i) {
        // Converted inside the edit because the loaded page is at hand only there. A result that
        // is not finite returns false before the image is changed.
        const PdfRect r = p.DeviceToRotatedRect(folvane::ConvertRectFromApi(*rect));
        return Finite(r) && p.SetImageRect(i, r);
    });
}

int32_t FOLVANE_SetImageOpacity(folvane_document doc, int32_t page, const uint32_t* id, float opacity)
{
    return EditImage(doc, page, id, [opacity](PdfPage& p, int32_t i) { return p.SetImageOpacity(i, opacity); });
}

int32_t FOLVANE_SetImageTopBottom(folvane_document doc, int32_t page, const uint32_t* id, int32_t top)
{
    return EditImage(doc, page, id, [top](PdfPage& p, int32_t i) { return p.SetImageTopBottom(i, top != 0); });
}

int32_t FOLVANE_UpdateImageZOrder(folvane_document doc, int32_t page, const uint32_t* id, int32_t step)
{
    return EditImage(doc, page, id, [step](PdfPage& p, int32_t i) { return p.UpdateImageZOrder(i, step); });
}

int32_t FOLVANE_AddImageObject(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* objectId,
                               const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!doc || !objectId || !rect)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // Works through the document instead of a loaded page: the page index is handed over as
        // given, and only a result of 1 counts as success.
        return DocOf(doc)->AddImageObject(page, XObjectIdOf(*objectId), folvane::ConvertRectFromApi(*rect)) == 1 ? 1 : 0;
    });
}

int32_t FOLVANE_DeleteImageObject(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* objectId,
                                  int32_t deleteObject)
{
    if (!doc || !objectId)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        return DocOf(doc)->DeleteImageObject(page, XObjectIdOf(*objectId), deleteObject == 1) == 1 ? 1 : 0;
    });
}

int32_t FOLVANE_AddImageObjectInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                      const FOLVANE_OBJECT_ID_s* objectId, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!doc || !range || !objectId || !rect)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        // The history and the edited mark come after this test, so a failed call leaves the
        // recorded undo steps in place.
        if (document->AddImageObjectInRange(folvane::ConvertPageRangeFromApi(*range), XObjectIdOf(*objectId),
                                            folvane::ConvertRectFromApi(*rect)) != 1)
            return 0;
        // Steps recorded before may name objects of pages that changed underneath them.
        if (folvane::PdfUndoRedoManager* history = document->GetUndoRedoManager())
            history->Clear();
        document->MarkEdited();
        return 1;
    });
}

folvane_vy_image FOLVANE_CreateVYImage(folvane_document doc, int32_t width, int32_t height, int32_t bitsPerComponent,
                                       int32_t colorSpace, int32_t xResolution, int32_t yResolution,
                                       int32_t interpolate, int32_t imageMask, const float* decode,
                                       const int32_t* colorKey, const void* data, int32_t capacity, int32_t length,
                                       const FOLVANE_IMAGE_COMPRESSION_s* compression, folvane_vy_image mask)
{
    // The capacity is only checked: the copy is as long as the data the caller says it has.
    if (!doc || !data || !compression || capacity <= 0 || length <= 0 || length > capacity)
        return nullptr;
    // The signs are tested before the casts: a width of -1 would turn into 18446744073709551615 as
    // uint64_t.
    if (width <= 0 || height <= 0 ||
        !folvane::ImageSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return nullptr;
    const bool isMask = imageMask == 1;
    if (!BitsPerComponentAllowed(bitsPerComponent, isMask) || !folvane::FzRaster::IsKnownCompression(compression->type))
        return nullptr;
    const PdfImage* maskImage = nullptr;
    if (mask) {
        // The mask is optional, but one that is given and cannot be used fails the whole call, so
        // the caller never gets an image that silently lacks its mask.
        maskImage = HandleImage(doc, mask);
        if (!maskImage)
            return nullptr;
    }
    return FolvaneGuarded<folvane_vy_image>(nullptr, [&]() -> folvane_vy_image {
        PdfDocument* document = DocOf(doc);
        folvane::FzRaster::CompressedData c;
        c.type = compression->type;
        c.colorTransform = compression->colorTransform;
        c.smaskInData = compression->smaskInData;
        // All three parameter groups are copied whatever the type is. The counts 8, 4 and 5 have
        // to stay in step with the array lengths on both sides.
        std::copy(compression->fax, compression->fax + 8, c.fax);
        std::copy(compression->flate, compression->flate + 4, c.flate);
        std::copy(compression->lzw, compression->lzw + 5, c.lzw);
        fz_image* image = folvane::FzRaster::NewImageFromData(
            document->GetLibraryDocument(), c, data, static_cast<size_t>(length), width, height, bitsPerComponent,
            colorSpace, xResolution, yResolution, interpolate == 1, isMask, decode, colorKey,
            maskImage ? maskImage->GetLibraryImage() : nullptr);
        if (!image)
            return nullptr;
        // The handle adopts the library's reference.
        std::unique_ptr<folvane_vy_image_s> handle(new folvane_vy_image_s);
        handle->document = document;
        // The false goes with taking over the reference. Wrappers built later from this handle
        // pass true, since the handle keeps its image and can be placed again.
        handle->image = PdfImage(document->GetLibraryDocument(), image, false, 0);
        return handle.release();
    });
}

void FOLVANE_DestroyVYImage(folvane_document doc, folvane_vy_image image)
{
    // The document is only tested for null and plays no part in the release; with a null one the
    // handle is not deleted.
    if (!doc || !image)
        return;
    delete image;
}

int32_t FOLVANE_AddImageVYImage(folvane_document doc, int32_t page, folvane_vy_image image,
                                const FOLVANE_POINT_s* position, int32_t* id, FOLVANE_OBJECT_ID_s* objectId, float scale)
{
    if (!doc || !image || !position)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfImage* source = HandleImage(doc, image);
        // Null for an unusable handle as well as for a missing page, so the one test below covers
        // both.
        PdfPage* loaded = source ? PageOf(doc, page) : nullptr;
        if (!loaded)
            return 0;
        const PdfPoint p = loaded->DeviceToRotatedPoint(PdfPoint{position->x, position->y});
        int32_t w = 0;
        int32_t h = 0;
        // The size is the pixel size times the scale, cut to whole units: 301 pixels at 0.5 give
        // 150.5 and so 150. A NaN or infinite scale fails in TruncatedSize.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) ||
            !TruncatedSize(static_cast<double>(source->GetWidth()) * scale, w) ||
            !TruncatedSize(static_cast<double>(source->GetHeight()) * scale, h))
            return 0;
        const PdfPageImage::Data record =
            loaded->AddImage(PdfImage(source->GetDocument(), source->GetLibraryImage(), true, 0), w, h, p);
        if (record.id <= 0)
            return 0;
        // Both outputs are written only once the image is on the page, and either pointer may be
        // null.
        if (id)
            *id = record.id;
        if (objectId)
            *objectId = FOLVANE_OBJECT_ID_s{record.xobjectNumber, record.xobjectGeneration};
        loaded->SetModified(true);
        loaded->SetImageDirty(true);
        return 1;
    });
}

int32_t FOLVANE_ReplaceImageVYImage(folvane_document doc, int32_t page, const uint32_t* id, folvane_vy_image image)
{
    if (!doc || !id || !image)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfImage* source = HandleImage(doc, image);
        PdfPage* loaded = source ? PageOf(doc, page) : nullptr;
        const int32_t wanted = IdOf(id);
        // A loaded page implies a non-null source, because the page is looked up only when the
        // handle was usable. That is why source can be used here without a test of its own.
        if (!loaded || wanted <= 0 ||
            !loaded->ReplaceImage(wanted, PdfImage(source->GetDocument(), source->GetLibraryImage(), true, 0)))
            return 0;
        loaded->SetModified(true);
        loaded->SetImageDirty(true);
        return 1;
    });
}

int32_t FOLVANE_CreateImageOcrTextsVYImage(folvane_document doc, int32_t page, const uint32_t* id,
                                           folvane_vy_image image, int32_t a, int32_t b,
                                           const FOLVANE_OCR_TEXT_s* lines, uint32_t count)
{
    if (!doc || !id || !image || !lines || count == 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfImage* source = HandleImage(doc, image);
        PdfPage* loaded = source ? PageOf(doc, page) : nullptr;
        const int32_t wanted = IdOf(id);
        // One null test covers an unusable handle, a missing page, an id out of range and an id
        // that names no image on the page.
        folvane::PdfImageObject* object = loaded && wanted > 0 ? loaded->FindImageObject(wanted) : nullptr;
        if (!object)
            return 0;
        const folvane::PdfObjectLocation location = loaded->GetObjectLocation(object);
        // The editor gets the image by its location and not by the object pointer, so an unusable
        // location has to end the call.
        if (!location.IsUsable())
            return 0;
        folvane::PdfOcrRequest request;
        request.first = a;
        request.second = b;
        for (uint32_t i = 0; i < count; ++i) {
            // Lines without text are skipped, so the request can hold fewer items than count:
            // three lines with a null text in the second give two items.
            if (!lines[i].text)
                continue;
            folvane::PdfOcrTextItem item;
            item.text = lines[i].text;
            // The four values are taken over in their order and without a device conversion,
            // unlike the rectangles elsewhere in these functions.
            item.pixelRect = folvane::PdfIntRect{lines[i].rect[0], lines[i].rect[1], lines[i].rect[2], lines[i].rect[3]};
            request.items.push_back(std::move(item));
        }
        folvane::PdfImageEditor editor(DocOf(doc));
        return editor.CreateImageOcrTexts(location, request,
                                          PdfImage(source->GetDocument(), source->GetLibraryImage(), true, 0))
                   ? 1
                   : 0;
    });
}
