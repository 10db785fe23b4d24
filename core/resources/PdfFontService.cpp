/*
 * Finds installed faces for fonts that a document does not embed, and picks the font for newly
 * typed characters. Lookups through the service need Initialize first, which sets up the provider
 * and then raises the flag that GetProvider tests. A request from the library enters at
 * ResolveSubstituteFont; SubstituteRequest turns its facts into a style or declines, and
 * FindSystemFontWith then searches by name before it falls back to style. ChooseFontForCodePoint
 * uses none of that state and works from fixed tables.
 */
#include "resources/PdfFontService.h"

#include <cmath>
#include <cstring>

#include "resources/PdfFontFileProvider.h"
#include "resources/PlatformFontProviderLinux.h"

namespace folvane {

namespace {

// The first match wins, so BoldItalic must stand before Italic and Bold: "ArialBoldItalic" also
// ends with Italic, and "BoldItalicMT" also begins with Bold.
const PdfFontService::StyleWord kStyleWords[] = {
    {"Regular", false, false},
    {"Reg", false, false},
    {"BoldItalic", true, true},
    {"Italic", false, true},
    {"Bold", true, false},
};

// Descriptor flag bits.
constexpr int kFixedPitch = 1;
constexpr int kSerif = 2;
constexpr int kScript = 8;
constexpr int kNonSymbolic = 32;
constexpr int kItalic = 64;
constexpr int kForceBold = 0x40000;

constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;
constexpr int kHeavyWeight = 900;

// The 14 standard fonts in every spelling the name lookup treats as equal: the library carries
// exact copies of them (with their own encodings), which no face of the machine improves on.
const char* const kStandardNames[] = {
    "courier", "courierbold", "courieroblique", "courierboldoblique",
    "helvetica", "helveticabold", "helveticaoblique", "helveticaboldoblique",
    "timesroman", "timesbold", "timesitalic", "timesbolditalic",
};
// Symbol fonts in any style: a text face of the machine would show the wrong glyphs.
const char* const kSymbolFamilies[] = {"symbol", "zapfdingbats"};

bool IsSubsetPrefixed(const std::string& name)
{
    // At least eight characters means that something follows the plus, so removing the first seven
    // never leaves an empty name.
    if (name.size() < 8 || name[6] != '+')
        return false;
    for (int i = 0; i < 6; ++i) {
        if (name[i] < 'A' || name[i] > 'Z')
            return false;
    }
    return true;
}

bool IsLibraryFont(const std::string& name)
{
    const std::string normalized =
        PdfFontFileProvider::NormalizeName(IsSubsetPrefixed(name) ? name.substr(7) : name);
    // Standard names must match in full, so a longer name that merely starts with "courier" is not
    // caught. The symbol families below match by prefix, which covers any style words after them.
    for (const char* standard : kStandardNames) {
        if (normalized == standard)
            return true;
    }
    for (const char* family : kSymbolFamilies) {
        if (normalized.compare(0, std::strlen(family), family) == 0)
            return true;
    }
    return false;
}

uint16_t CodePageForCollection(int collection)
{
    // Windows code pages for Traditional Chinese, Simplified Chinese, Japanese and Korean, in the
    // order of the collection numbers.
    switch (collection) {
    case 0: return 950;
    case 1: return 936;
    case 2: return 932;
    case 3: return 949;
    default: return 0;
    }
}

// A bold style word: heavier still when the font is already bold.
void ApplyBoldWord(PdfSubstituteFontStyle& style, bool setForceBold)
{
    // In "ArialBold-Bold" the word ending the family sets forceBold and weight 700; the second
    // word then finds forceBold set and raises the weight to 900.
    if (style.forceBold) {
        style.weight = kHeavyWeight;
    } else {
        if (setForceBold)
            style.forceBold = true;
        style.weight = kBoldWeight;
    }
}

struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

// Alphabets that a simple font shows through a re-mapped upper half, each with its own block.
const CodePointRange kSimpleBlocks[] = {
    {0x0100, 0x017F}, {0x0180, 0x01FF}, {0x0200, 0x024F}, {0x0250, 0x02AF}, {0x02B0, 0x02FF},
    {0x0300, 0x036F}, {0x0370, 0x03EF}, {0x03F0, 0x03FF}, {0x0400, 0x045F}, {0x0530, 0x058F},
    {0x0590, 0x05FF}, {0x0600, 0x067F}, {0x0680, 0x06FF}, {0x0E00, 0x0E7F},
};
constexpr uint32_t kThaiBlock = 0x0E00;

const CodePointRange kKorean[] = {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF}};
const CodePointRange kJapanese[] = {{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0x1B000, 0x1B16F}};

template <size_t N>
bool InRanges(const CodePointRange (&ranges)[N], uint32_t c)
{
    for (const CodePointRange& r : ranges) {
        if (c >= r.first && c <= r.last)
            return true;
    }
    return false;
}

void SetCid(PdfFontEntry* entry, const char* font, const char* cmap, const char* ordering, int supplement,
            std::vector<std::pair<int32_t, int32_t>> ranges)
{
    // Clearing the glyph block matters when an entry is reused after it described a simple font.
    entry->cid = true;
    entry->fontName = font;
    entry->encoding = cmap;
    entry->glyphBlock = nullptr;
    entry->registry = "Adobe";
    entry->ordering = ordering;
    entry->supplement = supplement;
    entry->cidRanges = std::move(ranges);
}

void SetSimple(PdfFontEntry* entry, const char* font, const PdfGlyphBlock* block)
{
    // The registry, ordering, supplement and CID ranges keep their old values here, so they have
    // meaning only while cid is true.
    entry->cid = false;
    entry->fontName = font;
    entry->encoding = "WinAnsiEncoding";
    entry->glyphBlock = block;
}

} // namespace

PdfFontService& PdfFontService::Instance()
{
    static PdfFontService service;
    return service;
}

void PdfFontService::Initialize(const std::vector<std::string>& directories)
{
    if (IsInitialized())
        return;
    // The directories are stored before the provider is created, because it receives this service
    // and may read them. The release store comes last: a thread that sees the flag through
    // IsInitialized also sees both members filled.
    m_directories = directories;
    m_provider.reset(PlatformFontProviderLinux::Create(this));
    m_initialized.store(true, std::memory_order_release);
}

const PdfFontService::StyleWord* PdfFontService::MatchStyleName(const std::string& name, bool suffix)
{
    for (const StyleWord& style : kStyleWords) {
        const size_t length = std::strlen(style.word);
        // Without this check the subtraction below would wrap around for a name shorter than the
        // word. For "ArialBold" and Bold the comparison starts at 9 - 4 = 5. Case matters.
        if (length > name.size())
            continue;
        const size_t at = suffix ? name.size() - length : 0;
        if (name.compare(at, length, style.word) == 0)
            return &style;
    }
    return nullptr;
}

bool PdfFontService::FindSystemFont(const std::string& name, const PdfSubstituteFontStyle& style, bool stripAt,
                                    uint16_t codePage, PdfFontFileInfo* info, PdfSubstituteFontStyle* resolved) const
{
    return FindSystemFontWith(GetProvider(), name, style, stripAt, codePage, info, resolved);
}

bool PdfFontService::FindSystemFontForCodePoint(uint32_t codePoint, PdfFontFileInfo* info) const
{
    PlatformFontProvider* provider = GetProvider();
    return provider && info && provider->FindFontForCodePoint(codePoint, info);
}

bool PdfFontService::FindSystemFontWith(PlatformFontProvider* provider, const std::string& name,
                                        const PdfSubstituteFontStyle& style, bool stripAt, uint16_t codePage,
                                        PdfFontFileInfo* info, PdfSubstituteFontStyle* resolved)
{
    if (!provider || !info)
        return false;
    PdfSubstituteFontStyle wanted = style;
    // Weight 0 counts as not given. A forced bold replaces whatever weight was passed, so 300 and
    // 900 both become 700 before the name is read.
    if (wanted.weight == 0)
        wanted.weight = kNormalWeight;
    if (wanted.forceBold)
        wanted.weight = kBoldWeight;

    std::string working;
    // After a stripped '@' the rest is kept as it stands. Otherwise blanks go, so that "Arial,
    // Bold" splits into "Arial" and "Bold" with no blank before the style word.
    if (stripAt && !name.empty() && name[0] == '@') {
        working = name.substr(1);
    } else {
        working.reserve(name.size());
        for (char c : name) {
            if (c != ' ')
                working += c;
        }
    }
    if (IsSubsetPrefixed(working))
        working.erase(0, 7);

    std::string family = working;
    std::string styleText;
    // A comma takes precedence over a dash, and the last dash counts: "Arial-Narrow,Bold" gives
    // the family "Arial-Narrow", and "Foo-Bar-Bold" gives "Foo-Bar".
    const size_t comma = working.find(',');
    const size_t dash = working.rfind('-');
    if (comma != std::string::npos) {
        family = working.substr(0, comma);
        styleText = working.substr(comma + 1);
    } else if (dash != std::string::npos) {
        family = working.substr(0, dash);
        styleText = working.substr(dash + 1);
    }

    if (!family.empty()) {
        // Handles style words written without a separator: "ArialBold" becomes the family "Arial"
        // with a bold style.
        if (const StyleWord* word = MatchStyleName(family, true)) {
            family.erase(family.size() - std::strlen(word->word));
            if (word->bold)
                ApplyBoldWord(wanted, true);
            if (word->italic)
                wanted.italic = true;
        }
    }
    if (!styleText.empty()) {
        // Only the beginning has to match, so the "BoldMT" of "Arial-BoldMT" still counts as Bold.
        if (const StyleWord* word = MatchStyleName(styleText, false)) {
            if (word->bold)
                ApplyBoldWord(wanted, false);
            if (word->italic)
                wanted.italic = true;
        } else {
            // An unknown ending such as the "Black" of "Arial-Black" may belong to the family
            // name. Restoring the whole name makes the second lookup below drop out, so plain
            // "Arial" is not taken for it.
            family = working;
        }
    }
    // Written before the search, so the caller gets the style even when no face is found, though
    // not when the provider or info is null.
    if (resolved)
        *resolved = wanted;

    // From exact to loose: the full name can hit the very face, the family may hit one in another
    // style, and the last step goes by style and code page alone.
    if (provider->FindFontFile(working, info))
        return true;
    if (family != working && provider->FindFontFile(family, info))
        return true;
    return provider->FindSubstituteFont(wanted.weight, wanted.italic, wanted.serif, wanted.fixedPitch, wanted.script,
                                        codePage, info);
}

bool PdfFontService::SubstituteRequest(const FzSystemFontLoader::FontFacts& facts, PdfSubstituteFontStyle* style,
                                       bool* stripAt, uint16_t* codePage)
{
    int flags = kNonSymbolic;
    int weight = kNormalWeight;
    int italicAngle = 0;
    if (facts.fromDictionary) {
        if (!facts.simple && !facts.cid)
            return false;
        if (facts.hasDescriptor) {
            // Flags of 0 are treated as not given.
            flags = facts.flags != 0 ? facts.flags : kNonSymbolic;
            if (facts.hasMetrics) {
                // Only a negative angle, a lean to the right, makes the font italic; a positive
                // one is ignored.
                if (facts.italicAngle < 0) {
                    flags |= kItalic;
                    italicAngle = static_cast<int>(facts.italicAngle);
                }
                // The 2000 lies outside the accepted range on purpose, so a stem up to 139 leaves
                // the weight at 400. A stem of 140 gives 4 * 140 + 140 = 700.
                const double candidate = facts.hasFontWeight ? facts.fontWeight
                                         : facts.stemV <= 139 ? 2000.0
                                                              : 4.0 * facts.stemV + 140.0;
                // Rounds down to full hundreds: 650 becomes 600, which stays below the 700 that
                // ResolveSubstituteFont asks for as bold.
                if (candidate >= 100 && candidate <= 900)
                    weight = static_cast<int>(std::floor(candidate / 100.0)) * 100;
            }
        }
    } else {
        // A font the library loads on its own: only its reading of the style is known.
        if (facts.bold)
            flags |= kForceBold;
        if (facts.italic)
            flags |= kItalic;
        if (facts.serif)
            flags |= kSerif;
    }
    // Comes before the first write to the outputs, so a declined request leaves the caller's
    // values untouched.
    if (IsLibraryFont(facts.name))
        return false;
    style->weight = weight;
    style->italicAngle = italicAngle;
    style->forceBold = (flags & kForceBold) != 0;
    style->italic = (flags & kItalic) != 0;
    style->serif = (flags & kSerif) != 0;
    style->fixedPitch = (flags & kFixedPitch) != 0;
    style->script = (flags & kScript) != 0;
    *stripAt = facts.fromDictionary && facts.trueType;
    *codePage = CodePageForCollection(facts.collection);
    return true;
}

bool PdfFontService::ResolveSubstituteFont(const FzSystemFontLoader::FontFacts& facts,
                                           FzSystemFontLoader::FontFile* file)
{
    PdfSubstituteFontStyle style;
    bool stripAt = false;
    uint16_t codePage = 0;
    if (!SubstituteRequest(facts, &style, &stripAt, &codePage))
        return false;
    PdfFontFileInfo info;
    PdfSubstituteFontStyle resolved;
    if (!FindSystemFont(facts.name, style, stripAt, codePage, &info, &resolved))
        return false;
    file->name = info.name;
    file->path = info.path;
    file->faceIndex = info.faceIndex;
    // Taken from the resolved style, since the name may have added bold or italic. It tells what
    // the document wants, not what the face found offers.
    file->wantBold = resolved.weight >= kBoldWeight;
    file->wantItalic = resolved.italic;
    return true;
}

bool PdfFontService::IsWinAnsiExtraCodePoint(uint32_t c)
{
    switch (c) {
    case 0x0152: case 0x0153: case 0x0160: case 0x0161: case 0x0178: case 0x017D: case 0x017E:
    case 0x0192: case 0x02C6: case 0x02DC: case 0x2013: case 0x2014: case 0x2018: case 0x2019:
    case 0x201A: case 0x201C: case 0x201D: case 0x201E: case 0x2020: case 0x2021: case 0x2022:
    case 0x2026: case 0x2030: case 0x2039: case 0x203A: case 0x20AC: case 0x2122:
        return true;
    default:
        return false;
    }
}

void PdfFontService::ChooseFontForCodePoint(uint32_t c, PdfFontEntry* entry)
{
    if (!entry)
        return;
    entry->fontName.clear();
    // Must precede the block search: 0x0152, 0x0192 and 0x02C6 lie inside blocks of the table but
    // are reachable through WinAnsiEncoding without a glyph block.
    if (c <= 0xFF || IsWinAnsiExtraCodePoint(c)) {
        SetSimple(entry, "Courier", nullptr);
        return;
    }
    for (const CodePointRange& block : kSimpleBlocks) {
        if (c >= block.first && c <= block.last) {
            // The glyph block is looked up by the first code point of its range: 0x0416 falls in
            // 0x0400-0x045F and asks for 0x0400.
            SetSimple(entry, block.first == kThaiBlock ? "Tahoma" : "Courier",
                      PdfGlyphBlock::Find(static_cast<int32_t>(block.first)));
            return;
        }
    }
    if (InRanges(kKorean, c)) {
        SetCid(entry, "Gulim", "UniKS-UTF16-H", "Korea1", 2, {{1, 95}});
        return;
    }
    if (InRanges(kJapanese, c)) {
        SetCid(entry, "MS-Mincho", "UniJIS-UTF16-H", "Japan1", 7, {{1, 97}});
        return;
    }
    // The catch-all, so no code point is left without a font. Chinese characters end here, as does
    // anything the tables above do not list, such as 0x0460.
    SetCid(entry, "SimSun", "UniGB-UCS2-H", "GB1", 2, {{1, 95}, {814, 939}, {7712, 7716}});
}

void InstallSubstituteFontLoader(FzLibDoc document)
{
    PdfFontService& service = PdfFontService::Instance();
    // The resolver base is private, so this conversion compiles only because the function is a
    // friend. The service is a static object, so the pointer stays valid until process exit.
    if (service.IsInitialized())
        FzSystemFontLoader::Install(document, &service);
}

} // namespace folvane
