#pragma once

#include <stddef.h>
#include <stdint.h>

#include "FolvaneCommentListApi.h"
#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The paths of a page (reading only), white-outs, the cipher text of a redaction and text
// blocks cut out of a region. Points and rectangles are in device space; path ids are the
// page's, from 1.

// The look of a path.
typedef struct FOLVANE_PATH_STYLE_s {
    float fillR, fillG, fillB;
    float strokeR, strokeG, strokeB;
    float lineWidth;
    float miterLimit;
    int32_t lineCap;
    int32_t lineJoin;
    // The first ten dash entries; -1.0 in every entry past the array's end.
    float dash[10];
    float dashPhase;
} FOLVANE_PATH_STYLE_s;

// One element of a path: type 0 move, 1 line, 2 cubic curve, 3 close. A move or line has one
// point, a curve three (two control points, then the end); unused points are {0, 0}.
typedef struct FOLVANE_PATH_SEGMENT_s {
    int32_t type;
    FOLVANE_POINT_s points[3];
} FOLVANE_PATH_SEGMENT_s;

// A white-out. On adding: colour (each 0 to 1), caps (non-zero round), a line width >= 0, the
// shape (1 a filled rectangle spanned by the first and last point, else a smoothed stroke
// through all points) and 2 to 2^20 finite points; the id is written back. Lookups write the
// id and the box only.
typedef struct FOLVANE_WHITEOUT_INFO_s {
    FOLVANE_OBJECT_ID_s id;
    float r, g, b;
    int32_t roundCap;
    float lineWidth;
    int32_t shape;
    const FOLVANE_POINT_s* points;
    uint32_t count;
    FOLVANE_DEVICE_RECT_F_s rect;
} FOLVANE_WHITEOUT_INFO_s;

// Reading paths: 1 when the path exists (the out value written when its pointer is not null),
// 0 otherwise.
FOLVANE_EXPORT int32_t FOLVANE_GetPathCount(folvane_document doc, int32_t page);
FOLVANE_EXPORT int32_t FOLVANE_GetPathIdByIndex(folvane_document doc, int32_t page, int32_t index, int32_t* id);
// The topmost path whose box holds the point.
FOLVANE_EXPORT int32_t FOLVANE_GetPathIdAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point,
                                              int32_t* id);
FOLVANE_EXPORT int32_t FOLVANE_GetPathRect(folvane_document doc, int32_t page, const int32_t* id,
                                           FOLVANE_DEVICE_RECT_F_s* rect);
// 1 when the path is stroked.
FOLVANE_EXPORT int32_t FOLVANE_GetPathStroke(folvane_document doc, int32_t page, const int32_t* id);
// 0 not filled (or no such path), 1 even-odd, 2 nonzero winding.
FOLVANE_EXPORT int32_t FOLVANE_GetPathFillType(folvane_document doc, int32_t page, const int32_t* id);
FOLVANE_EXPORT int32_t FOLVANE_GetPathStyle(folvane_document doc, int32_t page, const int32_t* id,
                                            FOLVANE_PATH_STYLE_s* style);
// The number of segments, where the path is drawn; written only when items is not null and
// count is at least that number. 0 when there is no such path.
FOLVANE_EXPORT int32_t FOLVANE_GetPathData(folvane_document doc, int32_t page, const int32_t* id,
                                           FOLVANE_PATH_SEGMENT_s* items, uint32_t count);
// Paths are not edited through these: always 0, nothing changes.
FOLVANE_EXPORT int32_t FOLVANE_SetPathStroke(folvane_document doc, int32_t page, const int32_t* id, int32_t stroke);
FOLVANE_EXPORT int32_t FOLVANE_SetPathFillType(folvane_document doc, int32_t page, const int32_t* id,
                                               int32_t fillType);
FOLVANE_EXPORT int32_t FOLVANE_SetPathStyle(folvane_document doc, int32_t page, const int32_t* id,
                                            const FOLVANE_PATH_STYLE_s* style);
FOLVANE_EXPORT int32_t FOLVANE_SetPathData(folvane_document doc, int32_t page, const int32_t* id,
                                           const FOLVANE_PATH_SEGMENT_s* items, uint32_t count);

// White-outs: 1/0. Adding is one undo step; a record that breaks its rules adds nothing.
FOLVANE_EXPORT int32_t FOLVANE_AddWhiteout(folvane_document doc, int32_t page, FOLVANE_WHITEOUT_INFO_s* info);
// The white-out added last of those whose box holds the point; out may be null.
FOLVANE_EXPORT int32_t FOLVANE_GetWhiteoutAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point,
                                                FOLVANE_WHITEOUT_INFO_s* out);
// One undo step.
FOLVANE_EXPORT int32_t FOLVANE_DeleteWhiteout(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id);

// Applies a redaction comment (kind 18): the other comments it touches go, the text under it
// is erased (also text no text block shows), its box is painted and the comment itself goes.
// The undo history is cleared, and the next save is a full rewrite without the old objects,
// also when an update was asked. A new list of the removed comments' ids for the caller, or
// null; a finite rectangle is required.
FOLVANE_EXPORT folvane_annot_info_list FOLVANE_ApplyCipherText(folvane_document doc, int32_t page,
                                                               const FOLVANE_COMMENT_INFO_s* info);
// Cuts the text of a finite, non-empty region out as a new text block (block granularities 4
// and 5 only): 1/0.
FOLVANE_EXPORT int32_t FOLVANE_ClipTextBlock(folvane_document doc, int32_t page, const FOLVANE_DEVICE_RECT_F_s* rect);

// Callers write these records by offset: the layouts are fixed.
#ifdef __cplusplus
#define folvane_path_layout(cond, what) static_assert(cond, what)
#else
#define folvane_path_layout(cond, what) _Static_assert(cond, what)
#endif
folvane_path_layout(sizeof(FOLVANE_PATH_STYLE_s) == 84, "path style");
folvane_path_layout(offsetof(FOLVANE_PATH_STYLE_s, lineCap) == 32, "path style caps");
folvane_path_layout(offsetof(FOLVANE_PATH_STYLE_s, dash) == 40, "path style dash");
folvane_path_layout(offsetof(FOLVANE_PATH_STYLE_s, dashPhase) == 80, "path style phase");
folvane_path_layout(sizeof(FOLVANE_PATH_SEGMENT_s) == 28, "path segment");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, r) == 8, "white-out colour");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, roundCap) == 20, "white-out caps");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, lineWidth) == 24, "white-out width");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, shape) == 28, "white-out shape");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, points) == 32, "white-out points");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, count) == 40, "white-out count");
folvane_path_layout(offsetof(FOLVANE_WHITEOUT_INFO_s, rect) == 44, "white-out box");
#undef folvane_path_layout
