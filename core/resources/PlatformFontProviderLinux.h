#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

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
    // Asks fontconfig for the faces that have the character, best first, and answers the first
    // one among this provider's faces (so that a font naming it finds it again).
    bool FindFontForCodePoint(uint32_t codePoint, PdfFontFileInfo* info) override;

private:
    bool FindStandIn(const std::string& name, PdfFontFileInfo* info);
    // This provider's face at the file (by its real path) and face index; false when none.
    bool FaceAt(const std::string& path, int32_t faceIndex, PdfFontFileInfo* info);

    std::mutex m_byPathLock;
    bool m_byPathBuilt = false;
    std::map<std::pair<std::string, int32_t>, PdfFontFileInfo> m_byPath;
};

} // namespace folvane
