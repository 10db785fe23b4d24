/*
 * Implements the exported C functions that add, change, list and delete page comments. Most calls
 * check their arguments, run inside FolvaneGuarded, reach the page's annotation side through
 * WithAnnotPage, and convert between API records in device space and PdfPageComment::Data. Batch
 * work is spread over several calls: a list handle gathers records while single adds or updates
 * run without undo, and an End call then passes those records to the document to form one step.
 * Annotation-info lists are plain item containers, filled by the caller or by the page deletion,
 * that FOLVANE_DeleteComments reads. Failure is reported as 0 or null rather than an error code.
 */
#include "FolvaneCommentListApi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneDocumentHandle.h"
#include "FolvaneAnnotInfoList.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "FolvaneVyImage.h"
#include "document/PdfDocument.h"
#include "annot/PdfAnnotPage.h"
#include "annot/PdfPageComment.h"
#include "types/Geometry.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;

// The objects behind the list handles.
struct folvane_comment_list_s {
    // In the order the calls succeeded. The same type serves as an add list, an after list or a
    // before list; nothing in the handle marks which, so the caller must keep them apart.
    std::vector<folvane::PdfPageComment::Data> records;
};

struct folvane_annot_info_list_s {
    std::vector<FOLVANE_ANNOT_INFO_s> items;
};

using folvane::FolvaneGuarded;
using folvane::PdfAnnotPage;
using folvane::PdfDocument;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Splits a packed id: the low 32 bits are the object number, the high 32 the generation. For
// example 0x0000000200000011 gives object 17, generation 2.
FOLVANE_OBJECT_ID_s IdOf(uint64_t id)
{
    return FOLVANE_OBJECT_ID_s{static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu)),
                               static_cast<int32_t>(static_cast<uint32_t>(id >> 32))};
}

// The object number half of the packed id, split as in IdOf. Annotation manager lookups here take
// this number alone, so the generation plays no part in finding a comment.
int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

// Tolerates both a missing callback and a callback record whose function pointer is null, so
// callers can report without checking. The record passes itself as the first argument, which lets
// the receiver reach its own data around it.
void Report(FOLVANE_PROGRESS_CALLBACK_s* callback, int32_t finished, float fraction)
{
    if (callback && callback->progress)
        callback->progress(callback, finished, fraction);
}

// Clamps instead of wrapping, so a huge list cannot turn into a negative count.
int32_t CountOf(size_t n)
{
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

// Lookups by id return a record by value, so "not found" shows as an object number below 1 instead
// of a null pointer.
bool Exists(const PdfPageComment::Data& data)
{
    return NumberOf(data.id) >= 1;
}

// The operation's result on the page's annotation side (loaded, else temporary), or failure
// when the page cannot be had.
template <typename Result, typename Operation>
Result OnPage(folvane_document doc, int32_t page, Result failure, Operation&& operation)
{
    // The failure value is used twice: it goes to the guard and it is the starting value of
    // result. If WithAnnotPage never runs the operation, result still holds it, so the caller sees
    // the same answer in either case.
    return FolvaneGuarded<Result>(failure, [&]() -> Result {
        Result result = failure;
        DocOf(doc)->WithAnnotPage(page, [&](PdfAnnotPage& side) { result = operation(side); });
        return result;
    });
}

// The image handle, when given, becomes the record's image (the record keeps its own
// reference). A handle made for another document lives in another library context: false.
bool TakeImage(const PdfDocument* document, folvane_vy_image image, PdfPageComment::Data& data)
{
    // No handle is not an error: the record keeps whatever image it already has, and the caller
    // goes on.
    if (!image)
        return true;
    const folvane::PdfImage* source = folvane::VyImageForDocument(document, image);
    if (!source)
        return false;
    // Reached only after the document check, so a refused handle leaves data untouched.
    data.stamp.image = *source;
    return true;
}

// Records written only into an array that holds them all (and only when there is one).
template <typename Record, typename Source, typename Convert>
int32_t PutRecords(const std::vector<Source>& list, Record* array, uint32_t count, Convert&& convert)
{
    const int32_t n = CountOf(list.size());
    // All or nothing: with 5 records and room for 3, nothing is written and 5 is returned, so the
    // caller can allocate and call again. A null array is therefore the way to ask for the size.
    // The n >= 1 test comes before the cast to unsigned.
    if (array && n >= 1 && count >= static_cast<uint32_t>(n)) {
        for (int32_t i = 0; i < n; ++i)
            array[i] = convert(list[static_cast<size_t>(i)]);
    }
    return n;
}

// Shared by the full and the by-type listing. Conversion needs the page side as well as the
// document, so it has to happen inside the OnPage operation while the side is at hand.
int32_t CommentInfoList(folvane_document doc, int32_t page, int type, FOLVANE_COMMENT_INFO_s* array, uint32_t count)
{
    if (!doc)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        return PutRecords(side.GetAnnotManager()->GetCommentRecords(type), array, count, [&](const PdfPageComment::Data& data) {
            return folvane::ConvertCommentInfoToApi(DocOf(doc), side, data);
        });
    });
}

// Shared by the text and the state listing; state picks which replies are fetched. The parent
// comment is named by object number, and the generation in id is not looked at.
int32_t ReplyInfoList(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                      FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t count, bool state)
{
    if (!doc || !id)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        return PutRecords(state ? side.GetAnnotManager()->GetStateReplies(id->objNum) : side.GetAnnotManager()->GetTextReplies(id->objNum),
                          array, count, [](const PdfPageComment::ReplyData& data) {
                              return folvane::ConvertCommentReplyInfoToApi(data);
                          });
    });
}

// False when either coordinate is NaN or infinite, so that such points never reach the leader line
// geometry.
bool FinitePoint(const PdfPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

FOLVANE_POINT_s DevicePoint(const PdfAnnotPage& side, const PdfPoint& p)
{
    const PdfPoint d = side.RotatedToDevicePoint(p);
    return FOLVANE_POINT_s{d.x, d.y};
}

// A rectangle counts as absent only when all four numbers are exactly 0. One such as 0, 0, 0, 10
// is still treated as present.
bool IsNone(const PdfRect& r)
{
    return r.x0 == 0 && r.y0 == 0 && r.x1 == 0 && r.y1 == 0;
}

} // namespace

folvane_comment_list FOLVANE_CreateCommentList(void)
{
    return FolvaneGuarded<folvane_comment_list>(nullptr, [] { return new folvane_comment_list_s(); });
}

// Must not be called on lists already given to FOLVANE_EndUpdatingCommentList with all its
// arguments present, since that call has released them.
void FOLVANE_DestroyCommentList(folvane_comment_list list)
{
    delete list;
}

// One step of a batch: call it once per comment, then FOLVANE_EndAddingCommentList with the same
// list. The result becomes 1 only at the very end, so a page that cannot be had, a refused image,
// a comment of another page or a failed add gives 0 and leaves the list as it was.
int32_t FOLVANE_AddCommentList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                               const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image,
                               folvane_comment_list list)
{
    if (!doc || !info || !list)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        int32_t result = 0;
        document->WithAnnotPage(page, [&](PdfAnnotPage& side) {
            PdfPageComment::Data data = folvane::CommentRecordFromApi(document, side, *info, extend);
            // The order matters: both checks come before AddComment, so a refusal happens before
            // the page is changed. The false keeps this add out of the undo history, because the
            // End call makes the step for the whole batch.
            if (!TakeImage(document, image, data) || folvane::CommentBelongsToAnotherPage(document, side, data) ||
                !side.GetAnnotManager()->AddComment(data, false))
                return;
            // The box the appearance took, as the record reads back.
            const folvane::PdfRect drawn = side.GetAnnotManager()->RefreshCommentAppearance(NumberOf(data.id));
            // A box with no width or no height is not taken over, and the record keeps the
            // rectangle it was given. A drawn box of 10, 10, 10, 40 has no width and is ignored;
            // 10, 10, 60, 40 replaces the old one.
            if (drawn.x0 != drawn.x1 && drawn.y0 != drawn.y1)
                data.rect = drawn;
            // Stored after the id and the rectangle are settled, so that the undo step describes
            // the comment as it now stands on the page.
            list->records.push_back(data);
            folvane::WriteAddedCommentToApi(side, data, *info);
            result = 1;
        });
        return result;
    });
}

// Collects both sides of a change: before receives the record as it was, after the record as it
// became. Call it once per comment and finish with FOLVANE_EndUpdatingCommentList.
int32_t FOLVANE_UpdateCommentList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                  const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image,
                                  folvane_comment_list after, folvane_comment_list before)
{
    if (!doc || !info || !after || !before)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        int32_t result = 0;
        document->WithAnnotPage(page, [&](PdfAnnotPage& side) {
            // Must be read ahead of UpdateComment; afterwards the same lookup would return the
            // changed record and the old state would be lost.
            PdfPageComment::Data current = side.GetAnnotManager()->GetCommentRecordById(info->id.objNum);
            // An id that names no comment changes nothing and records nothing.
            if (NumberOf(current.id) < 1)
                return;
            PdfPageComment::Data data = folvane::CommentRecordFromApi(document, side, *info, extend);
            if (!TakeImage(document, image, data))
                return;
            before->records.push_back(std::move(current));
            if (!side.GetAnnotManager()->UpdateComment(data, false))
                return;
            const folvane::PdfRect rect = side.GetAnnotManager()->RefreshCommentAppearance(NumberOf(data.id));
            // Read back from the manager instead of storing data, so the list gets the record as
            // it stands after the appearance was rebuilt.
            after->records.push_back(side.GetAnnotManager()->GetCommentRecordById(NumberOf(data.id)));
            info->rect = folvane::ConvertRectToApi(side.RotatedToDeviceRect(rect));
            result = 1;
        });
        return result;
    });
}

// Hands the gathered records over without emptying or freeing the list. The caller still has to
// destroy it, and should not reuse it for a second batch, since the old records would be passed
// again.
int32_t FOLVANE_EndAddingCommentList(folvane_document doc, folvane_comment_list list)
{
    if (!doc || !list)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        return DocOf(doc)->EndAddingCommentList(list->records) ? 1 : 0;
    });
}

// Takes ownership of both lists, so the handles are dead once this returns, even with result 0. If
// any argument is null it returns earlier and releases nothing, and the caller still owns what it
// passed.
int32_t FOLVANE_EndUpdatingCommentList(folvane_document doc, folvane_comment_list after,
                                       folvane_comment_list before)
{
    if (!doc || !after || !before)
        return 0;
    // Released on every path, each list once even when both handles are the same.
    std::unique_ptr<folvane_comment_list_s> ownedAfter(after);
    // With the same handle twice, a second owner would delete the list twice; this one is left
    // empty instead.
    std::unique_ptr<folvane_comment_list_s> ownedBefore(before == after ? nullptr : before);
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        std::vector<PdfPageComment::Data> undoRecords;
        // Moving is fine because the before list is destroyed on return anyway. When both handles
        // are the same the records must stay where they are, as after->records is passed just
        // below, and undoRecords stays empty.
        if (before != after)
            undoRecords = std::move(before->records);
        return DocOf(doc)->EndUpdatingCommentList(after->records, undoRecords) ? 1 : 0;
    });
}

// The returned list belongs to the caller, who frees it with FOLVANE_DestroyAnnotInfoList.
folvane_annot_info_list FOLVANE_DeleteCommentsInPages(folvane_document doc, const int32_t* pages, uint32_t count,
                                                      FOLVANE_PROGRESS_CALLBACK_s* callback)
{
    if (!doc || !pages || count == 0)
        return nullptr;
    return FolvaneGuarded<folvane_annot_info_list>(nullptr, [&]() -> folvane_annot_info_list {
        PdfDocument* document = DocOf(doc);
        std::unique_ptr<folvane_annot_info_list_s> result;
        // All pages in one call, so that undo brings every page's comments back in one step.
        const std::vector<int> indices(pages, pages + count);
        std::vector<int> changed;
        document->DeleteAllCommentsInPages(indices, changed, [&](size_t done) {
            // The fraction stays below 1 while pages are being worked through: done 3 of 4 pages
            // reports 0.5. The value 1 is kept for the finishing call below.
            Report(callback, 0, static_cast<float>(done - 1) / static_cast<float>(count));
        });
        // The list is created at the first changed page, which is why null comes back when no page
        // lost a comment. Until release() the unique_ptr owns it, so an exception while filling it
        // does not leak.
        for (int index : changed) {
            if (!result)
                result.reset(new folvane_annot_info_list_s());
            // Zero-initialised, and only the page numbers are filled in: these items name pages,
            // so their comment object number stays 0.
            FOLVANE_ANNOT_INFO_s item{};
            const FOLVANE_OBJECT_ID_s pageId = IdOf(document->GetPageId(index));
            item.pageObjNum = pageId.objNum;
            item.pageGenNum = pageId.genNum;
            result->items.push_back(item);
        }
        Report(callback, 1, 1.0f);
        return result.release();
    });
}

folvane_annot_info_list FOLVANE_CreateAnnotInfoList(void)
{
    return FolvaneGuarded<folvane_annot_info_list>(nullptr, [] { return new folvane_annot_info_list_s(); });
}

void FOLVANE_DestroyAnnotInfoList(folvane_annot_info_list list)
{
    delete list;
}

int32_t FOLVANE_GetAnnotInfoListCount(folvane_annot_info_list list)
{
    return list ? static_cast<int32_t>(std::min<size_t>(list->items.size(), INT32_MAX)) : 0;
}

// With a null out the call is a plain test of whether the index exists.
int32_t FOLVANE_GetAnnotInfoListItem(folvane_annot_info_list list, int32_t index, FOLVANE_ANNOT_INFO_s* out)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->items.size())
        return 0;
    if (out)
        *out = list->items[static_cast<size_t>(index)];
    return 1;
}

int32_t FOLVANE_GetCommentInfoList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* array, uint32_t count)
{
    return CommentInfoList(doc, page, 0, array, count);
}

int32_t FOLVANE_GetSpecificTypeCommentInfoList(folvane_document doc, int32_t page, FOLVANE_COMMENT_TYPE type,
                                               FOLVANE_COMMENT_INFO_s* array, uint32_t count)
{
    // The type travels on as a number, so a value of 0 lists comments of every type, as
    // FOLVANE_GetCommentInfoList does.
    return CommentInfoList(doc, page, static_cast<int>(type), array, count);
}

int32_t FOLVANE_GetCommentTextReplyInfoList(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                            FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t count)
{
    return ReplyInfoList(doc, page, id, array, count, false);
}

int32_t FOLVANE_GetCommentStateReplyInfoList(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                             FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t count)
{
    return ReplyInfoList(doc, page, id, array, count, true);
}

// Fills out in stages: flags, popup rectangle and mode for any comment, then the measurement
// fields for a two-point LineDimension. Fields that do not apply are left as the caller had them,
// so clear the record first if old contents would confuse.
int32_t FOLVANE_GetCommentInfoExtendData(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                         FOLVANE_COMMENT_EXTEND_DATA_s* out)
{
    if (!doc || !id)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfPageComment::Data data = side.GetAnnotManager()->GetCommentRecordById(id->objNum);
        if (!Exists(data))
            return 0;
        if (!out)
            return 1;
        out->flags = data.flags;
        // No popup: zeros, not the device image of the page-space origin.
        out->popupRect = IsNone(data.popupRect) ? FOLVANE_DEVICE_RECT_F_s{0, 0, 0, 0}
                                                : folvane::ConvertRectToApi(side.RotatedToDeviceRect(data.popupRect));
        // Any mode other than 1 or 2 is reported as 0, so the caller only meets the three
        // documented values.
        out->mode = data.mode == 1 || data.mode == 2 ? data.mode : 0;
        if (data.subtype != PdfPageComment::kLineDimension || data.points.size() != 2)
            return 1;
        const PdfPoint& a = data.points[0];
        const PdfPoint& b = data.points[1];
        // A NaN or infinite length or point skips just the leader ends; the measurement rectangle
        // below is still written.
        const float length = data.leaderLineLength;
        // The leader lines stand square on the measured line, on the side the length's sign says.
        if (std::isfinite(length) && FinitePoint(a) && FinitePoint(b)) {
            // Swapping the points and negating the angle makes both leader lines point the same
            // way. For a = (0,0), b = (100,0) and length 10, with counterclockwise angles, a to b
            // turned by 90 and b to a turned by -90 both give (0,1), so the ends are (0,10) and
            // (100,10). Using the same angle twice would put them on opposite sides of the line.
            out->leaderStart = DevicePoint(side, folvane::PointAlongRotatedDirection(a, b, 90.0f, length));
            out->leaderEnd = DevicePoint(side, folvane::PointAlongRotatedDirection(b, a, -90.0f, length));
        }
        out->measureRect = folvane::ConvertRectToApi(side.RotatedToDeviceRect(data.measureTextRect));
        return 1;
    });
}

// The two texts are stored as a pair, so a record whose richText does not hold exactly two entries
// gives 0 for either index.
uint32_t FOLVANE_GetCommentInfoExtendDataReservedString(folvane_document doc, int32_t page,
                                                        const FOLVANE_OBJECT_ID_s* id, int32_t index, char* buffer,
                                                        int32_t length)
{
    if (!doc || !id || (index != 0 && index != 1))
        return 0;
    return OnPage<uint32_t>(doc, page, 0u, [&](PdfAnnotPage& side) -> uint32_t {
        const PdfPageComment::Data data = side.GetAnnotManager()->GetCommentRecordById(id->objNum);
        if (!Exists(data) || data.richText.size() != 2)
            return 0u;
        // A negative length holds nothing.
        const uint32_t room = length > 0 ? static_cast<uint32_t>(length) : 0u;
        // A length of 0 or less also drops the buffer pointer, so the copy has nowhere to write
        // whatever the caller passed as buffer.
        return folvane::CopyTextToApi(data.richText[static_cast<size_t>(index)], length > 0 ? buffer : nullptr, room);
    });
}

// Builds a full record from info and extend, but hands it to UpdateCommentMode rather than
// UpdateComment. No appearance refresh follows, and nothing is written back to info.
int32_t FOLVANE_UpdateCommentMode(folvane_document doc, int32_t page, const FOLVANE_COMMENT_INFO_s* info,
                                  const FOLVANE_COMMENT_EXTEND_DATA_s* extend)
{
    if (!doc || !info)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfPageComment::Data data = folvane::CommentRecordFromApi(DocOf(doc), side, *info, extend);
        return side.GetAnnotManager()->UpdateCommentMode(data) ? 1 : 0;
    });
}

// The single-comment counterpart of FOLVANE_AddCommentList: the same checks in the same order, but
// AddComment gets true, so the add is its own undo step and no list is involved.
int32_t FOLVANE_AddCommentVYImage(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                  const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image)
{
    if (!doc || !info)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        PdfDocument* document = DocOf(doc);
        PdfPageComment::Data data = folvane::CommentRecordFromApi(document, side, *info, extend);
        if (!TakeImage(document, image, data) || folvane::CommentBelongsToAnotherPage(document, side, data) ||
            !side.GetAnnotManager()->AddComment(data, true))
            return 0;
        const folvane::PdfRect drawn = side.GetAnnotManager()->RefreshCommentAppearance(NumberOf(data.id));
        // The same rule as in the batch add: a box without area does not replace the record's
        // rectangle.
        if (drawn.x0 != drawn.x1 && drawn.y0 != drawn.y1)
            data.rect = drawn;
        folvane::WriteAddedCommentToApi(side, data, *info);
        info->modDate = folvane::ConvertDateTimeToApi(data.modDate);
        return 1;
    });
}

int32_t FOLVANE_UpdateCommentVYImage(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                     const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image)
{
    if (!doc || !info)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        // An id that names no comment of the page changes nothing and records nothing.
        if (!Exists(side.GetAnnotManager()->GetCommentRecordById(info->id.objNum)))
            return 0;
        PdfDocument* document = DocOf(doc);
        PdfPageComment::Data data = folvane::CommentRecordFromApi(document, side, *info, extend);
        if (!TakeImage(document, image, data) || !side.GetAnnotManager()->UpdateComment(data, true))
            return 0;
        // The rectangle handed back is the one from the rebuilt appearance, turned into device
        // space; it may differ from the one the caller sent in info.
        const PdfRect rect = side.GetAnnotManager()->RefreshCommentAppearance(NumberOf(data.id));
        info->rect = folvane::ConvertRectToApi(side.RotatedToDeviceRect(rect));
        return 1;
    });
}

int32_t FOLVANE_DeleteCommentsInPage(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        std::vector<int> changed;
        // The call wants a place for the changed page indices, but with one page the returned
        // count already says everything, so they are dropped.
        return DocOf(doc)->DeleteAllCommentsInPages({page}, changed);
    });
}

// The list is only read and stays the caller's, including the items whose comments are now gone.
// The result may be smaller than the list, since unusable items, unknown pages and failed
// deletions are passed over.
int32_t FOLVANE_DeleteComments(folvane_document doc, folvane_annot_info_list list,
                               FOLVANE_PROGRESS_CALLBACK_s* callback)
{
    if (!doc || !list)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        // By page object number, each page's comments in list order.
        std::map<int32_t, std::vector<int32_t>> groups;
        // Counts usable items before any page lookup, so it is the upper bound of deleted and the
        // divisor of the fraction. With 4 items of which one cannot be deleted, progress runs
        // 0.25, 0.5, 0.75 and then the finishing 1.
        size_t total = 0;
        for (const FOLVANE_ANNOT_INFO_s& item : list->items) {
            if (item.pageObjNum <= 0)
                continue;
            groups[item.pageObjNum].push_back(item.objNum);
            ++total;
        }
        if (total == 0)
            return 0;
        int32_t deleted = 0;
        for (const auto& group : groups) {
            const int index = document->GetPageIndexById(group.first);
            if (index < 0)
                continue;
            document->WithAnnotPage(index, [&](PdfAnnotPage& side) {
                for (int32_t id : group.second) {
                    if (!side.GetAnnotManager()->DeleteComment(id, false))
                        continue;
                    ++deleted;
                    Report(callback, 0, static_cast<float>(deleted) / static_cast<float>(total));
                }
            });
        }
        Report(callback, 1, 1.0f);
        // Done once after the loop, because the deletions above ran with false and recorded no
        // undo steps of their own. When nothing was deleted, the history and the edited state stay
        // as they are.
        if (deleted > 0) {
            if (folvane::PdfUndoRedoManager* undo = document->GetUndoRedoManager())
                undo->Clear();
            document->MarkEdited();
        }
        return deleted;
    });
}

// Later items shift down by one, so when removing several by index, go from the highest to the
// lowest. Removing 1 and then 3 in rising order would take what was item 4.
int32_t FOLVANE_DeleteAnnotInfoListItem(folvane_annot_info_list list, int32_t index)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->items.size())
        return 0;
    list->items.erase(list->items.begin() + index);
    return 1;
}

int32_t FOLVANE_AddAnnotInfoListItem(folvane_annot_info_list list, int32_t index, const FOLVANE_ANNOT_INFO_s* item)
{
    if (!list || !item)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // An index equal to the size is still inside and means the end. In a list of 3, index 1
        // inserts before the second item, while 3, 7 and -1 all append.
        const bool inside = index >= 0 && static_cast<size_t>(index) <= list->items.size();
        list->items.insert(inside ? list->items.begin() + index : list->items.end(), *item);
        return 1;
    });
}

int32_t FOLVANE_ImportAnnotFromFDF(folvane_document, const char*)
{
    return 0;
}

int32_t FOLVANE_ExportAnnotToFDF(folvane_document, const char*)
{
    return 0;
}

int32_t FOLVANE_ImportAnnotFromXFDF(folvane_document, const char*)
{
    return 0;
}

int32_t FOLVANE_ExportAnnotToXFDF(folvane_document, const char*)
{
    return 0;
}

// Lets other C++ code add to a list whose struct is defined only in this source. It has no guard
// of its own, so a failed allocation throws to the caller, unlike in FOLVANE_AddAnnotInfoListItem.
void folvane::AppendAnnotInfoItem(folvane_annot_info_list list, const FOLVANE_ANNOT_INFO_s& item)
{
    if (list)
        list->items.push_back(item);
}
