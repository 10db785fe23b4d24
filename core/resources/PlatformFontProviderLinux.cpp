#include "resources/PlatformFontProviderLinux.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fontconfig/fontconfig.h>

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
    // Compared as a prefix of what NormalizeName returns, so an entry must be spelled in that same
    // form.
    const char* family;
    // Shorter lists leave null entries at the end, which FindStandIn skips.
    const char* faces[kMaxStandIns];
};

// The order of the entries does not matter, even where one family begins another (arial,
// arialnarrow), because FindStandIn takes the longest match.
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

// No token is the beginning of another, so at most one matches at a position. A new token that
// breaks this must stand before the shorter one.
const StyleToken kStyleTokens[] = {
    {"bold", true, false},    {"italic", false, true}, {"oblique", false, true}, {"regular", false, false},
    {"roman", false, false},  {"book", false, false},  {"normal", false, false}, {"ps", false, false},
    {"mt", false, false},
};

// The style the rest of a name gives; false when something else follows the family.
bool ParseStyle(const std::string& rest, bool* bold, bool* italic)
{
    // Consumes the rest token by token: "psboldmt" splits into ps, bold and mt and gives bold. An
    // empty rest is a plain style and succeeds. On failure the flags may already hold what earlier
    // tokens set.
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

// The real path of a file; the path itself when it cannot be resolved.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// One fontconfig configuration of our own for the process, loaded on first use, its caches
// making coverage queries cheap; destroyed at exit, as fontconfig keeps parts of it where no
// leak checker can see them. Queries are serialised.
std::mutex& FontconfigLock()
{
    static std::mutex lock;
    return lock;
}

struct OwnFontconfig {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~OwnFontconfig()
    {
        if (config)
            FcConfigDestroy(config);
    }
};

// To be called with FontconfigLock held, which also has to cover the use of the result. Null when
// loading failed; the static is set up once, so loading is not tried again.
FcConfig* Fontconfig()
{
    static OwnFontconfig own;
    return own.config;
}

// Scalable faces with a glyph for the code point, in the order fontconfig prefers them for a
// plain regular face; each as (file, face index).
std::vector<std::pair<std::string, int32_t>> FacesWithCodePoint(uint32_t codePoint)
{
    std::vector<std::pair<std::string, int32_t>> faces;
    std::lock_guard<std::mutex> guard(FontconfigLock());
    FcConfig* config = Fontconfig();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    FcCharSet* wanted = pattern ? FcCharSetCreate() : nullptr;
    // Null here means that the configuration, the pattern or the set was not to be had; of these
    // only the pattern can need freeing.
    if (!wanted) {
        if (pattern)
            FcPatternDestroy(pattern);
        return faces;
    }
    FcCharSetAddChar(wanted, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontSort expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming drops faces that add no characters to those before
    // them, yet the caller may need such a later face when the provider does not have the first.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        FcBool scalable = FcFalse;
        // The sort only ranks the faces by closeness to the pattern and can return some without
        // the character, so each is checked.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, codePoint) ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        // Only a face that says it is not scalable is skipped; one without the property passes.
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
            continue;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        // Named instances of variable fonts carry their number in the upper bits.
        faces.emplace_back(reinterpret_cast<const char*>(file), index & 0xFFFF);
    }
    // The file names were copied into the result, since the pointers taken from the patterns end
    // with the set.
    if (sorted)
        FcFontSetDestroy(sorted);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return faces;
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
        // Fresh for each family, because ParseStyle may set a flag and then fail on a later token.
        bool b = false;
        bool i = false;
        // For "helveticanarrowbold" the entry helvetica leaves "narrowbold", which is no style,
        // while helveticanarrow leaves "bold" and is taken. The prefix test comes first, so substr
        // never starts past the end of the name.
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

bool PlatformFontProviderLinux::FindFontForCodePoint(uint32_t codePoint, PdfFontFileInfo* info)
{
    if (!info || codePoint > 0x10FFFF)
        return false;
    // The faces come back as copies with the fontconfig lock already released, so it is not held
    // while FaceAt takes m_byPathLock. The fontconfig path is resolved first because the index is
    // keyed by real paths.
    for (const auto& face : FacesWithCodePoint(codePoint)) {
        if (FaceAt(RealPath(face.first), face.second, info))
            return true;
    }
    return false;
}

bool PlatformFontProviderLinux::FaceAt(const std::string& path, int32_t faceIndex, PdfFontFileInfo* info)
{
    const std::map<std::string, PdfFontFileInfo>& faces = GetFaces();
    std::lock_guard<std::mutex> guard(m_byPathLock);
    // The index is built once, on the first lookup. Real paths make a file reached through
    // different symbolic links the same key, and emplace keeps the first entry when several names
    // lead to one file and face index.
    if (!m_byPathBuilt) {
        for (const auto& entry : faces)
            m_byPath.emplace(std::make_pair(RealPath(entry.second.path), entry.second.faceIndex), entry.second);
        m_byPathBuilt = true;
    }
    const auto found = m_byPath.find(std::make_pair(path, faceIndex));
    if (found == m_byPath.end())
        return false;
    *info = found->second;
    return true;
}

bool PlatformFontProviderLinux::FindSubstituteFont(int weight, bool italic, bool serif, bool fixedPitch, bool script,
                                                   uint16_t codePage, PdfFontFileInfo* info)
{
    // The add helper does not check the bound: each branch below adds at most two names and the
    // common fallback one more, so three of the four slots are used at most.
    const char* candidates[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    auto add = [&](const char* family) { candidates[count++] = family; };
    // The East Asian code pages choose the script's family, with the sans face as second choice
    // for a serif request. Elsewhere fixed pitch takes precedence over serif, and Arial follows
    // either.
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
