/*
 * Reduces a PDF font's name and descriptor values to a coarse look, and a look to the names of
 * installed faces worth trying. Of reads the font dictionary and passes plain numbers to FromName,
 * which does the classifying; FaceNames and Key work on a finished look. Those two apply the same
 * bold test, and it must stay the same in both, or looks that share a key could need different
 * faces. No state is kept between calls.
 */
#include "resources/PdfFontLook.h"

#include <cctype>
#include <cmath>
#include <initializer_list>

namespace folvane {

namespace {

constexpr int kFixedPitchFlag = 1;
constexpr int kSerifFlag = 2;
constexpr int kItalicFlag = 64;
constexpr int kForceBoldFlag = 262144;
// TeX's bold extended faces have stems of about 114, its regular ones about 70. Only a name
// that names no family leaves the weight to the stem: Ghostscript writes stems it measures
// itself (114 for Liberation Serif, 109 for its bold, 268 for DejaVu Sans).
constexpr float kBoldStem = 105;
constexpr int kBoldWeight = 600;

bool Has(const std::string& name, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (name.find(word) != std::string::npos)
            return true;
    }
    return false;
}

bool Starts(const std::string& name, std::initializer_list<const char*> prefixes)
{
    // With position 0, rfind compares at the start of the name only and does not search the rest.
    for (const char* prefix : prefixes) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// The name without a subset tag, upper case.
std::string Plain(const std::string& name)
{
    std::string plain = name;
    const size_t plus = plain.find('+');
    // A subset tag is six characters and a plus: "ABCDEF+CMR10" becomes "CMR10", while a first
    // plus at another place stays part of the name.
    if (plus == 6)
        plain.erase(0, plus + 1);
    for (char& c : plain)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return plain;
}

} // namespace

PdfSubstituteFontStyle PdfFontLook::FromName(const std::string& name, int flags, int weight, float stemV,
                                             float italicAngle)
{
    const std::string n = Plain(name);
    PdfSubstituteFontStyle look;
    // Decided first because it rules out the other two classes: CMTT10 also begins with the serif
    // prefix CM.
    look.fixedPitch = (flags & kFixedPitchFlag) != 0 || Has(n, {"MONO", "COURIER", "TYPEWRITER", "CONSOL"}) ||
                      Starts(n, {"CMTT", "CMSLTT", "CMITT", "CMVTT", "SFTT", "SFIT", "SFST", "TCTT", "TXTT",
                                 "RM-LMTT", "LMTT"});
    // Tested ahead of serif since the word lists overlap: CMSS10 matches both CMSS and CM, and
    // "SansSerif" contains both words. Sans wins, even against the descriptor's serif flag.
    const bool sans = !look.fixedPitch &&
                      (Has(n, {"SANS", "HELVETICA", "ARIAL", "VERDANA", "CALIBRI", "TAHOMA", "GOTHIC", "GROTESK",
                               "FRUTIGER", "UNIVERS", "FUTURA", "MYRIAD", "SEGOE", "LUCIDAGRANDE"}) ||
                       Starts(n, {"CMSS", "SFSS", "SFSX", "SFSI", "LMSS", "RM-LMSS", "TXSS"}));
    const bool serifName =
        Has(n, {"SERIF", "ROMAN", "TIMES", "GEORGIA", "GARAMOND", "PALATINO", "BOOKMAN", "MINION", "CAMBRIA",
                "CENTURY", "BASKERVILLE", "CASLON", "TERMES", "PAGELLA", "SCHOLA", "UTOPIA", "CHARTER"}) ||
        Starts(n, {"CM", "SF", "EC", "LM", "RM-LM", "TX", "PX", "NIMBUSROM", "DUTCH"});
    look.serif = !look.fixedPitch && !sans && (serifName || (flags & kSerifFlag) != 0);
    look.forceBold = (flags & kForceBoldFlag) != 0;
    const bool boldName = Has(n, {"BOLD", "BLACK", "HEAVY", "DEMI", "-BD", ",BD"}) ||
                          Starts(n, {"CMBX", "CMB", "CMSSBX", "CMSSDC", "SFBX", "SFSX", "SFBI", "SFTX", "LMBX",
                                     "CMTTB"});
    const bool family = look.fixedPitch || sans || serifName;
    // With a stem of 114, a font named F1 becomes bold, but CMR10 stays regular because its name
    // already gives a family.
    const bool bold = look.forceBold || boldName || weight >= kBoldWeight || (!family && stemV >= kBoldStem);
    look.weight = bold ? 700 : 400;
    // The cast drops the fraction, so -12.5 becomes -12 and makes the font italic, while -0.5
    // becomes 0 and does not.
    look.italicAngle = std::isfinite(italicAngle) ? static_cast<int32_t>(italicAngle) : 0;
    look.italic = (flags & kItalicFlag) != 0 || look.italicAngle != 0 ||
                  Has(n, {"ITALIC", "OBLIQUE", "SLANT", "-IT", ",IT", "KURSIV"}) ||
                  Starts(n, {"CMTI", "CMSL", "CMMI", "CMBXTI", "CMBXSL", "CMSSI", "CMITT", "CMSLTT", "SFTI",
                             "SFSL", "SFBI", "SFSI", "SFIT", "SFST", "LMRI", "LMSSI"});
    return look;
}

PdfSubstituteFontStyle PdfFontLook::Of(const FzFont& font)
{
    const FzObject& dict = font.GetFontDict();
    FzObject descriptor = dict.DictGet("FontDescriptor");
    // A composite font keeps its descriptor in its descendant font, not in its own dictionary.
    if (descriptor.IsEmpty())
        descriptor = dict.DictGet("DescendantFonts").ArrayGet(0).DictGet("FontDescriptor");
    auto number = [&](const char* key) {
        const FzObject value = descriptor.DictGet(key);
        return value.IsNumber() ? value.ToReal() : 0.0f;
    };
    std::string name = dict.DictGet("BaseFont").ToName();
    if (name.empty())
        name = descriptor.DictGet("FontName").ToName();
    const float flags = number("Flags");
    // As a float, 2147483647 rounds up to 2147483648, so the comparison must be strict to keep the
    // cast within int.
    const int flagBits = std::isfinite(flags) && flags >= 0 && flags < 2147483647.0f ? static_cast<int>(flags) : 0;
    const float weight = number("FontWeight");
    return FromName(name, flagBits, std::isfinite(weight) ? static_cast<int>(std::fmin(weight, 1000)) : 0,
                    number("StemV"), number("ItalicAngle"));
}

std::vector<std::string> PdfFontLook::FaceNames(const PdfSubstituteFontStyle& look)
{
    const bool bold = look.weight >= kBoldWeight || look.forceBold;
    // Liberation's faces keep the widths of the fonts most documents name; DejaVu's cover more.
    std::vector<std::string> families;
    if (look.fixedPitch)
        families = {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono"};
    else if (look.serif)
        families = {"Liberation Serif", "DejaVu Serif", "Noto Serif"};
    else
        families = {"Liberation Sans", "DejaVu Sans", "Noto Sans"};
    // Families differ in what they call their slanted faces, so both spellings are tried. The
    // empty style of the last branch still yields one name per family, the bare one.
    std::vector<const char*> styles;
    if (bold && look.italic)
        styles = {" Bold Italic", " Bold Oblique"};
    else if (bold)
        styles = {" Bold"};
    else if (look.italic)
        styles = {" Italic", " Oblique"};
    else
        styles = {""};
    std::vector<std::string> names;
    // Families form the outer loop, so each style spelling of a preferred family comes before the
    // next family.
    for (const std::string& family : families) {
        for (const char* style : styles)
            names.push_back(family + style);
    }
    return names;
}

int PdfFontLook::Key(const PdfSubstituteFontStyle& look)
{
    const bool bold = look.weight >= kBoldWeight || look.forceBold;
    // Four independent bits: a serif look of weight 700 gives 2 + 4 = 6. The italic angle is left
    // out because FaceNames ignores it.
    return (look.fixedPitch ? 1 : 0) | (look.serif ? 2 : 0) | (bold ? 4 : 0) | (look.italic ? 8 : 0);
}

} // namespace folvane
