#pragma once

#include <cstdint>

#include "FolvaneRecords.h"
#include "document/PdfPageSelection.h"

namespace folvane {

// Converters between the interface records and the engine's values.

// Half away from zero; NaN gives 0 and values beyond the int32 range saturate.
int32_t RoundToInt(float value);
// Flags count only when they equal 1; the explicit list is taken in order when pages is not
// null and pageCount > 0.
PdfPageSelection ConvertPageRangeFromApi(const FOLVANE_PAGE_RANGE_s& range);

} // namespace folvane
