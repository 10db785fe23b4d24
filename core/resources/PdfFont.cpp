/*
 * Classifies a font by its dictionary, reads one character's metrics and decides whether two font
 * values mean the same font, going by dictionary, resource name or library font.
 */
#include "resources/PdfFont.h"

namespace folvane {

int PdfFont::ComputeFontType() const
{
    if (!HasLibraryFont() && GetFontDict().IsEmpty())
        return 0;
    const std::string subtype = GetFontDict().DictGet("Subtype").ToName();
    if (subtype == "Type1")
        return 1;
    if (subtype == "MMType1")
        return 2;
    if (subtype == "Type3")
        return 3;
    if (subtype == "TrueType")
        return 4;
    if (subtype == "Type0")
        return GetLibraryFontKind() == 1 ? 5 : 6;
    // With a missing or unlisted Subtype the library's own Type 3 test decides.
    return IsType3() ? 3 : 0;
}

PdfCharMetrics PdfFont::GetCharMetrics(uint32_t code) const
{
    PdfCharMetrics m;
    FzFont::GetCharMetrics(code, &m.width, &m.verticalAdvance, &m.verticalOriginX, &m.verticalOriginY);
    return m;
}

bool PdfFont::IsSameFont(const PdfFont& a, const PdfFont& b)
{
    const FzObject& da = a.GetFontDict();
    const FzObject& db = b.GetFontDict();
    // One indirect dictionary settles the answer here: names and library fonts are then not
    // consulted.
    if (da.IsIndirect() || db.IsIndirect())
        return da.GetObjectNumber() == db.GetObjectNumber();
    const std::string& na = a.GetFontResourceName();
    const std::string& nb = b.GetFontResourceName();
    if (!na.empty() && !nb.empty())
        return na == nb;
    return a.GetLibraryFont() != nullptr && a.GetLibraryFont() == b.GetLibraryFont();
}

} // namespace folvane
