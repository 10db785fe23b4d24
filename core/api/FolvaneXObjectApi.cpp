/*
 * Groups the XObjects that pages draw into a list the caller owns, deletes their placements from a
 * page, and renders one of them as a small bitmap. Classification fills the list page by page; the
 * getters then read it by category index and item column without touching a document. Ids read
 * from an item can go on to deletion or the thumbnail, and are converted between their packed and
 * record forms here.
 */
#include "FolvaneXObjectApi.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneDecorationHandle.h"
#include "FolvaneGuard.h"
#include "decoration/PdfXObjCategory.h"
#include "document/PdfDocument.h"
#include "fz/FzGeometryMath.h"
#include "content/PdfPageObject.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "resources/PdfImageLimits.h"
#include "types/PdfBitmap.h"
#include "types/PdfBitmapRef.h"

using folvane::DocOf;

// Repeated classification calls work on this same vector, which is how a category comes to span
// pages.
struct folvane_xobj_categories_s {
    std::vector<folvane::PdfXObjCategory> categories;
};

using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfXObjCategory;

namespace {

// The pointer leads straight into the vector, so it must not be kept across a classification,
// which may move the elements.
const PdfXObjCategory* CategoryAt(folvane_xobj_categories list, int32_t index)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->categories.size())
        return nullptr;
    return &list->categories[static_cast<size_t>(index)];
}

// The low 32 bits hold the object number, the high 32 the generation: object 12 of generation 3 is
// packed as 12884901900.
FOLVANE_OBJECT_ID_s ToApi(uint64_t id)
{
    return FOLVANE_OBJECT_ID_s{static_cast<int32_t>(id & 0xffffffffu), static_cast<int32_t>(id >> 32)};
}

uint64_t FromApi(const FOLVANE_OBJECT_ID_s& id)
{
    // Each half passes through uint32_t so that a negative number is not sign-extended: objNum -1
    // with genNum 0 gives 0xffffffff and leaves the generation bits clear.
    return static_cast<uint32_t>(id.objNum) | (static_cast<uint64_t>(static_cast<uint32_t>(id.genNum)) << 32);
}

// The internal layout of the exported RGBA format: it has an alpha channel.
constexpr uint32_t kThumbnailFormat = 5;

} // namespace

folvane_xobj_categories FOLVANE_CreateXObjCategories(void)
{
    return FolvaneGuarded<folvane_xobj_categories>(nullptr, [] { return new folvane_xobj_categories_s(); });
}

void FOLVANE_DestroyXObjCategories(folvane_xobj_categories list)
{
    delete list;
}

int32_t FOLVANE_GetXObjCategoryCount(folvane_xobj_categories list)
{
    return list ? static_cast<int32_t>(list->categories.size()) : 0;
}

int32_t FOLVANE_GetXObjCategoryXObjType(folvane_xobj_categories list, int32_t index)
{
    const PdfXObjCategory* category = CategoryAt(list, index);
    // A 0 is ambiguous, being also the type of a plain form; checking the index against the
    // category count first tells the two apart.
    return category ? category->type : 0;
}

int32_t FOLVANE_GetXObjCategoryXObjCount(folvane_xobj_categories list, int32_t index)
{
    const PdfXObjCategory* category = CategoryAt(list, index);
    return category ? static_cast<int32_t>(category->items.size()) : 0;
}

int32_t FOLVANE_GetXObjCategoryXObjInfo(folvane_xobj_categories list, int32_t index, int32_t column,
                                        FOLVANE_XOBJECT_INFO_s* out)
{
    const PdfXObjCategory* category = CategoryAt(list, index);
    if (!category || column < 0 || static_cast<size_t>(column) >= category->items.size())
        return 0;
    if (out) {
        const folvane::PdfXObjInfo& item = category->items[static_cast<size_t>(column)];
        out->objectId = ToApi(item.objectId);
        out->pageId = ToApi(item.pageId);
        out->type = item.type;
    }
    return 1;
}

int32_t FOLVANE_GetXObjCategoryXObjPageIdCount(folvane_xobj_categories list, int32_t index)
{
    const PdfXObjCategory* category = CategoryAt(list, index);
    return category ? static_cast<int32_t>(category->pageIds.size()) : 0;
}

int32_t FOLVANE_GetXObjCategoryXObjPageIdList(folvane_xobj_categories list, int32_t index, FOLVANE_OBJECT_ID_s* out,
                                              unsigned capacity)
{
    const PdfXObjCategory* category = CategoryAt(list, index);
    if (!category)
        return 0;
    const size_t count = category->pageIds.size();
    // All or nothing: with 3 pages and a capacity of 2 nothing is written, and the returned 3 is
    // the size for a second call.
    if (out && capacity >= count) {
        size_t i = 0;
        for (int32_t number : category->pageIds)
            out[i++].objNum = number;
    }
    return static_cast<int32_t>(count);
}

int32_t FOLVANE_ClassifyXObjects(folvane_document doc, int32_t page, folvane_xobj_categories list)
{
    if (!doc || !list)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!folvane::DecorationPageExists(*document, page))
            return 0;
        return document->ClassifyXObjects(page, list->categories) == 1 ? 1 : 0;
    });
}

int32_t FOLVANE_DeleteXObjects(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* ids, unsigned count)
{
    if (!doc || !ids || count == 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!folvane::DecorationPageExists(*document, page))
            return 0;
        // An id whose number is listed already adds nothing.
        std::vector<uint64_t> list;
        // Keyed by object number alone, so the first id with a number wins, generation included:
        // {7,0}, {7,1}, {9,0} becomes {7,0}, {9,0}.
        std::unordered_set<int32_t> seen;
        for (unsigned i = 0; i < count; ++i) {
            if (seen.insert(ids[i].objNum).second)
                list.push_back(FromApi(ids[i]));
        }
        if (document->DeleteXObjects(page, list) != 1)
            return 0;
        folvane::ClearDecorationHistory(*document);
        return 1;
    });
}

folvane_bitmap FOLVANE_CreateXObjectThumbnail(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                              const FOLVANE_DEVICE_SIZE_s* size)
{
    if (!doc || !id || !size || size->width <= 0 || size->height <= 0)
        return nullptr;
    return FolvaneGuarded<folvane_bitmap>(nullptr, [&]() -> folvane_bitmap {
        PdfDocument* document = DocOf(doc);
        if (!folvane::DecorationPageExists(*document, page))
            return nullptr;
        folvane::PdfPage* loaded = document->LoadPage(page);
        folvane::PdfPageObject* object = loaded ? loaded->FindXObjectById(FromApi(*id)) : nullptr;
        if (!object)
            return nullptr;
        // Measured in device space, so width and height are those of the object as the page shows
        // it; the absolute differences below hold even if edges come out in reverse order.
        const folvane::PdfRect r = loaded->RotatedToDeviceRect(loaded->PdfToRotatedRect(object->GetBBox()));
        const float w = std::fabs(r.x1 - r.x0);
        const float h = std::fabs(r.y1 - r.y0);
        // The negated tests also catch NaN, which compares false, and stop an empty box before it
        // becomes a divisor.
        if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
            return nullptr;
        // The smaller ratio keeps the proportions and fits both sides: a 200 x 100 box asked for
        // at 100 x 100 gets 0.5 and comes out 100 x 50.
        const float s = std::min(static_cast<float>(size->height) / h, static_cast<float>(size->width) / w);
        if (!(s > 0) || !std::isfinite(s))
            return nullptr;
        const folvane::PdfMatrix scale{s, 0, 0, s, 0, 0};
        // The scaled box, whole pixels from where it starts: rounding both edges outward would
        // make a box that starts inside a pixel one pixel larger than the size asked.
        const folvane::PdfRect scaled = folvane::FzGeometryMath::TransformRect(r, scale);
        // Rounds to the nearest pixel, then clamps between 1 and the size asked. A 1000 x 2 box at
        // 100 x 100 scales to 100 x 0.2; the 0.2 rounds to 0 and is raised to 1, so a thin line
        // still gets a row.
        const auto pixels = [](float extent, int32_t limit) {
            const double n = std::floor(static_cast<double>(extent) + 0.5);
            return static_cast<int64_t>(std::max(1.0, std::min(n, static_cast<double>(limit))));
        };
        const int64_t width = pixels(std::fabs(scaled.x1 - scaled.x0), size->width);
        const int64_t height = pixels(std::fabs(scaled.y1 - scaled.y0), size->height);
        const double left = std::floor(std::min(scaled.x0, scaled.x1));
        const double top = std::floor(std::min(scaled.y0, scaled.y1));
        if (!(std::fabs(left) < 1e9) || !(std::fabs(top) < 1e9))
            return nullptr;
        // The box keeps its place on the scaled page instead of moving to the origin, since the
        // renderer gets it together with the same scale: a start of 10.4 and a width of 100 cover
        // 10 to 110.
        folvane::PdfIntRect box;
        box.x0 = static_cast<int32_t>(left);
        box.y0 = static_cast<int32_t>(top);
        box.x1 = static_cast<int32_t>(left + width);
        box.y1 = static_cast<int32_t>(top + height);
        // Checked before anything is allocated: a huge box or size gives no bitmap.
        if (width <= 0 || height <= 0 ||
            !folvane::ImageSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
            return nullptr;
        // The reference holds the bitmap while allocation or rendering can still fail; Detach then
        // hands it to the caller.
        folvane::PdfBitmapRef bitmap(new folvane::PdfBitmap());
        if (!bitmap->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height), kThumbnailFormat))
            return nullptr;
        folvane::PdfObjectRenderer renderer;
        renderer.RenderObject(loaded, object, bitmap.Get(), box, scale);
        return reinterpret_cast<folvane_bitmap>(bitmap.Detach());
    });
}
