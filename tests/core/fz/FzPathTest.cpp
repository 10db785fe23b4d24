#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <mupdf/fitz.h>

#include "TestLibDoc.h"
#include "fz/FzPath.h"

using folvane::FzPath;

// Paths the library builds with its shorthand commands come out of a walk as moves, lines,
// cubic curves and closes only, which is all the content writer knows how to write.
TEST(FzPath, DecodeSpellsOutTheLibrarysShorthands)
{
    struct Case {
        const char* what;
        std::function<void(fz_context*, fz_path*)> build;
        std::string commands;
        std::vector<float> coords;
    };
    const Case cases[] = {
        {"rectangle", [](fz_context* ctx, fz_path* p) { fz_rectto(ctx, p, 1, 2, 3, 4); }, "MLLLZ",
         {1, 2, 3, 2, 3, 4, 1, 4}},
        {"quadratic curve",
         [](fz_context* ctx, fz_path* p) {
             fz_moveto(ctx, p, 0, 0);
             fz_quadto(ctx, p, 3, 3, 6, 0);
         },
         "MC", {0, 0, 2, 2, 4, 2, 6, 0}},
        {"curve from the current point",
         [](fz_context* ctx, fz_path* p) {
             fz_moveto(ctx, p, 1, 1);
             fz_curvetov(ctx, p, 2, 3, 4, 5);
         },
         "MC", {1, 1, 1, 1, 2, 3, 4, 5}},
        {"curve to its end point",
         [](fz_context* ctx, fz_path* p) {
             fz_moveto(ctx, p, 1, 1);
             fz_curvetoy(ctx, p, 2, 3, 4, 5);
         },
         "MC", {1, 1, 2, 3, 4, 5, 4, 5}},
    };
    TestLibDoc t;
    fz_context* ctx = t.ctx();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fz_path* path = FzPath::New(ctx);
        ASSERT_NE(nullptr, path);
        c.build(ctx, path);
        FzPath::Commands out;
        FzPath::Decode(ctx, path, out);
        EXPECT_EQ(std::string(out.commands.begin(), out.commands.end()), c.commands);
        ASSERT_EQ(out.coords.size(), c.coords.size());
        for (size_t i = 0; i < c.coords.size(); ++i)
            EXPECT_FLOAT_EQ(out.coords[i], c.coords[i]) << i;
        FzPath::Drop(ctx, path);
    }
}
