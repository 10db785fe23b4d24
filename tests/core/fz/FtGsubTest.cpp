#include <gtest/gtest.h>

#include <mupdf/fitz.h>

#include <string>
#include <vector>

#include "fz/FtGsub.h"

namespace {

std::string DataFont(const char* name)
{
    // From the corpus folder, which the build names absolutely: __FILE__ is relative when the
    // compiler cache rewrites paths.
    return std::string(TAVRIN_CORPUS_DIR) + "/../../core/data/" + name;
}

// A context that records its warnings and one font loaded from the fixture folder.
class GsubFont {
public:
    explicit GsubFont(const char* name)
    {
        m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_set_warning_callback(m_ctx, &GsubFont::OnWarning, this);
        const std::string path = DataFont(name);
        fz_try(m_ctx) { m_font = fz_new_font_from_file(m_ctx, nullptr, path.c_str(), 0, 0); }
        fz_catch(m_ctx) { m_font = nullptr; }
    }
    ~GsubFont()
    {
        ft2gsub_free_cache(m_ctx, m_font);
        fz_drop_font(m_ctx, m_font);
        fz_drop_context(m_ctx);
    }
    GsubFont(const GsubFont&) = delete;
    GsubFont& operator=(const GsubFont&) = delete;

    int Gid(int gid) { return ft2gsub_get_gid(m_ctx, m_font, gid); }
    fz_context* ctx() const { return m_ctx; }
    fz_font* font() const { return m_font; }
    // Flushes the library's folding of repeated warnings first.
    const std::vector<std::string>& Warnings()
    {
        fz_flush_warnings(m_ctx);
        return m_warnings;
    }

private:
    static void OnWarning(void* user, const char* message)
    {
        static_cast<GsubFont*>(user)->m_warnings.emplace_back(message);
    }

    fz_context* m_ctx = nullptr;
    fz_font* m_font = nullptr;
    std::vector<std::string> m_warnings;
};

TEST(FtGsub, Vrt2LookupsReplaceVertAndAreReadInOrder)
{
    GsubFont f("gsub_vrt2.ttf");
    ASSERT_NE(f.font(), nullptr);
    struct Case {
        int gid;
        int expected;
    };
    const Case cases[] = {
        {3, 5},   // 'vert' would give 13: only the 'vrt2' lookups count
        {10, 30}, // coverage format 2, first range
        {12, 32},
        {20, 33}, // second range continues the coverage index
        {21, 34},
        {13, 13}, // between the ranges
        {5, 4},   // delta 0xFFFF wraps to -1
        {7, 7},   // a substitute of 0 keeps the glyph; the later subtable is not consulted
        {8, 10},  // fourth subtable, second lookup
        {1, 1},   // not covered
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Gid(c.gid), c.expected) << "glyph " << c.gid;
    EXPECT_TRUE(f.Warnings().empty());
}

TEST(FtGsub, JapaneseLanguageSystemWithoutDefault)
{
    GsubFont f("gsub_vert_jan.ttf");
    ASSERT_NE(f.font(), nullptr);
    EXPECT_EQ(f.Gid(3), 4);
    EXPECT_EQ(f.Gid(4), 4);
}

TEST(FtGsub, ExtensionLookupsAreFollowedAndOtherTypesSkipped)
{
    GsubFont f("gsub_ext.ttf");
    ASSERT_NE(f.font(), nullptr);
    // Read as a single substitution, the alternate lookup would map 3 to 4.
    EXPECT_EQ(f.Gid(3), 7);
    EXPECT_EQ(f.Gid(6), 10);
    EXPECT_EQ(f.Gid(9), 9);
}

TEST(FtGsub, FontsWithoutVerticalFormsWarnOnce)
{
    struct Case {
        const char* file;
        const char* warning;
    };
    const Case cases[] = {
        {"gsub_hani.ttf", "GsubHani has no vrt2/vert feature."},
        {"gsub_none.ttf", "GsubNone has no GSUB table."},
    };
    for (const Case& c : cases) {
        GsubFont f(c.file);
        ASSERT_NE(f.font(), nullptr) << c.file;
        EXPECT_EQ(f.Gid(3), 3);
        EXPECT_EQ(f.Gid(3), 3);
        EXPECT_EQ(f.Gid(7), 7);
        EXPECT_EQ(f.Warnings(), std::vector<std::string>{c.warning}) << c.file;
    }
}

TEST(FtGsub, CacheHoldsOneReferenceUntilFreed)
{
    GsubFont f("gsub_vrt2.ttf");
    ASSERT_NE(f.font(), nullptr);
    const int before = f.font()->refs;
    EXPECT_EQ(f.Gid(3), 5);
    EXPECT_EQ(f.Gid(21), 34);
    EXPECT_EQ(f.font()->refs, before + 1);
    ft2gsub_free_cache(f.ctx(), f.font());
    EXPECT_EQ(f.font()->refs, before);
    ft2gsub_free_cache(f.ctx(), f.font());
    EXPECT_EQ(f.font()->refs, before);
    // Built again on the next query; clearing the context's entries drops it again.
    EXPECT_EQ(f.Gid(10), 30);
    EXPECT_EQ(f.font()->refs, before + 1);
    ft2gsub_clear_cache(f.ctx());
    EXPECT_EQ(f.font()->refs, before);
    EXPECT_TRUE(f.Warnings().empty());
}

TEST(FtGsub, NullArgumentsAnswerTheGlyph)
{
    GsubFont f("gsub_vrt2.ttf");
    EXPECT_EQ(ft2gsub_get_gid(f.ctx(), nullptr, 3), 3);
    EXPECT_EQ(ft2gsub_get_gid(nullptr, f.font(), 3), 3);
    ft2gsub_free_cache(f.ctx(), nullptr);
}

} // namespace
