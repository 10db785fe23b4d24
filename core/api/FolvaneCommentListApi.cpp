#include "FolvaneCommentListApi.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "FolvaneAnnotInfoList.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "page/PdfAnnotPage.h"
#include "page/PdfPageComment.h"

// The objects behind the list handles.
struct folvane_comment_list_s {
    std::vector<folvane::PdfPageComment::Data> records;
};

struct folvane_annot_info_list_s {
    std::vector<FOLVANE_ANNOT_INFO_s> items;
};

using folvane::FolvaneGuarded;
using folvane::PdfAnnotPage;
using folvane::PdfDocument;
using folvane::PdfPageComment;

namespace {

PdfDocument* DocumentOf(folvane_document doc)
{
    return reinterpret_cast<PdfDocument*>(doc);
}

FOLVANE_OBJECT_ID_s IdOf(uint64_t id)
{
    return FOLVANE_OBJECT_ID_s{static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu)),
                               static_cast<int32_t>(static_cast<uint32_t>(id >> 32))};
}

int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

void Report(FOLVANE_PROGRESS_CALLBACK_s* callback, int32_t finished, float fraction)
{
    if (callback && callback->progress)
        callback->progress(callback, finished, fraction);
}

} // namespace

folvane_comment_list FOLVANE_CreateCommentList(void)
{
    return FolvaneGuarded<folvane_comment_list>(nullptr, [] { return new folvane_comment_list_s(); });
}

void FOLVANE_DestroyCommentList(folvane_comment_list list)
{
    delete list;
}

int32_t FOLVANE_AddCommentList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                               const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image,
                               folvane_comment_list list)
{
    if (!doc || !info || !list || image)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocumentOf(doc);
        int32_t result = 0;
        document->WithAnnotPage(page, [&](PdfAnnotPage& side) {
            PdfPageComment::Data data = folvane::CommentRecordFromApi(document, side, *info, extend);
            if (!side.AddComment(data, false))
                return;
            side.RefreshCommentAppearance(NumberOf(data.id));
            list->records.push_back(data);
            folvane::WriteAddedCommentToApi(side, data, *info);
            result = 1;
        });
        return result;
    });
}

int32_t FOLVANE_UpdateCommentList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                  const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image,
                                  folvane_comment_list after, folvane_comment_list before)
{
    if (!doc || !info || !after || !before || image)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocumentOf(doc);
        int32_t result = 0;
        document->WithAnnotPage(page, [&](PdfAnnotPage& side) {
            PdfPageComment::Data current = side.GetCommentRecordById(info->id.objNum);
            // An id that names no comment changes nothing and records nothing.
            if (NumberOf(current.id) < 1)
                return;
            PdfPageComment::Data data = folvane::CommentRecordFromApi(document, side, *info, extend);
            before->records.push_back(std::move(current));
            if (!side.UpdateComment(data, false))
                return;
            const folvane::PdfRect rect = side.RefreshCommentAppearance(NumberOf(data.id));
            after->records.push_back(side.GetCommentRecordById(NumberOf(data.id)));
            info->rect = folvane::ConvertRectToApi(side.RotatedToDeviceRect(rect));
            result = 1;
        });
        return result;
    });
}

int32_t FOLVANE_EndAddingCommentList(folvane_document doc, folvane_comment_list list)
{
    if (!doc || !list)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        return DocumentOf(doc)->EndAddingCommentList(list->records) ? 1 : 0;
    });
}

int32_t FOLVANE_EndUpdatingCommentList(folvane_document doc, folvane_comment_list after,
                                       folvane_comment_list before)
{
    if (!doc || !after || !before)
        return 0;
    // Released on every path, each list once even when both handles are the same.
    std::unique_ptr<folvane_comment_list_s> ownedAfter(after);
    std::unique_ptr<folvane_comment_list_s> ownedBefore(before == after ? nullptr : before);
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        std::vector<PdfPageComment::Data> undoRecords;
        if (before != after)
            undoRecords = std::move(before->records);
        return DocumentOf(doc)->EndUpdatingCommentList(after->records, undoRecords) ? 1 : 0;
    });
}

folvane_annot_info_list FOLVANE_DeleteCommentsInPages(folvane_document doc, const int32_t* pages, uint32_t count,
                                                      FOLVANE_PROGRESS_CALLBACK_s* callback)
{
    if (!doc || !pages || count == 0)
        return nullptr;
    return FolvaneGuarded<folvane_annot_info_list>(nullptr, [&]() -> folvane_annot_info_list {
        PdfDocument* document = DocumentOf(doc);
        std::unique_ptr<folvane_annot_info_list_s> result;
        // All pages in one call, so that undo brings every page's comments back in one step.
        const std::vector<int> indices(pages, pages + count);
        std::vector<int> changed;
        document->DeleteAllCommentsInPages(indices, changed, [&](size_t done) {
            Report(callback, 0, static_cast<float>(done - 1) / static_cast<float>(count));
        });
        for (int index : changed) {
            if (!result)
                result.reset(new folvane_annot_info_list_s());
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

int32_t FOLVANE_GetAnnotInfoListItem(folvane_annot_info_list list, int32_t index, FOLVANE_ANNOT_INFO_s* out)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->items.size())
        return 0;
    if (out)
        *out = list->items[static_cast<size_t>(index)];
    return 1;
}

void folvane::AppendAnnotInfoItem(folvane_annot_info_list list, const FOLVANE_ANNOT_INFO_s& item)
{
    if (list)
        list->items.push_back(item);
}
