#include "FolvanePageApi.h"

#include "document/PdfDocument.h"

namespace {

folvane::PdfDocument* DocOf(folvane_document doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc);
}

} // namespace

int32_t FOLVANE_GetPageCount(folvane_document doc)
{
    return doc ? DocOf(doc)->GetPageCount() : 0;
}

int32_t FOLVANE_GetPageSize(folvane_document doc, int32_t index, FOLVANE_SIZE_s* out)
{
    if (!doc || index < 0 || index >= DocOf(doc)->GetPageCount())
        return 0;
    const folvane::PdfSize size = DocOf(doc)->GetPageSize(index);
    if (out) {
        out->width = size.width;
        out->height = size.height;
    }
    return 1;
}
