#include "api/FolvaneConvert.h"

#include <cmath>

namespace folvane {

int32_t RoundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value < -2147483648.0f)
        return INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(std::roundf(value));
}

PdfPageSelection ConvertPageRangeFromApi(const FOLVANE_PAGE_RANGE_s& range)
{
    PdfPageSelection selection;
    selection.all = range.all == 1;
    selection.odd = range.odd == 1;
    selection.even = range.even == 1;
    selection.from = range.from;
    selection.to = range.to;
    if (range.pages && range.pageCount > 0)
        selection.indices.assign(range.pages, range.pages + range.pageCount);
    return selection;
}

} // namespace folvane
