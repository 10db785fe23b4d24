/*
 * Translates bitmap format numbers in both directions through two mutually inverse tables.
 */
#include "FolvaneBitmapFormat.h"

namespace folvane {

int32_t BitmapFormatToApi(uint32_t format)
{
    // Internal 5 reads index 2, giving 4.
    static const int32_t kApi[] = {1, 2, 4, 3, 5};
    return (format >= 3 && format <= 7) ? kApi[format - 3] : 0;
}

uint32_t BitmapFormatFromApi(int32_t format)
{
    static const uint32_t kInternal[] = {3, 4, 6, 5, 7};
    return (format >= 1 && format <= 5) ? kInternal[format - 1] : 0;
}

} // namespace folvane
