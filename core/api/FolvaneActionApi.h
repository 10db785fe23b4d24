#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

FOLVANE_EXPORT void FOLVANE_DestroyAction(folvane_action action);
FOLVANE_EXPORT int32_t FOLVANE_GetActionType(folvane_action action);
// 1 when the action has a destination; it is written when out is not null.
FOLVANE_EXPORT int32_t FOLVANE_GetActionDestination(folvane_action action, FOLVANE_DESTINATION_s* out);
// Size-then-fill: the length in bytes of the UTF-8 text; it is copied (without a terminating
// zero) only when buffer is not null and size is at least that length.
FOLVANE_EXPORT uint32_t FOLVANE_GetActionUrl(folvane_action action, char* buffer, uint32_t size);
FOLVANE_EXPORT uint32_t FOLVANE_GetNamedAction(folvane_action action, char* buffer, uint32_t size);
