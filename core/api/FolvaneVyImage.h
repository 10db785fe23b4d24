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
