#include "resources/PlatformFontProviderLinux.h"

#include <cstring>

namespace folvane {

namespace {

const char* const kSystemDirectories[] = {
    "/usr/share/fonts",
    "/usr/share/X11/fonts/Type1",
    "/usr/share/X11/fonts/TTF",
    "/usr/local/share/fonts",
};

constexpr int kMaxStandIns = 3;

// A family documents name (normalised) and the families of Debian that stand in for it, best
// first: metric-compatible faces for the Western families, the same script for the East Asian.
struct StandIn {
    const char* family;
    const char* faces[kMaxStandIns];
};

const StandIn kStandIns[] = {
    {"arial", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
    {"helvetica", {"Nimbus Sans", "Liberation Sans", "DejaVu Sans"}},
    {"arialnarrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow"}},
    {"helveticanarrow", {"Nimbus Sans Narrow", "Liberation Sans Narrow"}},
    {"timesnewroman", {"Liberation Serif", "Nimbus Roman", "DejaVu Serif"}},
    {"times", {"Nimbus Roman", "Liberation Serif", "DejaVu Serif"}},
    {"couriernew", {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"}},
    {"courier", {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"}},
    {"tahoma", {"DejaVu Sans", "Liberation Sans"}},
    {"verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"calibri", {"Carlito", "Liberation Sans"}},
    {"cambria", {"Caladea", "Liberation Serif"}},
    {"palatino", {"P052", "Liberation Serif"}},
    {"bookantiqua", {"P052", "Liberation Serif"}},
    {"centuryschoolbook", {"C059", "Liberation Serif"}},
    {"newcenturyschlbk", {"C059", "Liberation Serif"}},
    {"simsun", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {"nsimsun", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {"simhei", {"Noto Sans CJK SC"}},
    {"simkai", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {"simfang", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {"microsoftyahei", {"Noto Sans CJK SC"}},
    {"mingliu", {"Noto Serif CJK TC", "Noto Sans CJK TC"}},
    {"pmingliu", {"Noto Serif CJK TC", "Noto Sans CJK TC"}},
    {"microsoftjhenghei", {"Noto Sans CJK TC"}},
    {"msmincho", {"Noto Serif CJK JP", "Noto Sans CJK JP"}},
    {"mspmincho", {"Noto Serif CJK JP", "Noto Sans CJK JP"}},
    {"msgothic", {"Noto Sans CJK JP"}},
    {"mspgothic", {"Noto Sans CJK JP"}},
    {"meiryo", {"Noto Sans CJK JP"}},
    {"gulim", {"Noto Sans CJK KR"}},
    {"gulimche", {"Noto Sans CJK KR"}},
    {"dotum", {"Noto Sans CJK KR"}},
    {"malgungothic", {"Noto Sans CJK KR"}},
    {"batang", {"Noto Serif CJK KR", "Noto Sans CJK KR"}},
};

// What may follow the family in a name that asks for a stand-in.
struct StyleToken {
    const char* text;
    bool bold;
    bool italic;
};

const StyleToken kStyleTokens[] = {
    {"bold", true, false},    {"italic", false, true}, {"oblique", false, true}, {"regular", false, false},
    {"roman", false, false},  {"book", false, false},  {"normal", false, false}, {"ps", false, false},
    {"mt", false, false},
};

// The style the rest of a name gives; false when something else follows the family.
bool ParseStyle(const std::string& rest, bool* bold, bool* italic)
{
    size_t at = 0;
    while (at < rest.size()) {
        const StyleToken* match = nullptr;
        for (const StyleToken& token : kStyleTokens) {
            if (rest.compare(at, std::strlen(token.text), token.text) == 0) {
                match = &token;
                break;
            }
        }
        if (!match)
            return false;
        *bold = *bold || match->bold;
        *italic = *italic || match->italic;
        at += std::strlen(match->text);
    }
    return true;
}

} // namespace

PlatformFontProviderLinux* PlatformFontProviderLinux::Create(const PdfFontService* service)
{
    return new PlatformFontProviderLinux(service);
}

PlatformFontProviderLinux::PlatformFontProviderLinux(const PdfFontService* service) : PdfFontFileProvider(service)
{
    for (const char* directory : kSystemDirectories)
        AddDirectory(directory);
}

PlatformFontProviderLinux::~PlatformFontProviderLinux() = default;

bool PlatformFontProviderLinux::FindFontFile(const std::string& name, PdfFontFileInfo* info)
{
    return PdfFontFileProvider::FindFontFile(name, info) || FindStandIn(name, info);
}

bool PlatformFontProviderLinux::FindStandIn(const std::string& name, PdfFontFileInfo* info)
{
    if (!info)
        return false;
    const std::string wanted = NormalizeName(name);
    const StandIn* best = nullptr;
    size_t bestLength = 0;
    bool bold = false;
    bool italic = false;
    for (const StandIn& standIn : kStandIns) {
        const size_t length = std::strlen(standIn.family);
        bool b = false;
        bool i = false;
        if (length > bestLength && wanted.compare(0, length, standIn.family) == 0 &&
            ParseStyle(wanted.substr(length), &b, &i)) {
            best = &standIn;
            bestLength = length;
            bold = b;
            italic = i;
        }
    }
    if (!best)
        return false;

    static const char* const kBoldItalic[] = {" Bold Italic", " Bold Oblique", nullptr};
    static const char* const kBold[] = {" Bold", nullptr};
    static const char* const kItalic[] = {" Italic", " Oblique", nullptr};
    const char* const* styled = bold && italic ? kBoldItalic : bold ? kBold : italic ? kItalic : nullptr;
    for (const char* const* suffix = styled; suffix && *suffix; ++suffix) {
        for (const char* face : best->faces) {
            if (face && PdfFontFileProvider::FindFontFile(std::string(face) + *suffix, info))
                return true;
        }
    }
    // Without the styled face the plain one still beats a face of another family.
    for (const char* face : best->faces) {
        if (face && PdfFontFileProvider::FindFontFile(face, info))
            return true;
    }
    return false;
}

bool PlatformFontProviderLinux::FindSubstituteFont(int weight, bool italic, bool serif, bool fixedPitch, bool script,
                                                   uint16_t codePage, PdfFontFileInfo* info)
{
    const char* candidates[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    auto add = [&](const char* family) { candidates[count++] = family; };
    switch (codePage) {
    case 932:
        add(serif ? "Noto Serif CJK JP" : "Noto Sans CJK JP");
        add("Noto Sans CJK JP");
        break;
    case 949:
        add(serif ? "Noto Serif CJK KR" : "Noto Sans CJK KR");
        add("Noto Sans CJK KR");
        break;
    case 936:
        add(serif ? "Noto Serif CJK SC" : "Noto Sans CJK SC");
        add("Noto Sans CJK SC");
        break;
    case 950:
        add(serif ? "Noto Serif CJK TC" : "Noto Sans CJK TC");
        add("Noto Sans CJK TC");
        break;
    default:
        if (fixedPitch)
            add("Courier New");
        else if (serif)
            add("Times New Roman");
        add("Arial");
        break;
    }
    add("Droid Sans Fallback");
    for (int i = 0; i < count; ++i) {
        if (FindFontFile(candidates[i], info))
            return true;
    }
    return PdfFontFileProvider::FindSubstituteFont(weight, italic, serif, fixedPitch, script, codePage, info);
}

} // namespace folvane
