/*
 * Stateless helpers for comparing, measuring and turning matrices, angles, points and polygons.
 * Whole-degree angles go through NormalizeAngle, while vector angles are radians, which
 * PointAlongRotatedDirection converts to before it calls RotatedDirection. The distance functions
 * work in double and narrow at the end; dot products, cross products and VectorLength stay in
 * float.
 */
#include "types/Geometry.h"

#include <cmath>

namespace folvane {

// This is no tolerance: 1.001 and 1.004 are equal, yet 1.004 and 1.006 are not, as they round to
// 1.00 and 1.01.
bool EqualsAtTwoDecimals(float a, float b)
{
    // Kept in float: 1.005f must round as 100.5f does, not as its double value would.
    return std::roundf(a * 100.0f) / 100.0f == std::roundf(b * 100.0f) / 100.0f;
}

bool MatrixEqualsAtTwoDecimals(const PdfMatrix& m1, const PdfMatrix& m2)
{
    return EqualsAtTwoDecimals(m1.a, m2.a) && EqualsAtTwoDecimals(m1.b, m2.b)
        && EqualsAtTwoDecimals(m1.c, m2.c) && EqualsAtTwoDecimals(m1.d, m2.d)
        && EqualsAtTwoDecimals(m1.e, m2.e) && EqualsAtTwoDecimals(m1.f, m2.f);
}

// A length has no sign, so a mirrored matrix gives the same scale as an unmirrored one.
float MatrixScaleX(const PdfMatrix& m) { return std::sqrt(m.a * m.a + m.b * m.b); }
float MatrixScaleY(const PdfMatrix& m) { return std::sqrt(m.c * m.c + m.d * m.d); }
float MatrixRotation(const PdfMatrix& m) { return std::atan2(m.b, m.a); }
float MatrixTranslateX(const PdfMatrix& m) { return m.e; }
float MatrixTranslateY(const PdfMatrix& m) { return m.f; }

bool IsUsablePageSize(float width, float height)
{
    // Written this way round so that NaN fails every test.
    return width >= kMinPageExtent && height >= kMinPageExtent && width <= kMaxPageExtent
        && height <= kMaxPageExtent;
}

int NormalizeAngle(int degrees)
{
    // The remainder keeps the sign of the dividend: -90 stays -90 and becomes 270 below, while
    // -360 gives 0.
    int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

int SnapAngleToQuarterTurn(int degrees)
{
    // Bringing a negative angle up by whole turns and then taking the remainder is the same as
    // normalising, which also cannot overflow for INT_MIN.
    int d = NormalizeAngle(degrees);
    // Integer division does the snapping: 44 gives 89 / 90 = 0, 45 gives 90, and 315 gives 360.
    return (d + 45) / 90 * 90;
}

float ClampToUnit(float x)
{
    if (x < 0)
        return 0;
    if (x > 1)
        return 1;
    return x;
}

int32_t TruncateToInt32(float x)
{
    if (std::isnan(x))
        return 0;
    // The limits are tested before the cast because converting an out-of-range float is undefined.
    // INT32_MAX has no exact float, so the bound is 2^31 itself.
    if (x >= 2147483648.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

float VectorLength(float x, float y) { return std::sqrt(x * x + y * y); }

PdfPoint RotateVector(float angle, float x, float y)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    // A positive angle turns the x axis towards the y axis: (1, 0) by a quarter turn gives (0, 1).
    return PdfPoint{c * x - s * y, s * x + c * y};
}

PdfPoint RotatedDirection(const PdfPoint& a, const PdfPoint& b, float angle, float length)
{
    // When a and b coincide, atan2 gives 0, so the result starts from the x axis instead of
    // becoming NaN.
    float theta = std::atan2(b.y - a.y, b.x - a.x);
    return RotateVector(angle, length * std::cos(theta), length * std::sin(theta));
}

PdfPoint PointAlongRotatedDirection(const PdfPoint& a, const PdfPoint& b, float degrees, float length)
{
    float radians = degrees / 180.0f * 3.1415927f;
    PdfPoint v = RotatedDirection(a, b, radians, length);
    return PdfPoint{a.x + v.x, a.y + v.y};
}

float PointDistance(const PdfPoint& a, const PdfPoint& b)
{
    // In double, the squares of even the largest finite floats do not overflow.
    double dy = double(a.y) - double(b.y);
    double dx = double(a.x) - double(b.x);
    return static_cast<float>(std::sqrt(dy * dy + dx * dx));
}

float DotProductAt(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c)
{
    return (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y);
}

float CrossProductAt(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c)
{
    // The sign tells to which side the legs turn, and 0 means they are collinear.
    return (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x);
}

float AngleAtVertex(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c)
{
    float dot = DotProductAt(a, b, c);
    float bc = PointDistance(b, c);
    float ba = PointDistance(b, a);
    // Rounding can push the cosine of a straight or null angle just past +-1, where acos has
    // no value; a leg of length 0 still gives NaN.
    float cosine = dot / (bc * ba);
    if (cosine > 1)
        cosine = 1;
    else if (cosine < -1)
        cosine = -1;
    return std::acos(cosine);
}

float PointToLineDistance(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c)
{
    double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    // Twice the area of triangle abc, which divided by the base ab leaves the height. For (0, 0),
    // (4, 0) and (2, 3) that is 12 / 4 = 3.
    double numerator = std::fabs(cx * (ay - by) - cy * (ax - bx) + (by * ax - ay * bx));
    double length = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
    return static_cast<float>(numerator / length);
}

float PolygonArea(const std::vector<PdfPoint>& points)
{
    const size_t n = points.size();
    if (n < 3)
        return 0;
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const PdfPoint& p = points[i];
        // The index wraps, so the last point joins the first without being repeated in the list.
        const PdfPoint& q = points[(i + 1) % n];
        // Each term is twice a signed triangle area from the origin; a unit square sums to 2 or
        // -2, hence the half and the absolute value. Where an outline crosses itself, parts of
        // opposite orientation cancel.
        sum += p.x * q.y - p.y * q.x;
    }
    return static_cast<float>(std::fabs(double(sum) * 0.5));
}

} // namespace folvane
