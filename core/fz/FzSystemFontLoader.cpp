#include "fz/FzSystemFontLoader.h"

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzFont.h"
#include "fz/FzGuard.h"

namespace folvane {

namespace {

std::atomic<FzSystemFontLoader::Resolver*> g_resolver{nullptr};

// The bytes of the font files loaded so far, shared by every font of every document made from
// them: a collection of East Asian faces is 20 MB or more, and each document, and each font
// dictionary in it, would otherwise read and hold its own copy. Entries stay until the process
// ends (fonts point into them); files past the budget are read per font as before.
class FontDataCache {
public:
    static constexpr size_t kBudget = size_t(256) << 20;

    // The cached bytes of the file, or null when it cannot be read or does not fit.
    const std::vector<unsigned char>* Get(const std::string& path)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto found = m_files.find(path);
            if (found != m_files.end())
                return found->second.get();
            if (m_bytes >= kBudget)
                return nullptr;
        }
        std::unique_ptr<std::vector<unsigned char>> data(new std::vector<unsigned char>());
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size <= 0 || static_cast<uint64_t>(size) > kBudget)
            return nullptr;
        data->resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(data->data()), size))
            return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_files.find(path);
        if (found != m_files.end())
            return found->second.get();
        if (m_bytes + data->size() > kBudget)
            return nullptr;
        m_bytes += data->size();
        return m_files.emplace(path, std::move(data)).first->second.get();
    }

    size_t Bytes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_bytes;
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::unique_ptr<std::vector<unsigned char>>> m_files;
    size_t m_bytes = 0;
};

FontDataCache& FontData()
{
    static FontDataCache cache;
    return cache;
}

// FzFont publishes the dictionary it loads, but the library also loads fonts on its own while
// that load runs (the glyph procedures of a Type 3 font): the dictionary only describes the
// font the library asks for when it carries that font's name.
bool DescribesFont(const FzObject& dict, const char* name)
{
    const std::string wanted = name ? name : "";
    if (dict.DictGet("BaseFont").ToName() == wanted)
        return true;
    FzObject descendants = dict.DictGet("DescendantFonts");
    return descendants.ArrayLength() > 0 && descendants.ArrayGet(0).DictGet("BaseFont").ToName() == wanted;
}

fz_font* LoadSubstitute(fz_context* ctx, const char* name, int collection, bool bold, bool italic, bool serif)
{
    FzSystemFontLoader::Resolver* resolver = g_resolver.load(std::memory_order_acquire);
    if (!resolver)
        return nullptr;
    try {
        FzSystemFontLoader::FontFacts facts;
        const FzObject* dict = FzFont::GetFontDictBeingLoaded();
        if (dict && !dict->IsEmpty() && DescribesFont(*dict, name))
            facts = FzSystemFontLoader::ReadFontFacts(*dict);
        if (name && *name)
            facts.name = name;
        facts.collection = collection;
        facts.bold = bold;
        facts.italic = italic;
        facts.serif = serif;
        FzSystemFontLoader::FontFile file;
        if (!resolver->ResolveSubstituteFont(facts, &file))
            return nullptr;
        return FzSystemFontLoader::LoadFontFile(ctx, file);
    } catch (...) {
        return nullptr;
    }
}

fz_font* LoadSystemFont(fz_context* ctx, const char* name, int bold, int italic, int needsExactMetrics)
{
    (void)needsExactMetrics;
    return LoadSubstitute(ctx, name, -1, bold != 0, italic != 0, false);
}

fz_font* LoadSystemCjkFont(fz_context* ctx, const char* name, int ordering, int serif)
{
    const int collection = ordering >= FZ_ADOBE_CNS && ordering <= FZ_ADOBE_KOREA ? ordering : -1;
    return LoadSubstitute(ctx, name, collection, false, false, serif != 0);
}

// Null when there is no memory for the shared copy: the library then reads the file itself.
const std::vector<unsigned char>* SharedFontData(const std::string& path)
{
    try {
        return FontData().Get(path);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

bool FzSystemFontLoader::Install(FzLibDoc document, Resolver* resolver)
{
    if (!document.ctx || !resolver)
        return false;
    g_resolver.store(resolver, std::memory_order_release);
    fz_context* ctx = document.ctx;
    return FzGuardedDo(ctx, [&] { fz_install_load_system_font_funcs(ctx, LoadSystemFont, LoadSystemCjkFont, nullptr); });
}

FzSystemFontLoader::FontFacts FzSystemFontLoader::ReadFontFacts(const FzObject& fontDict)
{
    FontFacts facts;
    if (fontDict.IsEmpty())
        return facts;
    facts.fromDictionary = true;
    facts.name = fontDict.DictGet("BaseFont").ToName();
    const std::string subtype = fontDict.DictGet("Subtype").ToName();
    FzObject descriptor;
    if (subtype == "Type0") {
        facts.cid = true;
        FzObject descendants = fontDict.DictGet("DescendantFonts");
        if (descendants.ArrayLength() > 0) {
            FzObject descendant = descendants.ArrayGet(0);
            facts.trueType = descendant.DictGet("Subtype").ToName() == "CIDFontType2";
            descriptor = descendant.DictGet("FontDescriptor");
        }
    } else if (subtype != "Type3") {
        facts.simple = true;
        facts.trueType = subtype == "TrueType";
        descriptor = fontDict.DictGet("FontDescriptor");
    }
    if (!descriptor.IsDict())
        return facts;
    facts.hasDescriptor = true;
    facts.flags = descriptor.DictGet("Flags").ToInt();
    FzObject italicAngle = descriptor.DictGet("ItalicAngle");
    FzObject stemV = descriptor.DictGet("StemV");
    facts.hasMetrics = italicAngle.IsNumber() && stemV.IsNumber() && descriptor.DictGet("Ascent").IsNumber() &&
                       descriptor.DictGet("Descent").IsNumber() && descriptor.DictGet("CapHeight").IsNumber();
    facts.italicAngle = italicAngle.ToReal();
    facts.stemV = stemV.ToReal();
    FzObject weight = descriptor.DictGet("FontWeight");
    facts.hasFontWeight = weight.IsNumber();
    facts.fontWeight = weight.ToReal();
    return facts;
}

fz_font* FzSystemFontLoader::LoadFontFile(fz_context* ctx, const FontFile& file)
{
    if (!ctx || file.path.empty())
        return nullptr;
    const char* name = file.name.c_str();
    const char* path = file.path.c_str();
    const int index = file.faceIndex;
    const bool bold = file.wantBold;
    const bool italic = file.wantItalic;
    const std::vector<unsigned char>* const data = SharedFontData(file.path);
    fz_buffer* buffer = nullptr;
    fz_font* font = nullptr;
    fz_var(buffer);
    fz_var(font);
    fz_try(ctx)
    {
        if (data) {
            buffer = fz_new_buffer_from_shared_data(ctx, data->data(), data->size());
            font = fz_new_font_from_buffer(ctx, name, buffer, index, 0);
        } else {
            font = fz_new_font_from_file(ctx, name, path, index, 0);
        }
        fz_font_flags_t* flags = fz_font_flags(font);
        flags->ft_substitute = 1;
        if (bold && !flags->is_bold)
            flags->fake_bold = 1;
        if (italic && !flags->is_italic)
            flags->fake_italic = 1;
    }
    fz_always(ctx)
        fz_drop_buffer(ctx, buffer);
    fz_catch(ctx)
    {
        fz_drop_font(ctx, font);
        font = nullptr;
    }
    return font;
}

size_t FzSystemFontLoader::GetSharedFontBytes()
{
    return FontData().Bytes();
}

} // namespace folvane
