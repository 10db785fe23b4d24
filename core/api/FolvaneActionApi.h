#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Action handles belong to the caller: the engine only reads or changes them. A handle holds no
// reference to a document, so it stays valid after the document that handed it out is closed.

// A new action of the kind (values outside 1-18 are kept as they are); null for kind 0.
FOLVANE_EXPORT folvane_action FOLVANE_CreateAction(int32_t kind);
FOLVANE_EXPORT void FOLVANE_DestroyAction(folvane_action action);
FOLVANE_EXPORT int32_t FOLVANE_GetActionType(folvane_action action);
// 1 when a GoTo, GoToR or GoToE action has a destination; it is written when out is not null
// (the value of an absent parameter is left as it was, its flag 0).
FOLVANE_EXPORT int32_t FOLVANE_GetActionDestination(folvane_action action, FOLVANE_DESTINATION_s* out);
// GoTo, GoToR and GoToE only: a new destination from the record; a parameter counts only when
// its flag is exactly 1.
FOLVANE_EXPORT int32_t FOLVANE_SetActionDestination(folvane_action action, const FOLVANE_DESTINATION_s* dest);

// Size-then-fill: the length in bytes of the UTF-8 text; it is copied (without a terminating
// zero) only when buffer is not null and size is at least that length.
FOLVANE_EXPORT uint32_t FOLVANE_GetActionDestinationName(folvane_action action, char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetActionFile(folvane_action action, char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetActionUrl(folvane_action action, char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetNamedAction(folvane_action action, char* buffer, uint32_t size);
// Texts are zero-terminated UTF-8; 1 when set. The kind is not tested.
FOLVANE_EXPORT int32_t FOLVANE_SetActionFile(folvane_action action, const char* path);
FOLVANE_EXPORT int32_t FOLVANE_SetActionUrl(folvane_action action, const char* url);
FOLVANE_EXPORT int32_t FOLVANE_SetNamedAction(folvane_action action, const char* name);

// Not offered: each does nothing and returns 0 (null for a handle).
FOLVANE_EXPORT folvane_action FOLVANE_GetNextAction(folvane_action action, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_GetActionSubmitFormat(folvane_action action);
FOLVANE_EXPORT uint32_t FOLVANE_GetActionJavaScript(folvane_action action, char* buffer, uint32_t size);
FOLVANE_EXPORT int32_t FOLVANE_SetActionJavaScript(folvane_action action, const char* script);
FOLVANE_EXPORT folvane_action FOLVANE_GetDocAdditionalAction(folvane_document doc, int32_t trigger);
FOLVANE_EXPORT folvane_action FOLVANE_GetPageAdditionalAction(folvane_document doc, int32_t index, int32_t trigger);
FOLVANE_EXPORT folvane_action FOLVANE_GetAnnotAdditionalAction(folvane_document doc, int32_t index,
                                                               const FOLVANE_OBJECT_ID_s* annot, int32_t trigger);
FOLVANE_EXPORT folvane_action FOLVANE_GetFieldAdditionalAction(folvane_document doc, int32_t index,
                                                               const FOLVANE_OBJECT_ID_s* field, int32_t trigger);
