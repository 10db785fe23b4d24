/*
 * Maps a glyph id to its vertical-writing form using the single substitutions of a font's GSUB
 * table. The first ft2gsub_get_gid call for a font copies the table under the FreeType lock, walks
 * script, language system, feature and lookup down to the subtables, and stores the result in a
 * process-wide map; later calls only search it. A font without a usable table gets an empty entry,
 * so its ids come back unchanged without another parse. Entries hold a font reference until
 * ft2gsub_free_cache or ft2gsub_clear_cache removes them, and one mutex guards the map.
 */
#include "fz/FtGsub.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <freetype/ftotval.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzCompat.h"

namespace {

// substFormat decides whether delta or substitutes is used, coverageFormat whether glyphs or
// ranges is. A glyph's position in the coverage is its index into substitutes, so the lists must
// keep the table's order.
struct GsubSubtable {
    int32_t substFormat = 0;
    int32_t delta = 0;
    std::vector<int32_t> substitutes;
    int32_t coverageFormat = 0;
    std::vector<int32_t> glyphs;
    std::vector<std::pair<int32_t, int32_t>> ranges;
};

struct GsubCache {
    // The context that built the entry. ft2gsub_clear_cache selects by it, and it drops the font
    // when the caller passes no context, so it must still be valid then.
    fz_context* ctx = nullptr;
    std::vector<GsubSubtable> subtables;
};

// One entry per font; the entry keeps its font alive so that the pointer cannot be reused
// for another font while it is cached.
std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<fz_font*, GsubCache*>& CacheMap()
{
    static std::unordered_map<fz_font*, GsubCache*> map;
    return map;
}

// Big-endian reader over the GSUB bytes; every read outside the table yields 0 and marks the
// reader bad, so a damaged table cannot make the walk leave it.
class TableReader {
public:
    TableReader(const FT_Byte* data, size_t size) : m_data(data), m_size(size) {}

    int32_t U16(size_t offset)
    {
        // The offset is compared with the size first because the subtraction would wrap for an
        // offset past the end. In a 10-byte table offset 8 can be read, while offset 9 leaves one
        // byte and fails.
        if (!m_data || offset > m_size || m_size - offset < 2) {
            // Never reset, so the loops can test Bad() once per round instead of after each read.
            m_bad = true;
            return 0;
        }
        return (m_data[offset] << 8) | m_data[offset + 1];
    }
    uint32_t U32(size_t offset) { return (static_cast<uint32_t>(U16(offset)) << 16) | static_cast<uint32_t>(U16(offset + 2)); }
    uint32_t Tag(size_t offset) { return U32(offset); }
    bool Bad() const { return m_bad; }
    size_t Size() const { return m_size; }

private:
    const FT_Byte* m_data;
    size_t m_size;
    bool m_bad = false;
};

constexpr uint32_t MakeTag(char a, char b, char c, char d)
{
    // The casts through unsigned char stop a negative char from spreading its sign into the higher
    // bytes. 'vert' gives 0x76657274, the value Tag reads from the table.
    return (static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) | static_cast<uint32_t>(static_cast<unsigned char>(d));
}

// Reads one coverage table; false for an unknown format (already warned).
bool ScanCoverage(fz_context* ctx, TableReader& r, size_t at, GsubSubtable& sub)
{
    sub.coverageFormat = r.U16(at);
    if (sub.coverageFormat == 1) {
        const int32_t count = r.U16(at + 2);
        sub.glyphs.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && !r.Bad(); ++i)
            sub.glyphs.push_back(r.U16(at + 4 + 2 * static_cast<size_t>(i)));
        return true;
    }
    if (sub.coverageFormat == 2) {
        const int32_t count = r.U16(at + 2);
        sub.ranges.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && !r.Bad(); ++i) {
            // A record takes six bytes, but only the first and last glyph are read. VerticalGid
            // derives the start index by adding up the lengths of the ranges before it.
            const size_t rec = at + 4 + 6 * static_cast<size_t>(i);
            sub.ranges.emplace_back(r.U16(rec), r.U16(rec + 2));
        }
        return true;
    }
    fz_warn(ctx, "scan_Coverage: unknown CoverageFormat (%d).", sub.coverageFormat);
    return false;
}

// Reads one single-substitution subtable; false when it is not counted.
bool ScanSubTable(fz_context* ctx, TableReader& r, size_t at, GsubSubtable& sub)
{
    sub.substFormat = r.U16(at);
    // Coverage offsets count from the start of the subtable, not of the table.
    const size_t coverage = at + static_cast<size_t>(r.U16(at + 2));
    if (r.Bad() || !ScanCoverage(ctx, r, coverage, sub))
        return false;
    if (sub.substFormat == 1) {
        // Read as unsigned although the format defines a signed number; the modulo in VerticalGid
        // makes both readings agree.
        sub.delta = r.U16(at + 4);
    } else if (sub.substFormat == 2) {
        const int32_t count = r.U16(at + 4);
        sub.substitutes.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && !r.Bad(); ++i)
            sub.substitutes.push_back(r.U16(at + 6 + 2 * static_cast<size_t>(i)));
    } else {
        // The subtable is still counted; a glyph it covers then comes back unchanged.
        fz_warn(ctx, "scan_SubTable: unknown SubstFormat (%d).", sub.substFormat);
    }
    // A list cut short by the end of the table is rejected as a whole, so no half-read subtable
    // reaches the cache.
    return !r.Bad();
}

bool ListContains(TableReader& r, size_t list, int32_t value)
{
    // A list is a 16-bit count followed by that many 16-bit indices. Both the feature list of a
    // language system and the lookup list of a feature have this shape.
    const int32_t count = r.U16(list);
    for (int32_t i = 0; i < count && !r.Bad(); ++i) {
        if (r.U16(list + 2 + 2 * static_cast<size_t>(i)) == value)
            return true;
    }
    return false;
}

constexpr int32_t kSingleSubstitution = 1;
constexpr int32_t kExtensionSubstitution = 7;

// Parses the vertical-form lookups of a GSUB table into `cache`.
void ScanGsub(fz_context* ctx, const FT_Byte* table, size_t size, const char* family, GsubCache& cache)
{
    TableReader r(table, size);
    const uint32_t version = r.U32(0);
    // Another version only draws a warning; the walk goes on with the same layout.
    if (version != 0x00010000u)
        fz_warn(ctx, "GSUB Version (=%.1f) is not 1.0", static_cast<double>(static_cast<int32_t>(version)) / 65536.0);
    const size_t scriptList = static_cast<size_t>(r.U16(4));
    const size_t featureList = static_cast<size_t>(r.U16(6));
    const size_t lookupList = static_cast<size_t>(r.U16(8));

    // Language system: the default one of 'kana', else its 'JAN ' system.
    size_t langSys = 0;
    const int32_t scriptCount = r.U16(scriptList);
    for (int32_t i = 0; i < scriptCount && !r.Bad(); ++i) {
        const size_t rec = scriptList + 2 + 6 * static_cast<size_t>(i);
        if (r.Tag(rec) != MakeTag('k', 'a', 'n', 'a'))
            continue;
        const size_t script = scriptList + static_cast<size_t>(r.U16(rec + 4));
        const int32_t defaultOffset = r.U16(script);
        // The test for 0 keeps the first system found. As the default is looked at before the
        // language records, 'JAN ' counts only when the script has no default.
        if (defaultOffset != 0 && langSys == 0)
            langSys = script + static_cast<size_t>(defaultOffset);
        const int32_t langCount = r.U16(script + 2);
        for (int32_t j = 0; j < langCount && !r.Bad(); ++j) {
            const size_t lrec = script + 4 + 6 * static_cast<size_t>(j);
            if (r.Tag(lrec) == MakeTag('J', 'A', 'N', ' ') && langSys == 0)
                langSys = script + static_cast<size_t>(r.U16(lrec + 4));
        }
    }

    // Features listed by that language system: 'vrt2' wins over 'vert'.
    size_t vert = 0;
    size_t vrt2 = 0;
    if (langSys != 0) {
        // Skips two 16-bit fields to reach the count of feature indices.
        const size_t featureIndices = langSys + 4;
        const int32_t featureCount = r.U16(featureList);
        for (int32_t i = 0; i < featureCount && !r.Bad(); ++i) {
            if (!ListContains(r, featureIndices, i))
                continue;
            const size_t rec = featureList + 2 + 6 * static_cast<size_t>(i);
            const uint32_t tag = r.Tag(rec);
            const size_t feature = featureList + static_cast<size_t>(r.U16(rec + 4));
            // If the language system lists several features with the same tag, the last one is
            // used.
            if (tag == MakeTag('v', 'e', 'r', 't'))
                vert = feature;
            else if (tag == MakeTag('v', 'r', 't', '2'))
                vrt2 = feature;
        }
    }
    const size_t chosen = vrt2 != 0 ? vrt2 : vert;

    if (chosen != 0) {
        const size_t lookupIndices = chosen + 2;
        const int32_t lookupCount = r.U16(lookupList);
        for (int32_t i = 0; i < lookupCount && !r.Bad(); ++i) {
            // Lookups are visited in the order of the lookup list, not in the order the feature
            // names them. This fixes the order of cache.subtables, where the first match wins.
            if (!ListContains(r, lookupIndices, i))
                continue;
            const size_t lookup = lookupList + static_cast<size_t>(r.U16(lookupList + 2 + 2 * static_cast<size_t>(i)));
            const int32_t type = r.U16(lookup);
            // Other lookup types have other layouts; reading them as single substitutions
            // would map glyphs to unrelated ones.
            if (type != kSingleSubstitution && type != kExtensionSubstitution)
                continue;
            const int32_t subCount = r.U16(lookup + 4);
            int32_t counted = 0;
            for (int32_t j = 0; j < subCount && !r.Bad(); ++j) {
                size_t at = lookup + static_cast<size_t>(r.U16(lookup + 6 + 2 * static_cast<size_t>(j)));
                if (type == kExtensionSubstitution) {
                    // An extension subtable only points to the real one. One that wraps another
                    // lookup type is skipped and so shows up in the count warning below.
                    if (r.U16(at) != 1 || r.U16(at + 2) != kSingleSubstitution)
                        continue;
                    // This offset is 32 bits wide and counts from the extension subtable itself.
                    at += r.U32(at + 4);
                }
                GsubSubtable sub;
                if (ScanSubTable(ctx, r, at, sub)) {
                    cache.subtables.push_back(std::move(sub));
                    ++counted;
                }
            }
            if (counted != subCount)
                fz_warn(ctx, "scan_Lookup: SubTableCount (=%d) is not expected (=%d).", subCount, counted);
        }
    }

    // The empty list stays cached, so the warning comes once per cached entry rather than once per
    // glyph.
    if (cache.subtables.empty())
        fz_warn(ctx, "%s has no vrt2/vert feature.", family);
}

bool LoadSfntGsub(FT_Face face, std::vector<FT_Byte>& out)
{
    FT_ULong length = 0;
    // With a null buffer and length 0 FreeType only reports the table's size; the second call
    // copies the bytes.
    if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0)
        return false;
    out.resize(length);
    return FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, out.data(), &length) == 0;
}

// Copies the face's GSUB table once FreeType's OpenType validator accepted it, or straight
// from the sfnt directory when this FreeType has no validator module.
bool ReadGsub(FT_Face face, std::vector<FT_Byte>& out)
{
    FT_Bytes base = nullptr, gdef = nullptr, gpos = nullptr, gsub = nullptr, jstf = nullptr;
    const FT_Error error = FT_OpenType_Validate(face, FT_VALIDATE_GSUB, &base, &gdef, &gpos, &gsub, &jstf);
    if (error == 0) {
        // The validator's buffers serve only as a check and are freed; the bytes to parse are
        // loaded separately.
        const bool present = gsub != nullptr;
        FT_OpenType_Free(face, base);
        FT_OpenType_Free(face, gdef);
        FT_OpenType_Free(face, gpos);
        FT_OpenType_Free(face, gsub);
        FT_OpenType_Free(face, jstf);
        return present && LoadSfntGsub(face, out);
    }
    // The error base is compared because FreeType may put a module number in the upper bits of the
    // code.
    if (FT_ERROR_BASE(error) == FT_Err_Unimplemented_Feature)
        return LoadSfntGsub(face, out);
    // A table the validator rejects counts as missing.
    return false;
}

// Throws only std::bad_alloc; the lock is released on every path.
std::unique_ptr<GsubCache> BuildCache(fz_context* ctx, fz_font* font)
{
    auto cache = std::make_unique<GsubCache>();
    cache->ctx = ctx;
    FT_Face face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    // An empty cache rather than null, so that the caller can store it and not ask again.
    if (!face)
        return cache;
    std::vector<FT_Byte> table;
    bool found = false;
    // MuPDF shares FreeType between contexts, so calls on the face need this lock. Parsing works
    // on the private copy and runs after the unlock.
    FzLock(ctx, FZ_LOCK_FREETYPE);
    try {
        found = ReadGsub(face, table);
    } catch (...) {
        FzUnlock(ctx, FZ_LOCK_FREETYPE);
        throw;
    }
    FzUnlock(ctx, FZ_LOCK_FREETYPE);
    const char* family = face->family_name ? face->family_name : "(null)";
    if (!found) {
        fz_warn(ctx, "%s has no GSUB table.", family);
        return cache;
    }
    ScanGsub(ctx, table.data(), table.size(), family, *cache);
    return cache;
}

int VerticalGid(fz_context* ctx, const GsubCache& cache, int gid)
{
    // The first subtable that covers the glyph decides; later ones are not tried, even if this one
    // leaves the glyph as it is.
    for (const GsubSubtable& sub : cache.subtables) {
        int64_t index = -1;
        if (sub.coverageFormat == 1) {
            for (size_t i = 0; i < sub.glyphs.size(); ++i) {
                if (sub.glyphs[i] == gid) {
                    index = static_cast<int64_t>(i);
                    break;
                }
            }
        } else if (sub.coverageFormat == 2) {
            int64_t before = 0;
            for (const auto& range : sub.ranges) {
                if (range.first <= gid && gid <= range.second) {
                    // With ranges 10-12 and 20-25, glyph 21 has 3 glyphs before its range and gets
                    // index 3 + 1 = 4.
                    index = before + (gid - range.first);
                    break;
                }
                before += static_cast<int64_t>(range.second) - range.first + 1;
            }
        } else {
            fz_warn(ctx, "ft2gsub_get_gid: internal error");
            continue;
        }
        if (index < 0)
            continue;
        int result = gid;
        if (sub.substFormat == 1) {
            // Wraps within 16 bits, which makes a large delta act as a negative one: glyph 100
            // with delta 65535 gives 65635 % 65536 = 99.
            result = (gid + sub.delta) % 65536;
        } else if (sub.substFormat == 2) {
            // A coverage longer than the substitute list leaves the surplus glyphs unchanged.
            if (index < static_cast<int64_t>(sub.substitutes.size()))
                result = sub.substitutes[static_cast<size_t>(index)];
        } else {
            fz_warn(ctx, "get_vert_nth_gid: internal error");
        }
        // Glyph 0 is the missing-glyph shape, so the original glyph is kept instead.
        return result == 0 ? gid : result;
    }
    return gid;
}

} // namespace

int ft2gsub_get_gid(fz_context* ctx, fz_font* font, int gid)
{
    if (!ctx || !font)
        return gid;
    // Held through the search as well as the build, since another thread could otherwise delete
    // the entry while it is being read.
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto& map = CacheMap();
    auto it = map.find(font);
    if (it == map.end()) {
        std::unique_ptr<GsubCache> cache;
        try {
            cache = BuildCache(ctx, font);
        } catch (...) {
            // Out of memory: answer unchanged and try again next time.
            return gid;
        }
        it = map.emplace(font, cache.get()).first;
        cache.release();
        // Taken once per entry and paired with the fz_drop_font in the two functions below.
        fz_keep_font(ctx, font);
    }
    return VerticalGid(ctx, *it->second, gid);
}

void ft2gsub_free_cache(fz_context* ctx, fz_font* font)
{
    if (!font)
        return;
    GsubCache* cache = nullptr;
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        auto& map = CacheMap();
        auto it = map.find(font);
        if (it == map.end())
            return;
        cache = it->second;
        map.erase(it);
    }
    // The entry has already left the map, so dropping the font and deleting the cache can run
    // outside the mutex. The font goes first because cache->ctx may be needed for it.
    fz_drop_font(ctx ? ctx : cache->ctx, font);
    delete cache;
}

void ft2gsub_clear_cache(fz_context* ctx)
{
    std::vector<std::pair<fz_font*, GsubCache*>> dropped;
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        auto& map = CacheMap();
        for (auto it = map.begin(); it != map.end();) {
            // A null context selects every entry; otherwise only those built with this very
            // context go, so entries made through another one stay.
            if (!ctx || it->second->ctx == ctx) {
                dropped.emplace_back(it->first, it->second);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Entries were moved to a local list so that the fonts are dropped after the mutex is
    // released.
    for (auto& entry : dropped) {
        fz_drop_font(ctx ? ctx : entry.second->ctx, entry.first);
        delete entry.second;
    }
}
