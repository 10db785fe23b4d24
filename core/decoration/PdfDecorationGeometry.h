#pragma once

#include <functional>

#include "types/PdfPoint.h"

namespace folvane {

// What placing a decoration needs of its page, handed down by the document: the displayed size
// in points (rotation and user unit applied), the /Rotate value, and the map from the displayed
// page's device space (origin top left, y down, points) to PDF user space.
struct PdfDecorationGeometry {
    float width = 0.0f;
    float height = 0.0f;
    int rotate = 0;
    std::function<PdfPoint(const PdfPoint&)> deviceToPdf;
};

} // namespace folvane
