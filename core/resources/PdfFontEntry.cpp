/*
 * Compares font entries and looks up standard font names. Equals and MatchesName both demand the
 * same kind first, then compare names: the first a single name, the second any of three. The
 * standard name lookups are linear, exact and case-sensitive.
 */
#include "resources/PdfFontEntry.h"

namespace folvane {

const char* const PdfFontEntry::kStandard14Names[] = {
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold", "Times-BoldItalic", "Times-Italic",
    "Symbol", "ZapfDingbats",
};
// The header declares the array without a bound, so its size is known only here, after the names.
const int PdfFontEntry::kStandard14Count =
    static_cast<int>(sizeof(PdfFontEntry::kStandard14Names) / sizeof(PdfFontEntry::kStandard14Names[0]));

namespace {

bool SameKind(const PdfFontEntry& a, const PdfFontEntry& b)
{
    return a.cid == b.cid && a.encoding == b.encoding && a.glyphBlock == b.glyphBlock &&
           a.registry == b.registry && a.ordering == b.ordering && a.supplement == b.supplement;
}

} // namespace

bool PdfFontEntry::Equals(const PdfFontEntry& a, const PdfFontEntry& b)
{
    return SameKind(a, b) && a.fontName == b.fontName;
}

bool PdfFontEntry::MatchesName(const std::string& requested, const PdfFontEntry& entry, const PdfFontEntry& cached)
{
    // A matching name is not enough: the same font under another encoding or block gives its codes
    // other characters.
    if (!SameKind(entry, cached))
        return false;
    return requested == cached.fontName || requested == cached.writtenFontName ||
           requested == cached.libraryFontName;
}

int PdfFontEntry::FindStandard14Name(const PdfFontEntry& entry)
{
    for (int i = 0; i < kStandard14Count; ++i) {
        if (entry.fontName == kStandard14Names[i])
            return i;
    }
    // One past the last index, so callers must test for it before indexing the names.
    return kStandard14Count;
}

bool PdfFontEntry::IsStandard14Name(const std::string& name)
{
    for (int i = 0; i < kStandard14Count; ++i) {
        if (name == kStandard14Names[i])
            return true;
    }
    return false;
}

} // namespace folvane
