/*
 * Checks union, intersection and translation of rectangles against hand-worked results. A table of
 * rectangle pairs goes through both union and intersection, while translation is tried on single
 * rectangles, and one helper compares each result corner by corner. A mismatch does not stop the
 * run, so the label printed with it tells which case failed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fz/FzGeometryMath.h"

using namespace folvane;

namespace {

struct RectCase {
    const char* name;
    PdfRect a;
    PdfRect b;
    PdfRect unionAB;
    PdfRect intersectAB;
};

void ExpectRect(const PdfRect& r, const PdfRect& want, const char* what)
{
    EXPECT_FLOAT_EQ(r.x0, want.x0) << what;
    EXPECT_FLOAT_EQ(r.y0, want.y0) << what;
    EXPECT_FLOAT_EQ(r.x1, want.x1) << what;
    EXPECT_FLOAT_EQ(r.y1, want.y1) << what;
}

} // namespace

// Empty (x0 == x1 or y0 == y1) and infinite (x0 > x1 or y0 > y1) rectangles follow the library's
// rules, which the text lines rely on.
TEST(FzGeometryMath, UnionAndIntersectFollowEmptyAndInfiniteRules)
{
    const PdfRect box{0, 0, 10, 10};
    // Zero width alone makes this empty, although its height is 3.
    const PdfRect empty{5, 5, 5, 8};
    const PdfRect infinite{1, 1, -1, -1};
    // The touching boxes share the edge x = 10, yet their expected intersection is all zeros, not
    // the zero-width {10, 0, 10, 10}.
    const RectCase cases[] = {
        {"overlapping", box, {5, 5, 20, 15}, {0, 0, 20, 15}, {5, 5, 10, 10}},
        {"disjoint", box, {20, 20, 30, 30}, {0, 0, 30, 30}, {0, 0, 0, 0}},
        {"touching", box, {10, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 0, 0}},
        {"empty added", box, empty, box, {0, 0, 0, 0}},
        {"empty target", empty, box, box, {0, 0, 0, 0}},
        {"infinite added", box, infinite, infinite, box},
        {"infinite target", infinite, box, infinite, box},
    };
    for (const RectCase& c : cases) {
        ExpectRect(FzGeometryMath::UnionRect(c.a, c.b), c.unionAB, c.name);
        ExpectRect(FzGeometryMath::IntersectRect(c.a, c.b), c.intersectAB, c.name);
    }
    // Comparisons with NaN are false, so ordering tests alone can miss such a corner.
    const PdfRect nan{std::nanf(""), 0, 10, 10};
    ExpectRect(FzGeometryMath::IntersectRect(nan, box), PdfRect{0, 0, 0, 0}, "NaN corner");
}

TEST(FzGeometryMath, TranslateMovesOnlyRectanglesWithArea)
{
    ExpectRect(FzGeometryMath::TranslateRect(PdfRect{0, 0, 10, 5}, 2, -3), PdfRect{2, -3, 12, 2}, "box");
    ExpectRect(FzGeometryMath::TranslateRect(PdfRect{4, 0, 4, 5}, 2, -3), PdfRect{4, 0, 4, 5}, "empty");
    ExpectRect(FzGeometryMath::TranslateRect(PdfRect{0, 0, 0, 0}, 2, -3), PdfRect{0, 0, 0, 0}, "zero");
    ExpectRect(FzGeometryMath::TranslateRect(PdfRect{5, 5, 1, 1}, 2, -3), PdfRect{5, 5, 1, 1}, "infinite");
}
