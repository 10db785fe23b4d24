/*
 * Finds or builds the font dictionaries a document needs to show given characters, and remembers
 * them so that a repeated request can get the same font. Fonts that refer to a face by name go
 * through a create, fill, FinishFill and ValidateAndCache sequence; embedded fonts are cut from a
 * font file first, get their program and ToUnicode stream, and end in KeepTaggedFace. Objects are
 * added to the document before the font is tested, so a failed step has to delete what it added.
 * An entry with an empty dictionary means that no font was found.
 */
#include "resources/PdfFontCache.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

#include "fz/FzBuffer.h"
#include "fz/FzLocalObjects.h"
#include "fz/HbFontSubset.h"
#include "resources/PdfFontLook.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfFontService.h"
#include "resources/PdfUnicodeGlyphBlocks.h"

namespace folvane {

namespace {

// Codes of a simple font.
constexpr uint32_t kLastSimpleCode = 255;
// Codes 128 to 255 are the half that a glyph block takes over; the codes below keep the base
// encoding.
constexpr uint32_t kFirstUpperCode = 128;
constexpr int kUpperHalfCodes = 128;
// A range of more CIDs than a CID font can have is not walked.
constexpr int32_t kMaxCid = 65535;

FzObject Name(FzLibDoc doc, const std::string& name)
{
    return FzObject::NewName(doc, name);
}

// A new direct font dictionary {Type /Font, Subtype, BaseFont}.
FzObject FontDict(FzLibDoc doc, const char* subtype, const std::string& baseFont)
{
    FzObject dict = FzObject::NewDict(doc, 6);
    dict.DictPut("Type", Name(doc, "Font"));
    dict.DictPut("Subtype", Name(doc, subtype));
    dict.DictPut("BaseFont", Name(doc, baseFont));
    return dict;
}

// Widths of the codes [first, limit] of a loaded simple font: the range begins at the first
// code of the face's character map. A code measures the glyph of the Unicode value its
// encoding gives it; only where that shows nothing does the character map give the width. The
// WinAnsi codes 128..159 (Euro sign, quotes, dashes) are not at those values in a Unicode
// character map, so only their Unicode values find their glyphs.
struct CodeWidths {
    uint32_t first = 0;
    uint32_t last = 0;
    std::vector<int> widths;
};

// The first code point of the code's mapping is the one measured. 0 stands for no mapping as well
// as for a glyph without a width, and MeasureCodes then falls back on the character map.
int EncodedWidth(const FzFont& font, uint32_t code)
{
    const std::vector<int32_t> unicode = font.CharCodeToUnicode(code);
    return unicode.empty() ? 0 : font.GetUnicodeCharWidth(unicode.front());
}

// Walks the character map once to collect glyph widths up to limit, then goes over the codes again
// and prefers the width found through the encoding. False when the face gives no first code or
// that code lies above limit; out is then untouched.
bool MeasureCodes(const FzFont& font, uint32_t limit, CodeWidths* out)
{
    uint32_t code = 0;
    int glyph = 0;
    if (!font.GetFirstChar(&code, &glyph) || code > limit)
        return false;
    std::vector<int> mapWidths(limit + 1, 0);
    uint32_t last = code;
    mapWidths[code] = font.GetGlyphWidth(glyph);
    uint32_t next = 0;
    // The test next > last ends the walk if the library hands back a code that does not advance,
    // and next <= limit keeps the index inside mapWidths.
    while (font.GetNextChar(last, &next, &glyph) && next <= limit && next > last) {
        mapWidths[next] = font.GetGlyphWidth(glyph);
        last = next;
    }
    out->first = code;
    out->widths.clear();
    for (uint32_t c = code; c <= limit; ++c) {
        const int encoded = EncodedWidth(font, c);
        const int width = encoded != 0 ? encoded : mapWidths[c];
        // The range may grow past the map's last code: with a map of 32 to 126 and an encoding
        // that still shows code 255, last becomes 255 and 224 widths are kept. Codes after last
        // are cut off by the resize.
        if (c > last && width != 0)
            last = c;
        out->widths.push_back(width);
    }
    out->last = last;
    out->widths.resize(last - code + 1);
    return true;
}

FzObject IntArray(FzLibDoc doc, const std::vector<int>& values)
{
    FzObject array = FzObject::NewArray(doc, static_cast<int>(values.size()));
    for (int v : values)
        array.ArrayPush(FzObject::NewInt(doc, v));
    return array;
}

// Widths must hold last - first + 1 numbers, as FirstChar and LastChar tell a reader which code
// each one belongs to; the callers size the vector.
void PutWidths(const FzObject& dict, uint32_t first, uint32_t last, const std::vector<int>& widths)
{
    const FzLibDoc doc = dict.GetDocument();
    dict.DictPut("FirstChar", FzObject::NewInt(doc, static_cast<int>(first)));
    dict.DictPut("LastChar", FzObject::NewInt(doc, static_cast<int>(last)));
    dict.DictPut("Widths", IntArray(doc, widths));
}

// Widths of a simple font over the code range its face covers below 256.
void WriteSimpleWidths(const FzObject& dict, const FzFont& font)
{
    CodeWidths measured;
    if (MeasureCodes(font, kLastSimpleCode, &measured))
        PutWidths(dict, measured.first, measured.last, measured.widths);
}

// Widths of a simple font whose codes 128..255 show a Unicode block: the face's lower half,
// then all 128 codes of the upper half.
void WriteBlockWidths(const FzObject& dict, const FzFont& font, const PdfGlyphBlock& block)
{
    uint32_t code = 0;
    int glyph = 0;
    if (!font.GetFirstChar(&code, &glyph))
        return;
    std::vector<int> widths;
    // A face whose first code is 128 or higher has no lower half, and the range then starts at 128
    // with 128 widths.
    uint32_t first = kFirstUpperCode;
    CodeWidths lower;
    if (code < kFirstUpperCode && MeasureCodes(font, kFirstUpperCode - 1, &lower)) {
        first = lower.first;
        widths = lower.widths;
        // Fills the gap between the last measured code and 127 with zeros, or the upper half would
        // slide down: codes 32 to 126 give 95 widths, one zero makes 96, and the 128 of the block
        // bring the total to 224 for 32 to 255.
        widths.resize(kFirstUpperCode - first, 0);
    }
    for (int k = 0; k < kUpperHalfCodes; ++k)
        widths.push_back(font.GetUnicodeCharWidth(block.first + k));
    PutWidths(dict, first, kLastSimpleCode, widths);
}

// A simple font of the installed face, its upper half re-mapped to the block.
PdfFontEntry SimpleFaceEntry(const std::string& name, const PdfGlyphBlock* block)
{
    PdfFontEntry entry;
    entry.cid = false;
    entry.fontName = name;
    entry.encoding = "WinAnsiEncoding";
    // A null block means plain WinAnsi coding. The dictionary stays empty until one of the create
    // methods fills it.
    entry.glyphBlock = block;
    return entry;
}

struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

// Marks that sit on the character before them with no advance of their own: a face shows them
// by having the glyph.
const CodePointRange kCombiningMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
    {0xFE20, 0xFE2F},
};

// Where the catch-all Chinese collection is the right default: the Han script with its
// radicals, strokes, punctuation and full-width forms, and the symbol blocks it covers. Other
// alphabets it happens to cover (Vietnamese letters, Greek with accents) look wrong in a CJK
// face, so they go to a face of their own script first.
const CodePointRange kCollectionScripts[] = {
    {0x2000, 0x2BFF}, {0x2E80, 0x2FFF}, {0x3000, 0x303F}, {0x3100, 0x312F}, {0x3190, 0x31EF},
    {0x3200, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE4F},
    {0xFF00, 0xFFEF}, {0x20000, 0x3FFFF},
};

// N is deduced from the table, both ends of a range count, and the tables need no order because
// the search is linear.
template <size_t N>
bool InRanges(const CodePointRange (&ranges)[N], uint32_t c)
{
    for (const CodePointRange& r : ranges) {
        if (c >= r.first && c <= r.last)
            return true;
    }
    return false;
}

// The families tried for a character the script's own choice does not show, before the face
// the system's font configuration prefers: wide-coverage faces that Debian installs by default.
const char* const kPreferredFamilies[] = {"DejaVu Sans", "DejaVu Serif", "Noto Sans", "Noto Serif"};

// Adds the face unless it names no file or the list holds it already.
void AddFace(std::vector<PdfFontFileInfo>& faces, const PdfFontFileInfo& face)
{
    // Path and index together identify a face, since one collection file can hold several; keeping
    // the first copy preserves the order of preference.
    const bool known = std::any_of(faces.begin(), faces.end(), [&](const PdfFontFileInfo& f) {
        return f.path == face.path && f.faceIndex == face.faceIndex;
    });
    if (!face.path.empty() && !known)
        faces.push_back(face);
}

// Adds the faces tried for a character a font lacks: the preferred families, then the face the
// system's font configuration prefers for it.
void AddDefaultFaces(std::vector<PdfFontFileInfo>& faces, uint32_t codePoint)
{
    const PdfFontService& service = PdfFontService::Instance();
    PdfFontService::PlatformFontProvider* provider = service.GetProvider();
    if (!provider)
        return;
    // Families the provider finds are added whether or not they show the character; callers test
    // that on the cut or on the finished font.
    for (const char* family : kPreferredFamilies) {
        PdfFontFileInfo face;
        if (provider->FindFontFile(family, &face))
            AddFace(faces, face);
    }
    PdfFontFileInfo best;
    if (service.FindSystemFontForCodePoint(codePoint, &best))
        AddFace(faces, best);
}

std::vector<PdfFontFileInfo> DefaultFaces(uint32_t codePoint)
{
    std::vector<PdfFontFileInfo> faces;
    AddDefaultFaces(faces, codePoint);
    return faces;
}

// The code page of a Chinese (936), Japanese (932) or Korean (949) character; 0 for others.
uint16_t CjkCodePage(uint32_t c)
{
    // Must come before the last test: half-width katakana at 0xFF65 to 0xFF9F also lie in the
    // collection range 0xFF00 to 0xFFEF and would be taken for Chinese.
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF65 && c <= 0xFF9F))
        return 932;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
        return 949;
    // The lower bound leaves out the symbol blocks, so U+2014 gives 0 while U+4E00 gives 936.
    return InRanges(kCollectionScripts, c) && c >= 0x2E80 ? 936 : 0;
}

// The code points a simple font's codes reach: WinAnsi's, or its lower half and the block's
// 128 in the upper half.
std::vector<uint32_t> EncodedCodePoints(const PdfGlyphBlock* block)
{
    std::vector<uint32_t> codePoints;
    for (uint32_t c = 0x20; c < 0x7F; ++c)
        codePoints.push_back(c);
    // With a block the list has 95 + 128 = 223 entries; the upper Latin-1 characters are not
    // added, because codes 128 to 255 show the block instead.
    if (block) {
        for (int k = 0; k < kUpperHalfCodes; ++k)
            codePoints.push_back(static_cast<uint32_t>(block->first + k));
        return codePoints;
    }
    for (uint32_t c = 0xA0; c <= 0xFF; ++c)
        codePoints.push_back(c);
    // The extra characters of WinAnsi's codes 128 to 159 are scattered over this range; U+2122 is
    // the highest.
    for (uint32_t c = 0x100; c <= 0x2122; ++c) {
        if (PdfFontService::IsWinAnsiExtraCodePoint(c))
            codePoints.push_back(c);
    }
    return codePoints;
}

// Font files larger than this are no face to embed for a few typed letters.
constexpr std::streamoff kMaxFontFileBytes = 64 << 20;

// Reads the whole file or nothing: an empty file, one above the limit and a short read give false,
// and after a short read out is emptied.
bool ReadFontFile(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the size test below also catches.
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFontFileBytes)
        return false;
    in.seekg(0, std::ios::beg);
    out->resize(static_cast<size_t>(size));
    in.read(&(*out)[0], size);
    if (!in) {
        out->clear();
        return false;
    }
    return true;
}

// Fixed width with leading zeros; bits above the given digits are dropped. Hex(0x41, 4) is 0041.
std::string Hex(uint32_t value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return out;
}

// Code points above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, whose high bits 0x3D
// and low ten bits 0x200 give D83DDE00.
std::string Utf16Hex(uint32_t u)
{
    if (u < 0x10000)
        return Hex(u, 4);
    const uint32_t v = u - 0x10000;
    return Hex(0xD800 + (v >> 10), 4) + Hex(0xDC00 + (v & 0x3FF), 4);
}

// Six capitals from the face and the block.
std::string SubsetTag(const std::string& seed, const PdfGlyphBlock* block)
{
    // The tag depends on the seed and the block alone, so the same face cut for the same block
    // gets the same tag from run to run. Each letter takes one base-26 digit of the hash.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (unsigned char c : seed)
        mix(c);
    mix(block ? static_cast<uint64_t>(block->first) : 0);
    std::string tag(6, 'A');
    for (char& c : tag) {
        c = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// The look's key sits in the high 32 bits and the code point in the low 32, so neither can disturb
// the other.
uint64_t LookKey(const PdfSubstituteFontStyle& look, uint32_t codePoint)
{
    return (static_cast<uint64_t>(PdfFontLook::Key(look)) << 32) | codePoint;
}

// The entry found for the key before, else the one `find` gives, remembered either way (a
// character no face has is not looked for again), up to `bound` entries.
template <typename Find>
PdfFontEntry Remembered(std::unordered_map<uint64_t, PdfFontEntry>& known, uint64_t key, size_t bound, Find find)
{
    const auto it = known.find(key);
    if (it != known.end())
        return it->second;
    PdfFontEntry found = find();
    // At the bound the whole map is emptied, as no order of use is kept. Fonts already made stay
    // in the document, and EmbedFromFaces can find them again through m_embedded.
    if (known.size() >= bound)
        known.clear();
    known.emplace(key, found);
    return found;
}

// The choice for code points that no script of its own claims.
bool IsCatchAllChoice(const PdfFontEntry& entry)
{
    return entry.cid && entry.ordering == "GB1";
}

// How many wanted code points a CID font of decoration text holds at most.
constexpr size_t kMaxTextFaceCodePoints = 4096;

} // namespace

PdfFontCache::~PdfFontCache()
{
    Clear();
}

// Drops what is remembered without touching the document: font objects already written stay there,
// and a later request builds new ones.
void PdfFontCache::Clear()
{
    m_defaults.clear();
    m_lookFaces.clear();
    m_cidFaces.clear();
    m_textFaces.clear();
    m_namedFaces.clear();
    m_embedded.clear();
    m_unembeddable.clear();
    m_standard.clear();
    m_simple.clear();
    m_type0.clear();
}

// Removes the entries whose dictionary FzLocalObjects reports as local, from the lists and from
// the maps that hold copies of them; one left in a map would still be handed out. m_namedFaces and
// m_unembeddable stay, because they hold file information and no font dictionary.
void PdfFontCache::ForgetLocalEntries()
{
    auto local = [](const PdfFontEntry& entry) { return FzLocalObjects::IsLocal(entry.dictionary); };
    for (std::vector<PdfFontEntry>* list : {&m_standard, &m_simple, &m_type0})
        list->erase(std::remove_if(list->begin(), list->end(), local), list->end());
    for (auto it = m_defaults.begin(); it != m_defaults.end();)
        it = local(it->second) ? m_defaults.erase(it) : std::next(it);
    for (auto it = m_lookFaces.begin(); it != m_lookFaces.end();)
        it = local(it->second) ? m_lookFaces.erase(it) : std::next(it);
    for (auto it = m_cidFaces.begin(); it != m_cidFaces.end();)
        it = local(it->second) ? m_cidFaces.erase(it) : std::next(it);
    for (auto it = m_textFaces.begin(); it != m_textFaces.end();)
        it = local(it->second.entry) ? m_textFaces.erase(it) : std::next(it);
    m_embedded.erase(std::remove_if(m_embedded.begin(), m_embedded.end(),
                                    [&](const EmbeddedFace& e) { return local(e.entry); }),
                     m_embedded.end());
}

// An empty name asks for the default font. A given name is tested with kRequested, which lacks the
// allowance for combining marks that kDefault has.
PdfFontEntry PdfFontCache::GetFontEntry(const std::string& fontName, uint32_t codePoint)
{
    if (fontName.empty())
        return GetDefaultFontEntry(codePoint);
    return GetEntry(&fontName, codePoint, Check::kRequested);
}

PdfFontEntry PdfFontCache::GetDefaultFontEntry(uint32_t codePoint)
{
    if (!m_document.IsValid())
        return PdfFontEntry();
    // Each check loads the font: typing the same characters again reuses the answer.
    const auto known = m_defaults.find(codePoint);
    if (known != m_defaults.end())
        return known->second;
    PdfFontEntry entry = FindDefaultFontEntry(codePoint);
    // Just a success is remembered, so a character without a font is searched for again on the
    // next request.
    if (!entry.dictionary.IsEmpty()) {
        if (m_defaults.size() >= kMaxRememberedDefaults)
            m_defaults.clear();
        m_defaults.emplace(codePoint, entry);
    }
    return entry;
}

// Decides between the script's own choice and the installed faces. For U+4E2D the chosen font
// comes first and the faces are the fallback; for U+1EA1, when the choice is the GB1 collection,
// the order is reversed, because that code point lies outside kCollectionScripts.
PdfFontEntry PdfFontCache::FindDefaultFontEntry(uint32_t codePoint)
{
    PdfFontEntry chosen;
    PdfFontService::ChooseFontForCodePoint(codePoint, &chosen);
    const bool facesFirst = IsCatchAllChoice(chosen) && !InRanges(kCollectionScripts, codePoint);
    if (!facesFirst) {
        PdfFontEntry entry = GetChosenFontEntry(chosen, codePoint);
        if (!entry.dictionary.IsEmpty())
            return entry;
    }
    PdfFontEntry entry = GetInstalledFaceEntry(chosen, codePoint);
    if (entry.dictionary.IsEmpty() && facesFirst)
        entry = GetChosenFontEntry(chosen, codePoint);
    return entry;
}

// The results of CreateType0Font and CreateSimpleFont are not looked at, because on failure they
// leave the dictionary empty and EntryShows turns that into an empty entry. A standard font is
// returned without a test of the character.
PdfFontEntry PdfFontCache::GetChosenFontEntry(const PdfFontEntry& chosen, uint32_t codePoint)
{
    PdfFontEntry entry = chosen;
    if (entry.cid)
        CreateType0Font(nullptr, codePoint, entry, Check::kDefault);
    else if (entry.glyphBlock || PdfFontEntry::FindStandard14Name(entry) == PdfFontEntry::kStandard14Count)
        CreateSimpleFont(nullptr, codePoint, entry, Check::kDefault);
    else
        return CreateStandardFont(entry) ? entry : PdfFontEntry();
    // A cached font of the same choice may have been made for another character of the block.
    return EntryShows(entry, codePoint) ? entry : PdfFontEntry();
}

PdfFontEntry PdfFontCache::GetInstalledFaceEntry(const PdfFontEntry& chosen, uint32_t codePoint)
{
    // The script's whole block in one font where the choice has one, so that a word stays one
    // run; the 128 code points around the character otherwise.
    std::vector<const PdfGlyphBlock*> blocks;
    if (chosen.glyphBlock)
        blocks.push_back(chosen.glyphBlock);
    if (const PdfGlyphBlock* block = PdfUnicodeGlyphBlocks::ForCodePoint(codePoint))
        blocks.push_back(block);
    if (blocks.empty() || !PdfFontService::Instance().GetProvider())
        return PdfFontEntry();
    const std::vector<PdfFontFileInfo> faces = DefaultFaces(codePoint);
    std::vector<std::string> tried;
    for (const PdfFontFileInfo& face : faces) {
        // Faces are told apart by name here, since the font built below refers to the face by
        // name: a second file of the same name would lead to the same dictionary.
        if (face.name.empty() || std::find(tried.begin(), tried.end(), face.name) != tried.end())
            continue;
        tried.push_back(face.name);
        for (const PdfGlyphBlock* block : blocks) {
            PdfFontEntry entry = SimpleFaceEntry(face.name, block);
            // Named, so that a later request by the face's name finds the same font.
            const std::string requested = face.name;
            // CreateSimpleFont can succeed with a cached font of this name that was made for
            // another character, hence the second test.
            if (CreateSimpleFont(&requested, codePoint, entry, Check::kDefault) && EntryShows(entry, codePoint))
                return entry;
        }
    }
    return PdfFontEntry();
}

// Asks CanShowUnicode first. A combining mark that fails there still passes if the font maps it to
// a character code, because its glyph has no advance of its own to go by.
bool PdfFontCache::ShowsCodePoint(const FzFont& font, uint32_t codePoint)
{
    if (!font.HasLibraryFont())
        return false;
    const int32_t unicode = static_cast<int32_t>(codePoint);
    if (font.CanShowUnicode(unicode) == 1)
        return true;
    uint32_t code = 0;
    return InRanges(kCombiningMarks, codePoint) && font.UnicodeToCharCode(unicode, &code) > 0;
}

// Loads the font from its dictionary to test it. Code point 0 means no particular character and
// passes without a load; a font with synthetic bold is refused even if it has the glyph.
bool PdfFontCache::EntryShows(const PdfFontEntry& entry, uint32_t codePoint)
{
    if (entry.dictionary.IsEmpty())
        return false;
    if (codePoint == 0)
        return true;
    const FzFont font(entry.dictionary, FzObject(), std::string());
    const bool shows = ShowsCodePoint(font, codePoint) && !font.IsSyntheticBold();
    font.EvictFromStore();
    return shows;
}

// The code point decides how the font is coded (CID, glyph block or WinAnsi), and a given name
// replaces just the face. A name outside the standard 14 needs a descriptor and widths, so it goes
// to CreateSimpleFont. The results are ignored: failure shows as an empty dictionary, while the
// other fields stay filled in.
PdfFontEntry PdfFontCache::GetEntry(const std::string* fontName, uint32_t codePoint, Check check)
{
    PdfFontEntry entry;
    if (!m_document.IsValid())
        return entry;
    PdfFontService::ChooseFontForCodePoint(codePoint, &entry);
    if (fontName)
        entry.fontName = *fontName;
    if (entry.cid)
        CreateType0Font(fontName, codePoint, entry, check);
    else if (entry.glyphBlock || PdfFontEntry::FindStandard14Name(entry) == PdfFontEntry::kStandard14Count)
        CreateSimpleFont(fontName, codePoint, entry, check);
    else
        CreateStandardFont(entry);
    return entry;
}

// Takes the system's face for the character as a simple font over the character's block. Without a
// block, a face or a valid document the entry comes back blank; after a failed creation it keeps
// its name and encoding but has no dictionary.
PdfFontEntry PdfFontCache::GetFallbackFontEntry(uint32_t codePoint)
{
    PdfFontEntry entry;
    const PdfGlyphBlock* block = PdfUnicodeGlyphBlocks::ForCodePoint(codePoint);
    PdfFontFileInfo face;
    if (!m_document.IsValid() || !block || !PdfFontService::Instance().FindSystemFontForCodePoint(codePoint, &face))
        return entry;
    entry = SimpleFaceEntry(face.name, block);
    // Named, so that the face must show the character for the font to be kept.
    const std::string requested = face.name;
    if (!CreateSimpleFont(&requested, codePoint, entry))
        entry.dictionary = FzObject();
    return entry;
}

// Tries the named font, the default font and the system's fallback in that order, and tests each
// one because GetFontEntry can return a cached font made for another character. The test is looser
// than EntryShows: a character code for the code point is enough, and synthetic bold is accepted.
PdfFontEntry PdfFontCache::GetFontEntryShowing(const std::string& fontName, uint32_t codePoint)
{
    auto shows = [codePoint](const PdfFontEntry& entry) {
        if (entry.dictionary.IsEmpty())
            return false;
        const FzFont font(entry.dictionary, FzObject(), std::string());
        uint32_t code = 0;
        return font.HasLibraryFont() && font.UnicodeToCharCode(static_cast<int32_t>(codePoint), &code) > 0;
    };
    PdfFontEntry entry;
    if (!fontName.empty()) {
        entry = GetFontEntry(fontName, codePoint);
        if (shows(entry))
            return entry;
    }
    entry = GetDefaultFontEntry(codePoint);
    if (shows(entry))
        return entry;
    entry = GetFallbackFontEntry(codePoint);
    if (shows(entry))
        return entry;
    return PdfFontEntry();
}

// A hit overwrites the whole entry with the cached one, dictionary included; without a hit entry
// is left as it was, so the caller can go on to build it. No character is tested here.
bool PdfFontCache::Lookup(const std::vector<PdfFontEntry>& list, const std::string* requested, PdfFontEntry& entry)
{
    for (const PdfFontEntry& cached : list) {
        const bool match = requested ? PdfFontEntry::MatchesName(*requested, entry, cached)
                                     : PdfFontEntry::Equals(entry, cached);
        if (match) {
            entry = cached;
            return true;
        }
    }
    return false;
}

// The descriptor is an object of its own and would outlive a deleted font dictionary, which is why
// DeleteFontObjects removes it by number. The two keys are a start that FinishFill completes.
FzObject PdfFontCache::NewFontDescriptor(const std::string& fontName) const
{
    FzObject descriptor = FzObject::NewDict(m_document, 2);
    descriptor.DictPut("Type", Name(m_document, "FontDescriptor"));
    descriptor.DictPut("FontName", Name(m_document, fontName));
    return FzObject::AddObject(m_document, descriptor);
}

bool PdfFontCache::CreateStandardFont(PdfFontEntry& entry)
{
    if (Lookup(m_standard, nullptr, entry))
        return true;
    FzObject dict = FontDict(m_document, "Type1", entry.fontName);
    // Symbol and ZapfDingbats keep their built-in encodings; WinAnsiEncoding would name letters
    // they do not have.
    if (entry.fontName != "Symbol" && entry.fontName != "ZapfDingbats")
        dict.DictPut("Encoding", Name(m_document, "WinAnsiEncoding"));
    FzObject ref = FzObject::AddObject(m_document, dict);
    if (!ref.IsIndirect())
        return false;
    // No font is loaded here, so the written and library names are simply the entry's own, where
    // FinishFill would read them from the descriptor and the loaded font.
    entry.writtenFontName = entry.fontName;
    entry.libraryFontName = entry.fontName;
    entry.dictionary = ref;
    m_standard.push_back(entry);
    return true;
}

// A cached match returns at once, and codePoint is not checked against it. Otherwise the
// dictionary enters the document first, is filled from the face the library loads for it, and is
// cached only if ValidateAndCache accepts it; the failure paths leave entry.dictionary empty.
bool PdfFontCache::CreateSimpleFont(const std::string* requested, uint32_t codePoint, PdfFontEntry& entry,
                                    Check check)
{
    if (Lookup(m_simple, requested, entry))
        return true;
    entry.dictionary = FzObject::AddObject(m_document, NewSimpleFontDict(entry));
    if (!entry.dictionary.IsIndirect() || !FillSimpleFont(entry)) {
        DeleteFontObjects(entry.dictionary);
        entry.dictionary = FzObject();
        return false;
    }
    return ValidateAndCache(m_simple, codePoint, check, entry);
}

FzObject PdfFontCache::NewSimpleFontDict(const PdfFontEntry& entry) const
{
    // Type1 is a provisional subtype: FillSimpleFont or CreateEmbeddedFace puts the one that fits
    // the face.
    FzObject dict = FontDict(m_document, "Type1", entry.fontName);
    if (entry.glyphBlock) {
        FzObject encoding = FzObject::NewDict(m_document, 2);
        encoding.DictPut("BaseEncoding", Name(m_document, entry.encoding));
        FzObject differences = FzObject::NewArray(m_document, kUpperHalfCodes + 1);
        // The leading 128 sets the code of the first name and the following names count up from
        // it, so the array holds one number and 128 names for codes 128 to 255.
        differences.ArrayPush(FzObject::NewInt(m_document, static_cast<int>(kFirstUpperCode)));
        for (int k = 0; k < kUpperHalfCodes; ++k)
            differences.ArrayPush(Name(m_document, entry.glyphBlock->GlyphName(k)));
        encoding.DictPut("Differences", differences);
        dict.DictPut("Encoding", encoding);
    } else {
        dict.DictPut("Encoding", Name(m_document, entry.encoding));
    }
    dict.DictPut("FontDescriptor", NewFontDescriptor(entry.fontName));
    return dict;
}

PdfFontEntry PdfFontCache::GetLookFaceEntry(const PdfSubstituteFontStyle& look, uint32_t codePoint)
{
    if (!m_document.IsValid() || !PdfFontService::Instance().GetProvider() || codePoint == 0)
        return PdfFontEntry();
    // WinAnsi's own characters in its codes, any other in the codes 128-255 over its block.
    const bool winAnsi = codePoint <= 0xFF || PdfFontService::IsWinAnsiExtraCodePoint(codePoint);
    const PdfGlyphBlock* block = winAnsi ? nullptr : PdfUnicodeGlyphBlocks::ForCodePoint(codePoint);
    // A null block stands for WinAnsi coding in the call below, so a character that is neither
    // WinAnsi nor in a block has to leave early. The faces are limited to those of the look, since
    // anyFace is false.
    if (!winAnsi && !block)
        return PdfFontEntry();
    return Remembered(m_lookFaces, LookKey(look, codePoint), kMaxRememberedDefaults,
                      [&] { return EmbedFromFaces(FacesFor(look, codePoint, false), block, false, codePoint); });
}

// Works like GetLookFaceEntry, but needs a block even for WinAnsi characters, makes a CID font and
// may go beyond the look's own faces.
PdfFontEntry PdfFontCache::GetCidFaceEntry(const PdfSubstituteFontStyle& look, uint32_t codePoint)
{
    const PdfGlyphBlock* block = PdfUnicodeGlyphBlocks::ForCodePoint(codePoint);
    if (!m_document.IsValid() || !PdfFontService::Instance().GetProvider() || codePoint == 0 || !block)
        return PdfFontEntry();
    return Remembered(m_cidFaces, LookKey(look, codePoint), kMaxRememberedDefaults,
                      [&] { return EmbedFromFaces(FacesFor(look, codePoint, true), block, true, codePoint); });
}

// Prefers the simple font; the CID font serves characters whose faces have CFF outlines or lie
// outside the look's own list.
PdfFontEntry PdfFontCache::GetEmbeddedFaceEntry(const PdfSubstituteFontStyle& look, uint32_t codePoint)
{
    PdfFontEntry entry = GetLookFaceEntry(look, codePoint);
    return entry.dictionary.IsEmpty() ? GetCidFaceEntry(look, codePoint) : entry;
}

// Builds the list in order of preference, as EmbedFromFaces takes the first face that works: the
// look's own names, then with anyFace the face for the CJK code page and the general defaults.
std::vector<PdfFontFileInfo> PdfFontCache::FacesFor(const PdfSubstituteFontStyle& look, uint32_t codePoint,
                                                    bool anyFace) const
{
    PdfFontService::PlatformFontProvider* provider = PdfFontService::Instance().GetProvider();
    std::vector<PdfFontFileInfo> faces;
    if (!provider)
        return faces;
    for (const std::string& name : PdfFontLook::FaceNames(look)) {
        PdfFontFileInfo face;
        if (provider->FindFontFile(name, &face))
            AddFace(faces, face);
    }
    if (!anyFace)
        return faces;
    // Chinese, Japanese and Korean text: the look's face of the language's collection.
    const uint16_t codePage = CjkCodePage(codePoint);
    PdfFontFileInfo cjk;
    if (codePage != 0 && provider->FindSubstituteFont(look.weight, look.italic, look.serif, look.fixedPitch, false,
                                                      codePage, &cjk))
        AddFace(faces, cjk);
    AddDefaultFaces(faces, codePoint);
    return faces;
}

// Goes through the faces in turn and reuses a font made from one earlier or cuts and embeds a new
// one. File, face index, block and kind form the key in both m_embedded and m_unembeddable, so a
// CFF face refused as a simple font can still be embedded as a CID font.
PdfFontEntry PdfFontCache::EmbedFromFaces(const std::vector<PdfFontFileInfo>& faces, const PdfGlyphBlock* block,
                                          bool cid, uint32_t codePoint)
{
    for (const PdfFontFileInfo& face : faces) {
        auto same = [&](const EmbeddedFace& e) {
            return e.path == face.path && e.faceIndex == face.faceIndex && e.block == block && e.cid == cid;
        };
        const auto made = std::find_if(m_embedded.begin(), m_embedded.end(), same);
        if (made != m_embedded.end()) {
            if (EntryShows(made->entry, codePoint))
                return made->entry;
            // The same cut would lack the character again, so the search moves on to the next
            // face.
            continue;
        }
        if (std::any_of(m_unembeddable.begin(), m_unembeddable.end(), same))
            continue;
        std::string file;
        std::string program;
        bool cff = false;
        std::vector<HbFontSubset::Glyph> glyphs;
        HbFontSubset::Metrics metrics;
        // The steps are chained through cut: if the file cannot be read, neither cutting call
        // runs.
        bool cut = ReadFontFile(face.path, &file);
        if (cid) {
            // The block and the space, so that a space typed after the text needs no other face.
            std::vector<uint32_t> codePoints = {0x20};
            for (int k = 0; k < kUpperHalfCodes; ++k)
                codePoints.push_back(static_cast<uint32_t>(block->first + k));
            cut = cut && HbFontSubset::CutKeepingGlyphIds(file, face.faceIndex, codePoints, &program, &cff, &glyphs,
                                                           &metrics);
        } else {
            // TrueType outlines only: a simple TrueType font carries them in every reader.
            cut = cut && HbFontSubset::Cut(file, face.faceIndex, EncodedCodePoints(block), &program, &cff) && !cff;
        }
        if (!cut) {
            // A failed read or cut does not depend on the character, so this face, block and kind
            // are not tried again until the list is cleared.
            m_unembeddable.push_back({face.path, face.faceIndex, block, PdfFontEntry(), cid});
            continue;
        }
        PdfFontEntry entry = SimpleFaceEntry(face.name, block);
        // A face that lacks only this character may still serve others of its block.
        const std::string seed = face.name + face.path;
        const bool created = cid ? CreateEmbeddedCidFace(program, cff, glyphs, metrics, seed, codePoint, entry)
                                 : CreateEmbeddedFace(program, seed, codePoint, entry);
        if (created) {
            m_embedded.push_back({face.path, face.faceIndex, block, entry, cid});
            return entry;
        }
    }
    return PdfFontEntry();
}

// Compares object numbers, so a dictionary without a positive number is refused at once. Fonts
// made by EmbeddedFaceEntry are kept in m_textFaces and do not count here.
bool PdfFontCache::IsLookFace(const FzObject& dict) const
{
    const int number = dict.GetObjectNumber();
    return number > 0 && std::any_of(m_embedded.begin(), m_embedded.end(), [number](const EmbeddedFace& e) {
               return e.entry.dictionary.GetObjectNumber() == number;
           });
}

// Builds a simple TrueType font around an already cut program. The program must hang from the
// descriptor before FzFont is made, so that widths and ToUnicode are read from the subset. The
// fail helper deletes the dictionary, its descriptor and the objects in made.
bool PdfFontCache::CreateEmbeddedFace(const std::string& program, const std::string& seed, uint32_t codePoint,
                                      PdfFontEntry& entry)
{
    FzObject dict = NewSimpleFontDict(entry);
    dict.DictPut("Subtype", Name(m_document, "TrueType"));
    const FzObject descriptor = dict.DictGet("FontDescriptor");
    FzObject fontFile = FzObject::AddObject(m_document, FzObject::NewDict(m_document, 2));
    if (fontFile.IsEmpty())
        return false;
    // Length1 is the size of the program before compression.
    fontFile.DictPut("Length1", FzObject::NewInt(m_document, static_cast<int>(program.size())));
    entry.dictionary = FzObject::AddObject(m_document, dict);
    // made lists the objects that DeleteFontObjects does not reach: the font file now and the
    // ToUnicode stream later.
    std::vector<int> made = {fontFile.GetObjectNumber()};
    auto fail = [&] {
        DeleteFontObjects(entry.dictionary);
        for (int number : made)
            FzObject::DeleteObject(m_document, number);
        entry.dictionary = FzObject();
        return false;
    };
    if (!entry.dictionary.IsIndirect() ||
        !fontFile.WriteFlateStream(FzBuffer(m_document, program.data(), program.size())))
        return fail();
    descriptor.DictPut("FontFile2", fontFile);
    FzFont font(entry.dictionary, FzObject(), std::string());
    // The file is embedded as FontFile2 with the subtype TrueType, so a font the library loads as
    // another kind would contradict the dictionary.
    if (!font.HasLibraryFont() || font.GetLibraryFontKind() != 2) {
        font.EvictFromStore();
        return fail();
    }
    entry.syntheticBold = font.IsSyntheticBold();
    WriteSimpleWidths(entry.dictionary, font);
    const FzObject toUnicode = NewToUnicode(font);
    if (toUnicode.IsEmpty()) {
        font.EvictFromStore();
        return fail();
    }
    made.push_back(toUnicode.GetObjectNumber());
    entry.dictionary.DictPut("ToUnicode", toUnicode);
    // FinishFill has to come before KeepTaggedFace: it settles the untagged name that the tag is
    // then put in front of.
    FinishFill(entry, font, descriptor, {entry.dictionary});
    // The tag marks a subset; it differs with the face and the block, as two subsets of one
    // document must.
    return KeepTaggedFace(SubsetTag(seed, entry.glyphBlock), descriptor, {entry.dictionary}, made, codePoint, entry);
}

// Builds a Type0 font with one descendant, coded by Identity-H: a two-byte code is the CID, and
// the CID is the glyph id. So the glyph list of the cut is enough for W and ToUnicode, and no
// loaded font has to be asked for them.
bool PdfFontCache::CreateEmbeddedCidFace(const std::string& program, bool cff,
                                         const std::vector<HbFontSubset::Glyph>& glyphs,
                                         const HbFontSubset::Metrics& metrics, const std::string& seed,
                                         uint32_t codePoint, PdfFontEntry& entry)
{
    entry.cid = true;
    entry.encoding = "Identity-H";
    entry.registry = "Adobe";
    entry.ordering = "Identity";
    entry.supplement = 0;
    FzObject info = FzObject::NewDict(m_document, 3);
    info.DictPut("Registry", FzObject::NewString(m_document, "Adobe", 5));
    info.DictPut("Ordering", FzObject::NewString(m_document, "Identity", 8));
    info.DictPut("Supplement", FzObject::NewInt(m_document, 0));
    FzObject descendant = FontDict(m_document, cff ? "CIDFontType0" : "CIDFontType2", entry.fontName);
    descendant.DictPut("CIDSystemInfo", info);
    const FzObject descriptor = NewFontDescriptor(entry.fontName);
    descendant.DictPut("FontDescriptor", descriptor);
    // The CIDs are the face's glyph ids: the cut keeps every glyph at its place.
    if (!cff)
        descendant.DictPut("CIDToGIDMap", Name(m_document, "Identity"));
    std::map<int32_t, int32_t> widths;
    std::map<uint32_t, uint32_t> codes;
    for (const HbFontSubset::Glyph& g : glyphs) {
        // Two-byte codes end at 65535; a glyph beyond that could not be addressed.
        if (g.glyph > static_cast<uint32_t>(kMaxCid))
            continue;
        // emplace keeps the first entry: a glyph listed for two code points maps back to the one
        // listed first.
        widths.emplace(static_cast<int32_t>(g.glyph), g.advance);
        codes.emplace(g.glyph, g.codePoint);
    }
    descendant.DictPut("W", CidWidthsArray(m_document, widths));
    FzObject dict = FontDict(m_document, "Type0", entry.fontName);
    dict.DictPut("Encoding", Name(m_document, entry.encoding));
    FzObject descendants = FzObject::NewArray(m_document, 1);
    descendants.ArrayPush(descendant);
    dict.DictPut("DescendantFonts", descendants);

    FzObject fontFile = FzObject::AddObject(m_document, FzObject::NewDict(m_document, 2));
    entry.dictionary = FzObject::AddObject(m_document, dict);
    std::vector<int> made;
    auto fail = [&] {
        // DeleteFontObjects finds the descriptor through the dictionary. If the dictionary did not
        // get into the document, the descriptor has to be deleted by its own number or it would
        // stay behind.
        DeleteFontObjects(entry.dictionary);
        if (entry.dictionary.IsEmpty() && descriptor.IsIndirect())
            made.push_back(descriptor.GetObjectNumber());
        for (int number : made)
            FzObject::DeleteObject(m_document, number);
        entry.dictionary = FzObject();
        return false;
    };
    // Recorded before the check, so that fail also removes the font file when it is the dictionary
    // that is missing.
    if (!fontFile.IsEmpty())
        made.push_back(fontFile.GetObjectNumber());
    if (fontFile.IsEmpty() || !entry.dictionary.IsIndirect())
        return fail();
    // CFF outlines go in as an OpenType file under FontFile3, which needs the Subtype; TrueType
    // outlines go under FontFile2 with Length1.
    if (cff)
        fontFile.DictPut("Subtype", Name(m_document, "OpenType"));
    else
        fontFile.DictPut("Length1", FzObject::NewInt(m_document, static_cast<int>(program.size())));
    if (!fontFile.WriteFlateStream(FzBuffer(m_document, program.data(), program.size())))
        return fail();
    descriptor.DictPut(cff ? "FontFile3" : "FontFile2", fontFile);
    const FzObject toUnicode = NewToUnicodeStream(codes, 2);
    if (toUnicode.IsEmpty())
        return fail();
    made.push_back(toUnicode.GetObjectNumber());
    entry.dictionary.DictPut("ToUnicode", toUnicode);
    FzFont font(entry.dictionary, FzObject(), std::string());
    if (!font.HasLibraryFont()) {
        font.EvictFromStore();
        return fail();
    }
    entry.syntheticBold = font.IsSyntheticBold();
    FinishFill(entry, font, descriptor, {entry.dictionary, descendant});
    // The face's own tables: the library reads CFF outlines without them.
    if (metrics.ascent > 0 && metrics.descent <= 0) {
        // Written after FinishFill so that these values replace those of WriteFontDescriptor.
        // Descent is measured downwards as a negative number, so a positive one makes the pair
        // implausible and both are left alone.
        descriptor.DictPut("Ascent", FzObject::NewInt(m_document, metrics.ascent));
        descriptor.DictPut("Descent", FzObject::NewInt(m_document, metrics.descent));
    }
    if (metrics.capHeight > 0)
        descriptor.DictPut("CapHeight", FzObject::NewInt(m_document, metrics.capHeight));
    // The suffix sets the tag apart from that of a simple font cut from the same face and block.
    // It must be computed before glyphBlock is cleared, as the block is part of the hash.
    const std::string tag = SubsetTag(seed + "/cid", entry.glyphBlock);
    // The block only named the cut: a CID font's codes are not re-mapped.
    entry.glyphBlock = nullptr;
    return KeepTaggedFace(tag, descriptor, {entry.dictionary, descendant}, made, codePoint, entry);
}

// Puts the tag before the face name in the holders' BaseFont and in the descriptor's FontName,
// which have to agree, then tests the finished font. With tag ABCDEF and name Face the result is
// ABCDEF+Face. If the test fails, ValidateAndCache removes the dictionary and descriptor and the
// loop here removes what is in made, so those two must not be listed there.
bool PdfFontCache::KeepTaggedFace(const std::string& tag, const FzObject& descriptor,
                                  const std::vector<FzObject>& baseFontHolders, const std::vector<int>& made,
                                  uint32_t codePoint, PdfFontEntry& entry)
{
    const std::string tagged = tag + "+" + entry.writtenFontName;
    for (const FzObject& holder : baseFontHolders)
        holder.DictPut("BaseFont", Name(m_document, tagged));
    descriptor.DictPut("FontName", Name(m_document, tagged));
    entry.writtenFontName = tagged;
    // Kept apart from the named faces: a request by the face's name gets the font it names.
    std::vector<PdfFontEntry> kept;
    if (!ValidateAndCache(kept, codePoint, Check::kDefault, entry)) {
        for (int number : made)
            FzObject::DeleteObject(m_document, number);
        return false;
    }
    return true;
}

// Codes are taken from the loaded font's own mapping. One whose first value is not positive or
// lies above 0x10FFFF is left out, and with no code left the result is empty, which
// CreateEmbeddedFace treats as failure.
FzObject PdfFontCache::NewToUnicode(const FzFont& font) const
{
    std::map<uint32_t, uint32_t> codes;
    for (uint32_t code = 0; code <= kLastSimpleCode; ++code) {
        const std::vector<int32_t> unicode = font.CharCodeToUnicode(code);
        if (!unicode.empty() && unicode.front() > 0 && unicode.front() <= 0x10FFFF)
            codes.emplace(code, static_cast<uint32_t>(unicode.front()));
    }
    return NewToUnicodeStream(codes, 1);
}

// Writes a CMap from character codes to UTF-16. bytes is the length of a code: with 1, code 0x41
// for U+0041 becomes the pair 41, 0041 and the code space runs from 00 to FF; with 2, the pair is
// 0041, 0041 and the space runs from 0000 to FFFF.
FzObject PdfFontCache::NewToUnicodeStream(const std::map<uint32_t, uint32_t>& codes, int bytes) const
{
    std::ostringstream bfchar;
    int count = 0;
    std::string entries;
    auto flush = [&] {
        if (count == 0)
            return;
        entries += std::to_string(count) + " beginbfchar\n" + bfchar.str() + "endbfchar\n";
        bfchar.str(std::string());
        count = 0;
    };
    for (const auto& [code, unicode] : codes) {
        // Lone surrogates are not characters and could not be written as valid UTF-16.
        if (unicode == 0 || unicode > 0x10FFFF || (unicode >= 0xD800 && unicode <= 0xDFFF))
            continue;
        bfchar << '<' << Hex(code, bytes * 2) << "> <" << Utf16Hex(unicode) << ">\n";
        // A bfchar section holds at most 100 entries.
        if (++count == 100)
            flush();
    }
    flush();
    if (entries.empty())
        return FzObject();
    const std::string low(static_cast<size_t>(bytes * 2), '0');
    const std::string high(static_cast<size_t>(bytes * 2), 'F');
    const std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                             "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                             "1 begincodespacerange\n<" + low + "> <" + high + ">\nendcodespacerange\n" +
                             entries +
                             "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    FzObject stream = FzObject::AddObject(m_document, FzObject::NewDict(m_document, 2));
    if (stream.IsEmpty())
        return FzObject();
    if (!stream.WriteFlateStream(FzBuffer(m_document, text.data(), text.size()))) {
        // The object is already in the document, so it is removed here; the caller gets no number
        // to delete it by.
        FzObject::DeleteObject(m_document, stream.GetObjectNumber());
        return FzObject();
    }
    return stream;
}

// Loads the face the library picks for the unfilled dictionary and writes back what it learns: the
// subtype that fits the outlines, the widths and the descriptor. False when no font loads; the
// caller then deletes the objects.
bool PdfFontCache::FillSimpleFont(PdfFontEntry& entry)
{
    const FzObject& dict = entry.dictionary;
    FzFont font(dict, FzObject(), std::string());
    if (!font.HasLibraryFont())
        return false;
    // ValidateAndCache reads this flag later from the entry, not from the font it loads itself.
    entry.syntheticBold = font.IsSyntheticBold();
    dict.DictPut("Subtype", Name(m_document, font.GetLibraryFontKind() == 1 ? "Type1" : "TrueType"));
    if (entry.glyphBlock)
        WriteBlockWidths(dict, font, *entry.glyphBlock);
    else
        WriteSimpleWidths(dict, font);
    FinishFill(entry, font, dict.DictGet("FontDescriptor"), {dict});
    return true;
}

// Runs the same course as CreateSimpleFont, with the font data in a direct descendant dictionary.
// The CIDFontType2 given to the descendant at first is a guess that FillType0Font corrects.
bool PdfFontCache::CreateType0Font(const std::string* requested, uint32_t codePoint, PdfFontEntry& entry,
                                   Check check)
{
    if (Lookup(m_type0, requested, entry))
        return true;
    FzObject info = FzObject::NewDict(m_document, 3);
    info.DictPut("Registry", FzObject::NewString(m_document, entry.registry.data(),
                                                 static_cast<int>(entry.registry.size())));
    info.DictPut("Ordering", FzObject::NewString(m_document, entry.ordering.data(),
                                                 static_cast<int>(entry.ordering.size())));
    info.DictPut("Supplement", FzObject::NewInt(m_document, entry.supplement));

    FzObject descendant = FontDict(m_document, "CIDFontType2", entry.fontName);
    descendant.DictPut("CIDSystemInfo", info);
    descendant.DictPut("FontDescriptor", NewFontDescriptor(entry.fontName));

    FzObject dict = FontDict(m_document, "Type0", entry.fontName);
    dict.DictPut("Encoding", Name(m_document, entry.encoding));
    FzObject descendants = FzObject::NewArray(m_document, 1);
    descendants.ArrayPush(descendant);
    dict.DictPut("DescendantFonts", descendants);
    entry.dictionary = FzObject::AddObject(m_document, dict);
    if (!entry.dictionary.IsIndirect() || !FillType0Font(entry)) {
        DeleteFontObjects(entry.dictionary);
        entry.dictionary = FzObject();
        return false;
    }
    return ValidateAndCache(m_type0, codePoint, check, entry);
}

bool PdfFontCache::FillType0Font(PdfFontEntry& entry)
{
    const FzObject& dict = entry.dictionary;
    FzFont font(dict, FzObject(), std::string());
    if (!font.HasLibraryFont())
        return false;
    entry.syntheticBold = font.IsSyntheticBold();
    const FzObject descendant = dict.DictGet("DescendantFonts").ArrayGet(0);
    descendant.DictPut("Subtype", Name(m_document, font.GetLibraryFontKind() == 1 ? "CIDFontType0" : "CIDFontType2"));
    // A face that gives no first code gets no W, and its descriptor and names are left as they
    // are. The method still returns true, and the test in ValidateAndCache decides when a code
    // point is given.
    if (font.GetFirstChar(nullptr, nullptr)) {
        FzObject widths = BuildCidWidths(entry, font);
        if (widths.ArrayLength() > 0)
            descendant.DictPut("W", widths);
        FinishFill(entry, font, descendant.DictGet("FontDescriptor"), {dict, descendant});
    } else {
        font.EvictFromStore();
    }
    return true;
}

// Lets the library complete the descriptor, then copies the FontName found there into BaseFont so
// that both name the same face. The library's name is read and the font evicted last, so that a
// later load starts from the finished dictionary.
void PdfFontCache::FinishFill(PdfFontEntry& entry, const FzFont& font, const FzObject& descriptor,
                              const std::vector<FzObject>& baseFontHolders)
{
    font.WriteFontDescriptor(descriptor);
    const std::string written = descriptor.DictGet("FontName").ToName();
    if (!written.empty()) {
        for (const FzObject& holder : baseFontHolders)
            holder.DictPut("BaseFont", FzObject::NewName(holder.GetDocument(), written));
        entry.writtenFontName = written;
    } else {
        entry.writtenFontName = entry.fontName;
    }
    entry.libraryFontName = font.GetName();
    font.EvictFromStore();
}

// The last gate before a font is remembered. Code point 0 skips the test, and synthetic bold is
// then accepted as well. On refusal the objects are deleted and entry.dictionary emptied, so the
// caller is not left with a reference to a deleted font.
bool PdfFontCache::ValidateAndCache(std::vector<PdfFontEntry>& list, uint32_t codePoint, Check check,
                                    PdfFontEntry& entry)
{
    if (codePoint > 0) {
        FzFont font(entry.dictionary, FzObject(), std::string());
        // kDefault also accepts a combining mark that has a glyph; kRequested wants CanShowUnicode
        // to answer 1.
        const bool shows = check == Check::kDefault
                               ? ShowsCodePoint(font, codePoint)
                               : font.HasLibraryFont() && font.CanShowUnicode(static_cast<int32_t>(codePoint)) == 1;
        font.EvictFromStore();
        if (!shows || entry.syntheticBold) {
            DeleteFontObjects(entry.dictionary);
            entry.dictionary = FzObject();
            return false;
        }
    }
    list.push_back(entry);
    return true;
}

// Collects the object numbers before deleting anything, because the descriptors are reached
// through the dictionary. Covers a simple font's descriptor and that of a Type0 descendant; the
// font file and ToUnicode stream are left to the methods that made them.
void PdfFontCache::DeleteFontObjects(const FzObject& dict)
{
    if (!dict.IsIndirect())
        return;
    std::vector<int> numbers;
    const FzObject descriptor = dict.DictGet("FontDescriptor");
    if (descriptor.IsIndirect())
        numbers.push_back(descriptor.GetObjectNumber());
    const FzObject descendant = dict.DictGet("DescendantFonts").ArrayGet(0);
    const FzObject cidDescriptor = descendant.DictGet("FontDescriptor");
    if (cidDescriptor.IsIndirect())
        numbers.push_back(cidDescriptor.GetObjectNumber());
    numbers.push_back(dict.GetObjectNumber());
    for (int number : numbers)
        FzObject::DeleteObject(m_document, number);
}

// Asks the loaded font for the Unicode value of each CID in the entry's ranges and measures that.
// CIDs without a value or with width 0 are left out of W, so a reader gives them its default
// width.
FzObject PdfFontCache::BuildCidWidths(const PdfFontEntry& entry, const FzFont& font)
{
    std::map<int32_t, int32_t> widths;
    for (const auto& range : entry.cidRanges) {
        // Clamped to 0..65535, so a range that lies wholly outside becomes empty and the loop does
        // not run.
        const int32_t first = range.first < 0 ? 0 : range.first;
        const int32_t last = range.second > kMaxCid ? kMaxCid : range.second;
        for (int32_t cid = first; cid <= last; ++cid) {
            const std::vector<int32_t> unicode = font.LookupToUnicode(static_cast<uint32_t>(cid));
            if (unicode.empty())
                continue;
            const int w = font.GetUnicodeCharWidth(unicode.front());
            if (w != 0)
                widths[cid] = w;
        }
    }
    return CidWidthsArray(font.GetLibDoc(), widths);
}

// Packs the sorted widths into the W array's two forms: a run of equal widths as first, last,
// width, and other consecutive CIDs as first, [list]. With CIDs 1 to 3 at 500, 5 at 250 and 6 at
// 300 the array is 1 3 500 5 [250 300].
FzObject PdfFontCache::CidWidthsArray(FzLibDoc doc, const std::map<int32_t, int32_t>& widths)
{
    FzObject out = FzObject::NewArray(doc, 0);
    auto it = widths.begin();
    while (it != widths.end()) {
        const int32_t cid = it->first;
        const int32_t width = it->second;
        auto next = std::next(it);
        out.ArrayPush(FzObject::NewInt(doc, cid));
        // The first two CIDs settle the form. A list then goes on to the next gap even over equal
        // widths: 5, 6 and 7 at 250, 300 and 300 become 5 [250 300 300].
        if (next != widths.end() && next->first == cid + 1 && next->second == width) {
            int32_t lastCid = cid;
            while (next != widths.end() && next->first == lastCid + 1 && next->second == width) {
                lastCid = next->first;
                ++next;
            }
            out.ArrayPush(FzObject::NewInt(doc, lastCid));
            out.ArrayPush(FzObject::NewInt(doc, width));
        } else {
            FzObject run = FzObject::NewArray(doc, 1);
            run.ArrayPush(FzObject::NewInt(doc, width));
            int32_t lastCid = cid;
            while (next != widths.end() && next->first == lastCid + 1) {
                run.ArrayPush(FzObject::NewInt(doc, next->second));
                lastCid = next->first;
                ++next;
            }
            out.ArrayPush(run);
        }
        it = next;
    }
    return out;
}

// 0x7F to 0x9F are control characters as Unicode values; what WinAnsi puts at codes 128 to 159 is
// recognised by its real code point through IsWinAnsiExtraCodePoint.
bool PdfFontCache::IsWinAnsiCodePoint(uint32_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) || PdfFontService::IsWinAnsiExtraCodePoint(c);
}

PdfFontEntry PdfFontCache::GetEmbeddedFontEntry(const std::string& fontName, uint32_t codePoint,
                                                const std::vector<uint32_t>& wanted)
{
    if (fontName.empty() || !m_document.IsValid() || codePoint == 0)
        return PdfFontEntry();
    auto named = m_namedFaces.find(fontName);
    if (named == m_namedFaces.end()) {
        PdfFontFileInfo face;
        // A failed search is remembered as a face without a path, which EmbeddedFaceEntry answers
        // with an empty entry.
        if (!PdfFontService::Instance().FindSystemFont(fontName, PdfSubstituteFontStyle(), false, 0, &face))
            face = PdfFontFileInfo();
        if (m_namedFaces.size() >= kMaxRememberedDefaults)
            m_namedFaces.clear();
        // The map may have been cleared just above, so named is taken afresh from the insertion.
        named = m_namedFaces.emplace(fontName, face).first;
    }
    return EmbeddedFaceEntry(named->second, codePoint, wanted);
}

PdfFontEntry PdfFontCache::GetEmbeddedDefaultFontEntry(uint32_t codePoint, const std::vector<uint32_t>& wanted)
{
    if (!m_document.IsValid() || codePoint == 0)
        return PdfFontEntry();
    // Stops at the first face whose embedded font shows the character, in the preference order of
    // DefaultFaces.
    for (const PdfFontFileInfo& face : DefaultFaces(codePoint)) {
        PdfFontEntry entry = EmbeddedFaceEntry(face, codePoint, wanted);
        if (!entry.dictionary.IsEmpty())
            return entry;
    }
    return PdfFontEntry();
}

// Works in two stages. A WinAnsi character first tries one simple font per face; other characters,
// and faces that give no simple font, go to a CID font keyed by the face and the sorted set of
// code points. A simple font that exists but lacks the character ends the search with an empty
// entry.
PdfFontEntry PdfFontCache::EmbeddedFaceEntry(const PdfFontFileInfo& face, uint32_t codePoint,
                                             const std::vector<uint32_t>& wanted)
{
    if (face.path.empty())
        return PdfFontEntry();
    // The line breaks keep path and index apart in the key, so a path that ends in a digit cannot
    // run into the index.
    const std::string faceKey = face.path + '\n' + std::to_string(face.faceIndex) + '\n';
    auto remember = [this](const std::string& key, TextFace made) {
        // Clearing makes iterators into the map invalid, so callers go on with the one returned.
        // insert_or_assign lets a later attempt replace a record that had no font.
        if (m_textFaces.size() >= kMaxRememberedDefaults)
            m_textFaces.clear();
        return m_textFaces.insert_or_assign(key, std::move(made)).first;
    };
    std::string file;
    // TrueType outlines of WinAnsi characters: the face as a simple font, one for every text.
    if (IsWinAnsiCodePoint(codePoint)) {
        const std::string key = faceKey + "simple";
        auto known = m_textFaces.find(key);
        if (known == m_textFaces.end()) {
            std::string program;
            bool cff = false;
            TextFace made;
            made.made = true;
            made.entry = SimpleFaceEntry(face.name, nullptr);
            if (ReadFontFile(face.path, &file) &&
                HbFontSubset::Cut(file, face.faceIndex, EncodedCodePoints(nullptr), &program, &cff) && !cff) {
                // A face that lacks only this character still shows others: not remembered.
                if (!CreateEmbeddedFace(program, face.name + face.path, codePoint, made.entry))
                    return PdfFontEntry();
            } else {
                // CFF outlines go into a CID font.
                made.entry = PdfFontEntry();
            }
            // An empty entry is stored as well, and sends later WinAnsi characters of this face
            // straight to the CID font below.
            known = remember(key, made);
        }
        if (!known->second.entry.dictionary.IsEmpty())
            return EntryShows(known->second.entry, codePoint) ? known->second.entry : PdfFontEntry();
    }
    // Any other character, or a CFF face: a CID font of WinAnsi and the text's wanted code
    // points, so that texts differing only in WinAnsi characters share it.
    std::vector<uint32_t> codePoints = EncodedCodePoints(nullptr);
    for (uint32_t c : wanted) {
        // The cap counts the WinAnsi characters too. The character asked for is added after the
        // loop, so the cap cannot drop it.
        if (codePoints.size() < kMaxTextFaceCodePoints && c != 0)
            codePoints.push_back(c);
    }
    codePoints.push_back(codePoint);
    // Sorted and without duplicates, so the same set in another order gives the same key.
    std::sort(codePoints.begin(), codePoints.end());
    codePoints.erase(std::unique(codePoints.begin(), codePoints.end()), codePoints.end());
    std::string key = faceKey + "cid";
    for (uint32_t c : codePoints)
        key += ' ' + std::to_string(c);
    auto known = m_textFaces.find(key);
    const auto covers = [codePoint](const TextFace& made) {
        return std::binary_search(made.covered.begin(), made.covered.end(), codePoint);
    };
    // A record without a font is tried again if its cut covers this character: the earlier request
    // may have asked for one that the face lacks, though the set of code points was the same.
    if (known == m_textFaces.end() || (!known->second.made && covers(known->second))) {
        std::string program;
        bool cff = false;
        std::vector<HbFontSubset::Glyph> glyphs;
        HbFontSubset::Metrics metrics;
        TextFace made;
        // file already holds the bytes if the simple stage read them.
        if ((!file.empty() || ReadFontFile(face.path, &file)) &&
            HbFontSubset::CutKeepingGlyphIds(file, face.faceIndex, codePoints, &program, &cff, &glyphs, &metrics)) {
            for (const HbFontSubset::Glyph& g : glyphs)
                made.covered.push_back(g.codePoint);
            std::sort(made.covered.begin(), made.covered.end());
        }
        // Only a face that has the character goes into the document.
        if (covers(made)) {
            // made stays true even if the creation below fails, so a face that cannot be embedded
            // with this set is not cut again while the record lasts.
            made.made = true;
            made.entry.fontName = face.name;
            // The key in the seed makes the tag follow the set of code points, as two subsets of
            // one face in a document need different tags.
            CreateEmbeddedCidFace(program, cff, glyphs, metrics, face.name + key, codePoint, made.entry);
        }
        known = remember(key, made);
    }
    const PdfFontEntry& entry = known->second.entry;
    return covers(known->second) && EntryShows(entry, codePoint) ? entry : PdfFontEntry();
}

} // namespace folvane
