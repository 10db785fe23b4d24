#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The document's attachments: the EmbeddedFiles name tree, then the file-attachment comments
// page by page. An attachment is found by the object number of its file specification alone.
// Texts and data come back by size-then-fill: the result is the length, and the bytes are
// copied (no terminating zero) only into a buffer given with at least that size. A null
// document or required pointer gives 0 and changes nothing. Adding, deleting and describing
// are undo steps.

FOLVANE_EXPORT uint32_t FOLVANE_GetAttachmentCount(folvane_document doc);
// The number of attachments; the array is filled only when it holds them all.
FOLVANE_EXPORT uint32_t FOLVANE_GetAttachmentInfoList(folvane_document doc, FOLVANE_ATTACHMENT_INFO_s* array,
                                                      uint32_t capacity);
// 1 when the attachment exists; info, when given, gets its record.
FOLVANE_EXPORT int32_t FOLVANE_GetAttachmentInfo(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                 FOLVANE_ATTACHMENT_INFO_s* info);
FOLVANE_EXPORT uint32_t FOLVANE_GetAttachmentName(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                                  uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetAttachmentDescription(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                         char* buffer, uint32_t size);
// The file name the file specification gives (UF, else F); never a local path.
FOLVANE_EXPORT uint32_t FOLVANE_GetAttachmentFilePath(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                      char* buffer, uint32_t size);
// The size of the attachment's bytes; 0 without an attachment or an embedded file.
FOLVANE_EXPORT uint32_t FOLVANE_GetAttachmentData(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, void* buffer,
                                                  uint32_t size);
// Writes the bytes to a new file; 1/0, and 0 without touching it when the path exists.
FOLVANE_EXPORT int32_t FOLVANE_SaveAttachmentToFile(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                    const char* path);
// The file is read now, whole (2 GiB or more is refused), and those bytes are what the
// attachment holds. name is the attachment's name (an empty one takes the file's name); one
// with a "/", a control character, "." or "..", or one the document has already, is refused.
// description may be null. 1 and the new id, or 0 with id untouched.
FOLVANE_EXPORT int32_t FOLVANE_AddAttachment(folvane_document doc, const char* path, const char* name,
                                             const char* description, FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_DeleteAttachment(folvane_document doc, const FOLVANE_OBJECT_ID_s* id);
// An empty text removes the description.
FOLVANE_EXPORT int32_t FOLVANE_SetAttachmentDescription(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                                        const char* text);
