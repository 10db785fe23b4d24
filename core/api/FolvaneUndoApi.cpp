/*
 * Runs undo and redo steps on a document handle and tells the caller what each step touched.
 * RunStep peeks at the top command, has BuildUndoInfoRecord turn it into a PdfUndoInfo, lets the
 * manager perform the step, and hands the record out as an opaque handle. BuildUndoInfoRecord
 * picks a builder by the command's class; depending on the class, a record carries object entries,
 * page entries or outline ids beside its target and operation codes. The getters only read the
 * record, and the caller gives it back through FOLVANE_DestroyUndoInfo.
 */
#include "FolvaneUndoApi.h"

#include <cstring>
#include <memory>

#include "api/FolvaneDocumentHandle.h"
#include "PdfUndoInfo.h"
#include "document/PdfDocument.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockUndoRedoCmd.h"
#include "text/PdfTextPage.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "document/PdfDeleteAllCommentsUndoRedoCmd.h"
#include "document/PdfEmbeddedFileUndoRedoCmd.h"
#include "page/PdfImageUndoRedoCmd.h"
#include "annot/PdfLinkUndoRedoCmd.h"
#include "document/PdfOutlinesUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;

namespace folvane {

namespace {

// Splits a packed id: the low 32 bits are the object number, the high 32 the generation.
// 0x0000000200000011 becomes objNum 17, genNum 2.
FOLVANE_OBJECT_ID_s IdOf(uint64_t id)
{
    FOLVANE_OBJECT_ID_s out;
    out.objNum = static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
    out.genNum = static_cast<int32_t>(static_cast<uint32_t>(id >> 32));
    return out;
}

FOLVANE_OBJECT_ID_s IdOf(int32_t number, int32_t generation)
{
    return FOLVANE_OBJECT_ID_s{number, generation};
}

// Builds a record with exactly one object entry, or returns null for a kind not listed. Operation
// codes are 0 for an add, 1 for a delete and 2 for a change, as in the image, link and outline
// builders below. The caller owns the result.
PdfUndoInfo* CommentInfo(const PdfCommentUndoRedoCmd& command)
{
    // Held by a unique_ptr so that the null return for an unlisted kind, or a throwing push_back,
    // frees it.
    std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
    FOLVANE_UNDO_OBJECT_INFO_s item{};
    // A state reply reports target 2, a text reply 3.
    const int32_t replyTarget = command.reply.stateModel != 0 ? 2 : 3;
    switch (command.kind) {
    case PdfCommentUndoRedoCmd::kAdd:
    case PdfCommentUndoRedoCmd::kUpdate:
        info->target = 1;
        info->operation = command.kind == PdfCommentUndoRedoCmd::kAdd ? 0 : 2;
        // A batch holds no single record: its item stays zero.
        item.objectId = IdOf(command.comment.id);
        // Add and update read the page from the comment record itself; the other kinds read it
        // from the command.
        item.pageId = IdOf(command.comment.pageId);
        info->refresh = true;
        break;
    case PdfCommentUndoRedoCmd::kDelete:
        info->target = 1;
        info->operation = 1;
        item.objectId = IdOf(command.comment.id);
        item.pageId = IdOf(command.pageId);
        info->refresh = true;
        break;
    // Replies leave refresh as the record was created, unlike the comment kinds. Deleting a reply
    // whose stateModel is 0 gives target 3, operation 1.
    case PdfCommentUndoRedoCmd::kAddReply:
    case PdfCommentUndoRedoCmd::kUpdateReply:
    case PdfCommentUndoRedoCmd::kDeleteReply:
        info->target = replyTarget;
        info->operation = command.kind == PdfCommentUndoRedoCmd::kAddReply      ? 0
                          : command.kind == PdfCommentUndoRedoCmd::kUpdateReply ? 2
                                                                                : 1;
        item.objectId = IdOf(command.reply.objectNumber, command.reply.generation);
        item.pageId = IdOf(command.pageId);
        break;
    // An edit of the comment's text is reported just like an update of the whole comment, but its
    // id comes from commentId because the command's comment record is not consulted.
    case PdfCommentUndoRedoCmd::kTextEdit:
        info->target = 1;
        info->operation = 2;
        item.objectId = IdOf(command.commentId);
        item.pageId = IdOf(command.pageId);
        info->refresh = true;
        break;
    default:
        return nullptr;
    }
    info->objects.push_back(item);
    return info.release();
}

// An image step names the page that holds the image, not the image, so without a page there is
// nothing to report. Kinds other than add and delete count as a change.
PdfUndoInfo* ImageInfo(const PdfImageUndoRedoCmd& command)
{
    if (!command.GetPage())
        return nullptr;
    std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
    info->target = 8;
    const int32_t kind = command.GetKind();
    info->operation = kind == PdfImageUndoRedoCmd::kAdd ? 0 : kind == PdfImageUndoRedoCmd::kDelete ? 1 : 2;
    const uint64_t id = command.GetPage()->GetObjectId();
    // Zeroed first, because CopyItems later copies the whole struct to the caller, reserved bytes
    // included.
    FOLVANE_UNDO_PAGE_INFO_s item = {};
    item.objNum = static_cast<int32_t>(id & 0xffffffffu);
    item.genNum = static_cast<int32_t>(id >> 32);
    info->pages.push_back(item);
    return info.release();
}

// Reports the link and its page as one object entry. Unlike an image step, an unlisted kind gives
// null instead of counting as a change.
PdfUndoInfo* LinkInfo(const PdfLinkUndoRedoCmd& command)
{
    std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
    info->target = 5;
    switch (command.GetKind()) {
    case PdfLinkUndoRedoCmd::kAdd:
        info->operation = 0;
        break;
    case PdfLinkUndoRedoCmd::kUpdate:
        info->operation = 2;
        break;
    case PdfLinkUndoRedoCmd::kDelete:
        info->operation = 1;
        break;
    default:
        return nullptr;
    }
    FOLVANE_UNDO_OBJECT_INFO_s item{};
    item.objectId = IdOf(command.link.id);
    item.pageId = IdOf(command.GetPageId());
    info->objects.push_back(item);
    return info.release();
}

} // namespace

// The first matching class wins, so a class derived from one tested here has to be tested before
// its base. A composite is reported through its first command alone, recursively, and an empty one
// gives null before GetCommand(0) is reached. Null means only that there is nothing to report; the
// caller owns any record returned.
PdfUndoInfo* BuildUndoInfoRecord(PdfUndoRedoCmd* command)
{
    if (!command)
        return nullptr;
    if (auto* comment = dynamic_cast<PdfCommentUndoRedoCmd*>(command))
        return CommentInfo(*comment);
    if (auto* image = dynamic_cast<PdfImageUndoRedoCmd*>(command))
        return ImageInfo(*image);
    if (auto* link = dynamic_cast<PdfLinkUndoRedoCmd*>(command))
        return LinkInfo(*link);
    // The other feature commands report here as they come.
    if (auto* composite = dynamic_cast<PdfCompositeUndoRedoCmd*>(command))
        return composite->IsEmpty() ? nullptr : BuildUndoInfoRecord(composite->GetCommand(0));
    if (auto* text = dynamic_cast<PdfTextBlockUndoRedoCmd*>(command)) {
        // A text-block edit: the page of the block.
        const PdfPageContext* page = text->GetBlock() ? text->GetBlock()->GetPage() : nullptr;
        // A text command without a block or page yields no record, yet RunStep still performs the
        // step.
        if (!page)
            return nullptr;
        std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
        info->target = 11;
        info->operation = 2;
        const uint64_t id = page->GetObjectId();
        FOLVANE_UNDO_PAGE_INFO_s item = {};
        item.objNum = static_cast<int32_t>(id & 0xffffffffu);
        item.genNum = static_cast<int32_t>(id >> 32);
        info->pages.push_back(item);
        return info.release();
    }
    if (auto* deleteAll = dynamic_cast<PdfDeleteAllCommentsUndoRedoCmd*>(command)) {
        // Comments deleted page by page: the pages, which read their annotations again.
        std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
        info->target = 1;
        info->operation = 1;
        // One entry per stored page state; number and generation are already separate here, so no
        // id needs splitting.
        for (const PdfDeleteAllCommentsUndoRedoCmd::PageState& state : deleteAll->GetPages()) {
            FOLVANE_UNDO_PAGE_INFO_s item = {};
            item.objNum = state.pageNumber;
            item.genNum = state.pageGeneration;
            info->pages.push_back(item);
        }
        return info.release();
    }
    if (auto* attachment = dynamic_cast<PdfEmbeddedFileUndoRedoCmd*>(command))
        return BuildAttachmentUndoInfo(*attachment);
    if (auto* outline = dynamic_cast<PdfOutlinesUndoRedoCmd*>(command))
        return BuildOutlineUndoInfo(*outline);
    return nullptr;
}

// The command's kind goes out unchanged as the operation, so renumbering those kinds would change
// what callers of FOLVANE_GetUndoOpType see.
PdfUndoInfo* BuildAttachmentUndoInfo(const PdfEmbeddedFileUndoRedoCmd& command)
{
    std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
    const PdfAttachmentInfo& record = command.Record();
    info->target = 0;
    info->operation = command.GetKind();
    FOLVANE_UNDO_OBJECT_INFO_s object = {};
    object.objectId.objNum = record.objectNumber;
    object.objectId.genNum = record.generation;
    object.pageId.objNum = record.pageObjectNumber;
    object.pageId.genNum = record.pageGeneration;
    info->objects.push_back(object);
    return info.release();
}

// Slots 0 to 5 of outlineIds hold the item's id, parent, prev, next, first and last; slots 6 to 8
// are written for a move only. The order is visible to callers, as FOLVANE_GetUndoOutlineInfo
// copies the array as it is.
PdfUndoInfo* BuildOutlineUndoInfo(const PdfOutlinesUndoRedoCmd& command)
{
    std::unique_ptr<PdfUndoInfo> info(new PdfUndoInfo());
    info->target = 6;
    const int32_t kind = command.GetKind();
    // Whole-list steps name no single item.
    if (kind != PdfOutlinesUndoRedoCmd::kDeleteAll && kind != PdfOutlinesUndoRedoCmd::kExtract) {
        const PdfOutlineItemInfo& item = command.Item();
        const uint64_t family[6] = {item.id, item.parent, item.prev, item.next, item.first, item.last};
        for (int i = 0; i < 6; ++i)
            info->outlineIds[i] = static_cast<int64_t>(family[i]);
    }
    // Extracting counts as an add and deleting all as a delete; whatever remains, a move included,
    // is a change.
    switch (kind) {
    case PdfOutlinesUndoRedoCmd::kAdd:
    case PdfOutlinesUndoRedoCmd::kExtract:
        info->operation = 0;
        break;
    case PdfOutlinesUndoRedoCmd::kDelete:
    case PdfOutlinesUndoRedoCmd::kDeleteAll:
        info->operation = 1;
        break;
    default:
        info->operation = 2;
        break;
    }
    if (kind == PdfOutlinesUndoRedoCmd::kMove) {
        info->outlineIds[6] = static_cast<int64_t>(command.GetNewParent());
        info->outlineIds[7] = static_cast<int64_t>(command.GetNewPrev());
        info->outlineIds[8] = static_cast<int64_t>(command.GetNewNext());
    }
    return info.release();
}

} // namespace folvane

namespace {

// Null for a null handle; the callers below test the result before using it.
folvane::PdfUndoRedoManager* ManagerOf(folvane_document doc)
{
    return doc ? folvane::DocOf(doc)->GetUndoRedoManager() : nullptr;
}

// Shared body of undo and redo. Exceptions end here as a null result, and the unique_ptr frees a
// record already built.
folvane_undo_info RunStep(folvane_document doc, bool undo)
{
    folvane::PdfUndoRedoManager* manager = ManagerOf(doc);
    if (!manager)
        return nullptr;
    try {
        folvane::PdfUndoRedoCmd* top = undo ? manager->PeekUndo() : manager->PeekRedo();
        if (!top)
            return nullptr;
        // Read before the step runs: the manager may drop the command while running it, so top is
        // not used afterwards. A null record does not hold the step back.
        std::unique_ptr<folvane::PdfUndoInfo> info(folvane::BuildUndoInfoRecord(top));
        const int done = undo ? manager->Undo() : manager->Redo();
        // A step that did nothing is not reported as done; the manager has dropped it, so the
        // next call reaches the step below. The manager has refreshed the appearances.
        if (!done)
            return nullptr;
        // Null here as well when the step ran but its command has no record, so a null result
        // alone does not prove that nothing changed.
        return reinterpret_cast<folvane_undo_info>(info.release());
    } catch (...) {
        return nullptr;
    }
}

const folvane::PdfUndoInfo* InfoOf(folvane_undo_info info)
{
    return reinterpret_cast<const folvane::PdfUndoInfo*>(info);
}

// Returns the full count whether or not it copied, so a caller can ask with a null buffer first
// and then allocate. With 3 items and a capacity of 2 nothing is written and 3 comes back. Items
// are copied bytewise and must stay trivially copyable.
template <typename Item>
uint32_t CopyItems(const std::vector<Item>& items, Item* buffer, uint32_t capacity)
{
    const uint32_t count = static_cast<uint32_t>(items.size());
    if (buffer && count != 0 && capacity >= count)
        std::memcpy(buffer, items.data(), count * sizeof(Item));
    return count;
}

} // namespace

int32_t FOLVANE_CanUndo(folvane_document doc)
{
    folvane::PdfUndoRedoManager* manager = ManagerOf(doc);
    return manager && manager->CanUndo() ? 1 : 0;
}

int32_t FOLVANE_CanRedo(folvane_document doc)
{
    folvane::PdfUndoRedoManager* manager = ManagerOf(doc);
    return manager && manager->CanRedo() ? 1 : 0;
}

void FOLVANE_ClearUndo(folvane_document doc)
{
    if (folvane::PdfUndoRedoManager* manager = ManagerOf(doc))
        manager->Clear();
}

folvane_undo_info FOLVANE_Undo(folvane_document doc)
{
    return RunStep(doc, true);
}

folvane_undo_info FOLVANE_Redo(folvane_document doc)
{
    return RunStep(doc, false);
}

// Takes a handle from FOLVANE_Undo or FOLVANE_Redo, once; null is harmless.
void FOLVANE_DestroyUndoInfo(folvane_undo_info info)
{
    delete reinterpret_cast<folvane::PdfUndoInfo*>(info);
}

// The out pointer is optional in this getter and the next two: with null they still return 1 for a
// valid handle and write nothing.
int32_t FOLVANE_GetUndoOpType(folvane_undo_info info, int32_t* out)
{
    if (!info)
        return 0;
    if (out)
        *out = InfoOf(info)->operation;
    return 1;
}

// The builders above write 0 for attachments, 1 for comments, 2 and 3 for replies, 5 for links, 6
// for outlines, 8 for images and 11 for text blocks.
int32_t FOLVANE_GetUndoOpTarget(folvane_undo_info info, int32_t* out)
{
    if (!info)
        return 0;
    if (out)
        *out = InfoOf(info)->target;
    return 1;
}

int32_t FOLVANE_GetUndoOutlineInfo(folvane_undo_info info, FOLVANE_UNDO_OUTLINE_INFO_s* out)
{
    if (!info)
        return 0;
    // The size comes from the caller's struct, so outlineIds must have at least its nine 64-bit
    // entries.
    if (out)
        std::memcpy(out->ids, InfoOf(info)->outlineIds, sizeof out->ids);
    return 1;
}

// Filled by image steps, text-block edits and the deletion of all comments; other records give 0.
uint32_t FOLVANE_GetUndoPageInfoList(folvane_undo_info info, FOLVANE_UNDO_PAGE_INFO_s* buffer, uint32_t capacity)
{
    return info ? CopyItems(InfoOf(info)->pages, buffer, capacity) : 0;
}

// Filled by single comment, reply, link and attachment steps; other records give 0.
uint32_t FOLVANE_GetUndoObjectInfoList(folvane_undo_info info, FOLVANE_UNDO_OBJECT_INFO_s* buffer,
                                       uint32_t capacity)
{
    return info ? CopyItems(InfoOf(info)->objects, buffer, capacity) : 0;
}
