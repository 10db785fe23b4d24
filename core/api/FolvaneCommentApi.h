#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Comments of a page and their replies. The page is the loaded one, or a temporary page for
// the one call: a page that is not loaded stays so, and what changes goes into the document's
// annotations. A null document or required pointer gives 0 and touches nothing. Ids name a
// comment or a reply by the object number of its annotation (the generation is not read).
// Adds, changes and deletions are one undo step each (also on a page that is not loaded); a
// failed one records none and leaves the caller's record as it was.
//
// Texts come back as UTF-8 without a NUL: the byte count is returned, the bytes are copied only
// into a buffer at least that long. Point lists likewise: the count is returned, points (device
// space) are written only when the array holds them all.
// The visibility of comments: FOLVANE_ShowComments, FOLVANE_IsCommentsVisible (FolvanePageApi.h).

// 1 when some page holds a comment of the type (a presence test, not a count); a type outside
// the table counts every comment. No page is loaded.
FOLVANE_EXPORT int32_t FOLVANE_GetTotalCommentCount(folvane_document doc, int32_t type);
// The comments among the page's Annots entries; the page is not loaded.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentCount(folvane_document doc, int32_t page);
// The comments of the page as the page lists them, and their types in that order.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentTypeCount(folvane_document doc, int32_t page);
FOLVANE_EXPORT int32_t FOLVANE_GetCommentTypeList(folvane_document doc, int32_t page, int32_t* types,
                                                  uint32_t count);
// Type 0 counts all.
FOLVANE_EXPORT int32_t FOLVANE_GetSpecificTypeCommentCount(folvane_document doc, int32_t page,
                                                           FOLVANE_COMMENT_TYPE type);
// 1 when the comment exists (out is optional); its text and point fields stay empty: the
// getters below read them.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentInfo(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                              FOLVANE_COMMENT_INFO_s* out);
// Writes the new id, the device rectangle and the file specification id back into info.
FOLVANE_EXPORT int32_t FOLVANE_AddComment(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info);
// Changes the comment info's id names; writes its rebuilt device rectangle back.
FOLVANE_EXPORT int32_t FOLVANE_UpdateComment(folvane_document doc, int32_t page, FOLVANE_COMMENT_INFO_s* info);
FOLVANE_EXPORT int32_t FOLVANE_DeleteComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id);
// Not offered: 0, nothing done.
FOLVANE_EXPORT int32_t FOLVANE_CloneComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id);

// 1 once the page is there, also for a comment without popup (out then gets zeros).
FOLVANE_EXPORT int32_t FOLVANE_GetCommentPopupRect(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   FOLVANE_DEVICE_RECT_F_s* out);
// 0 when the comment has no popup or the rectangle leaves the page vertically. No undo step.
FOLVANE_EXPORT int32_t FOLVANE_SetCommentPopupRect(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   const FOLVANE_DEVICE_RECT_F_s* rect);

// 0 when the comment is not found.
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentContents(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   char* buffer, uint32_t length);
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentUserName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   char* buffer, uint32_t length);
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentSubject(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                  char* buffer, uint32_t length);
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentUniqueName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                     char* buffer, uint32_t length);
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentFilePath(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   char* buffer, uint32_t length);

// The comment's points (line ends, vertices, callout line, two diagonal corners per quad).
FOLVANE_EXPORT int32_t FOLVANE_GetCommentCalloutPoints(folvane_document doc, int32_t page,
                                                       const FOLVANE_OBJECT_ID_s* id, FOLVANE_POINT_s* points,
                                                       uint32_t count);
// As above, except that a comment without points gives its rectangle's two corners (2).
FOLVANE_EXPORT int32_t FOLVANE_GetCommentVerticesPoints(folvane_document doc, int32_t page,
                                                        const FOLVANE_OBJECT_ID_s* id, FOLVANE_POINT_s* points,
                                                        uint32_t count);
FOLVANE_EXPORT int32_t FOLVANE_GetCommentQuadPoints(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                    FOLVANE_POINT_s* points, uint32_t count);
FOLVANE_EXPORT int32_t FOLVANE_GetCommentInkListCount(folvane_document doc, int32_t page,
                                                      const FOLVANE_OBJECT_ID_s* id);
// 0 for an index outside the strokes; a negative count writes nothing.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentInkListPointsByIndex(folvane_document doc, int32_t page,
                                                              const FOLVANE_OBJECT_ID_s* id, int32_t index,
                                                              FOLVANE_POINT_s* points, int32_t count);

// Replies to the comment id names.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentTextReplyCount(folvane_document doc, int32_t page,
                                                        const FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_GetCommentStateReplyCount(folvane_document doc, int32_t page,
                                                         const FOLVANE_OBJECT_ID_s* id);
// A new reply from reply's contents, author and dates (a text reply) or its state model and
// state (a state reply); its id, in-reply-to id and thread root id are written back.
FOLVANE_EXPORT int32_t FOLVANE_AddCommentTextReply(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   FOLVANE_COMMENT_REPLY_INFO_s* reply);
FOLVANE_EXPORT int32_t FOLVANE_AddCommentStateReply(folvane_document doc, int32_t page,
                                                    const FOLVANE_OBJECT_ID_s* id, FOLVANE_COMMENT_REPLY_INFO_s* reply);
// id names the reply. Texts are NUL-terminated UTF-8; null is the empty text.
FOLVANE_EXPORT int32_t FOLVANE_UpdateCommentTextReply(folvane_document doc, int32_t page,
                                                      const FOLVANE_OBJECT_ID_s* id, const char* contents,
                                                      const char* author);
FOLVANE_EXPORT int32_t FOLVANE_DeleteCommentTextReply(folvane_document doc, int32_t page,
                                                      const FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_DeleteCommentStateReply(folvane_document doc, int32_t page,
                                                       const FOLVANE_OBJECT_ID_s* id);
// 1 once the page is there; an id that names no reply gives a record with id 0.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentReplyInfo(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   FOLVANE_COMMENT_REPLY_INFO_s* out);
// An id that names no reply reads as empty text (0).
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentReplyContents(folvane_document doc, int32_t page,
                                                        const FOLVANE_OBJECT_ID_s* id, char* buffer, uint32_t length);
FOLVANE_EXPORT uint32_t FOLVANE_GetCommentReplyUserName(folvane_document doc, int32_t page,
                                                        const FOLVANE_OBJECT_ID_s* id, char* buffer, uint32_t length);

// Redaction is not applied: 0, nothing done.
FOLVANE_EXPORT int32_t FOLVANE_ApplyRedactComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_ApplyAllRedactComments(folvane_document doc, int32_t page);
