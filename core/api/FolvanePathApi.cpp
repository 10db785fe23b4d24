/*
 * Reads a page's vector paths, adds, finds and deletes white-outs, applies redactions and cuts out
 * text blocks. Apart from the path setters, which only return 0, a call checks its arguments, then
 * loads the page and works inside FolvaneGuarded. Points and rectangles arrive in device space and
 * are converted to the page's rotated space before the page uses them; results go the other way.
 * Lookups tell a miss by an id or object number of 0 or less. Redaction depends on its order:
 * steps that can refuse run first, then the document is marked, then content is removed.
 */
#include "FolvanePathApi.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneDocumentHandle.h"
#include "FolvaneAnnotInfoList.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "fz/FzDocument.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "element/PdfPageForm.h"
#include "element/PdfPagePath.h"
#include "page/PdfRedactionEraser.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPageForm;
using folvane::PdfPagePath;
using folvane::PdfPoint;
using folvane::PdfRedactionEraser;
using folvane::PdfRect;

namespace {

// A white-out's points: two at least, and few enough that the made content stays small.
constexpr uint32_t kMaxWhiteoutPoints = 1u << 20;

// Tests the index against 0 to GetPageCount() - 1 before LoadPage runs. Callers must expect null
// and turn it into their own failure value.
PdfPage* PageOf(folvane_document doc, int32_t index)
{
    PdfDocument* document = DocOf(doc);
    if (!document || index < 0 || index >= document->GetPageCount())
        return nullptr;
    return document->LoadPage(index);
}

// A null or non-positive id skips loading the page. A miss comes back as a default Data, which
// callers recognise by id <= 0. This serves reads that need no conversion; GetPathRect and
// GetPathData hold on to the page instead, because they need it to map coordinates to device
// space.
PdfPagePath::Data PathOf(folvane_document doc, int32_t index, const int32_t* id)
{
    PdfPage* page = id && *id > 0 ? PageOf(doc, index) : nullptr;
    return page ? page->GetPathById(*id) : PdfPagePath::Data();
}

bool Finite(float v)
{
    return std::isfinite(v);
}

bool Finite(const FOLVANE_POINT_s& p)
{
    return Finite(p.x) && Finite(p.y);
}

// Corners may come in any order here; only NaN and infinity are refused.
bool Finite(const FOLVANE_DEVICE_RECT_F_s& r)
{
    return Finite(r.x0) && Finite(r.y0) && Finite(r.x1) && Finite(r.y1);
}

FOLVANE_POINT_s PointToApi(const PdfPoint& p)
{
    return FOLVANE_POINT_s{p.x, p.y};
}

// Edges count: touching is overlapping.
bool Overlaps(const PdfRect& a, const PdfRect& b)
{
    // Holds only for ordered corners. With x ranges 0 to 10 and 10 to 20, neither 0 > 20 nor 10 >
    // 10 is true, so the shared edge counts.
    return !(a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1);
}

// Works on a copy, so the caller's rectangle keeps its corner order. Overlaps depends on this:
// unsorted, x0 = 30 and x1 = 10 would miss a box from 15 to 20, as 30 > 20 reads as lying beside
// it.
PdfRect Normalized(PdfRect r)
{
    r.Normalize();
    return r;
}

// Splits a packed comment id: the low 32 bits are the object number, the high 32 the generation.
// For example 0x200000005 gives object 5, generation 2.
FOLVANE_ANNOT_INFO_s ItemOf(uint64_t id)
{
    FOLVANE_ANNOT_INFO_s item{};
    item.objNum = static_cast<int32_t>(id & 0xFFFFFFFFu);
    item.genNum = static_cast<int32_t>(id >> 32);
    return item;
}

// The caller's white-out in the page's space; false when the record breaks its rules, so that
// no NaN and no unbounded count reaches the content.
bool WhiteoutRecordOf(const PdfPage& page, const FOLVANE_WHITEOUT_INFO_s& info, PdfPageForm::Data& data)
{
    // The count is bounded before it is used, as it sizes the reserve below and says how far the
    // caller's array is read.
    if (!info.points || info.count < 2 || info.count > kMaxWhiteoutPoints)
        return false;
    if (!Finite(info.lineWidth) || info.lineWidth < 0 || !Finite(info.r) || !Finite(info.g) || !Finite(info.b))
        return false;
    data.points.reserve(info.count);
    for (uint32_t i = 0; i < info.count; ++i) {
        if (!Finite(info.points[i]))
            return false;
        data.points.push_back(page.DeviceToRotatedPoint(PdfPoint{info.points[i].x, info.points[i].y}));
    }
    // Tested again after the conversion, because finite input can still overflow a float when the
    // page transform is applied.
    for (const PdfPoint& p : data.points) {
        if (!Finite(p.x) || !Finite(p.y))
            return false;
    }
    data.color = folvane::PdfColor(info.r, info.g, info.b);
    data.lineCap = info.roundCap != 0 ? 1 : 0;
    data.lineWidth = info.lineWidth;
    data.rectangle = info.shape == 1;
    // Only the first and last points span the box; with (10, 20), (50, 5), (30, 40) it is 10, 20,
    // 30, 40 and the middle point has no say. The points are already in rotated space, and the
    // corners are not sorted here.
    if (data.rectangle)
        data.rect = PdfRect{data.points.front().x, data.points.front().y, data.points.back().x, data.points.back().y};
    return true;
}

} // namespace

int32_t FOLVANE_GetPathCount(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        return loaded ? static_cast<int32_t>(loaded->GetPathElements().size()) : 0;
    });
}

int32_t FOLVANE_GetPathIdByIndex(folvane_document doc, int32_t page, int32_t index, int32_t* id)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        // The index is passed on unchecked; a record without a positive id is what marks it as out
        // of range.
        const PdfPagePath::Data record = loaded ? loaded->GetPathByIndex(index) : PdfPagePath::Data();
        if (record.id <= 0)
            return 0;
        if (id)
            *id = record.id;
        return 1;
    });
}

int32_t FOLVANE_GetPathIdAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point, int32_t* id)
{
    if (!doc || !point || !Finite(*point))
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        if (!loaded)
            return 0;
        // Paths are looked up in the page's rotated space, so the device point has to be converted
        // first.
        const PdfPagePath::Data record = loaded->GetPathAtPos(loaded->DeviceToRotatedPoint(PdfPoint{point->x, point->y}));
        if (record.id <= 0)
            return 0;
        if (id)
            *id = record.id;
        return 1;
    });
}

int32_t FOLVANE_GetPathRect(folvane_document doc, int32_t page, const int32_t* id, FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // The page is kept, not just the record, because the box is stored in rotated space and
        // needs the page to become a device rectangle.
        PdfPage* loaded = *id > 0 ? PageOf(doc, page) : nullptr;
        const PdfPagePath::Data record = loaded ? loaded->GetPathById(*id) : PdfPagePath::Data();
        if (record.id <= 0)
            return 0;
        if (rect)
            *rect = folvane::ConvertRectToApi(loaded->RotatedToDeviceRect(record.rect));
        return 1;
    });
}

int32_t FOLVANE_GetPathStroke(folvane_document doc, int32_t page, const int32_t* id)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfPagePath::Data record = PathOf(doc, page, id);
        return record.id > 0 && record.stroked ? 1 : 0;
    });
}

int32_t FOLVANE_GetPathFillType(folvane_document doc, int32_t page, const int32_t* id)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfPagePath::Data record = PathOf(doc, page, id);
        if (record.id <= 0 || !record.filled)
            return 0;
        // A fill rule of 1 is reported as even-odd, any other value as nonzero winding; 0 is left
        // to mean that nothing is filled.
        return record.fillRule == 1 ? 1 : 2;
    });
}

int32_t FOLVANE_GetPathStyle(folvane_document doc, int32_t page, const int32_t* id, FOLVANE_PATH_STYLE_s* style)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfPagePath::Data record = PathOf(doc, page, id);
        if (record.id <= 0)
            return 0;
        // A null style turns the call into a plain test of whether the path exists.
        if (!style)
            return 1;
        FOLVANE_PATH_STYLE_s out{};
        out.fillR = record.fillColor[0];
        out.fillG = record.fillColor[1];
        out.fillB = record.fillColor[2];
        out.strokeR = record.strokeColor[0];
        out.strokeG = record.strokeColor[1];
        out.strokeB = record.strokeColor[2];
        out.lineWidth = record.lineWidth;
        out.miterLimit = record.miterLimit;
        out.lineCap = record.lineCap;
        out.lineJoin = record.lineJoin;
        // A dash array of 3, 2 gives 3, 2 and then eight times -1; entries after the tenth are
        // dropped.
        for (size_t i = 0; i < 10; ++i)
            out.dash[i] = i < record.dashArray.size() ? record.dashArray[i] : -1.0f;
        out.dashPhase = record.dashPhase;
        *style = out;
        return 1;
    });
}

int32_t FOLVANE_GetPathData(folvane_document doc, int32_t page, const int32_t* id, FOLVANE_PATH_SEGMENT_s* items,
                            uint32_t count)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = *id > 0 ? PageOf(doc, page) : nullptr;
        const PdfPagePath::Data record = loaded ? loaded->GetPathById(*id) : PdfPagePath::Data();
        // The size is limited so that the cast to int32_t in the return value cannot overflow.
        if (record.id <= 0 || record.segments.size() > static_cast<size_t>(INT32_MAX))
            return 0;
        const size_t n = record.segments.size();
        // Supports asking twice: first with null items for the number, then with a large enough
        // array. It is all or nothing: for 5 segments and a count of 4 nothing is written, and the
        // result is still 5.
        if (items && count >= n) {
            for (size_t i = 0; i < n; ++i) {
                const PdfPagePath::Segment& segment = record.segments[i];
                FOLVANE_PATH_SEGMENT_s out{};
                out.type = segment.kind;
                // Stops at three points, the size of the output array; entries the segment does
                // not fill keep the zeros from the initialiser.
                for (size_t p = 0; p < segment.points.size() && p < 3; ++p)
                    out.points[p] = PointToApi(loaded->RotatedToDevicePoint(segment.points[p]));
                items[i] = out;
            }
        }
        return static_cast<int32_t>(n);
    });
}

// This setter and the three after it leave their parameters unnamed because they read none of
// them, so even a null document gets the same 0.
int32_t FOLVANE_SetPathStroke(folvane_document, int32_t, const int32_t*, int32_t)
{
    return 0;
}

int32_t FOLVANE_SetPathFillType(folvane_document, int32_t, const int32_t*, int32_t)
{
    return 0;
}

int32_t FOLVANE_SetPathStyle(folvane_document, int32_t, const int32_t*, const FOLVANE_PATH_STYLE_s*)
{
    return 0;
}

int32_t FOLVANE_SetPathData(folvane_document, int32_t, const int32_t*, const FOLVANE_PATH_SEGMENT_s*, uint32_t)
{
    return 0;
}

int32_t FOLVANE_AddWhiteout(folvane_document doc, int32_t page, FOLVANE_WHITEOUT_INFO_s* info)
{
    if (!doc || !info || !info->points || info->count < 2)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        PdfPageForm::Data record;
        // The order matters: the record is converted with the loaded page and must pass its checks
        // before AddWhiteout sees it. WhiteoutRecordOf sets no object number, so the id written
        // back below is the one AddWhiteout puts into the record.
        if (!loaded || !WhiteoutRecordOf(*loaded, *info, record) || !loaded->AddWhiteout(record))
            return 0;
        info->id = FOLVANE_OBJECT_ID_s{record.objectNumber, record.generation};
        loaded->SetModified(true);
        return 1;
    });
}

int32_t FOLVANE_GetWhiteoutAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point,
                                 FOLVANE_WHITEOUT_INFO_s* out)
{
    if (!doc || !point || !Finite(*point))
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        if (!loaded)
            return 0;
        const PdfPageForm::Data record =
            loaded->GetWhiteoutAtPos(loaded->DeviceToRotatedPoint(PdfPoint{point->x, point->y}));
        if (record.objectNumber <= 0)
            return 0;
        // Only the id and the box are touched; the caller's colour, width, shape and points stay
        // as they were.
        if (out) {
            out->id = FOLVANE_OBJECT_ID_s{record.objectNumber, record.generation};
            out->rect = folvane::ConvertRectToApi(loaded->RotatedToDeviceRect(record.rect));
        }
        return 1;
    });
}

int32_t FOLVANE_DeleteWhiteout(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        // Packs the id with the object number low and the generation high: object 12, generation 1
        // gives 4294967308. Going through uint32_t first stops a negative object number from being
        // sign-extended over the generation half.
        const uint64_t key =
            static_cast<uint32_t>(id->objNum) | (static_cast<uint64_t>(static_cast<uint32_t>(id->genNum)) << 32);
        if (!loaded || id->objNum <= 0 || !loaded->DeleteWhiteout(key))
            return 0;
        loaded->SetModified(true);
        return 1;
    });
}

namespace {

// Annotations written into /Annots as dictionaries of their own (not references) have no id
// and no comment element: those under the redaction are taken out of the array here.
void RemoveDirectAnnots(PdfPage& page, const PdfRect& pdfArea)
{
    const folvane::FzObject annots = page.GetDictionary().DictGet("Annots");
    if (!annots.IsArray())
        return;
    // Stays in PDF user space, the space of the raw /Rect entries it is compared with, so no page
    // rotation is applied here.
    PdfRect area = pdfArea;
    area.Normalize();
    // Runs backwards because a deletion moves the later entries down: after removing index 2, the
    // old index 3 sits at 2, and a forward loop would skip it.
    for (int i = annots.ArrayLength() - 1; i >= 0; --i) {
        const folvane::FzObject annot = annots.ArrayGet(i);
        // References are left to the comment deletion in the caller, and redaction annotations
        // stay in the array.
        if (annot.IsIndirect() || !annot.IsDict() || annot.DictGet("Subtype").ToName() == "Redact")
            continue;
        PdfRect rect = annot.DictGet("Rect").ToRect();
        rect.Normalize();
        if (Overlaps(rect, area))
            annots.ArrayDelete(i);
    }
}

} // namespace

folvane_annot_info_list FOLVANE_ApplyCipherText(folvane_document doc, int32_t page, const FOLVANE_COMMENT_INFO_s* info)
{
    if (!doc || !info || info->kind != PdfPageComment::kRedact || !Finite(info->rect))
        return nullptr;
    return FolvaneGuarded<folvane_annot_info_list>(nullptr, [&]() -> folvane_annot_info_list {
        PdfDocument* document = DocOf(doc);
        PdfPage* loaded = PageOf(doc, page);
        // A loaded page also proves that document is not null, since PageOf gives null without
        // one; the lines below rely on that.
        if (!loaded)
            return nullptr;
        // Signed bytes are only ever kept, and erased text may not stay in the old bytes: such a
        // redaction could never be saved, so it is refused before anything changes.
        if (document->GetFzDocument() && document->GetFzDocument()->HasSignedBytes())
            return nullptr;
        PdfPageComment::Data rec = folvane::ConvertCommentInfoFromApi(document, *loaded, *info);
        const PdfRect area = Normalized(rec.rect);
        // The request's rectangle was finite, but converting it can overflow, so the page-space
        // result is tested too.
        if (!Finite(area.x0) || !Finite(area.y0) || !Finite(area.x1) || !Finite(area.y1))
            return nullptr;
        // Created before anything changes, so failing to get a list leaves the page as it was.
        folvane_annot_info_list list = FOLVANE_CreateAnnotInfoList();
        if (!list)
            return nullptr;

        // Everything that can fail comes first, while the page is still as it was: the new
        // blanked images and private copies, then the cipher box.
        PdfRedactionEraser eraser(*loaded);
        rec.rect = area;
        // The eraser takes the area in PDF space, while the page calls take it in rotated space.
        // ApplyCipherText runs only once Prepare has succeeded, and either refusal has to release
        // the list, which nobody else holds yet.
        if (!eraser.Prepare(loaded->RotatedToPdfRect(area)) || !loaded->ApplyCipherText(rec)) {
            FOLVANE_DestroyAnnotInfoList(list);
            return nullptr;
        }
        // From here on the old bytes hold removed content: only a full rewrite may follow.
        document->NoteRedacted();

        // The list names only the comments that really went.
        std::vector<uint64_t> removed;
        // Other redactions under the area are kept, and this one is deleted separately further
        // down. An id is noted only if DeleteComment reports success; it takes just the object
        // number, the low half of the id.
        for (const PdfPageComment::Data& comment : loaded->GetAnnotManager()->GetCommentRecords(0)) {
            if (comment.subtype != PdfPageComment::kRedact && Overlaps(Normalized(comment.rect), area) &&
                loaded->GetAnnotManager()->DeleteComment(static_cast<int>(comment.id & 0xFFFFFFFFu), true))
                removed.push_back(comment.id);
        }
        RemoveDirectAnnots(*loaded, loaded->RotatedToPdfRect(area));

        // Uses the eraser prepared above, so its images and copies must exist by this point.
        loaded->EraseTextInRect(area, &eraser);
        if (loaded->GetAnnotManager()->DeleteComment(static_cast<int>(rec.id & 0xFFFFFFFFu), true))
            removed.push_back(rec.id);

        loaded->SetModified(true);
        loaded->SetTextDirty(true);
        // Cleared after the deletions and the erasing, so that any step they may have recorded
        // goes too and undo cannot bring erased content back.
        if (folvane::PdfUndoRedoManager* undo = document->GetUndoRedoManager())
            undo->Clear();
        // The redaction's own id, if it was deleted, comes last in the list. Direct annotations
        // have no id and so are not reported.
        for (uint64_t id : removed)
            folvane::AppendAnnotInfoItem(list, ItemOf(id));
        return list;
    });
}

int32_t FOLVANE_ClipTextBlock(folvane_document doc, int32_t page, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!doc || !rect || !Finite(*rect))
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfPage* loaded = PageOf(doc, page);
        if (!loaded)
            return 0;
        const PdfRect r = loaded->DeviceToRotatedRect(folvane::ConvertRectFromApi(*rect));
        // Tested after the conversion, on the values the page will get: a region from x 40 to 40
        // has no width and holds nothing to cut.
        if (r.x0 == r.x1 || r.y0 == r.y1)
            return 0;
        return loaded->ClipTextBlock(r);
    });
}
