#pragma once

#include "FolvaneCommentListApi.h"

namespace folvane {

// Appends an item to a list the engine hands out; a null list is ignored.
void AppendAnnotInfoItem(folvane_annot_info_list list, const FOLVANE_ANNOT_INFO_s& item);

} // namespace folvane
