#pragma once

#include <string>

#include "decoration/PdfDocSettings.h"
#include "decoration/PdfWatermarkSettingsData.h"

namespace folvane {

// A watermark's settings as its "WatermarkSettings" document.
class PdfWatermarkSettings : public PdfDocSettings {
public:
    PdfWatermarkSettings() = default;
    ~PdfWatermarkSettings() override;

    bool ReadXml(const std::string& text) override;
    std::string WriteXml() const override;

    // The image, its ids, the date and imageChanged are never touched by reading.
    PdfWatermarkSettingsData data;
};

} // namespace folvane
