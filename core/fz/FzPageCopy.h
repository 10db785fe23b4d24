#pragma once

#include <vector>

#include "fz/FzLibDoc.h"

namespace folvane {

// A page copied out of its document into a PDF of its own, for work that must leave the
// document as it was.
class FzPageCopy {
public:
    // A one-page PDF in memory holding a copy of the page (its object number) with what it draws, made
    // in the source's own context; with an image, that image as an XObject of the copy too,
    // whose object number goes to *imageNumber. The source is only read. Empty on failure.
    static std::vector<unsigned char> SinglePagePdf(const FzLibDoc& source, int pageNumber, fz_image* image,
                                                    int* imageNumber);
};

} // namespace folvane
