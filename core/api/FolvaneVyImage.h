#pragma once

#include "resources/PdfImage.h"

namespace folvane {
class PdfDocument;
}

// Behind a folvane_vy_image handle: the library image (one reference, the handle's) and the
// document it was made for, whose library context it lives in.
struct folvane_vy_image_s {
    folvane::PdfDocument* document = nullptr;
    folvane::PdfImage image;
};

namespace folvane {

// The handle's image for use in this document; null for another document's handle, whose
// library image lives in another context.
inline const PdfImage* VyImageForDocument(const PdfDocument* document, const folvane_vy_image_s* handle)
{
    if (!handle || handle->document != document || !handle->image.IsValid())
        return nullptr;
    return &handle->image;
}

} // namespace folvane
