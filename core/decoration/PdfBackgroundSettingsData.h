#pragma once

#include <cstdint>
#include <string>

#include "decoration/PdfSettingsAlignment.h"
#include "decoration/PdfSettingsPageRange.h"
#include "types/PdfDate.h"
#include "resources/PdfImage.h"

namespace folvane {

// The settings of one background: a colour or an image behind the page's content.
struct PdfBackgroundSettingsData {
    // 1 image, 0 colour.
    int32_t sourceType = 0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    // A local caller's path; after reading from a document a display name only.
    std::string filePath;
    // Absolute scale of an image; 0 lets relativeScale decide.
    float scale = 0.0f;
    int32_t rotation = 0;
    float opacity = 1.0f;
    float relativeScale = 1.0f;
    PdfSettingsAlignment alignment;
    PdfSettingsPageRange pageRange;
    PdfDate lastModified;
    bool imageChanged = false;
    PdfImage image;
    // Number | generation << 32.
    uint64_t imageObjectId = 0;
    uint64_t documentImageObjectId = 0;
    uint64_t formObjectId = 0;
};

} // namespace folvane
