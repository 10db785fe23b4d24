#pragma once

namespace folvane {

// What an image file says about itself: its type code (see PdfImageService), pixel size and
// colour components.
struct PdfImageInfo {
    int type = 0;
    int width = 0;
    int height = 0;
    int components = 0;
};

} // namespace folvane
