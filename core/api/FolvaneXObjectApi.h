#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// XObjects that pages draw, grouped across pages into categories of XObjects showing the same
// thing. Types: 0 another form, 1 an image, 2 a background, 3 a header or footer, 4 a watermark
// (also a form holding nothing but one image). A caller classifies pages one at a time into one
// list; the list holds plain values only and stays valid while the document changes.
typedef struct folvane_xobj_categories_s* folvane_xobj_categories;

typedef struct FOLVANE_XOBJECT_INFO_s {
    FOLVANE_OBJECT_ID_s objectId; // the image or form XObject
    FOLVANE_OBJECT_ID_s pageId;   // the page's dictionary
    int32_t type;
} FOLVANE_XOBJECT_INFO_s;

FOLVANE_EXPORT folvane_xobj_categories FOLVANE_CreateXObjCategories(void);
// A null list is ignored.
FOLVANE_EXPORT void FOLVANE_DestroyXObjCategories(folvane_xobj_categories list);
// Counts and types are 0 for a null list or an index outside the list.
FOLVANE_EXPORT int32_t FOLVANE_GetXObjCategoryCount(folvane_xobj_categories list);
FOLVANE_EXPORT int32_t FOLVANE_GetXObjCategoryXObjType(folvane_xobj_categories list, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_GetXObjCategoryXObjCount(folvane_xobj_categories list, int32_t index);
// 1 for an existing item (out is filled when given), 0 otherwise.
FOLVANE_EXPORT int32_t FOLVANE_GetXObjCategoryXObjInfo(folvane_xobj_categories list, int32_t index, int32_t column,
                                                       FOLVANE_XOBJECT_INFO_s* out);
FOLVANE_EXPORT int32_t FOLVANE_GetXObjCategoryXObjPageIdCount(folvane_xobj_categories list, int32_t index);
// Returns the number n of pages; when out is given and capacity >= n, writes the page object
// numbers in ascending order into out[0..n-1].objNum and leaves the generations as they are.
FOLVANE_EXPORT int32_t FOLVANE_GetXObjCategoryXObjPageIdList(folvane_xobj_categories list, int32_t index,
                                                             FOLVANE_OBJECT_ID_s* out, unsigned capacity);
// 1 after merging the page's categories into the list; 0 for a null doc or list or no page.
FOLVANE_EXPORT int32_t FOLVANE_ClassifyXObjects(folvane_document doc, int32_t page, folvane_xobj_categories list);
// Removes every placement of the listed XObjects from the page (the XObjects stay); clears the
// undo history and returns 1 when something was removed, else 0 and the history stays.
FOLVANE_EXPORT int32_t FOLVANE_DeleteXObjects(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* ids,
                                              unsigned count);
// The object placing the XObject on the page, fitted into the size (RGBA); released with
// FOLVANE_DestroyBitmap; null on failure.
FOLVANE_EXPORT folvane_bitmap FOLVANE_CreateXObjectThumbnail(folvane_document doc, int32_t page,
                                                             const FOLVANE_OBJECT_ID_s* id,
                                                             const FOLVANE_DEVICE_SIZE_s* size);
