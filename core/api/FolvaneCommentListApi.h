#pragma once

#include <stddef.h>
#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Comments added or changed in a batch and made one undo step, and the deletion of the comments
// of whole pages.

typedef struct folvane_comment_list_s* folvane_comment_list;
typedef struct folvane_annot_info_list_s* folvane_annot_info_list;
typedef struct folvane_vy_image_s* folvane_vy_image;

// Extended data of a comment, as the list variants of add and update read it.
typedef struct FOLVANE_COMMENT_EXTEND_DATA_s {
    int32_t flags;                     // annotation flags (F); not read
    FOLVANE_DEVICE_RECT_F_s popupRect; // device space
    int32_t mode;                      // appearance mode: 0 normal, 1 rollover, 2 down
    const char* fontName;              // font of the comment's image text; null: empty
    uint8_t reserved[120];
    FOLVANE_POINT_s leaderStart; // not read
    FOLVANE_POINT_s leaderEnd;   // not read
    FOLVANE_DEVICE_RECT_F_s measureRect; // not read
    // Both or neither: the default style (DS) and the rich contents (RC).
    const char* defaultStyle;
    const char* richContents;
} FOLVANE_COMMENT_EXTEND_DATA_s;

// Reports progress of a bulk deletion: finished is 1 once, at the end.
typedef struct FOLVANE_PROGRESS_CALLBACK_s {
    void (*progress)(struct FOLVANE_PROGRESS_CALLBACK_s* self, int32_t finished, float fraction);
} FOLVANE_PROGRESS_CALLBACK_s;

// An item of an annotation-info list: the comment, and its page by object number and
// generation. The last 24 bytes are the caller's, copied as they are.
typedef struct FOLVANE_ANNOT_INFO_s {
    int32_t objNum;
    int32_t genNum;
    int32_t pageObjNum;
    int32_t pageGenNum;
    uint8_t reserved[24];
} FOLVANE_ANNOT_INFO_s;

FOLVANE_EXPORT folvane_comment_list FOLVANE_CreateCommentList(void);
// Null is ignored.
FOLVANE_EXPORT void FOLVANE_DestroyCommentList(folvane_comment_list list);
// Adds the comment without an undo step and appends its record (with the new id) to the list;
// writes the id, the device rectangle and the file specification id back into info. 1/0. An
// image handle is refused (0): image comments are not made through lists.
FOLVANE_EXPORT int32_t FOLVANE_AddCommentList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                              const FOLVANE_COMMENT_EXTEND_DATA_s* extend, folvane_vy_image image,
                                              folvane_comment_list list);
// The comment's current record goes to before, the comment is changed without an undo step and
// its new record goes to after; the rebuilt device rectangle is written back. 1/0.
FOLVANE_EXPORT int32_t FOLVANE_UpdateCommentList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                                 const FOLVANE_COMMENT_EXTEND_DATA_s* extend,
                                                 folvane_vy_image image, folvane_comment_list after,
                                                 folvane_comment_list before);
// The list's comments become one undo step: 1; 0 for an empty list. The list stays the caller's.
FOLVANE_EXPORT int32_t FOLVANE_EndAddingCommentList(folvane_document doc, folvane_comment_list list);
// The updates become one undo step: 1; 0 when after is empty. Once all three arguments are
// given both lists are released, whatever the result.
FOLVANE_EXPORT int32_t FOLVANE_EndUpdatingCommentList(folvane_document doc, folvane_comment_list after,
                                                      folvane_comment_list before);
// Deletes every comment of the listed pages (0-based indices; those without a page are
// skipped). A new list with one item per page that lost comments, or null when none did or an
// argument is missing. Deletion is not undoable: when comments went, the undo history is
// cleared. Progress is reported once per listed page, then once finished.
FOLVANE_EXPORT folvane_annot_info_list FOLVANE_DeleteCommentsInPages(folvane_document doc, const int32_t* pages,
                                                                     uint32_t count,
                                                                     FOLVANE_PROGRESS_CALLBACK_s* callback);

FOLVANE_EXPORT folvane_annot_info_list FOLVANE_CreateAnnotInfoList(void);
// Null is ignored.
FOLVANE_EXPORT void FOLVANE_DestroyAnnotInfoList(folvane_annot_info_list list);
FOLVANE_EXPORT int32_t FOLVANE_GetAnnotInfoListCount(folvane_annot_info_list list);
// 0 for a null list or an index outside the list; out is optional.
FOLVANE_EXPORT int32_t FOLVANE_GetAnnotInfoListItem(folvane_annot_info_list list, int32_t index,
                                                    FOLVANE_ANNOT_INFO_s* out);

// Callers write these records by offset: the layouts are fixed.
#ifdef __cplusplus
#define folvane_record_layout(cond, what) static_assert(cond, what)
#else
#define folvane_record_layout(cond, what) _Static_assert(cond, what)
#endif
folvane_record_layout(sizeof(FOLVANE_COMMENT_EXTEND_DATA_s) == 200, "comment extend data");
folvane_record_layout(offsetof(FOLVANE_COMMENT_EXTEND_DATA_s, mode) == 20, "extend data mode");
folvane_record_layout(offsetof(FOLVANE_COMMENT_EXTEND_DATA_s, leaderStart) == 152, "extend data leader");
folvane_record_layout(offsetof(FOLVANE_COMMENT_EXTEND_DATA_s, defaultStyle) == 184, "extend data texts");
folvane_record_layout(sizeof(FOLVANE_ANNOT_INFO_s) == 40, "annotation info item");
#undef folvane_record_layout
