#pragma once

#include <string>

#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfDocSettings.h"

namespace folvane {

// A background's settings as its "BackgroundSettings" document.
class PdfBackgroundSettings : public PdfDocSettings {
public:
    PdfBackgroundSettings() = default;
    ~PdfBackgroundSettings() override;

    bool ReadXml(const std::string& text) override;
    std::string WriteXml() const override;

    // Fields other than those of the document (image, ids, dates) are never touched by reading.
    PdfBackgroundSettingsData data;
};

} // namespace folvane
