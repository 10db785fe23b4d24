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

// Under a turn that is not a quarter, rectangles and axis lines become plain segments. The
// library's own in-place rewrite writes past its arrays when a path holds many of them; the
// transform must give every corner moved, in order. (A quarter turn keeps the library's rewrite,
// which keeps a rectangle's two stored corners and so starts it elsewhere.)
TEST(FzPath, TransformKeepsEveryCornerOfManyRectanglesAndAxisLines)
{
    TestLibDoc t;
    fz_context* ctx = t.ctx();
    struct Case {
        const char* what;
        folvane::PdfMatrix m;
    };
    const Case cases[] = {
        {"scale and move", {2, 0, 0, 3, 10, 20}},
        {"eighth turn", {0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 100, 50}},
        {"skew", {1, 0, 0.5f, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fz_path* path = FzPath::New(ctx);
        ASSERT_NE(nullptr, path);
        std::vector<float> expected;
        std::string commands;
        auto point = [&](float x, float y) {
            expected.push_back(x * c.m.a + y * c.m.c + c.m.e);
            expected.push_back(x * c.m.b + y * c.m.d + c.m.f);
        };
        for (int i = 0; i < 40; ++i) {
            const float x = float(i * 10), y = float(i * 3);
            fz_rectto(ctx, path, x, y, x + 5, y + 7);
            point(x, y);
            point(x + 5, y);
            point(x + 5, y + 7);
            point(x, y + 7);
            commands += "MLLLZ";
            // A horizontal and a vertical line: the library keeps them as axis shorthands.
            fz_moveto(ctx, path, x, y);
            fz_lineto(ctx, path, x + 4, y);
            fz_lineto(ctx, path, x + 4, y + 4);
            point(x, y);
            point(x + 4, y);
            point(x + 4, y + 4);
            commands += "MLL";
        }
        fz_path* before = path;
        ASSERT_TRUE(FzPath::Transform(ctx, path, c.m));
        ASSERT_NE(nullptr, path);
        if (c.m.b == 0 && c.m.c == 0)
            EXPECT_EQ(before, path);
        FzPath::Commands out;
        FzPath::Decode(ctx, path, out);
        EXPECT_EQ(commands, std::string(out.commands.begin(), out.commands.end()));
        ASSERT_EQ(expected.size(), out.coords.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], out.coords[i], 1e-3) << i;
        FzPath::Drop(ctx, path);
    }
}
