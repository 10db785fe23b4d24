#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

typedef struct FOLVANE_UNDO_OUTLINE_INFO_s {
    int64_t ids[9];
} FOLVANE_UNDO_OUTLINE_INFO_s;

typedef struct FOLVANE_UNDO_OBJECT_INFO_s {
    FOLVANE_OBJECT_ID_s objectId;
    FOLVANE_OBJECT_ID_s pageId;
} FOLVANE_UNDO_OBJECT_INFO_s;

typedef struct FOLVANE_UNDO_PAGE_INFO_s {
    int32_t objNum;
    int32_t genNum;
    uint8_t reserved[16];
} FOLVANE_UNDO_PAGE_INFO_s;

FOLVANE_EXPORT int32_t FOLVANE_CanUndo(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_CanRedo(folvane_document doc);
FOLVANE_EXPORT void FOLVANE_ClearUndo(folvane_document doc);
// What the step touched, or null (nothing to undo, the step did nothing, or it reports nothing).
// A step that did nothing or failed is dropped from the history, so the next call reaches the
// step below it.
FOLVANE_EXPORT folvane_undo_info FOLVANE_Undo(folvane_document doc);
FOLVANE_EXPORT folvane_undo_info FOLVANE_Redo(folvane_document doc);
FOLVANE_EXPORT void FOLVANE_DestroyUndoInfo(folvane_undo_info info);
FOLVANE_EXPORT int32_t FOLVANE_GetUndoOpType(folvane_undo_info info, int32_t* out);
FOLVANE_EXPORT int32_t FOLVANE_GetUndoOpTarget(folvane_undo_info info, int32_t* out);
FOLVANE_EXPORT int32_t FOLVANE_GetUndoOutlineInfo(folvane_undo_info info, FOLVANE_UNDO_OUTLINE_INFO_s* out);
FOLVANE_EXPORT uint32_t FOLVANE_GetUndoPageInfoList(folvane_undo_info info, FOLVANE_UNDO_PAGE_INFO_s* buffer,
                                                    uint32_t capacity);
FOLVANE_EXPORT uint32_t FOLVANE_GetUndoObjectInfoList(folvane_undo_info info,
                                                      FOLVANE_UNDO_OBJECT_INFO_s* buffer, uint32_t capacity);
