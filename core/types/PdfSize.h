#pragma once

namespace folvane {

// A width and a height.
struct PdfSize {
    float width = 0;
    float height = 0;
};

} // namespace folvane
