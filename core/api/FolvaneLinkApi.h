#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The links of a page: its Link annotations, on a loaded page or, for a page not loaded, on a
// temporary one that is gone when the call returns. Links are found by the object number of
// their annotation alone; rectangles are in the page's device space. Every change is one undo
// step. A null document or required pointer, or an index without a page, gives the failure
// value (0, or null for a handle) and changes nothing.

FOLVANE_EXPORT int32_t FOLVANE_GetLinkCount(folvane_document doc, int32_t index);
// 1 when the page has the link; out, when given, gets its record (a null out tests existence).
FOLVANE_EXPORT int32_t FOLVANE_GetLinkInfo(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link,
                                           FOLVANE_LINK_INFO_s* out);
// The action of a link of a page, as a new handle the caller releases with
// FOLVANE_DestroyAction (a link without an action gives a handle of type 0). Null for a null
// document or id, a page that cannot be reached, or no link of the page with the id's number.
FOLVANE_EXPORT folvane_action FOLVANE_GetLinkAction(folvane_document doc, int32_t index,
                                                    const FOLVANE_OBJECT_ID_s* link);
FOLVANE_EXPORT int32_t FOLVANE_DeleteLink(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link);
// Every link of the page as one undo step; the number deleted.
FOLVANE_EXPORT int32_t FOLVANE_DeleteLinksInPage(folvane_document doc, int32_t index);
// At least one of info and action. Without info the link keeps its rectangle, border and
// colour; without an action, or with one that gives back what the link has (the handle
// FOLVANE_GetLinkAction gave), its action stays as it is.
FOLVANE_EXPORT int32_t FOLVANE_UpdateLink(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link,
                                          const FOLVANE_LINK_INFO_s* info, folvane_action action);
// info and action required; the new link's id goes to id when given.
FOLVANE_EXPORT int32_t FOLVANE_AddLink(folvane_document doc, int32_t index, const FOLVANE_LINK_INFO_s* info,
                                       folvane_action action, FOLVANE_OBJECT_ID_s* id);
// The number of links; the array is filled only when it holds them all.
FOLVANE_EXPORT int32_t FOLVANE_GetLinkInfoList(folvane_document doc, int32_t index, FOLVANE_LINK_INFO_s* array,
                                               uint32_t capacity);
