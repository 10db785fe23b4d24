/*
 * Reads and edits a page's comments and their replies for callers that hold a document handle, a
 * page index and an object id. Nearly all calls check their pointers, then run a lambda on the
 * page's annotation side, through ReadOnPage for queries and OnPage for edits; the type lists use
 * CommentTypesOf instead. The lambda asks the annotation manager for a record by object number and
 * converts it between rotated page space and the caller's device space. Shared helpers carry the
 * text, point and reply variants, which differ by a member pointer or a flag. Caller records are
 * written only after the manager has accepted the change.
 */
#include "FolvaneCommentApi.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfAnnotPage;
using folvane::PdfDocument;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Keeps the low 32 bits, where a comment's object number sits, and drops the rest: 0x100000005
// gives 5.
int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

// Caps the value at 2147483647, since a larger size would turn negative in the interface's signed
// counts.
int32_t CountOf(size_t n)
{
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

// The operation's result on the page's annotation side, or failure when the page cannot be had.
template <typename Result, typename Operation>
Result OnPage(folvane_document doc, int32_t page, Result failure, Operation&& operation)
{
    // Callers must have tested doc for null, because DocOf(doc) is dereferenced at once. The
    // result starts as the failure value and changes only if the operation runs, so a page that
    // cannot be had needs no branch of its own.
    return FolvaneGuarded<Result>(failure, [&]() -> Result {
        Result result = failure;
        DocOf(doc)->WithAnnotPage(page, [&](PdfAnnotPage& side) { result = operation(side); });
        return result;
    });
}

// As OnPage for an operation that only reads: a page that is not loaded is parsed once for a
// run of reads, not once a call.
template <typename Result, typename Operation>
Result ReadOnPage(folvane_document doc, int32_t page, Result failure, Operation&& operation)
{
    // The annotation side is passed without const, so the read-only rule rests on the operation
    // itself. Anything that changes a comment or reply must go through OnPage.
    return FolvaneGuarded<Result>(failure, [&]() -> Result {
        Result result = failure;
        DocOf(doc)->WithAnnotPageToRead(page, [&](PdfAnnotPage& side) { result = operation(side); });
        return result;
    });
}

// The comment types of the page in list order; a page that is not loaded has its annotation
// dictionaries read, not its elements built.
std::vector<int> CommentTypesOf(PdfDocument* document, int32_t index)
{
    // A loaded page answers from its live annotation manager, so edits already made there are what
    // the caller sees.
    if (const folvane::PdfPage* loaded = document->GetLoadedPage(index))
        return loaded->GetAnnotManager()->GetCommentTypeList();
    // This temporary page belongs to the unique_ptr and is freed on return, which is why the types
    // come back by value. An index for which no page can be created yields an empty list, and so a
    // count of 0.
    std::unique_ptr<folvane::PdfPage> page(document->CreatePage(index));
    return page ? page->GetAnnotManager()->ReadCommentTypes() : std::vector<int>();
}

// The comment the id names, or none (object number 0) when the page has no such comment.
PdfPageComment::Data CommentOf(const PdfAnnotPage& side, const FOLVANE_OBJECT_ID_s& id)
{
    return side.GetAnnotManager()->GetCommentRecordById(id.objNum);
}

// The test behind every "not found" answer for comments: a record counts only when its number is 1
// or more, so the empty record with number 0 fails.
bool Exists(const PdfPageComment::Data& data)
{
    return NumberOf(data.id) >= 1;
}

// The field is a pointer to member, so all text getters for comments share one lookup and one copy
// rule. A missing comment and an empty text both return 0; callers who must tell them apart need
// FOLVANE_GetCommentInfo.
uint32_t CommentText(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                     uint32_t length, std::string PdfPageComment::Data::*field)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<uint32_t>(doc, page, 0u, [&](PdfAnnotPage& side) -> uint32_t {
        const PdfPageComment::Data data = CommentOf(side, *id);
        return Exists(data) ? folvane::CopyTextToApi(data.*field, buffer, length) : 0u;
    });
}

// The counterpart of CommentText for reply records. The lookup takes the reply's own object
// number, not that of the comment it answers.
uint32_t ReplyText(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                   uint32_t length, std::string PdfPageComment::ReplyData::*field)
{
    if (!doc || !id)
        return 0;
    // No test of its own: an id that names no reply reads as the empty text.
    return ReadOnPage<uint32_t>(doc, page, 0u, [&](PdfAnnotPage& side) -> uint32_t {
        return folvane::CopyTextToApi(side.GetAnnotManager()->GetReplyData(id->objNum).*field, buffer, length);
    });
}

// Writes the points when the array holds all n of them (and n > 0); n in every case.
int32_t PutPoints(const PdfAnnotPage& side, const std::vector<PdfPoint>& list, FOLVANE_POINT_s* points,
                  uint64_t capacity)
{
    const int32_t n = CountOf(list.size());
    // All or nothing: for 4 points and room for 3, nothing is written and 4 is returned. A caller
    // can therefore ask with a null array first, then call again with one of the returned size.
    if (!points || n == 0 || capacity < static_cast<uint64_t>(n))
        return n;
    for (int32_t i = 0; i < n; ++i) {
        // Records keep their points in rotated page space, so each one is converted separately on
        // its way out.
        const PdfPoint p = side.RotatedToDevicePoint(list[static_cast<size_t>(i)]);
        points[i] = FOLVANE_POINT_s{p.x, p.y};
    }
    return n;
}

// The cornersWhenNone flag is the only difference between the callout getter and the vertex and
// quad getters. The comment's type is not looked at, so the same comment gives the same stored
// points through each of them.
int32_t CommentPoints(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, FOLVANE_POINT_s* points,
                      uint32_t count, bool cornersWhenNone)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfPageComment::Data data = CommentOf(side, *id);
        if (!Exists(data))
            return 0;
        // Stored points win whatever the flag says. With an empty list and the flag off, PutPoints
        // returns 0 and leaves the array alone.
        if (!data.points.empty() || !cornersWhenNone)
            return PutPoints(side, data.points, points, count);
        // No points of its own: the rectangle's first corner, then its second.
        if (points && count >= 2) {
            // Follows the rule of PutPoints: an array with room for one point gets nothing, yet
            // the result is still 2. The rectangle is converted as a whole before its corners are
            // taken, so x0, y0 and x1, y1 are the corners of the device rectangle.
            const PdfRect r = side.RotatedToDeviceRect(data.rect);
            points[0] = FOLVANE_POINT_s{r.x0, r.y0};
            points[1] = FOLVANE_POINT_s{r.x1, r.y1};
        }
        return 2;
    });
}

// The flag picks which of the manager's two reply lists is measured. The object number goes to the
// manager directly, without the Exists test that the comment getters make.
int32_t ReplyCount(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, bool state)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        return CountOf(state ? side.GetAnnotManager()->GetStateReplies(id->objNum).size()
                             : side.GetAnnotManager()->GetTextReplies(id->objNum).size());
    });
}

// Serves both kinds of reply. The id names the comment being answered, while the reply record
// supplies the content and receives the new ids.
int32_t AddReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, FOLVANE_COMMENT_REPLY_INFO_s* reply,
                 bool state)
{
    if (!doc || !id || !reply)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        PdfPageComment::ReplyData data = folvane::ConvertCommentReplyFromApi(*reply);
        // Always a new reply: an id from the caller would put an existing annotation back
        // into the page a second time (the manager reads an id as "restore this one").
        data.objectNumber = 0;
        data.generation = 0;
        // The two texts are set apart from the record conversion, through the same function that
        // FOLVANE_UpdateCommentTextReply uses, so added and updated texts get the same treatment.
        data.contents = folvane::WellFormedUtf8FromApi(reply->contents);
        data.author = folvane::WellFormedUtf8FromApi(reply->userName);
        const bool added = state ? side.GetAnnotManager()->AddCommentStateReply(id->objNum, data)
                                 : side.GetAnnotManager()->AddCommentTextReply(id->objNum, data);
        if (!added)
            return 0;
        // Read from data only now, because its object number was 0 until the manager created the
        // reply. Just the three ids are copied back; the caller's texts and other fields stay as
        // they were passed in.
        const FOLVANE_COMMENT_REPLY_INFO_s ids = folvane::ConvertCommentReplyInfoToApi(data);
        reply->id = ids.id;
        reply->parentId = ids.parentId;
        reply->rootId = ids.rootId;
        return 1;
    });
}

// Text and state replies have separate deletion calls in the manager, so the flag must match the
// kind of reply that the id names.
int32_t DeleteReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, bool state)
{
    if (!doc || !id)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        return (state ? side.GetAnnotManager()->DeleteCommentStateReply(id->objNum) : side.GetAnnotManager()->DeleteCommentTextReply(id->objNum)) ? 1 : 0;
    });
}

} // namespace

int32_t FOLVANE_GetTotalCommentCount(folvane_document doc, int32_t type)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->GetTotalCommentCount(type) > 0 ? 1 : 0; });
}

int32_t FOLVANE_GetCommentCount(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->GetCommentCount(page, 0); });
}

int32_t FOLVANE_GetCommentTypeCount(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return CountOf(CommentTypesOf(DocOf(doc), page).size()); });
}

int32_t FOLVANE_GetCommentTypeList(folvane_document doc, int32_t page, int32_t* types, uint32_t count)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // Holds one entry per comment, repeats included: types 1, 1 and 5 return 3, not 2.
        const std::vector<int> list = CommentTypesOf(DocOf(doc), page);
        const int32_t n = CountOf(list.size());
        // Copies the whole list or nothing. The check for n >= 1 comes before the cast to
        // unsigned, and the copy ends at the capped n, so it stays within the count that was
        // compared.
        if (types && n >= 1 && count >= static_cast<uint32_t>(n))
            std::copy(list.begin(), list.begin() + n, types);
        return n;
    });
}

int32_t FOLVANE_GetSpecificTypeCommentCount(folvane_document doc, int32_t page, FOLVANE_COMMENT_TYPE type)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const std::vector<int> list = CommentTypesOf(DocOf(doc), page);
        // 0 works as a wildcard here and is never compared with the list. For a page with types 1,
        // 1 and 5, asking for 0 gives 3 and asking for 1 gives 2.
        if (type == 0)
            return CountOf(list.size());
        return CountOf(static_cast<size_t>(std::count(list.begin(), list.end(), static_cast<int>(type))));
    });
}

int32_t FOLVANE_GetCommentInfo(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                               FOLVANE_COMMENT_INFO_s* out)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfPageComment::Data data = CommentOf(side, *id);
        if (!Exists(data))
            return 0;
        // With a null out the call is a plain existence test. When the comment is absent, the
        // return above leaves the caller's record untouched.
        if (out)
            *out = folvane::ConvertCommentInfoToApi(DocOf(doc), side, data);
        return 1;
    });
}

int32_t FOLVANE_AddComment(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info)
{
    if (!doc || !info)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        PdfPageComment::Data data = folvane::CommentRecordFromApi(DocOf(doc), side, *info, nullptr);
        // The page check comes first and short-circuits, so a record that belongs to another page
        // is refused before the manager changes anything.
        if (folvane::CommentBelongsToAnotherPage(DocOf(doc), side, data) || !side.GetAnnotManager()->AddComment(data, true))
            return 0;
        // The box the appearance took, as the record reads back.
        const PdfRect drawn = side.GetAnnotManager()->RefreshCommentAppearance(NumberOf(data.id));
        // Takes the drawn box only when it has both width and height. A result such as 10, 20, 10,
        // 50 has no width, so the record keeps the rectangle it already had.
        if (drawn.x0 != drawn.x1 && drawn.y0 != drawn.y1)
            data.rect = drawn;
        // Comes last, since it needs both the id that AddComment put into data and the final
        // rectangle. The failure paths return earlier and so leave the caller's info alone.
        folvane::WriteAddedCommentToApi(side, data, *info);
        return 1;
    });
}

int32_t FOLVANE_UpdateComment(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info)
{
    if (!doc || !info)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        // An id that names no comment of the page changes nothing and records nothing.
        if (!Exists(CommentOf(side, info->id)))
            return 0;
        // The record is built afresh from the caller's info, not merged here with the one just
        // looked up, which served only as the existence test.
        const PdfPageComment::Data data = folvane::CommentRecordFromApi(DocOf(doc), side, *info, nullptr);
        if (!side.GetAnnotManager()->UpdateComment(data, true))
            return 0;
        const PdfRect rect = side.GetAnnotManager()->RefreshCommentAppearance(NumberOf(data.id));
        // Only the rectangle goes back to the caller, turned from rotated page space into device
        // space. It is the box returned by the appearance refresh, so it can differ from the one
        // passed in.
        info->rect = folvane::ConvertRectToApi(side.RotatedToDeviceRect(rect));
        return 1;
    });
}

int32_t FOLVANE_DeleteComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return 0;
    return OnPage<int32_t>(doc, page, 0,
                           [&](PdfAnnotPage& side) -> int32_t { return side.GetAnnotManager()->DeleteComment(id->objNum, true) ? 1 : 0; });
}

int32_t FOLVANE_CloneComment(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*)
{
    return 0;
}

int32_t FOLVANE_GetCommentPopupRect(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                    FOLVANE_DEVICE_RECT_F_s* out)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfRect popup = side.GetAnnotManager()->GetPopupRect(id->objNum);
        // A null out is allowed and does not alter the result. Only a rectangle with all four
        // values 0 counts as no popup; one that merely starts at the origin, such as 0, 0, 100,
        // 50, is converted normally.
        if (out) {
            // No popup: zeros, not the device image of the page-space origin.
            const bool none = popup.x0 == 0 && popup.y0 == 0 && popup.x1 == 0 && popup.y1 == 0;
            *out = none ? FOLVANE_DEVICE_RECT_F_s{0, 0, 0, 0}
                        : folvane::ConvertRectToApi(side.RotatedToDeviceRect(popup));
        }
        return 1;
    });
}

int32_t FOLVANE_SetCommentPopupRect(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                    const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!doc || !id || !rect)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        // The reverse of the getter's path: the interface rectangle becomes a PdfRect, then moves
        // from device to rotated page space, which is the space the manager works in.
        return side.GetAnnotManager()->SetPopupRect(id->objNum, side.DeviceToRotatedRect(folvane::ConvertRectFromApi(*rect))) ? 1
                                                                                                                   : 0;
    });
}

// This getter and the four after it differ only in the member they name. Each call looks the
// comment up anew, so a length obtained earlier is out of date once the text has been changed.
uint32_t FOLVANE_GetCommentContents(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                    uint32_t length)
{
    return CommentText(doc, page, id, buffer, length, &PdfPageComment::Data::contents);
}

uint32_t FOLVANE_GetCommentUserName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                    uint32_t length)
{
    return CommentText(doc, page, id, buffer, length, &PdfPageComment::Data::author);
}

uint32_t FOLVANE_GetCommentSubject(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                   uint32_t length)
{
    return CommentText(doc, page, id, buffer, length, &PdfPageComment::Data::subject);
}

uint32_t FOLVANE_GetCommentUniqueName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                      char* buffer, uint32_t length)
{
    return CommentText(doc, page, id, buffer, length, &PdfPageComment::Data::uniqueName);
}

uint32_t FOLVANE_GetCommentFilePath(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                    uint32_t length)
{
    return CommentText(doc, page, id, buffer, length, &PdfPageComment::Data::filePath);
}

// Passes false so that a comment without a callout line reports 0 points, not the corners of its
// rectangle.
int32_t FOLVANE_GetCommentCalloutPoints(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                        FOLVANE_POINT_s* points, uint32_t count)
{
    return CommentPoints(doc, page, id, points, count, false);
}

int32_t FOLVANE_GetCommentVerticesPoints(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                         FOLVANE_POINT_s* points, uint32_t count)
{
    return CommentPoints(doc, page, id, points, count, true);
}

int32_t FOLVANE_GetCommentQuadPoints(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                     FOLVANE_POINT_s* points, uint32_t count)
{
    return CommentPoints(doc, page, id, points, count, true);
}

// Gives the upper bound for the index of FOLVANE_GetCommentInkListPointsByIndex: a result of 3
// means strokes 0 to 2. A missing comment and one without strokes both give 0.
int32_t FOLVANE_GetCommentInkListCount(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfPageComment::Data data = CommentOf(side, *id);
        return Exists(data) ? CountOf(data.ink.size()) : 0;
    });
}

int32_t FOLVANE_GetCommentInkListPointsByIndex(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                               int32_t index, FOLVANE_POINT_s* points, int32_t count)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        const PdfPageComment::Data data = CommentOf(side, *id);
        // The sign is tested before the cast to size_t, so the comparison with the stroke count
        // only ever sees indexes of 0 or more.
        if (!Exists(data) || index < 0 || static_cast<size_t>(index) >= data.ink.size())
            return 0;
        // Refers into the local record, which lives until the lambda returns. With a count of -1
        // the call still returns the stroke's number of points, because PutPoints then sees a null
        // array.
        const std::vector<PdfPoint>& stroke = data.ink[static_cast<size_t>(index)];
        // A negative count holds nothing.
        return PutPoints(side, stroke, count < 0 ? nullptr : points, count < 0 ? 0 : static_cast<uint64_t>(count));
    });
}

int32_t FOLVANE_GetCommentTextReplyCount(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    return ReplyCount(doc, page, id, false);
}

int32_t FOLVANE_GetCommentStateReplyCount(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    return ReplyCount(doc, page, id, true);
}

int32_t FOLVANE_AddCommentTextReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                    FOLVANE_COMMENT_REPLY_INFO_s* reply)
{
    return AddReply(doc, page, id, reply, false);
}

int32_t FOLVANE_AddCommentStateReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                     FOLVANE_COMMENT_REPLY_INFO_s* reply)
{
    return AddReply(doc, page, id, reply, true);
}

int32_t FOLVANE_UpdateCommentTextReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                       const char* contents, const char* author)
{
    if (!doc || !id)
        return 0;
    return OnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        // The manager refuses an id that names no text reply.
        PdfPageComment::ReplyData data = side.GetAnnotManager()->GetReplyData(id->objNum);
        // Starts from the stored reply, so what is not set here, such as its ids, goes back as it
        // was read. Both texts are replaced on each call: passing null for the author empties it
        // and does not keep the old one.
        data.contents = folvane::WellFormedUtf8FromApi(contents);
        data.author = folvane::WellFormedUtf8FromApi(author);
        return side.GetAnnotManager()->UpdateCommentTextReply(data) ? 1 : 0;
    });
}

int32_t FOLVANE_DeleteCommentTextReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    return DeleteReply(doc, page, id, false);
}

int32_t FOLVANE_DeleteCommentStateReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    return DeleteReply(doc, page, id, true);
}

int32_t FOLVANE_GetCommentReplyInfo(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                    FOLVANE_COMMENT_REPLY_INFO_s* out)
{
    if (!doc || !id)
        return 0;
    return ReadOnPage<int32_t>(doc, page, 0, [&](PdfAnnotPage& side) -> int32_t {
        // The return value does not tell whether the reply exists, so callers have to look at the
        // id in the record. With a null out they learn only that the page could be had.
        if (out)
            *out = folvane::ConvertCommentReplyInfoToApi(side.GetAnnotManager()->GetReplyData(id->objNum));
        return 1;
    });
}

// Takes the id of the reply itself, as ReplyText expects; the id of the parent comment would not
// lead to its replies.
uint32_t FOLVANE_GetCommentReplyContents(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                         char* buffer, uint32_t length)
{
    return ReplyText(doc, page, id, buffer, length, &PdfPageComment::ReplyData::contents);
}

uint32_t FOLVANE_GetCommentReplyUserName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                         char* buffer, uint32_t length)
{
    return ReplyText(doc, page, id, buffer, length, &PdfPageComment::ReplyData::author);
}

int32_t FOLVANE_ApplyRedactComment(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*)
{
    return 0;
}

int32_t FOLVANE_ApplyAllRedactComments(folvane_document, int32_t)
{
    return 0;
}
