#pragma once

#include <string>

#include "decoration/PdfDocSettings.h"
#include "decoration/PdfHeaderFooterSettingsData.h"

namespace folvane {

// A header/footer's settings as its "HeaderFooterSettings" document: the slot texts are kept
// with their macros unexpanded, each macro as a "Page" or "Date" element.
class PdfHeaderFooterSettings : public PdfDocSettings {
public:
    PdfHeaderFooterSettings() = default;
    ~PdfHeaderFooterSettings() override;

    bool ReadXml(const std::string& text) override;
    std::string WriteXml() const override;

    // Expanded texts and form ids are never touched by reading.
    PdfHeaderFooterSettingsData data;
};

} // namespace folvane
