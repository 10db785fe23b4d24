/*
 * Exposes page geometry, state, boxes, rotation and page order as C functions on a document
 * handle. Conversions that need a page run through OnPage, which loads a view page when necessary,
 * while the state flags look only at pages already loaded. Page changes run through
 * StructuralChange: the operation goes first, and after a success the undo history is cleared and
 * the document marked edited, so these changes are not undo steps. Coordinates travel from the
 * view through device space and rotated page space to PDF space, and back in the opposite order.
 */
#include "FolvanePageApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneGuard.h"
#include "api/FolvaneConvert.h"
#include "api/PdfViewMatrix.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "types/Geometry.h"
#include "types/PdfSize.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;
using folvane::CopyTextToApi;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfViewMatrix;
using folvane::RoundToInt;

namespace {

// Empties the whole history, not just the steps of one page. A structural change can renumber,
// resize or remove pages that older steps refer to.
void ClearUndo(PdfDocument* document)
{
    if (folvane::PdfUndoRedoManager* undo = document->GetUndoRedoManager())
        undo->Clear();
}

bool HasPage(PdfDocument* document, int32_t index)
{
    return index >= 0 && index < document->GetPageCount();
}

// Degrees of a rotation code; codes outside 0..3 count modulo 4, so that no product overflows.
int DegreesOf(int32_t code)
{
    // In C++ the remainder of a negative number is negative, so 4 is added and the remainder taken
    // again: -1 gives 3 and 270 degrees, 5 gives 1 and 90 degrees.
    return ((code % 4) + 4) % 4 * 90;
}

PdfRect RectOf(const FOLVANE_DEVICE_RECT_F_s& r)
{
    return folvane::ConvertRectFromApi(r);
}

// Keeps the corners in the caller's order; nothing is sorted here.
PdfRect RectOf(const FOLVANE_DEVICE_RECT_s& r)
{
    return PdfRect{static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                   static_cast<float>(r.y1)};
}

void Store(const PdfRect& r, FOLVANE_DEVICE_RECT_F_s* out)
{
    *out = folvane::ConvertRectToApi(r);
}

// Rounds each corner by itself, so the stored width or height can differ from the rounded width or
// height of the rectangle.
void StoreRounded(const PdfRect& r, FOLVANE_DEVICE_RECT_s* out)
{
    out->x0 = RoundToInt(r.x0);
    out->y0 = RoundToInt(r.y0);
    out->x1 = RoundToInt(r.x1);
    out->y1 = RoundToInt(r.y1);
}

// Compares exactly. The zero rectangle counts as having no area, which is how unset boxes are
// recognised below, while a rectangle with swapped corners does not.
bool IsDegenerate(const PdfRect& r)
{
    return r.x0 == r.x1 || r.y0 == r.y1;
}

// The overlap of the two boxes, whatever their corner order; the zero rectangle when they do not
// overlap.
PdfRect Overlap(PdfRect a, PdfRect b)
{
    // Both parameters are copies, so sorting their corners does not touch the caller's. For
    // {0,0,100,100} and {150,50,60,20} the second becomes {60,20,150,50} and the overlap is
    // {60,20,100,50}.
    a.Normalize();
    b.Normalize();
    const PdfRect cut{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Boxes that merely touch are not treated as apart: {0,0,100,100} and {100,0,200,100} give
    // {100,0,100,100}, which has no width but is not the zero rectangle.
    return cut.x1 < cut.x0 || cut.y1 < cut.y0 ? PdfRect() : cut;
}

// The view matrix of a caller-given page size; false when a side is not above 0.
bool ViewMatrixOf(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate, float scale, PdfMatrix* m)
{
    // Written as a negated comparison so that a NaN side is refused along with 0 and negative
    // ones.
    if (!size || !(size->width > 0) || !(size->height > 0))
        return false;
    *m = PdfViewMatrix::MakePageViewMatrix(rotate, size->width, size->height, scale, scale);
    return true;
}

// As ViewMatrixOf, but with the size taken from the page itself. The same factor scales both
// directions.
PdfMatrix PageViewMatrix(const PdfPage* page, FOLVANE_PAGE_ROTATE rotate, float scale)
{
    const folvane::PdfSize size = page->GetPageSize();
    return PdfViewMatrix::MakePageViewMatrix(rotate, size.width, size.height, scale, scale);
}

// The device rectangle cut to the page's media box in rotated page space; false when less than
// a page side of it is left (or it had no area, or no finite corners, to begin with).
bool CropRectOf(PdfPage* page, const FOLVANE_DEVICE_RECT_F_s& rect, PdfRect* out)
{
    // Has to come before the area test: NaN compares unequal to everything, so a NaN corner would
    // pass as a rectangle with area.
    if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0) || !std::isfinite(rect.x1) || !std::isfinite(rect.y1))
        return false;
    PdfRect r = page->DeviceToRotatedRect(RectOf(rect));
    if (IsDegenerate(r))
        return false;
    // Overlap returns sorted corners, so the sides computed below are not negative even when the
    // conversion to rotated space has swapped top and bottom. Parts of the rectangle outside the
    // media box are cut off.
    const PdfRect cut = Overlap(r, page->GetMediaRect());
    // A crop box makes the page's size: the same limits as a size.
    if (!folvane::IsUsablePageSize(cut.x1 - cut.x0, cut.y1 - cut.y0))
        return false;
    *out = cut;
    return true;
}

// Sets the crop box of the page at index. A page that is not loaded is cropped through a page
// record of its own (its content need not be parsed for a box); a loaded one is unloaded with
// its edits written back, so that the next load sees the new box.
bool CropPage(PdfDocument* document, int index, const FOLVANE_DEVICE_RECT_F_s& rect)
{
    // The rectangle is converted by the page that is already in memory, so its present state
    // decides where the box lands.
    if (PdfPage* loaded = document->GetLoadedPage(index)) {
        PdfRect cut;
        if (!CropRectOf(loaded, rect, &cut) || !loaded->SetCropRect(cut))
            return false;
        // Unloading ends the life of the page object, so this has to stay after SetCropRect, and
        // loaded must not be used any more.
        document->UnloadPage(index, true);
        return true;
    }
    // This page is owned here and freed on return. A null page, an unusable rectangle and a
    // refused box all give false.
    std::unique_ptr<PdfPage> page(document->CreatePage(index));
    PdfRect cut;
    return page && CropRectOf(page.get(), rect, &cut) && page->SetCropRect(cut);
}

// A null array or a count of 0 or less gives an empty list, which the split functions read as no
// cuts in that direction.
std::vector<PdfPoint> PointsOf(const FOLVANE_POINT_s* points, int32_t count)
{
    std::vector<PdfPoint> out;
    if (points && count > 0) {
        out.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            out.push_back(PdfPoint{points[i].x, points[i].y});
    }
    return out;
}

// The page of a destination: by its page object first, else by its index.
int DestinationPage(PdfDocument* document, const FOLVANE_DESTINATION_s& d, bool indexFirst)
{
    const bool indexValid = HasPage(document, d.pageIndex);
    // With indexFirst the order is reversed: a valid index wins and the page object is only the
    // fallback. If the index is 2 and the object belongs to page 5, the result is 2 with the flag
    // and 5 without it.
    if (indexFirst && indexValid)
        return d.pageIndex;
    const int byId = document->GetPageIndexById(d.pageObjNum);
    if (byId >= 0)
        return byId;
    // Reached when the object number finds no page. An index outside the document gives -1, which
    // both callers treat as failure.
    return !indexFirst && indexValid ? d.pageIndex : -1;
}

// Common frame of the page changes. The operation receives the document and returns whether it
// changed something; on false the history and the edited mark are not touched here. Operations
// should therefore refuse bad input early, because a true result costs the user every earlier undo
// step.
template <typename Operation>
int32_t StructuralChange(folvane_document doc, Operation&& operation)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument* document = DocOf(doc);
        if (!operation(document))
            return 0;
        ClearUndo(document);
        // Outside the history: the document records the change itself.
        document->MarkEdited();
        return 1;
    });
}

// Runs the body, which only reads the page, on it (loaded as a view page when it is not); 0
// when there is none.
template <typename Body>
int32_t OnPage(folvane_document doc, int32_t index, Body&& body)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        // The document keeps the page; neither this function nor the body frees it. The body's own
        // result is ignored, so it reports through the variables it captures.
        PdfPage* page = DocOf(doc)->LoadViewPage(index);
        if (!page)
            return 0;
        body(page);
        return 1;
    });
}

// The loaded page, or null (never loads, and builds nothing: its flags are read).
PdfPage* LoadedPage(folvane_document doc, int32_t index)
{
    // Tests the handle too, so the state functions can pass a null document straight through and
    // get null back.
    return doc ? DocOf(doc)->PeekLoadedPage(index) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// View transforms

int32_t FOLVANE_TransformPointFromView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                       const FOLVANE_DEVICE_POINT_s* in, FOLVANE_POINT_s* out, float scale)
{
    // Works from the size the caller gives, without a document, so a page's own boxes and rotation
    // play no part. The inverse view matrix removes both the scale and the view rotation.
    PdfMatrix m;
    if (!in || !out || !ViewMatrixOf(size, rotate, scale, &m))
        return 0;
    const PdfPoint p = PdfViewMatrix::Apply(PdfPoint{static_cast<float>(in->x), static_cast<float>(in->y)},
                                            PdfViewMatrix::Invert(m));
    out->x = p.x;
    out->y = p.y;
    return 1;
}

int32_t FOLVANE_TransformPointToView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                     const FOLVANE_POINT_s* in, FOLVANE_DEVICE_POINT_s* out, float scale)
{
    PdfMatrix m;
    if (!in || !out || !ViewMatrixOf(size, rotate, scale, &m))
        return 0;
    const PdfPoint p = PdfViewMatrix::Apply(PdfPoint{in->x, in->y}, m);
    // The view point is whole pixels, so converting it back gives a point near the original, not
    // necessarily the same one.
    out->x = RoundToInt(p.x);
    out->y = RoundToInt(p.y);
    return 1;
}

int32_t FOLVANE_TransformRectFromView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                      const FOLVANE_DEVICE_RECT_s* in, FOLVANE_DEVICE_RECT_F_s* out, float scale)
{
    PdfMatrix m;
    if (!in || !out || !ViewMatrixOf(size, rotate, scale, &m))
        return 0;
    const PdfMatrix inverse = PdfViewMatrix::Invert(m);
    const PdfRect r = RectOf(*in);
    // Two opposite corners are enough, because quarter turns keep the sides parallel to the axes.
    // The result is not sorted: after a half turn the first corner can have the larger
    // coordinates.
    const PdfPoint p0 = PdfViewMatrix::Apply(PdfPoint{r.x0, r.y0}, inverse);
    const PdfPoint p1 = PdfViewMatrix::Apply(PdfPoint{r.x1, r.y1}, inverse);
    Store(PdfRect{p0.x, p0.y, p1.x, p1.y}, out);
    return 1;
}

int32_t FOLVANE_TransformRectToView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                    const FOLVANE_DEVICE_RECT_F_s* in, FOLVANE_DEVICE_RECT_s* out, float scale)
{
    PdfMatrix m;
    if (!in || !out || !ViewMatrixOf(size, rotate, scale, &m))
        return 0;
    // As in the opposite direction, the two corners are mapped separately and may come out in
    // swapped order.
    const PdfPoint p0 = PdfViewMatrix::Apply(PdfPoint{in->x0, in->y0}, m);
    const PdfPoint p1 = PdfViewMatrix::Apply(PdfPoint{in->x1, in->y1}, m);
    StoreRounded(PdfRect{p0.x, p0.y, p1.x, p1.y}, out);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Page and view conversions

int32_t FOLVANE_DeviceToPagePoint(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                  const FOLVANE_DEVICE_POINT_s* in, FOLVANE_POINT_s* out, float scale)
{
    if (!in || !out)
        return 0;
    return OnPage(doc, index, [&](PdfPage* page) {
        // The view's scale and rotation are undone first; only then is the point in the page's
        // device space, where DeviceToRotatedPoint expects it.
        PdfPoint p = PdfViewMatrix::Apply(PdfPoint{static_cast<float>(in->x), static_cast<float>(in->y)},
                                          PdfViewMatrix::Invert(PageViewMatrix(page, rotate, scale)));
        // The inner call leaves device space and the outer one leaves rotated space. The two
        // cannot be exchanged, since each takes the space the other one produces or starts from.
        p = page->RotatedToPdfPoint(page->DeviceToRotatedPoint(p));
        out->x = p.x;
        out->y = p.y;
    });
}

int32_t FOLVANE_PageToDevicePoint(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                  const FOLVANE_POINT_s* in, FOLVANE_DEVICE_POINT_s* out, float scale)
{
    if (!in || !out)
        return 0;
    return OnPage(doc, index, [&](PdfPage* page) {
        // Runs the steps of FOLVANE_DeviceToPagePoint backwards: PDF to rotated, rotated to
        // device, and the view matrix last.
        PdfPoint p = page->RotatedToDevicePoint(page->PdfToRotatedPoint(PdfPoint{in->x, in->y}));
        p = PdfViewMatrix::Apply(p, PageViewMatrix(page, rotate, scale));
        out->x = RoundToInt(p.x);
        out->y = RoundToInt(p.y);
    });
}

int32_t FOLVANE_DeviceToPageRect(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                 const FOLVANE_DEVICE_RECT_s* in, FOLVANE_DEVICE_RECT_F_s* out, float scale)
{
    if (!in || !out)
        return 0;
    return OnPage(doc, index, [&](PdfPage* page) {
        // The rectangle leaves the view in one step through Bound, unlike
        // FOLVANE_TransformRectFromView, which maps two corners itself.
        PdfRect r = PdfViewMatrix::Bound(RectOf(*in), PdfViewMatrix::Invert(PageViewMatrix(page, rotate, scale)));
        Store(page->RotatedToPdfRect(page->DeviceToRotatedRect(r)), out);
    });
}

int32_t FOLVANE_PageToDeviceRect(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                 const FOLVANE_DEVICE_RECT_F_s* in, FOLVANE_DEVICE_RECT_s* out, float scale)
{
    if (!in || !out)
        return 0;
    return OnPage(doc, index, [&](PdfPage* page) {
        PdfRect r = page->RotatedToDeviceRect(page->PdfToRotatedRect(RectOf(*in)));
        // Rounding is the last step, so the earlier conversions work on full float values.
        StoreRounded(PdfViewMatrix::Bound(r, PageViewMatrix(page, rotate, scale)), out);
    });
}

// ---------------------------------------------------------------------------------------------
// Page state

int32_t FOLVANE_GetPageCount(folvane_document doc)
{
    return doc ? DocOf(doc)->GetPageCount() : 0;
}

int32_t FOLVANE_IsPageLoaded(folvane_document doc, int32_t index)
{
    // Asks without loading, so the question does not change its own answer.
    return LoadedPage(doc, index) ? 1 : 0;
}

int32_t FOLVANE_IsPageDirty(folvane_document doc, int32_t index)
{
    PdfPage* page = LoadedPage(doc, index);
    // A page that is not loaded reports 0, the same as a loaded page without changes. The two
    // functions after this one do likewise.
    return page && page->IsDirty() ? 1 : 0;
}

int32_t FOLVANE_IsPageTextDirty(folvane_document doc, int32_t index)
{
    PdfPage* page = LoadedPage(doc, index);
    return page && page->IsTextDirty() ? 1 : 0;
}

int32_t FOLVANE_IsPageImageDirty(folvane_document doc, int32_t index)
{
    PdfPage* page = LoadedPage(doc, index);
    return page && page->IsImageDirty() ? 1 : 0;
}

int32_t FOLVANE_HasDirtyEditPage(folvane_document doc)
{
    return doc && DocOf(doc)->HasDirtyEditPage() ? 1 : 0;
}

void FOLVANE_ClosePage(folvane_document doc, int32_t index, int32_t save)
{
    PdfPage* page = LoadedPage(doc, index);
    // A page that is not loaded has nothing to close or save.
    if (!page)
        return;
    // Writes back only when save is exactly 1 and the page has changes; otherwise the page is
    // dropped as it is. This does not go through StructuralChange, so the undo steps of other
    // pages stay.
    FolvaneGuarded<int32_t>(0, [&] {
        // The document drops the undo steps that hold the page before deleting it.
        DocOf(doc)->UnloadPage(index, save == 1 && page->IsDirty());
        return 1;
    });
}

int32_t FOLVANE_GetPageId(folvane_document doc, int32_t index, FOLVANE_OBJECT_ID_s* out)
{
    if (!doc || !out)
        return 0;
    const uint64_t id = DocOf(doc)->GetPageId(index);
    // The id is split as in the other id conversions, low half to objNum and high half to genNum.
    // It is written even when the call then returns 0 for a number that is not positive.
    out->objNum = static_cast<int32_t>(id & 0xffffffffu);
    out->genNum = static_cast<int32_t>(id >> 32);
    return out->objNum > 0 ? 1 : 0;
}

int32_t FOLVANE_GetPageIndex(folvane_document doc, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return 0;
    // Only the object number takes part in the search; the generation is ignored.
    return DocOf(doc)->GetPageIndexById(id->objNum);
}

int32_t FOLVANE_HasPageLabels(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->HasPageLabels() ? 1 : 0; });
}

uint32_t FOLVANE_GetPageLabel(folvane_document doc, int32_t index, char* buffer, uint32_t size)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<uint32_t>(0, [&] {
        return CopyTextToApi(DocOf(doc)->GetPageLabel(index), buffer, size);
    });
}

int32_t FOLVANE_IsScannedPage(folvane_document doc, int32_t index, float fraction)
{
    // An index outside the document is refused before the page is examined.
    if (!doc || !HasPage(DocOf(doc), index))
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->IsScannedPage(index, fraction) ? 1 : 0; });
}

int32_t FOLVANE_PageHasImage(folvane_document doc, int32_t index)
{
    if (!doc || !HasPage(DocOf(doc), index))
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->PageHasImage(index) ? 1 : 0; });
}

int32_t FOLVANE_HasImageCoveredPage(folvane_document doc, int32_t index, float fraction)
{
    // The coverage is of the image elements.
    PdfPage* page = doc ? DocOf(doc)->GetLoadedPage(index) : nullptr;
    // This call does not load a page, so 0 can mean either that the page is not loaded or that it
    // is not covered.
    return page && page->HasImageCoveredPage(fraction) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Boxes and sizes

int32_t FOLVANE_SetPageCropRect(folvane_document doc, int32_t index, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!rect)
        return 0;
    // The rectangle is in the page's device space. A missing page or too small a remainder makes
    // CropPage return false, and then the undo history survives.
    return StructuralChange(doc, [&](PdfDocument* document) { return CropPage(document, index, *rect); });
}

int32_t FOLVANE_SetPageCropRectInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                       const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!range || !rect)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        std::vector<int> indices = document->GetPageIndexList(folvane::ConvertPageRangeFromApi(*range));
        // Drops repeats that stand next to each other, so 2, 2, 3 becomes 2, 3. Cropping a page
        // twice would apply the device rectangle again to the page that was already cropped.
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        bool changed = false;
        // The compound assignment calls CropPage for each index, where a short-circuit || would
        // stop after the first success. Pages that cannot take the box are passed over, and one
        // cropped page is enough for success.
        for (int index : indices)
            changed |= CropPage(document, index, *rect);
        return changed;
    });
}

int32_t FOLVANE_GetPageContentRect(folvane_document doc, int32_t index, FOLVANE_DEVICE_RECT_F_s* out)
{
    return OnPage(doc, index, [&](PdfPage* page) {
        // Returns from the body only, so with a null out the call still gives 1 when the page
        // exists.
        if (!out)
            return;
        // The content box is the union of the elements, which a page only drawn lacks.
        DocOf(doc)->PreparePageModel(page);
        PdfRect box = page->GetContentRect();
        // A page without content reports its media box. With a media box of {0,0,612,792} and a
        // crop box of {50,50,300,400}, the box handed on is the crop box.
        if (IsDegenerate(box))
            box = page->GetMediaRect();
        const PdfRect crop = page->GetCropRect();
        // A crop box without area counts as not set. Otherwise content outside it is cut away, and
        // content wholly outside gives the zero rectangle.
        if (!IsDegenerate(crop))
            box = Overlap(box, crop);
        Store(page->RotatedToDeviceRect(box), out);
    });
}

int32_t FOLVANE_GetPageDestRect(folvane_document doc, const FOLVANE_DESTINATION_s* destination,
                                FOLVANE_DEVICE_RECT_F_s* out)
{
    if (!doc || !destination)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument* document = DocOf(doc);
        const FOLVANE_DESTINATION_s& d = *destination;
        // Reading prefers the page object, so the destination still finds its page after the
        // page's index has changed.
        const int index = DestinationPage(document, d, false);
        if (index < 0)
            return 0;
        if (!out)
            return 1;
        // A coordinate counts as present only when its flag is exactly 1.
        const bool hasLeft = d.hasLeft == 1, hasTop = d.hasTop == 1;
        const bool hasRight = d.hasRight == 1, hasBottom = d.hasBottom == 1;
        auto toDevice = [&](float x, float y) {
            return document->RotatedToDevicePoint(index, document->PdfToRotatedPoint(index, PdfPoint{x, y}));
        };
        // A missing coordinate goes into the conversion as 0. The cases below copy a converted
        // component only when the flag they test for it is set.
        const PdfPoint p1 = toDevice(hasLeft ? d.left : 0, hasTop ? d.top : 0);
        const PdfPoint p2 = toDevice(hasRight ? d.right : 0, hasBottom ? d.bottom : 0);
        PdfRect r;
        // The kind decides which coordinates matter. Starting from the zero rectangle, anything
        // not copied stays 0, and kinds not listed give the zero rectangle with a result of 1.
        switch (d.kind) {
        case 1:
            if (hasLeft)
                r.x0 = p1.x;
            if (hasTop)
                r.y0 = p1.y;
            // This kind describes a point, so the second corner is set to the first: left and top
            // converting to 30 and 40 give {30,40,30,40}.
            r.x1 = r.x0;
            r.y1 = r.y0;
            break;
        case 3:
        case 7:
            if (hasTop)
                r.y0 = p1.y;
            break;
        case 4:
        case 8:
            if (hasLeft)
                r.x0 = p1.x;
            break;
        case 5:
            // Needs all four coordinates; with one missing the whole rectangle stays zero instead
            // of being partly filled.
            if (hasLeft && hasTop && hasRight && hasBottom)
                r = PdfRect{p1.x, p1.y, p2.x, p2.y};
            break;
        default:
            break;
        }
        Store(r, out);
        return 1;
    });
}

int32_t FOLVANE_SetPageDestRect(folvane_document doc, const FOLVANE_DEVICE_RECT_F_s* rect,
                                FOLVANE_DESTINATION_s* destination)
{
    if (!doc || !rect || !destination)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument* document = DocOf(doc);
        FOLVANE_DESTINATION_s& d = *destination;
        // Here a valid index comes before the page object, the opposite of
        // FOLVANE_GetPageDestRect. A destination whose two page fields disagree can thus be
        // measured on different pages by the two calls.
        const int index = DestinationPage(document, d, true);
        if (index < 0)
            return 0;
        auto toPdf = [&](float x, float y) {
            return document->RotatedToPdfPoint(index, document->DeviceToRotatedPoint(index, PdfPoint{x, y}));
        };
        // Both corners are converted whatever the kind; the switch then picks the parts that kind
        // uses.
        const PdfPoint p1 = toPdf(rect->x0, rect->y0);
        const PdfPoint p2 = toPdf(rect->x1, rect->y1);
        // Writes only the coordinates of the given kind and sets their flags. The other
        // coordinates and flags, the kind and the page fields keep the caller's values, and a kind
        // not listed changes nothing but still returns 1.
        switch (d.kind) {
        case 1:
            d.left = p1.x;
            d.top = p1.y;
            d.hasLeft = d.hasTop = 1;
            break;
        case 3:
        case 7:
            d.top = p1.y;
            d.hasTop = 1;
            break;
        case 4:
        case 8:
            d.left = p1.x;
            d.hasLeft = 1;
            break;
        case 5:
            // The first corner becomes left and top, the second right and bottom. They are not
            // sorted, so the caller's corner order decides.
            d.left = p1.x;
            d.top = p1.y;
            d.right = p2.x;
            d.bottom = p2.y;
            d.hasLeft = d.hasTop = d.hasRight = d.hasBottom = 1;
            break;
        default:
            break;
        }
        return 1;
    });
}

int32_t FOLVANE_GetPageSize(folvane_document doc, int32_t index, FOLVANE_SIZE_s* out)
{
    if (!doc || !HasPage(DocOf(doc), index))
        return 0;
    const folvane::PdfSize size = DocOf(doc)->GetPageSize(index);
    // A null out leaves a plain test of whether the index has a page.
    if (out) {
        out->width = size.width;
        out->height = size.height;
    }
    return 1;
}

int32_t FOLVANE_SetPageSize(folvane_document doc, int32_t index, const FOLVANE_SIZE_s* size,
                            FOLVANE_PAGE_SIZE_INFO_s* out)
{
    if (!size)
        return 0;
    // Declared outside the operation so that the page can fill it in and it is still there for the
    // conversion after the page has been unloaded.
    folvane::PdfPageSizeInfo info;
    const int32_t done = StructuralChange(doc, [&](PdfDocument* document) {
        PdfPage* page = document->LoadPage(index);
        // The page swaps the size of a page turned by 90 or 270 in place: the caller's stays.
        folvane::PdfSize wanted{size->width, size->height};
        if (!page || !page->SetPageSize(wanted, &info))
            return false;
        // Writes the page back and drops it, so the next load starts from the new size. The page
        // pointer is not valid after this.
        document->UnloadPage(index, true);
        return true;
    });
    // The record is handed out after a success alone; on failure the caller's out is left
    // untouched.
    if (done && out) {
        folvane::ConvertBoxToApi(info.mediaBox, out->mediaBox);
        folvane::ConvertBoxToApi(info.cropBox, out->cropBox);
        folvane::ConvertMatrixToApi(info.matrix, out->matrix);
    }
    return done;
}

int32_t FOLVANE_SetPageSizeInfo(folvane_document doc, int32_t index, const FOLVANE_PAGE_SIZE_INFO_s* info)
{
    if (!info)
        return 0;
    // Converted into a local record first, because the page takes the library's type by pointer.
    folvane::PdfPageSizeInfo record;
    record.mediaBox = folvane::ConvertBoxFromApi(info->mediaBox);
    record.cropBox = folvane::ConvertBoxFromApi(info->cropBox);
    record.matrix = folvane::ConvertMatrixFromApi(info->matrix);
    return StructuralChange(doc, [&](PdfDocument* document) {
        PdfPage* page = document->LoadPage(index);
        // A failed load or a refused record returns before the unload, so the page is not written
        // back on that path.
        if (!page || !page->ApplyPageSizeInfo(&record))
            return false;
        document->UnloadPage(index, true);
        return true;
    });
}

int32_t FOLVANE_SetPageSizeInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                   const FOLVANE_SIZE_s* size)
{
    if (!range || !size)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        // The whole range is one operation of the document, so the history is cleared once and the
        // document marked edited once.
        return document->SetPageSizeInRange(folvane::ConvertPageRangeFromApi(*range),
                                            folvane::PdfSize{size->width, size->height});
    });
}

int32_t FOLVANE_UpdatePageSize(folvane_document doc, int32_t page, const FOLVANE_SIZE_s* size)
{
    if (!size)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        PdfPage* loaded = document->LoadPage(page);
        folvane::PdfSize wanted{size->width, size->height};
        // The null second argument means no size record is wanted, the one difference from
        // FOLVANE_SetPageSize. The size goes in as a local copy because the page may swap its
        // sides.
        if (!loaded || !loaded->SetPageSize(wanted, nullptr))
            return false;
        document->UnloadPage(page, true);
        return true;
    });
}

int32_t FOLVANE_ResetPageSize(folvane_document doc, int32_t page)
{
    return StructuralChange(doc, [&](PdfDocument* document) {
        PdfPage* loaded = document->LoadPage(page);
        // The null record is what asks for a reset; FOLVANE_SetPageSizeInfo passes a real one to
        // the same method.
        if (!loaded || !loaded->ApplyPageSizeInfo(nullptr))
            return false;
        document->UnloadPage(page, true);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Rotation

FOLVANE_PAGE_ROTATE FOLVANE_GetPageRotate(folvane_document doc, int32_t index)
{
    if (!doc)
        return FOLVANE_PAGE_ROTATE_NONE;
    // The document speaks in degrees and the caller in codes. Any value other than 90, 180 and 270
    // is reported as no rotation.
    switch (DocOf(doc)->GetPageRotate(index)) {
    case 90: return FOLVANE_PAGE_ROTATE_90;
    case 180: return FOLVANE_PAGE_ROTATE_180;
    case 270: return FOLVANE_PAGE_ROTATE_270;
    default: return FOLVANE_PAGE_ROTATE_NONE;
    }
}

int32_t FOLVANE_SetPageRotate(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate)
{
    return StructuralChange(doc, [&](PdfDocument* document) {
        // The code is turned into degrees before it reaches the document, so code 3 arrives as
        // 270.
        return document->SetPageRotate(index, DegreesOf(rotate));
    });
}

int32_t FOLVANE_SetPageRotateInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                     FOLVANE_PAGE_ROTATE rotate)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        return document->SetPageRotateInRange(folvane::ConvertPageRangeFromApi(*range), DegreesOf(rotate));
    });
}

int32_t FOLVANE_IncreasePageRotateInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                          FOLVANE_PAGE_ROTATE rotate)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        // The degrees are an amount to add here, not a final rotation. As DegreesOf does not give
        // negative values, a quarter turn back is asked for as 270.
        return document->IncreasePageRotateInRange(folvane::ConvertPageRangeFromApi(*range), DegreesOf(rotate));
    });
}

// ---------------------------------------------------------------------------------------------
// Structure

int32_t FOLVANE_InsertPage(folvane_document doc, int32_t index, const FOLVANE_SIZE_s* size)
{
    if (!size)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        // Position and size go to the document unchecked by this function; a refusal comes back as
        // 0 and keeps the undo history.
        return document->InsertPage(index, size->width, size->height);
    });
}

int32_t FOLVANE_AddPages(folvane_document doc, const FOLVANE_SIZE_s* size, int32_t count, int32_t position)
{
    // A count of 0 or less ends here, before anything could clear the undo history.
    if (!size || count <= 0)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        return document->AddPages(count, position, size->width, size->height);
    });
}

int32_t FOLVANE_DeletePage(folvane_document doc, int32_t index)
{
    // The index goes on as it is; whether the page may be deleted is for the document to decide.
    return StructuralChange(doc, [&](PdfDocument* document) { return document->DeletePage(index); });
}

int32_t FOLVANE_DeletePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        return document->DeletePages(folvane::ConvertPageRangeFromApi(*range));
    });
}

int32_t FOLVANE_MovePage(folvane_document doc, int32_t from, int32_t to)
{
    return StructuralChange(doc, [&](PdfDocument* document) { return document->MovePage(from, to); });
}

int32_t FOLVANE_MovePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range, int32_t target)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        // The target is passed on unchanged along with the converted range; this function does not
        // adjust it for the pages being moved.
        return document->MovePages(folvane::ConvertPageRangeFromApi(*range), target);
    });
}

int32_t FOLVANE_ClonePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range, int32_t target)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        return document->ClonePages(folvane::ConvertPageRangeFromApi(*range), target);
    });
}

int32_t FOLVANE_ReversePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        return document->ReversePages(folvane::ConvertPageRangeFromApi(*range));
    });
}

int32_t FOLVANE_SplitPage(folvane_document doc, int32_t index, int32_t keep, const FOLVANE_POINT_s* horizontal,
                          int32_t horizontalCount, const FOLVANE_POINT_s* vertical, int32_t verticalCount)
{
    return StructuralChange(doc, [&](PdfDocument* document) {
        // Comes before the point conversion, which needs the geometry of an existing page.
        if (!HasPage(document, index))
            return false;
        std::vector<PdfPoint> rows = PointsOf(horizontal, horizontalCount);
        std::vector<PdfPoint> columns = PointsOf(vertical, verticalCount);
        // Without a cut in either direction there is nothing to split, and returning false keeps
        // the undo history.
        if (rows.empty() && columns.empty())
            return false;
        // Cut points arrive in device space and are moved to the page's rotated space in place, in
        // the vectors made above; the caller's arrays are not changed.
        for (PdfPoint& p : rows)
            p = document->DeviceToRotatedPoint(index, p);
        for (PdfPoint& p : columns)
            p = document->DeviceToRotatedPoint(index, p);
        // Any value of keep other than 0 counts as true, unlike the flags in this API that must be
        // exactly 1.
        return document->SplitPage(index, keep != 0, rows, columns);
    });
}

int32_t FOLVANE_SplitPages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range, int32_t keep,
                           const FOLVANE_POINT_s* horizontal, int32_t horizontalCount, const FOLVANE_POINT_s* vertical,
                           int32_t verticalCount)
{
    if (!range)
        return 0;
    return StructuralChange(doc, [&](PdfDocument* document) {
        const std::vector<PdfPoint> rows = PointsOf(horizontal, horizontalCount);
        const std::vector<PdfPoint> columns = PointsOf(vertical, verticalCount);
        if (rows.empty() && columns.empty())
            return false;
        // The points go on in device space, unlike in FOLVANE_SplitPage: a range can hold pages of
        // different sizes, and the same device point lands elsewhere in the rotated space of each.
        return document->SplitPages(folvane::ConvertPageRangeFromApi(*range), keep != 0, rows, columns);
    });
}

// Importing and exporting pages is not offered: say so rather than report a change.
int32_t FOLVANE_ImportPages(folvane_document)
{
    return 0;
}

int32_t FOLVANE_ExportPages(folvane_document)
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Rendering

void FOLVANE_ShowComments(folvane_document doc, int32_t visible)
{
    // Only 1 makes comments visible; any other value hides them. The setting does not pass through
    // StructuralChange, so this call neither clears the undo history nor marks the document
    // edited.
    if (doc)
        DocOf(doc)->SetCommentsVisible(visible == 1);
}

int32_t FOLVANE_IsCommentsVisible(folvane_document doc)
{
    return doc && DocOf(doc)->IsCommentsVisible() ? 1 : 0;
}
