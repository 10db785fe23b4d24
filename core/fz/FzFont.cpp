/*
 * Wraps a font descriptor loaded by MuPDF and answers questions about its codes, glyphs, metrics
 * and Unicode values. Queries follow one path: character code to CID through the encoding, CID to
 * glyph, glyph to box or advance; text extraction branches off at the CID, and UnicodeToCharCode()
 * walks the path backwards. Calls such as loading a font or measuring a glyph run inside guards
 * that turn a library error into a neutral value. Direct FreeType work holds the library's
 * FreeType lock, and code that switches the charmap puts the former selection back. Copies share
 * the descriptor and the slot of Unicode fallbacks, while found codes are cached per handle.
 */
#include "fz/FzFont.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <ft2build.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include "fz/FtGsub.h"
#include "fz/FzCompat.h"
#include "fz/FzGeometry.h"
#include "fz/FzGlyphName.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

namespace folvane {

namespace {

constexpr unsigned short kReplacementChar = 0xFFFD;
// Room for the longest one-to-many entry the library stores; only the first eight are used.
constexpr int kUnicodeBufferSize = 256;
constexpr size_t kMaxUnicodeValues = 8;


// The library gives a glyph without outline a box of 1e-7 em rather than an empty one.
constexpr float kEmptyGlyphExtent = 1e-5f;

bool IsEmptyGlyphBox(const PdfRect& box)
{
    // One collapsed side is enough: a box 0.5 wide and 0 high counts as empty, since it encloses
    // no area.
    return std::fabs(box.x1 - box.x0) <= kEmptyGlyphExtent || std::fabs(box.y1 - box.y0) <= kEmptyGlyphExtent;
}

bool IsValidUcs(unsigned short value)
{
    // Zero stands for "no entry" in the library's 16-bit table, so it can't be taken for a mapping
    // to U+0000.
    return value != 0 && value != kReplacementChar;
}

// A guessed code point (from a glyph name or a face) is text: no control character. The
// library reads custom names such as "a12" as numbers and so gives control characters.
bool IsGuessedText(int32_t value)
{
    // The lower bound also rejects negative values. 0x41 passes; 0x0C, 0x85 and 0xFFFD don't.
    return value >= 0x20 && !(value >= 0x7F && value <= 0x9F) && value != kReplacementChar && value <= 0x10FFFF;
}

// A Differences array longer than this is read no further: codes end at 255 anyway.
constexpr int kMaxDifferencesItems = 4096;

// Parent CMaps are searched at most this deep; a loop never ends otherwise.
constexpr int kMaxCmapDepth = 16;

// The CMap of a usecmap chain whose codespace ranges apply: the first that declares any.
const pdf_cmap* CodespaceCmap(const pdf_cmap* cmap)
{
    // A CMap without ranges of its own takes those of the CMap it is based on. The nearest
    // declaration wins and ranges of several levels are not merged; the result is null when none
    // turns up within the depth limit.
    for (int depth = 0; cmap && depth < kMaxCmapDepth; cmap = cmap->usecmap, ++depth) {
        if (cmap->codespace_len > 0)
            return cmap;
    }
    return nullptr;
}

// One pointer per thread, so that fonts loading at the same time on different threads don't see
// each other's dictionary.
thread_local const FzObject* t_loadingDict = nullptr;
std::atomic<uint64_t> g_loadCount{0};

// Publishes the dictionary for the length of one load; loads may nest (Type 3 glyphs).
class LoadingDictScope {
public:
    // The previous pointer is kept, not assumed null: when a nested load ends, the outer load must
    // find its own dictionary published again.
    explicit LoadingDictScope(const FzObject* dict) : m_previous(t_loadingDict) { t_loadingDict = dict; }
    ~LoadingDictScope() { t_loadingDict = m_previous; }
    LoadingDictScope(const LoadingDictScope&) = delete;
    LoadingDictScope& operator=(const LoadingDictScope&) = delete;

private:
    const FzObject* m_previous;
};

} // namespace

bool FzFont::IsSpaceCodePoint(int32_t u)
{
    // U+0000 is not a space here, and neither is U+00A0, which UnicodeToCharCode() treats
    // separately.
    if (u >= 0x0001 && u <= 0x0020)
        return true;
    // Some widths between U+2000 and U+200A are missing from this list; IsUsableGlyph() accepts
    // that whole range on its own.
    switch (u) {
    case 0x1680: case 0x180E: case 0x2000: case 0x2006: case 0x2008: case 0x200A:
    case 0x2028: case 0x2029: case 0x205F: case 0x3000:
        return true;
    default:
        return false;
    }
}

const FzObject* FzFont::GetFontDictBeingLoaded()
{
    return t_loadingDict;
}

// ---------------------------------------------------------------------------------------------
// Special members

FzFont::FzFont(const FzObject& fontDict, const FzObject& resources, const std::string& name)
    : m_dict(fontDict), m_resourceName(name)
{
    // The handle stays without document and descriptor, which HasLibraryFont() reports as false to
    // the queries.
    if (fontDict.IsEmpty())
        return;
    m_doc = fontDict.GetDocument();
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* dict = fontDict.GetObject();
    pdf_obj* rdb = resources.IsEmpty() ? nullptr : resources.GetObject();
    // Must be in place before the load starts, because the substitute-font callback runs inside
    // it. It publishes the member, not the argument, and sits outside the guarded call, so its
    // destructor also runs after a library error.
    LoadingDictScope scope(&m_dict);
    // Counted before the attempt, so a load that fails is included. Relaxed order is enough for a
    // plain tally that guards no other data.
    g_loadCount.fetch_add(1, std::memory_order_relaxed);
    // The load returns a reference that this handle owns and Drop() gives back. A null resource
    // dictionary is passed on when the font comes without one.
    m_font = FzLibCast(FzGuarded<pdf_font_desc*>(ctx, nullptr, [&] { return pdf_load_font(ctx, doc, rdb, dict); }));
    // The slot is made now, though still empty, so that copies taken before the first fallback
    // lookup already point at the same one.
    if (m_font)
        m_fallback = std::make_shared<FallbackSlot>();
}

uint64_t FzFont::GetLoadCount()
{
    return g_loadCount.load(std::memory_order_relaxed);
}

FzFont::FzFont(const FzFont& other)
    : m_dict(other.m_dict), m_resourceName(other.m_resourceName), m_doc(other.m_doc),
      m_font(other.m_font), m_name(other.m_name), m_codeCache(other.m_codeCache), m_fallback(other.m_fallback)
{
    // The copy needs a reference of its own, because both destructors will release one. The code
    // cache is copied by value, so the two handles fill theirs separately from here on.
    if (m_font && m_doc.ctx)
        pdf_keep_font(m_doc.ctx, FzLibCast(m_font));
}

FzFont& FzFont::operator=(const FzFont& other)
{
    if (this == &other)
        return *this;
    // The reference on the new descriptor is taken first. Drop() then has to run before m_doc and
    // m_font are overwritten, since it releases the old descriptor through the old context.
    if (other.m_font && other.m_doc.ctx)
        pdf_keep_font(other.m_doc.ctx, FzLibCast(other.m_font));
    Drop();
    m_dict = other.m_dict;
    m_resourceName = other.m_resourceName;
    m_doc = other.m_doc;
    m_font = other.m_font;
    m_name = other.m_name;
    m_codeCache = other.m_codeCache;
    m_fallback = other.m_fallback;
    return *this;
}

FzFont::FzFont(FzFont&& other) noexcept
    : m_dict(std::move(other.m_dict)), m_resourceName(std::move(other.m_resourceName)),
      m_doc(other.m_doc), m_font(other.m_font), m_name(std::move(other.m_name)),
      m_codeCache(std::move(other.m_codeCache)), m_fallback(std::move(other.m_fallback))
{
    // The reference has changed hands without a new one being taken. The source must forget it, or
    // its destructor would release it a second time.
    other.m_doc = FzLibDoc();
    other.m_font = nullptr;
}

FzFont& FzFont::operator=(FzFont&& other) noexcept
{
    if (this == &other)
        return *this;
    // Releases the old descriptor while m_doc still names the context it belongs to; after the
    // assignments below it could no longer be reached.
    Drop();
    m_dict = std::move(other.m_dict);
    m_resourceName = std::move(other.m_resourceName);
    m_doc = other.m_doc;
    m_font = other.m_font;
    m_name = std::move(other.m_name);
    m_codeCache = std::move(other.m_codeCache);
    m_fallback = std::move(other.m_fallback);
    other.m_doc = FzLibDoc();
    other.m_font = nullptr;
    return *this;
}

FzFont::~FzFont()
{
    Drop();
}

void FzFont::Drop()
{
    // The last handle to let go of the slot destroys the fallback, which may release a CMap
    // through the context. The context therefore has to outlive every handle with a descriptor.
    m_fallback.reset();
    if (m_font && m_doc.ctx)
        pdf_drop_font(m_doc.ctx, FzLibCast(m_font));
    // Makes a second call harmless and turns HasLibraryFont() false.
    m_font = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Font-wide queries

int FzFont::GetLibraryFontKind() const
{
    if (!HasLibraryFont())
        return 2;
    fz_context* ctx = m_doc.ctx;
    if (!FzLibCast(m_font)->font)
        return 0;
    FT_Face face = static_cast<FT_Face>(fz_font_ft_face(ctx, FzLibCast(m_font)->font));
    if (!face)
        return 0;
    // FreeType objects are shared through the library, so direct calls on a face are made under
    // this lock.
    FzLock(ctx, FZ_LOCK_FREETYPE);
    const char* format = FT_Get_Font_Format(face);
    FzUnlock(ctx, FZ_LOCK_FREETYPE);
    if (!format)
        return 0;
    // FreeType names the format as a string. Formats outside these three and "TrueType", for
    // instance "Type 42", end in 0.
    if (!strcmp(format, "Type 1") || !strcmp(format, "CFF") || !strcmp(format, "CID Type 1"))
        return 1;
    if (!strcmp(format, "TrueType"))
        return 2;
    return 0;
}

bool FzFont::IsType3() const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->font)
        return false;
    // Glyph procedures exist just for Type 3 fonts, so their presence identifies the type without
    // reading the dictionary.
    return fz_font_t3_procs(m_doc.ctx, FzLibCast(m_font)->font) != nullptr;
}

int FzFont::GetWritingMode() const
{
    if (!HasLibraryFont())
        return 0;
    return FzLibCast(m_font)->wmode == 1 ? 1 : 0;
}

bool FzFont::IsSyntheticBold() const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->font)
        return false;
    fz_font_flags_t* flags = fz_font_flags(FzLibCast(m_font)->font);
    return flags && flags->fake_bold;
}

bool FzFont::HasUnicodeMapping() const
{
    if (!HasLibraryFont())
        return false;
    // UnicodeToCharCode() needs the same things: the encoding to get from CID to code, and one of
    // the two tables to get from Unicode to CID.
    return FzLibCast(m_font)->encoding && (FzLibCast(m_font)->to_unicode || (FzLibCast(m_font)->cid_to_ucs && FzLibCast(m_font)->cid_to_ucs_len > 0));
}

std::string FzFont::GetLibraryFontName() const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->font)
        return std::string();
    const char* name = fz_font_name(m_doc.ctx, FzLibCast(m_font)->font);
    return name ? std::string(name) : std::string();
}

std::string FzFont::GetName() const
{
    if (!HasLibraryFont())
        return std::string();
    // An empty m_name means "not filled yet". For kinds other than 1 nothing is filled in, and the
    // result stays empty.
    if (m_name.empty() && GetLibraryFontKind() == 1)
        m_name = GetLibraryFontName();
    return m_name;
}

PdfRect FzFont::GetBBox() const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->font)
        return PdfRect();
    return FromFz(fz_font_bbox(m_doc.ctx, FzLibCast(m_font)->font));
}

// ---------------------------------------------------------------------------------------------
// Codes, glyphs and metrics

uint32_t FzFont::CharCodeToCid(uint32_t code) const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->encoding)
        return 0;
    // The lookup gives -1 for a code the encoding leaves out. That becomes CID 0, so the caller
    // can't tell an unmapped code from one that really maps to CID 0.
    int cid = pdf_lookup_cmap(FzLibCast(m_font)->encoding, code);
    return cid < 0 ? 0 : static_cast<uint32_t>(cid);
}

int FzFont::CidToGlyph(uint32_t cid) const
{
    if (!HasLibraryFont())
        return 0;
    return VerticalGlyph(GlyphForCid(cid));
}

int FzFont::GlyphForCid(uint32_t cid) const
{
    fz_context* ctx = m_doc.ctx;
    pdf_font_desc* font = FzLibCast(m_font);
    // Without a font object there is no glyph table to ask, and the CID itself serves as the glyph
    // number. Callers check HasLibraryFont() beforehand, as the descriptor is read unconditionally
    // here.
    if (!font->font)
        return static_cast<int>(cid);
    const int c = static_cast<int>(cid);
    return FzGuarded<int>(ctx, 0, [&] { return pdf_font_cid_to_gid(ctx, font, c); });
}

int FzFont::VerticalGlyph(int glyph) const
{
    // Substitution needs vertical writing, a real glyph and a face whose GSUB table can be read;
    // otherwise the glyph passes through unchanged. Glyph 0, the missing glyph, is never replaced.
    if (FzLibCast(m_font)->wmode != 1 || glyph <= 0 || !OutlineFace())
        return glyph;
    // The GSUB reader raises no library errors and holds C++ state: it is called unguarded.
    return ft2gsub_get_gid(m_doc.ctx, FzLibCast(m_font)->font, glyph);
}

void* FzFont::OutlineFace() const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->font)
        return nullptr;
    return fz_font_ft_face(m_doc.ctx, FzLibCast(m_font)->font);
}

int FzFont::DecodeCharCode(const unsigned char* start, const unsigned char* end, uint32_t* code) const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->encoding)
        return 0;
    const pdf_cmap* cmap = CodespaceCmap(FzLibCast(m_font)->encoding);
    uint32_t value = 0;
    // A null or empty range gives 0 here, so the loop below never touches the bytes; the result is
    // then code 0 with length 1.
    const long available = (start && end > start) ? static_cast<long>(end - start) : 0;
    const long maxBytes = available < 4 ? available : 4;
    // Tries one byte, then two, up to four, so the shortest match wins. With ranges 00..80 (one
    // byte) and 8140..9FFC (two bytes), the input 82 A0 fails as 0x82, then matches as 0x82A0 and
    // returns 2.
    for (int n = 1; cmap && n <= maxBytes; ++n) {
        value = (value << 8) | start[n - 1];
        for (int i = 0; i < cmap->codespace_len; ++i) {
            // The length must match as well as the value: 0x41 read as one byte is not the
            // two-byte code 0x0041.
            if (cmap->codespace[i].n == n && cmap->codespace[i].low <= value && value <= cmap->codespace[i].high) {
                if (code)
                    *code = value;
                return n;
            }
        }
    }
    // Consuming one byte for an unmatched code lets a caller that steps through a string move
    // forward instead of standing still.
    if (code)
        *code = 0;
    return 1;
}

int FzFont::HorizontalWidth(uint32_t cid) const
{
    fz_context* ctx = m_doc.ctx;
    pdf_font_desc* font = FzLibCast(m_font);
    int c = static_cast<int>(cid);
    // Widths are in thousandths of the em. An error gives 0, which IsUsableGlyph() and
    // CanShowUnicode() read as "no width".
    return FzGuarded<int>(ctx, 0, [&] { return pdf_lookup_hmtx(ctx, font, c).w; });
}

int FzFont::VerticalAdvance(uint32_t cid) const
{
    fz_context* ctx = m_doc.ctx;
    pdf_font_desc* font = FzLibCast(m_font);
    int c = static_cast<int>(cid);
    return FzGuarded<int>(ctx, 0, [&] { return pdf_lookup_vmtx(ctx, font, c).w; });
}

void FzFont::GetCharMetrics(uint32_t code, int* width, int* vAdvance, int* vOriginX, int* vOriginY) const
{
    int w = 0, vw = 0, vx = 0, vy = 0;
    if (HasLibraryFont()) {
        uint32_t cid = CharCodeToCid(code);
        fz_context* ctx = m_doc.ctx;
        pdf_font_desc* font = FzLibCast(m_font);
        int c = static_cast<int>(cid);
        // Both tables in one frame: every character of every run asks this.
        struct V { int w, x, y, vw; };
        V v = FzGuarded<V>(ctx, V{0, 0, 0, 0}, [&] {
            const pdf_vmtx m = pdf_lookup_vmtx(ctx, font, c);
            return V{pdf_lookup_hmtx(ctx, font, c).w, m.x, m.y, m.w};
        });
        w = (IsGb2312Emulated() && code < 256) ? 500 : v.w;
        vw = v.vw;
        vx = v.x;
        vy = v.y;
    }
    if (width)
        *width = w;
    if (vAdvance)
        *vAdvance = vw;
    if (vOriginX)
        *vOriginX = vx;
    if (vOriginY)
        *vOriginY = vy;
}

bool FzFont::GlyphBox(int glyph, PdfRect* box) const
{
    fz_context* ctx = m_doc.ctx;
    fz_font* font = FzLibCast(m_font)->font;
    if (!font)
        return false;
    // The flag separates a failed measurement from a glyph whose box is truly empty; the rectangle
    // alone could not.
    struct R { fz_rect r; int ok; };
    R r = FzGuarded<R>(ctx, R{fz_empty_rect, 0}, [&] {
        // The identity matrix leaves the box in em units, the scale that kEmptyGlyphExtent and
        // GetCharBBox() rely on.
        return R{fz_bound_glyph(ctx, font, glyph, fz_identity), 1};
    });
    if (!r.ok)
        return false;
    *box = FromFz(r.r);
    return true;
}

PdfRect FzFont::GetCharBBox(uint32_t code, bool fillEmpty, bool* empty) const
{
    if (!HasLibraryFont())
        return PdfRect();
    const uint32_t cid = CharCodeToCid(code);
    const int glyph = CidToGlyph(cid);
    PdfRect box;
    if (!GlyphBox(glyph, &box))
        box = PdfRect();
    // `empty` is written just in this branch and never set to false, so the caller initialises it.
    // The tiny box is first collapsed to a point, so its remains don't leak into the result.
    if (IsEmptyGlyphBox(box)) {
        box.x1 = box.x0;
        box.y1 = box.y0;
        if (empty)
            *empty = true;
        if (fillEmpty) {
            // The advance runs along the writing direction and the other side is a full em. A
            // horizontal space of width 250 gets x1 = 0.25 and y1 = 1; in vertical mode the roles
            // swap.
            if (GetWritingMode() == 1) {
                box.x1 = 1;
                box.y1 = VerticalAdvance(cid) * 0.001f;
            } else {
                box.x1 = HorizontalWidth(cid) * 0.001f;
                box.y1 = 1;
            }
        }
    }
    return box;
}

// ---------------------------------------------------------------------------------------------
// Unicode

struct FzFont::UnicodeFallback {
    UnicodeFallback() = default;
    // Not copyable, because the destructor releases the CMap reference and a copy would release it
    // again.
    UnicodeFallback(const UnicodeFallback&) = delete;
    UnicodeFallback& operator=(const UnicodeFallback&) = delete;
    ~UnicodeFallback()
    {
        if (collection)
            pdf_drop_cmap(ctx, collection);
    }

    // The code points of the Differences names of a simple font, by code, decoded in full: the
    // library keeps one 16-bit value per code and so cuts "u1D400" and ligature names short.
    std::vector<std::vector<int32_t>> named;
    // The collection's CID-to-Unicode map of a CID font that brings a ToUnicode map of its own.
    fz_context* ctx = nullptr;
    pdf_cmap* collection = nullptr;
    // The first code point of each glyph in the embedded face's Unicode map; 0 for none.
    std::vector<int32_t> glyphUnicode;
};

// Builds the tables on first need and keeps them in the shared slot. They stay as they are
// afterwards, so the returned reference holds as long as the slot does.
const FzFont::UnicodeFallback& FzFont::Fallback() const
{
    if (!m_fallback)
        m_fallback = std::make_shared<FallbackSlot>();
    if (!m_fallback->value)
        m_fallback->value = BuildFallback();
    return *m_fallback->value;
}

std::shared_ptr<const FzFont::UnicodeFallback> FzFont::BuildFallback() const
{
    auto fallback = std::make_shared<UnicodeFallback>();
    fz_context* ctx = m_doc.ctx;
    // Set before anything is loaded, since the destructor needs it to release the collection map.
    fallback->ctx = ctx;
    pdf_font_desc* font = FzLibCast(m_font);
    const bool composite = m_dict.DictGet("Subtype").ToName() == "Type0";

    if (!composite) {
        const FzObject differences = m_dict.DictGet("Encoding").DictGet("Differences");
        const int n = std::min(differences.ArrayLength(), kMaxDifferencesItems);
        int code = 0;
        // A number sets the current code and each name takes the code and moves it on by one. In
        // [39 /quotesingle 96 /grave /a] the names land on 39, 96 and 97.
        for (int i = 0; i < n; ++i) {
            const FzObject item = differences.ArrayGet(i);
            if (item.IsInt()) {
                code = item.ToInt();
            } else if (item.IsName()) {
                if (code >= 0 && code < 256) {
                    // The table is sized at the first usable name, so a font without Differences
                    // keeps it empty and lookups skip it by the size test alone.
                    if (fallback->named.empty())
                        fallback->named.resize(256);
                    // A later name for the same code replaces the earlier one. A name that yields
                    // nothing leaves an empty entry, which CharCodeToUnicode() passes over.
                    fallback->named[static_cast<size_t>(code)] = FzGlyphName::ToUnicode(item.ToName());
                }
                // Past 255 the count only grows: stop it there, where it cannot wrap.
                if (code < 256)
                    ++code;
            }
        }
    } else if (m_dict.DictGet("ToUnicode").IsStream() || m_dict.DictGet("ToUnicode").IsName()) {
        // The library reads a collection's own map only for fonts without ToUnicode.
        const FzObject info = m_dict.DictGet("DescendantFonts").ArrayGet(0).DictGet("CIDSystemInfo");
        const std::vector<char> registry = info.DictGet("Registry").ToStringBytes();
        const std::vector<char> ordering = info.DictGet("Ordering").ToStringBytes();
        // "Adobe" and "Japan1" give "Adobe-Japan1", and below that "Adobe-Japan1-UCS2", the name
        // of the predefined CMap from CID to Unicode. Other collections, "Adobe-Identity" among
        // them, are left without a map.
        const std::string collection = std::string(registry.begin(), registry.end()) + "-" +
                                       std::string(ordering.begin(), ordering.end());
        if (collection == "Adobe-CNS1" || collection == "Adobe-GB1" || collection == "Adobe-Japan1" ||
            collection == "Adobe-Korea1") {
            // Built outside the guarded call: MuPDF raises errors with a long jump, which would
            // skip the destructor of a string living inside it.
            const std::string name = collection + "-UCS2";
            fallback->collection =
                FzGuarded<pdf_cmap*>(ctx, nullptr, [&] { return pdf_load_system_cmap(ctx, name.c_str()); });
        }
    }

    // Only a face the document embeds speaks for its codes; a substitute's map says nothing.
    FT_Face face = static_cast<FT_Face>(OutlineFace());
    if (face && font->is_embedded) {
        FzLock(ctx, FZ_LOCK_FREETYPE);
        FT_CharMap unicodeMap = nullptr;
        for (FT_Int i = 0; i < face->num_charmaps && !unicodeMap; ++i) {
            if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE)
                unicodeMap = face->charmaps[i];
        }
        // Remembered because the charmap selection is state on the shared face; it is put back
        // before the lock is released.
        const FT_CharMap selected = face->charmap;
        if (unicodeMap && face->num_glyphs > 0) {
            if (unicodeMap != selected)
                FT_Set_Charmap(face, unicodeMap);
            fallback->glyphUnicode.assign(static_cast<size_t>(face->num_glyphs), 0);
            FT_UInt glyph = 0;
            // The walk goes up the code points, so the smallest one of a glyph comes first.
            for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
                // The first accepted code point stays. If U+0020 and U+00A0 both lead to glyph 3,
                // the walk meets 0x20 first and the later 0xA0 finds the entry taken. The size
                // test covers a charmap that names glyphs beyond the face's count.
                if (glyph < fallback->glyphUnicode.size() && fallback->glyphUnicode[glyph] == 0 &&
                    IsGuessedText(static_cast<int32_t>(c)))
                    fallback->glyphUnicode[glyph] = static_cast<int32_t>(c);
            }
            if (unicodeMap != selected && selected)
                FT_Set_Charmap(face, selected);
        }
        FzUnlock(ctx, FZ_LOCK_FREETYPE);
    }
    return fallback;
}

// Tries one source after another and returns the first that gives anything; an empty result means
// that none knows the code. Lookups go by CID, which for a simple font is the code itself, so the
// table of Differences names can be indexed the same way.
std::vector<int32_t> FzFont::CharCodeToUnicode(uint32_t code) const
{
    std::vector<int32_t> out;
    if (!HasLibraryFont())
        return out;
    const pdf_font_desc* font = FzLibCast(m_font);
    const uint32_t cid = CharCodeToCid(code);
    int buffer[kUnicodeBufferSize];
    if (font->to_unicode) {
        const int n = pdf_lookup_cmap_full(font->to_unicode, cid, buffer);
        // A zero is replaced by 63, the question mark, not dropped: the map does have an entry for
        // the code, so the fallbacks below must not answer in its place.
        for (int i = 0; i < n && out.size() < kMaxUnicodeValues; ++i)
            out.push_back(buffer[i] == 0 ? 63 : buffer[i]);
        if (!out.empty())
            return out;
    }
    const UnicodeFallback& fallback = Fallback();
    // Asked before the library's table, which holds a single 16-bit value per code and would
    // shorten what these names decode to.
    if (cid < fallback.named.size() && !fallback.named[cid].empty())
        return fallback.named[cid];
    // The library's reading of the encoding's names (Differences, base encoding, the names of
    // the font program); code 0 is a character of a simple font too.
    if (font->cid_to_ucs && cid < font->cid_to_ucs_len && IsValidUcs(font->cid_to_ucs[cid]) &&
        IsGuessedText(font->cid_to_ucs[cid])) {
        out.push_back(font->cid_to_ucs[cid]);
        return out;
    }
    if (fallback.collection) {
        const int n = pdf_lookup_cmap_full(fallback.collection, cid, buffer);
        // If the filter leaves nothing, the search goes on to the embedded face.
        for (int i = 0; i < n && out.size() < kMaxUnicodeValues; ++i) {
            if (IsGuessedText(buffer[i]))
                out.push_back(buffer[i]);
        }
        if (!out.empty())
            return out;
    }
    if (!fallback.glyphUnicode.empty()) {
        // Uses the glyph before vertical substitution, because the table was built from the face's
        // charmap, which usually leads to the upright form and not to its vertical variant.
        const int glyph = GlyphForCid(cid);
        if (glyph > 0 && static_cast<size_t>(glyph) < fallback.glyphUnicode.size() &&
            fallback.glyphUnicode[static_cast<size_t>(glyph)] != 0)
            out.push_back(fallback.glyphUnicode[static_cast<size_t>(glyph)]);
    }
    return out;
}

std::vector<int32_t> FzFont::LookupToUnicode(uint32_t code) const
{
    std::vector<int32_t> out;
    if (!HasLibraryFont() || !FzLibCast(m_font)->to_unicode)
        return out;
    int buffer[kUnicodeBufferSize];
    // Unlike CharCodeToUnicode(), this passes the argument to the map unchanged, without going
    // through CharCodeToCid(), keeps zeros and tries no fallback.
    int n = pdf_lookup_cmap_full(FzLibCast(m_font)->to_unicode, code, buffer);
    for (int i = 0; i < n && out.size() < kMaxUnicodeValues; ++i)
        out.push_back(buffer[i]);
    return out;
}

void FzFont::CollectCidsForUnicode(const pdf_cmap* cmap, uint32_t unicode, std::vector<uint32_t>& cids)
{
    // Runs the map backwards. A CMap's own ranges come before those of its parents, so the
    // candidates are in that order; several CIDs for one value are all collected, and repeats may
    // occur. One-to-many entries are not searched, so a ligature can't be found through its first
    // letter.
    for (int depth = 0; cmap && depth < kMaxCmapDepth; cmap = cmap->usecmap, ++depth) {
        for (int i = 0; i < cmap->rlen; ++i) {
            const pdf_range& r = cmap->ranges[i];
            // For CIDs 3..28 mapped to U+0041 onwards, U+0043 has distance 2, within the span of
            // 25, and gives CID 5. The first comparison has to come first, as the unsigned
            // subtraction would wrap for a smaller value.
            if (r.out <= unicode && unicode - r.out <= static_cast<uint32_t>(r.high - r.low))
                cids.push_back(r.low + (unicode - r.out));
        }
        for (int i = 0; i < cmap->xlen; ++i) {
            const pdf_xrange& r = cmap->xranges[i];
            if (r.out <= unicode && unicode - r.out <= r.high - r.low)
                cids.push_back(r.low + (unicode - r.out));
        }
    }
}

void FzFont::FindCidsForUnicode(int32_t unicode, std::vector<uint32_t>& cids) const
{
    // A negative value would turn into a huge unsigned one in the cast below.
    if (unicode < 0)
        return;
    const uint32_t u = static_cast<uint32_t>(unicode);
    // An existing ToUnicode map has the last word: when it lacks the value, the library's table is
    // not consulted.
    if (FzLibCast(m_font)->to_unicode) {
        CollectCidsForUnicode(FzLibCast(m_font)->to_unicode, u, cids);
        return;
    }
    // The table holds 16-bit values, so code points above U+FFFF find nothing here. One CID is
    // enough; the search stops at the first.
    for (size_t cid = 0; cid < FzLibCast(m_font)->cid_to_ucs_len; ++cid) {
        unsigned short value = FzLibCast(m_font)->cid_to_ucs[cid];
        if (IsValidUcs(value) && value == u) {
            cids.push_back(static_cast<uint32_t>(cid));
            return;
        }
    }
}

// Inverts CharCodeToCid() by searching the encoding's ranges, nearest CMap first, and stops at the
// first hit. With codes 0x8140..0x817E mapped to CIDs from 633, CID 640 gives 0x8147. On failure
// `code` is left untouched.
bool FzFont::ReverseEncodingLookup(uint32_t cid, uint32_t* code) const
{
    int depth = 0;
    for (const pdf_cmap* cmap = FzLibCast(m_font)->encoding; cmap && depth < kMaxCmapDepth; cmap = cmap->usecmap, ++depth) {
        for (int i = 0; i < cmap->rlen; ++i) {
            const pdf_range& r = cmap->ranges[i];
            if (r.out <= cid && cid - r.out <= static_cast<uint32_t>(r.high - r.low)) {
                *code = r.low + (cid - r.out);
                return true;
            }
        }
        for (int i = 0; i < cmap->xlen; ++i) {
            const pdf_xrange& r = cmap->xranges[i];
            if (r.out <= cid && cid - r.out <= r.high - r.low) {
                *code = r.low + (cid - r.out);
                return true;
            }
        }
    }
    return false;
}

int FzFont::CodespaceBytes(uint32_t code) const
{
    const pdf_cmap* cmap = CodespaceCmap(FzLibCast(m_font)->encoding);
    for (int i = 0; cmap && i < cmap->codespace_len; ++i) {
        // Returns the length of the first range holding the value. Under a single two-byte range
        // 0000..FFFF, code 0x41 takes 2 bytes, though its value would fit in one.
        if (cmap->codespace[i].low <= code && code <= cmap->codespace[i].high)
            return cmap->codespace[i].n;
    }
    return 0;
}

bool FzFont::IsUsableGlyph(int32_t unicode, uint32_t cid, int glyph) const
{
    PdfRect box;
    if (!GlyphBox(glyph, &box))
        return false;
    // A letter whose glyph draws nothing is refused further down, so text is not written with
    // invisible characters. A blank U+00A0 is refused too, which sends UnicodeToCharCode() to the
    // ordinary space.
    if (!IsEmptyGlyphBox(box))
        return true;
    // Spaces of every width (en quad to hair space, en and em spaces included) draw nothing.
    if (!IsSpaceCodePoint(unicode) && !(unicode >= 0x2000 && unicode <= 0x200A))
        return false;
    // A blank glyph is usable when its advance gives it a width.
    return (GetWritingMode() == 1 ? VerticalAdvance(cid) : HorizontalWidth(cid)) != 0;
}

// Finds candidate CIDs for the value, then accepts the first that has a code in the encoding, a
// non-zero glyph, something to show and a code length. `code` is written on success and otherwise
// left alone.
int FzFont::UnicodeToCharCode(int32_t unicode, uint32_t* code) const
{
    if (!HasLibraryFont() || !FzLibCast(m_font)->encoding)
        return 0;
    if (!FzLibCast(m_font)->to_unicode && (!FzLibCast(m_font)->cid_to_ucs || FzLibCast(m_font)->cid_to_ucs_len == 0))
        return 0;
    // Just successes are cached, so a value the font can't show is searched for again at each
    // call.
    auto cached = m_codeCache.find(unicode);
    if (cached != m_codeCache.end()) {
        if (code)
            *code = cached->second.code;
        return cached->second.bytes;
    }
    std::vector<uint32_t> cids;
    FindCidsForUnicode(unicode, cids);
    for (uint32_t cid : cids) {
        uint32_t candidate = 0;
        if (!ReverseEncodingLookup(cid, &candidate))
            continue;
        int glyph = CidToGlyph(cid);
        if (glyph <= 0)
            continue;
        if (!IsUsableGlyph(unicode, cid, glyph))
            continue;
        int bytes = CodespaceBytes(candidate);
        if (bytes <= 0)
            continue;
        m_codeCache[unicode] = CachedCode{candidate, bytes};
        if (code)
            *code = candidate;
        return bytes;
    }
    // Most simple encodings have no code of a no-break space: it is drawn as the space it looks
    // like, and the text keeps it as it was typed.
    if (unicode == 0x00A0) {
        uint32_t space = 0;
        // The recursion goes one level deep, since 0x20 doesn't enter this branch. The result is
        // stored under both values, so the next U+00A0 is answered from the cache.
        const int bytes = UnicodeToCharCode(0x20, &space);
        if (bytes > 0) {
            m_codeCache[unicode] = CachedCode{space, bytes};
            if (code)
                *code = space;
        }
        return bytes;
    }
    return 0;
}

int FzFont::CanShowUnicode(int32_t unicode) const
{
    uint32_t code = 0;
    if (UnicodeToCharCode(unicode, &code) == 0)
        return 0;
    if (IsGb2312Emulated() && code <= 255)
        return 1;
    // The code is turned back into its CID because the width table is keyed by CID. The horizontal
    // width decides for vertical fonts too.
    return HorizontalWidth(CharCodeToCid(code)) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The outline face

bool FzFont::GetFirstChar(uint32_t* code, int* glyph) const
{
    FT_Face face = static_cast<FT_Face>(OutlineFace());
    FT_UInt g = 0;
    FT_ULong c = 0;
    if (face) {
        FzLock(m_doc.ctx, FZ_LOCK_FREETYPE);
        // The end is signalled by the glyph, not the code, because 0 can be a genuine character
        // code. The walk follows whichever charmap is selected, so it depends on other methods
        // restoring the selection.
        c = FT_Get_First_Char(face, &g);
        FzUnlock(m_doc.ctx, FZ_LOCK_FREETYPE);
    }
    if (code)
        *code = g ? static_cast<uint32_t>(c) : 0;
    if (glyph)
        *glyph = static_cast<int>(g);
    return g != 0;
}

bool FzFont::GetNextChar(uint32_t code, uint32_t* next, int* glyph) const
{
    FT_Face face = static_cast<FT_Face>(OutlineFace());
    FT_UInt g = 0;
    FT_ULong c = 0;
    if (face) {
        FzLock(m_doc.ctx, FZ_LOCK_FREETYPE);
        // Continues with the next higher mapped code, so the caller passes the code from the
        // previous step and needs no other state.
        c = FT_Get_Next_Char(face, code, &g);
        FzUnlock(m_doc.ctx, FZ_LOCK_FREETYPE);
    }
    if (next)
        *next = g ? static_cast<uint32_t>(c) : 0;
    if (glyph)
        *glyph = static_cast<int>(g);
    return g != 0;
}

int FzFont::GetGlyphWidth(int glyph) const
{
    FT_Face face = static_cast<FT_Face>(OutlineFace());
    if (!face || glyph < 0)
        return 0;
    FzLock(m_doc.ctx, FZ_LOCK_FREETYPE);
    // Unscaled loading gives the advance in font units, whatever size was last set on the face.
    // The load overwrites the face's single glyph slot, so the metrics must be read before the
    // lock is released.
    const FT_Error error = FT_Load_Glyph(face, static_cast<FT_UInt>(glyph),
                                         FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH);
    // The metrics, unlike the advance vector, ignore the transform the renderer leaves on the face.
    const FT_Pos advance = error ? 0 : face->glyph->metrics.horiAdvance;
    const FT_UShort unitsPerEm = face->units_per_EM;
    FzUnlock(m_doc.ctx, FZ_LOCK_FREETYPE);
    // Above this the scaling to thousandths would overflow an int.
    if (error || advance > 2147483 || advance < -2147483)
        return 0;
    // Avoids a division by zero for a face that states no units per em. Otherwise an advance of
    // 1229 at 2048 units gives 1229000 / 2048 = 600, the fraction being cut off.
    if (unitsPerEm == 0)
        return static_cast<int>(advance);
    return static_cast<int>(advance * 1000 / unitsPerEm);
}

int FzFont::GetUnicodeCharWidth(int32_t unicode) const
{
    FT_Face face = static_cast<FT_Face>(OutlineFace());
    if (!face || unicode < 0)
        return 0;
    FzLock(m_doc.ctx, FZ_LOCK_FREETYPE);
    // The library selects a face's built-in (non-Unicode) map for Type 1 fonts: the code point is
    // looked up in the Unicode map, and the library's selection is put back.
    FT_CharMap selected = face->charmap;
    FT_CharMap unicodeMap = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps && !unicodeMap; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE)
            unicodeMap = face->charmaps[i];
    }
    if (unicodeMap && unicodeMap != selected)
        FT_Set_Charmap(face, unicodeMap);
    // Without a Unicode map the lookup runs through the charmap that is already selected.
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(unicode));
    if (unicodeMap && unicodeMap != selected && selected)
        FT_Set_Charmap(face, selected);
    FzUnlock(m_doc.ctx, FZ_LOCK_FREETYPE);
    // GetGlyphWidth() takes the FreeType lock itself, and the library's locks are not recursive,
    // so the lock has to be released before this call.
    return glyph == 0 ? 0 : GetGlyphWidth(static_cast<int>(glyph));
}

namespace {

// The face's cap height in font units: OS/2's, else the top of its 'H'; 0 when it has neither.
// Called with the library's FreeType lock held.
long CapHeightUnits(FT_Face face)
{
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // sCapHeight exists from version 2 of the table on, and FreeType marks a missing table with
    // version 0xFFFF, which the plain >= 2 test would let through.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sCapHeight > 0)
        return os2->sCapHeight;
    FT_CharMap selected = face->charmap;
    FT_CharMap unicodeMap = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps && !unicodeMap; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE)
            unicodeMap = face->charmaps[i];
    }
    if (!unicodeMap)
        return 0;
    if (unicodeMap != selected)
        FT_Set_Charmap(face, unicodeMap);
    const FT_UInt glyph = FT_Get_Char_Index(face, 'H');
    // Restored before the glyph is loaded, so the early return below can't leave the wrong charmap
    // selected.
    if (unicodeMap != selected && selected)
        FT_Set_Charmap(face, selected);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return 0;
    // Unscaled: the bearing is in font units.
    return face->glyph->metrics.horiBearingY;
}

} // namespace

void FzFont::WriteFontDescriptor(const FzObject& dict) const
{
    FT_Face face = static_cast<FT_Face>(OutlineFace());
    if (!face || dict.IsEmpty())
        return;
    FzLock(m_doc.ctx, FZ_LOCK_FREETYPE);
    const char* psName = FT_Get_Postscript_Name(face);
    // Copied while the lock is held, because the string belongs to the face. Everything else
    // needed from the face is also read here, so no PDF object is created under the lock.
    const std::string fontName = psName ? psName : "";
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const long unitsPerEm = face->units_per_EM;
    const FT_BBox bbox = face->bbox;
    const long ascender = face->ascender;
    const long descender = face->descender;
    const long capHeight = CapHeightUnits(face);
    FzUnlock(m_doc.ctx, FZ_LOCK_FREETYPE);

    // Converts font units to thousandths of the em: 1854 at 2048 units gives 905. Division cuts
    // towards zero, so -434 gives -211.
    auto scaled = [unitsPerEm](long v) { return static_cast<int>(unitsPerEm ? v * 1000 / unitsPerEm : v); };
    const FzLibDoc doc = dict.GetDocument();
    // A face without a PostScript name leaves an existing FontName entry as it was.
    if (psName)
        dict.DictPut("FontName", FzObject::NewName(doc, fontName));
    // The conditions below add one separate bit each, so the sum works like a bitwise or: a
    // fixed-pitch italic face gets 32 + 1 + 64 = 97.
    int flags = 32;
    if (fixed)
        flags += 1;
    if (fontName.find("Serif") != std::string::npos)
        flags += 2;
    if (italic)
        flags += 64;
    if (bold)
        flags += 262144;
    dict.DictPut("Flags", FzObject::NewInt(doc, flags));
    FzObject box = FzObject::NewArray(doc, 4);
    box.ArrayPush(FzObject::NewInt(doc, scaled(bbox.xMin)));
    box.ArrayPush(FzObject::NewInt(doc, scaled(bbox.yMin)));
    box.ArrayPush(FzObject::NewInt(doc, scaled(bbox.xMax)));
    box.ArrayPush(FzObject::NewInt(doc, scaled(bbox.yMax)));
    dict.DictPut("FontBBox", box);
    // The angle, like StemV below, is a fixed estimate picked by the style bit and not measured
    // from the outlines.
    dict.DictPut("ItalicAngle", FzObject::NewInt(doc, italic ? -12 : 0));
    dict.DictPut("Ascent", FzObject::NewInt(doc, scaled(ascender)));
    dict.DictPut("Descent", FzObject::NewInt(doc, scaled(descender)));
    // CapHeightUnits() gives 0 when it finds nothing; the ascender then stands in, so the entry is
    // still written with a plausible height.
    dict.DictPut("CapHeight", FzObject::NewInt(doc, scaled(capHeight > 0 ? capHeight : ascender)));
    dict.DictPut("StemV", FzObject::NewInt(doc, bold ? 120 : 70));
}

void FzFont::EvictFromStore() const
{
    if (!HasLibraryFont() || m_dict.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* key = m_dict.GetObject();
    // The store tells item kinds apart by their drop function: the descriptor carries its own.
    fz_store_drop_fn* drop = FzLibCast(m_font)->storable.drop;
    // The store finds the entry by drop function and dictionary object together. Removing it gives
    // up the store's reference alone, so handles already holding the descriptor go on using the
    // old one.
    FzGuardedDo(ctx, [&] { pdf_remove_item(ctx, drop, key); });
}

} // namespace folvane
