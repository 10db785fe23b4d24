#include "FolvaneUndoApi.h"

#include <cstring>
#include <memory>

#include "PdfUndoInfo.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockUndoRedoCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace folvane {

PdfUndoInfo* BuildUndoInfoRecord(PdfUndoRedoCmd* command)
{
    if (!command)
        return nullptr;
    // The feature commands report here as they come; until then only composites are known.
    if (auto* composite = dynamic_cast<PdfCompositeUndoRedoCmd*>(command))
        return composite->IsEmpty() ? nullptr : BuildUndoInfoRecord(composite->GetCommand(0));
    if (auto* text = dynamic_cast<PdfTextBlockUndoRedoCmd*>(command)) {
        // A text-block edit: the page of the block.
        const PdfPage* page = text->GetBlock() ? text->GetBlock()->GetPage() : nullptr;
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
    return nullptr;
}

} // namespace folvane

namespace {

folvane::PdfUndoRedoManager* ManagerOf(folvane_document doc)
{
    return doc ? reinterpret_cast<folvane::PdfDocument*>(doc)->GetUndoRedoManager() : nullptr;
}

folvane_undo_info RunStep(folvane_document doc, bool undo)
{
    folvane::PdfUndoRedoManager* manager = ManagerOf(doc);
    if (!manager)
        return nullptr;
    try {
        folvane::PdfUndoRedoCmd* top = undo ? manager->PeekUndo() : manager->PeekRedo();
        if (!top)
            return nullptr;
        std::unique_ptr<folvane::PdfUndoInfo> info(folvane::BuildUndoInfoRecord(top));
        const int done = undo ? manager->Undo() : manager->Redo();
        // A step that did nothing is not reported as done; the manager has dropped it, so the
        // next call reaches the step below.
        if (!done)
            return nullptr;
        return reinterpret_cast<folvane_undo_info>(info.release());
    } catch (...) {
        return nullptr;
    }
}

const folvane::PdfUndoInfo* InfoOf(folvane_undo_info info)
{
    return reinterpret_cast<const folvane::PdfUndoInfo*>(info);
}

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

void FOLVANE_DestroyUndoInfo(folvane_undo_info info)
{
    delete reinterpret_cast<folvane::PdfUndoInfo*>(info);
}

int32_t FOLVANE_GetUndoOpType(folvane_undo_info info, int32_t* out)
{
    if (!info)
        return 0;
    if (out)
        *out = InfoOf(info)->operation;
    return 1;
}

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
    if (out)
        std::memcpy(out->ids, InfoOf(info)->outlineIds, sizeof out->ids);
    return 1;
}

uint32_t FOLVANE_GetUndoPageInfoList(folvane_undo_info info, FOLVANE_UNDO_PAGE_INFO_s* buffer, uint32_t capacity)
{
    return info ? CopyItems(InfoOf(info)->pages, buffer, capacity) : 0;
}

uint32_t FOLVANE_GetUndoObjectInfoList(folvane_undo_info info, FOLVANE_UNDO_OBJECT_INFO_s* buffer,
                                       uint32_t capacity)
{
    return info ? CopyItems(InfoOf(info)->objects, buffer, capacity) : 0;
}
