#pragma once

#include <string>
#include <vector>

#include "fz/FzLibDoc.h"

namespace folvane {

// The process-wide font service: made on first use, destroyed at process exit. It keeps the
// font directories of its first initialisation for the life of the process.
class PdfFontService {
public:
    static PdfFontService& Instance();

    // Acts on the first call only; later calls are ignored.
    void Initialize(const std::vector<std::string>& directories);
    bool IsInitialized() const { return m_initialized; }
    const std::vector<std::string>& GetDirectories() const { return m_directories; }

private:
    PdfFontService() = default;

    bool m_initialized = false;
    std::vector<std::string> m_directories;
};

// Registers the loader of platform fonts for fonts a document does not embed. Until a platform
// font provider exists there is nothing to register and the library's own fallback applies.
void InstallSubstituteFontLoader(FzLibDoc document);

} // namespace folvane
