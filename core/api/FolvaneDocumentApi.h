#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Opening: status 0 opened, 100 a password is needed, 101 the password is wrong; a file that
// cannot be opened gives null and leaves the status as it was.
FOLVANE_EXPORT folvane_document FOLVANE_LoadFile(const char* path, const char* password, int32_t* status);
// LoadMem does not copy the block: the engine reads it again on demand (pages, saving), so the
// caller keeps it alive and unchanged until FOLVANE_CloseDoc.
FOLVANE_EXPORT folvane_document FOLVANE_LoadMem(const void* data, int32_t size, const char* password,
                                                int32_t* status);
FOLVANE_EXPORT folvane_document FOLVANE_NewDoc(const FOLVANE_SIZE_s* size, int32_t count, int32_t* status);
FOLVANE_EXPORT folvane_document FOLVANE_LoadDocument(const char* path);
FOLVANE_EXPORT void FOLVANE_InitPageList(folvane_document doc);
FOLVANE_EXPORT void FOLVANE_CloseDoc(folvane_document doc);

// What changed in the document, as the kinds bits of FOLVANE_DOC_CHANGE and the page they
// happened on (its id; objNum 0 for the whole document), so that a view redraws only that.
// The engine tells the client of every step the history takes, undoes or redoes, of every
// page-list operation and of every save, on the thread that made the change and before the
// changing call returns. The callback must not call the engine. The record stays the
// caller's: it must stay valid while it is set (until another client, a null one, or
// FOLVANE_CloseDoc). 1 when set, 0 for a null document.
typedef enum FOLVANE_DOC_CHANGE {
    FOLVANE_DOC_CHANGE_PAGE_CONTENT = 1,
    FOLVANE_DOC_CHANGE_ANNOTATIONS = 2,
    FOLVANE_DOC_CHANGE_FIELDS = 4,
    FOLVANE_DOC_CHANGE_LINKS = 8,
    FOLVANE_DOC_CHANGE_PAGE_LIST = 16,
    FOLVANE_DOC_CHANGE_OUTLINE = 32,
    FOLVANE_DOC_CHANGE_ATTACHMENTS = 64,
    FOLVANE_DOC_CHANGE_SAVED = 128
} FOLVANE_DOC_CHANGE;
typedef struct FOLVANE_DOC_CHANGE_CLIENT_s {
    void (*changed)(struct FOLVANE_DOC_CHANGE_CLIENT_s* client, uint32_t kinds, FOLVANE_OBJECT_ID_s page);
} FOLVANE_DOC_CHANGE_CLIENT_s;
FOLVANE_EXPORT int32_t FOLVANE_SetDocChangeClient(folvane_document doc, FOLVANE_DOC_CHANGE_CLIENT_s* client);

FOLVANE_EXPORT int32_t FOLVANE_IsDocDirty(folvane_document doc);
FOLVANE_EXPORT void FOLVANE_SetDocDirty(folvane_document doc);
// 1 when a loaded page shows a white-out; 0 otherwise or for a null document.
FOLVANE_EXPORT int32_t FOLVANE_HasWhiteOut(folvane_document doc);
// For a hidden view: frees the pages loaded only for drawing and what the library keeps
// decoded for drawing; both come back when the document is drawn again.
FOLVANE_EXPORT void FOLVANE_ReleaseViewCaches(folvane_document doc);

// 0 on success, 1 on failure. An empty path saves to the document's own file.
// A document holding signatures is always written as an update (onto its own file, or onto a
// copy of the bytes it was opened from at another path), so that every signature stays valid;
// a save that would rewrite it writes nothing and gives 2 (garbage collection, another
// encryption), or 3 when the file cannot take an update (it was repaired on opening).
FOLVANE_EXPORT int32_t FOLVANE_SaveDoc(folvane_document doc, const char* path);
FOLVANE_EXPORT int32_t FOLVANE_SaveDocIncrementalUpdates(folvane_document doc, const char* path);
FOLVANE_EXPORT int32_t FOLVANE_SaveDocWithEncryption(folvane_document doc, const char* path,
                                                     FOLVANE_ENCRYPT method, int32_t permissions,
                                                     const char* ownerPassword, const char* userPassword);

FOLVANE_EXPORT int32_t FOLVANE_NeedPassword(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_AuthenticatePassword(folvane_document doc, const char* password);
FOLVANE_EXPORT void FOLVANE_GetDocAuthInfo(folvane_document doc, FOLVANE_DOC_AUTH_INFO_S* out);
// Size first: the length is returned; bytes are copied only into a buffer that is big enough.
// The passwords accepted so far are copied; asking never authenticates.
FOLVANE_EXPORT uint32_t FOLVANE_GetUserPassword(folvane_document doc, char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetOwnerPassword(folvane_document doc, char* buffer, uint32_t size);
// -4 for a null document.
FOLVANE_EXPORT int32_t FOLVANE_HasPermission(folvane_document doc, int32_t bits);
// -4 for a null document and for one without encryption.
FOLVANE_EXPORT int32_t FOLVANE_GetPermissions(folvane_document doc);

// majorMinor points to TWO int32_t: the major version is written into the first, the minor into
// the second (1.7 gives 1 and 7). A caller passing the address of a single int gets the
// integer after it overwritten. Each output may be null.
FOLVANE_EXPORT int32_t FOLVANE_GetFileVersion(folvane_document doc, int32_t majorMinor[2]);
FOLVANE_EXPORT int32_t FOLVANE_GetFileInfo(folvane_document doc, int32_t majorMinor[2], int32_t* reserved,
                                           int32_t* tagged);
FOLVANE_EXPORT uint32_t FOLVANE_GetDocInformation(folvane_document doc, int32_t type, char* buffer,
                                                  uint32_t size, FOLVANE_DATE_TIME_s* date);
FOLVANE_EXPORT int32_t FOLVANE_GetDocPageLayout(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_GetDocPageMode(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_GetDocViewerPreferences(folvane_document doc, FOLVANE_VIEWER_PREFERENCES_s* out);
FOLVANE_EXPORT uint32_t FOLVANE_GetFileIdentifier(folvane_document doc, int32_t which, char* buffer,
                                                  uint32_t size);
// A new action the caller releases with FOLVANE_DestroyAction.
FOLVANE_EXPORT folvane_action FOLVANE_GetNamedDest(folvane_document doc, const char* name);
