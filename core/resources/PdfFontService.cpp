#include "resources/PdfFontService.h"

namespace folvane {

PdfFontService& PdfFontService::Instance()
{
    static PdfFontService service;
    return service;
}

void PdfFontService::Initialize(const std::vector<std::string>& directories)
{
    if (m_initialized)
        return;
    m_directories = directories;
    m_initialized = true;
}

void InstallSubstituteFontLoader(FzLibDoc document)
{
    (void)document;
}

} // namespace folvane
