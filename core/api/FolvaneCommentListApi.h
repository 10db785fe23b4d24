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

// Extended data of a comment: what the getter writes and what add, update and the mode change
// read. The reserved bytes are neither read nor written.
typedef struct FOLVANE_COMMENT_EXTEND_DATA_s {
    int32_t flags;                     // annotation flags (F); written only
    FOLVANE_DEVICE_RECT_F_s popupRect; // device space
    int32_t mode;                      // appearance mode: 0 normal, 1 rollover, 2 down
    const char* fontName;              // font of the comment's image text; null: empty; read only
    uint8_t reserved[120];
    // Written only, for a LineDimension: the ends of its leader lines and its measurement text.
    FOLVANE_POINT_s leaderStart;
    FOLVANE_POINT_s leaderEnd;
    FOLVANE_DEVICE_RECT_F_s measureRect;
    // Read only, both or neither: the default style (DS) and the rich contents (RC).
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
// image handle (optional) becomes the comment's image; one made for another document gives 0.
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

// Info lists: the count n of the page's comments (of one type; type 0 all) or of the comment's
// text or state replies, in the page's order. The records are written only when the array
// holds all n (and n >= 1).
FOLVANE_EXPORT int32_t FOLVANE_GetCommentInfoList(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* array,
                                                  uint32_t count);
FOLVANE_EXPORT int32_t FOLVANE_GetSpecificTypeCommentInfoList(folvane_document doc, int32_t page,
                                                              FOLVANE_COMMENT_TYPE type,
                                                              FOLVANE_COMMENT_INFO_s* array, uint32_t count);
FOLVANE_EXPORT int32_t FOLVANE_GetCommentTextReplyInfoList(folvane_document doc, int32_t page,
                                                           const FOLVANE_OBJECT_ID_s* id,
                                                           FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t count);
FOLVANE_EXPORT int32_t FOLVANE_GetCommentStateReplyInfoList(folvane_document doc, int32_t page,
                                                            const FOLVANE_OBJECT_ID_s* id,
                                                            FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t count);

// 0 when the comment is not found; out is optional. The leader ends and the measurement
// rectangle are written only for a LineDimension with exactly two points.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentInfoExtendData(folvane_document doc, int32_t page,
                                                        const FOLVANE_OBJECT_ID_s* id,
                                                        FOLVANE_COMMENT_EXTEND_DATA_s* out);
// Index 0 the default style (DS), 1 the rich contents (RC), by the size-first rule; 0 for any
// other index, a comment not found or one without both texts.
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentInfoExtendDataReservedString(folvane_document doc, int32_t page,
                                                                       const FOLVANE_OBJECT_ID_s* id, int32_t index,
                                                                       char* buffer, int32_t length);
// The appearance mode of the comment info names (extend optional); no undo step.
FOLVANE_EXPORT int32_t FOLVANE_UpdateCommentMode(folvane_document doc, int32_t page,
                                                 const FOLVANE_COMMENT_INFO_s* info,
                                                 const FOLVANE_COMMENT_EXTEND_DATA_s* extend);
// Add and change as FOLVANE_AddComment and FOLVANE_UpdateComment, with the extended data and
// an image handle (both optional). The add also writes back the modification date.
FOLVANE_EXPORT int32_t FOLVANE_AddCommentVYImage(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                                 const FOLVANE_COMMENT_EXTEND_DATA_s* extend,
                                                 folvane_vy_image image);
FOLVANE_EXPORT int32_t FOLVANE_UpdateCommentVYImage(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info,
                                                    const FOLVANE_COMMENT_EXTEND_DATA_s* extend,
                                                    folvane_vy_image image);

// Deletes every comment of the page: the count, and when above 0 one undo step, as for pages.
FOLVANE_EXPORT int32_t FOLVANE_DeleteCommentsInPage(folvane_document doc, int32_t page);
// Deletes the listed comments; an item names its page by the page's object number (0 or below
// skips the item). Progress after each deletion, then once finished (never for a list with no
// usable item). The count; when above 0 the undo history is cleared, as no older step may count
// on the deleted comments.
FOLVANE_EXPORT int32_t FOLVANE_DeleteComments(folvane_document doc, folvane_annot_info_list list,
                                              FOLVANE_PROGRESS_CALLBACK_s* callback);

// 0 for a null list or a bad index; else the item goes and later ones move down.
FOLVANE_EXPORT int32_t FOLVANE_DeleteAnnotInfoListItem(folvane_annot_info_list list, int32_t index);
// A copy of item goes before position index (0 .. count), or to the end for any other index;
// 0 for a null list or item.
FOLVANE_EXPORT int32_t FOLVANE_AddAnnotInfoListItem(folvane_annot_info_list list, int32_t index,
                                                    const FOLVANE_ANNOT_INFO_s* item);

// Comment exchange with FDF and XFDF files is not offered: 0, nothing read or written.
FOLVANE_EXPORT int32_t FOLVANE_ImportAnnotFromFDF(folvane_document doc, const char* path);
FOLVANE_EXPORT int32_t FOLVANE_ExportAnnotToFDF(folvane_document doc, const char* path);
FOLVANE_EXPORT int32_t FOLVANE_ImportAnnotFromXFDF(folvane_document doc, const char* path);
FOLVANE_EXPORT int32_t FOLVANE_ExportAnnotToXFDF(folvane_document doc, const char* path);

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
