#pragma once

#include <cstdint>
#include <string>

#include "decoration/PdfSettingsAlignment.h"
#include "decoration/PdfSettingsFont.h"
#include "decoration/PdfSettingsPageRange.h"
#include "types/PdfDate.h"
#include "resources/PdfImage.h"

namespace folvane {

// The settings of one watermark: a text in a font or an image, over or under the content.
struct PdfWatermarkSettingsData {
    // 0 text, otherwise image.
    int32_t sourceType = 0;
    PdfSettingsFont font;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    std::string text;
    // A local caller's path; after reading from a document a display name only.
    std::string filePath;
    float scale = 0.0f;
    // Whole degrees.
    int32_t rotation = 0;
    float opacity = 0.5f;
    float relativeScale = 0.5f;
    int32_t lines = 0;
    bool onTop = true;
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
