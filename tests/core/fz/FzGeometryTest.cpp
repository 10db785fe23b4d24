/*
 * Passes matrices, points and rectangles through MuPDF calls and back, so a swapped or lost field
 * in either conversion shows up as a wrong coordinate.
 */
#include <gtest/gtest.h>

#include <mupdf/fitz.h>

#include "fz/FzGeometry.h"
#include "types/Geometry.h"

using namespace folvane;

namespace {

const float kPi = 3.14159265f;

void ExpectIntRect(const PdfIntRect& r, int x0, int y0, int x1, int y1)
{
    EXPECT_EQ(r.x0, x0);
    EXPECT_EQ(r.y0, y0);
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
}

} // namespace

TEST(FzGeometry, ValuesPassThroughLibraryCalls)
{
    const PdfMatrix rotate = FromFz(fz_rotate(90));
    const PdfMatrix move = FromFz(fz_translate(10, 20));
    // Apply rotate, then move.
    const PdfMatrix both = FromFz(fz_concat(ToFz(rotate), ToFz(move)));
    // Rotation takes (1, 0) to (0, 1) and the move gives (10, 21); the opposite order would give
    // (-20, 11).
    const PdfPoint p = FromFz(fz_transform_point(ToFz(PdfPoint{1, 0}), ToFz(both)));
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 21, 1e-5);
    EXPECT_NEAR(MatrixRotation(both), kPi / 2, 1e-6);

    const PdfRect r = FromFz(fz_transform_rect(ToFz(PdfRect{0, 0, 2, 1}), ToFz(both)));
    EXPECT_NEAR(r.x0, 9, 1e-5);
    EXPECT_NEAR(r.y0, 20, 1e-5);
    EXPECT_NEAR(r.x1, 10, 1e-5);
    EXPECT_NEAR(r.y1, 22, 1e-5);

    // Rounding goes outward: 0.7 drops to 0 and 9.1 rises to 10, where nearest-integer rounding
    // would give 1 and 9.
    const PdfIntRect ir = FromFz(fz_round_rect(ToFz(PdfRect{0.2f, 0.7f, 9.1f, 9.9f})));
    ExpectIntRect(ir, 0, 0, 10, 10);
    const fz_irect back = ToFz(PdfIntRect{-1, -2, 3, 4});
    EXPECT_EQ(back.x0, -1);
    EXPECT_EQ(back.y1, 4);
}
