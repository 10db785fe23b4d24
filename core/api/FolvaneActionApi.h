#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

FOLVANE_EXPORT void FOLVANE_DestroyAction(folvane_action action);
FOLVANE_EXPORT int32_t FOLVANE_GetActionType(folvane_action action);
// 1 when the action has a destination; it is written when out is not null.
FOLVANE_EXPORT int32_t FOLVANE_GetActionDestination(folvane_action action, FOLVANE_DESTINATION_s* out);
