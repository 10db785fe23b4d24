#pragma once

#include <string>

#include "resources/PdfFontFileProvider.h"

namespace folvane {

// The font provider of Linux: the caller's directories, then the usual font directories of the
// system. Fonts that documents name but Linux lacks are found as metric-compatible or
// same-script families (Arial as Liberation Sans, SimSun as Noto Serif CJK SC, ...).
class PlatformFontProviderLinux : public PdfFontFileProvider {
public:
    // A new provider owned by the caller.
    static PlatformFontProviderLinux* Create(const PdfFontService* service);

    explicit PlatformFontProviderLinux(const PdfFontService* service);
    ~PlatformFontProviderLinux() override;

    // The face of that name, else the face of a family that stands in for it, in the same style.
    bool FindFontFile(const std::string& name, PdfFontFileInfo* info) override;
    bool FindSubstituteFont(int weight, bool italic, bool serif, bool fixedPitch, bool script, uint16_t codePage,
                            PdfFontFileInfo* info) override;

private:
    bool FindStandIn(const std::string& name, PdfFontFileInfo* info);
};

} // namespace folvane
