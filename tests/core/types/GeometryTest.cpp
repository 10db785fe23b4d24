/*
 * Pins down the numeric rules of the geometry helpers and of the float and integer rectangles: how
 * values round, when edges are put in order, and what NaN, overflow and degenerate shapes give.
 * Inputs are literals small enough to work out by hand, many of them in tables whose rows each
 * cover one edge case. The rectangle operations change their object in place, so table rows are
 * copied before use and some checks build on the result of the step before.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "types/Geometry.h"
#include "types/PdfIntRect.h"
#include "types/PdfRect.h"

using namespace folvane;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kPi = 3.14159265f;

// Edges are compared one by one as stored, so a rectangle with swapped edges does not match its
// ordered form. The checks are non-fatal: one wrong edge still lets the others report.
void ExpectRect(const PdfRect& r, float x0, float y0, float x1, float y1)
{
    EXPECT_FLOAT_EQ(r.x0, x0);
    EXPECT_FLOAT_EQ(r.y0, y0);
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
}

void ExpectIntRect(const PdfIntRect& r, int x0, int y0, int x1, int y1)
{
    EXPECT_EQ(r.x0, x0);
    EXPECT_EQ(r.y0, y0);
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
}

} // namespace

TEST(Geometry, EqualsAtTwoDecimals)
{
    struct Case { float a, b; bool equal; };
    // Halves round away from zero on both sides: -0.005 becomes -0.5 hundredths, then -1, which
    // differs from 0. NaN is unequal even to itself.
    const Case cases[] = {
        {1.004f, 1.0f, true},
        // In float 1.005f * 100 is 100.5, which rounds up; done in double it would be 100.4999.
        {1.005f, 1.0f, false},
        {1.005f, 1.01f, true},
        {-0.004f, 0.0f, true},
        {-0.005f, 0.0f, false},
        {2.0f, 2.0f, true},
        {kNaN, kNaN, false},
        {kNaN, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsAtTwoDecimals(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(EqualsAtTwoDecimals(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(Geometry, MatrixComparisonAndDecomposition)
{
    PdfMatrix m{0.001f, 1.0f, -1.0f, 0.0f, 10.0f, 20.0f};
    PdfMatrix n = m;
    // 0.001 and 0.004 both round to 0 hundredths, so the matrices still match.
    n.a = 0.004f;
    EXPECT_TRUE(MatrixEqualsAtTwoDecimals(m, n));
    // Changes one field at a time by a whole hundredth, so a comparison that skipped a field would
    // fail here.
    for (float PdfMatrix::*field : {&PdfMatrix::a, &PdfMatrix::b, &PdfMatrix::c, &PdfMatrix::d,
                                    &PdfMatrix::e, &PdfMatrix::f}) {
        PdfMatrix o = m;
        o.*field += 0.01f;
        EXPECT_FALSE(MatrixEqualsAtTwoDecimals(m, o));
    }

    // A quarter turn scaled by 2 in x and 3 in y, then moved.
    PdfMatrix r{0.0f, 2.0f, -3.0f, 0.0f, 5.0f, -7.0f};
    // (a, b) = (0, 2) has length 2 and points straight up, giving the x scale and the angle; (c,
    // d) = (-3, 0) has length 3, so the y scale is positive despite the sign.
    EXPECT_FLOAT_EQ(MatrixScaleX(r), 2.0f);
    EXPECT_FLOAT_EQ(MatrixScaleY(r), 3.0f);
    EXPECT_FLOAT_EQ(MatrixRotation(r), kPi / 2);
    EXPECT_FLOAT_EQ(MatrixTranslateX(r), 5.0f);
    EXPECT_FLOAT_EQ(MatrixTranslateY(r), -7.0f);
    EXPECT_FLOAT_EQ(MatrixRotation(PdfMatrix{-1, 0, 0, -1, 0, 0}), kPi);
}

TEST(Geometry, AnglesAndClamp)
{
    struct Case { int degrees, normalized, snapped; };
    // Snapping up from 315 gives 360, not 0, while an input of 360 normalises to 0 first. INT_MIN
    // leaves a remainder of -128, and adding 360 gives 232.
    const Case cases[] = {
        {0, 0, 0},        {44, 44, 0},       {45, 45, 90},     {134, 134, 90},
        {135, 135, 180},  {225, 225, 270},   {314, 314, 270},  {315, 315, 360},
        {350, 350, 360},  {359, 359, 360},   {360, 0, 0},      {405, 45, 90},
        {720, 0, 0},      {-1, 359, 360},    {-90, 270, 270},  {-360, 0, 0},
        {-450, 270, 270}, {INT_MIN, 232, 270}, {INT_MAX, 127, 90},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeAngle(c.degrees), c.normalized) << c.degrees;
        EXPECT_EQ(SnapAngleToQuarterTurn(c.degrees), c.snapped) << c.degrees;
    }

    EXPECT_EQ(ClampToUnit(-0.5f), 0.0f);
    EXPECT_EQ(ClampToUnit(1.5f), 1.0f);
    EXPECT_EQ(ClampToUnit(0.25f), 0.25f);
    EXPECT_TRUE(std::isnan(ClampToUnit(kNaN)));
}

TEST(Geometry, VectorsAndPoints)
{
    EXPECT_FLOAT_EQ(VectorLength(3, 4), 5);

    PdfPoint v = RotateVector(kPi / 2, 1, 0);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);

    // From (1,1) towards (1,11) is straight up; turned a quarter left it points to -x.
    PdfPoint d = RotatedDirection({1, 1}, {1, 11}, kPi / 2, 2);
    EXPECT_NEAR(d.x, -2, 1e-5);
    EXPECT_NEAR(d.y, 0, 1e-5);
    // The angle is in degrees here but in radians for RotatedDirection. The same offset (-2, 0) is
    // added to the start (1, 1), giving (-1, 1).
    PdfPoint p = PointAlongRotatedDirection({1, 1}, {1, 11}, 90, 2);
    EXPECT_NEAR(p.x, -1, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    p = PointAlongRotatedDirection({0, 0}, {10, 0}, -45, std::sqrt(2.0f));
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, -1, 1e-5);

    EXPECT_FLOAT_EQ(PointDistance({1, 2}, {4, 6}), 5);

    // The middle argument is the vertex: both arms are measured from b. Swapping the outer points
    // flips the sign of the cross product.
    const PdfPoint a{2, 0}, b{0, 0}, c{0, 3};
    EXPECT_FLOAT_EQ(DotProductAt(a, b, c), 0);
    EXPECT_FLOAT_EQ(DotProductAt({2, 1}, b, {4, 2}), 10);
    EXPECT_FLOAT_EQ(CrossProductAt(a, b, c), 6);
    EXPECT_FLOAT_EQ(CrossProductAt(c, b, a), -6);
    EXPECT_FLOAT_EQ(AngleAtVertex(a, b, c), kPi / 2);
    // Straight and null angles whose cosine rounds just past +-1 still have a value.
    EXPECT_FLOAT_EQ(AngleAtVertex({1, 1}, b, {-1, -1}), kPi);
    EXPECT_FLOAT_EQ(AngleAtVertex({3, 3}, b, {-7, -7}), kPi);
    EXPECT_NEAR(AngleAtVertex({1, 1}, b, {2, 2}), 0, 1e-3);
    // An arm of zero length has no direction, so the angle is NaN rather than 0.
    EXPECT_TRUE(std::isnan(AngleAtVertex(b, b, c)));

    EXPECT_FLOAT_EQ(PointToLineDistance({0, 0}, {10, 0}, {3, 4}), 4);
    EXPECT_FLOAT_EQ(PointToLineDistance({0, 0}, {10, 10}, {10, 0}), std::sqrt(50.0f));
    // Two equal points define no line; the result is infinite or NaN, so a caller must test for
    // it.
    EXPECT_FALSE(std::isfinite(PointToLineDistance({1, 1}, {1, 1}, {3, 4})));
}

TEST(Geometry, PolygonArea)
{
    // The area is unsigned: listing the corners in reverse gives the same 100.
    const std::vector<PdfPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<PdfPoint> clockwise(square.rbegin(), square.rend());
    EXPECT_FLOAT_EQ(PolygonArea(square), 100);
    EXPECT_FLOAT_EQ(PolygonArea(clockwise), 100);
    EXPECT_FLOAT_EQ(PolygonArea({{0, 0}, {4, 0}, {0, 3}}), 6);
    EXPECT_EQ(PolygonArea({{0, 0}, {10, 10}}), 0);
    EXPECT_EQ(PolygonArea({}), 0);
}

TEST(PdfRect, IntersectAndUnion)
{
    struct Case { PdfRect a, b, expect; };
    // Rectangles that touch keep a zero-width overlap, while disjoint ones give all zeros rather
    // than crossed edges.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}}, // touching: width 0 is kept
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 10.5f, 10, 20}, {0, 0, 0, 0}},
        {{10, 10, 0, 0}, {20, 20, 5, 5}, {5, 5, 10, 10}}, // both normalised first
    };
    for (const Case& c : cases) {
        PdfRect r = c.a;
        r.Intersect(c.b);
        ExpectRect(r, c.expect.x0, c.expect.y0, c.expect.x1, c.expect.y1);
    }

    PdfRect u{10, 10, 0, 0};
    u.Union({30, 5, 20, 15});
    ExpectRect(u, 0, 0, 30, 15);
}

TEST(PdfRect, ContainmentIsOrderFree)
{
    // Edges and corners count as inside, whichever way round the edges are stored.
    const PdfRect flipped{10, 10, 0, 0};
    EXPECT_TRUE(flipped.ContainsPoint({5, 5}));
    EXPECT_TRUE(flipped.ContainsPoint({0, 0}));
    EXPECT_TRUE(flipped.ContainsPoint({10, 10}));
    EXPECT_FALSE(flipped.ContainsPoint({10.01f, 5}));
    EXPECT_FALSE(flipped.ContainsPoint({5, kNaN}));

    EXPECT_TRUE(flipped.ContainsRect({0, 10, 10, 0}));
    EXPECT_TRUE(flipped.ContainsRect({2, 2, 3, 3}));
    EXPECT_FALSE(flipped.ContainsRect({2, 2, 11, 3}));
    EXPECT_FALSE(flipped.ContainsRect({-1, 2, 3, 3}));
}

TEST(PdfRect, InPlaceOperations)
{
    PdfRect r{1, 2, 3, 4};
    r.Scale(2, 3);
    ExpectRect(r, 2, 6, 6, 12);
    r.Translate(-2, 1);
    ExpectRect(r, 0, 7, 4, 13);

    // Including a point does not normalise: a cleared rectangle always takes in the origin.
    r.Clear();
    r.IncludePoint({5, 6});
    ExpectRect(r, 0, 0, 5, 6);
    PdfRect flipped{10, 10, 0, 0};
    // x0 becomes min(10, 5) = 5 and x1 becomes max(0, 5) = 5, so the flipped rectangle shrinks to
    // the point.
    flipped.IncludePoint({5, 5});
    ExpectRect(flipped, 5, 5, 5, 5);

    PdfRect in{10, 10, 0, 0};
    // Unlike IncludePoint, inflating orders the edges first: 0..10 grows to -1..11 in x.
    in.Inflate(1, 2);
    ExpectRect(in, -1, -2, 11, 12);
    PdfRect sides{10, 10, 0, 0};
    sides.InflateSides(1, 2, 3, 4);
    ExpectRect(sides, -1, -2, 13, 14);
}

TEST(PdfRect, Rounding)
{
    const PdfRect r{0.2f, 0.7f, 9.1f, 9.9f};
    ExpectIntRect(r.RoundOut(), 0, 0, 10, 10);
    ExpectIntRect(r.RoundIn(), 1, 1, 9, 9);
    // Each edge is rounded before the pair is ordered: x0 = -0.5 goes down to -1, x1 = -3.2 goes
    // up to -3, and the swap gives -3..-1.
    ExpectIntRect(PdfRect{-0.5f, -1.5f, -3.2f, 2.0f}.RoundOut(), -3, -2, -1, 2);
    // Rounding in a rectangle thinner than a unit crosses its edges over; the result is normalised.
    ExpectIntRect(PdfRect{0.2f, 0.2f, 0.8f, 0.8f}.RoundIn(), 0, 0, 1, 1);
    // Values beyond int range saturate instead of wrapping.
    const float big = 1e20f;
    // NaN becomes 0. A plain cast of NaN or 1e20 to int would be undefined behaviour.
    ExpectIntRect(PdfRect{-big, kNaN, big, 1}.RoundOut(), INT32_MIN, 0, INT32_MAX, 1);
}

TEST(PdfIntRect, Operations)
{
    struct Case { PdfIntRect a, b, expect; };
    // The same rules as for PdfRect: touching edges are kept, disjoint gives zeros, and both
    // operands are ordered first.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},
        {{10, 10, 0, 0}, {5, 20, 15, 5}, {5, 5, 10, 10}},
    };
    for (const Case& c : cases) {
        PdfIntRect r = c.a;
        r.Intersect(c.b);
        ExpectIntRect(r, c.expect.x0, c.expect.y0, c.expect.x1, c.expect.y1);
    }

    PdfIntRect u{10, 10, 0, 0};
    u.Union({30, 5, 20, 15});
    ExpectIntRect(u, 0, 0, 30, 15);
    u.Normalize();
    ExpectIntRect(u, 0, 0, 30, 15);
    u.Clear();
    ExpectIntRect(u, 0, 0, 0, 0);
}
