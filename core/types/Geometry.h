#pragma once

#include <cstdint>
#include <vector>

#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"

namespace folvane {

// Comparison after rounding both values to two decimals (half away from zero); NaN never equal.
bool EqualsAtTwoDecimals(float a, float b);
bool MatrixEqualsAtTwoDecimals(const PdfMatrix& m1, const PdfMatrix& m2);

float MatrixScaleX(const PdfMatrix& m);
float MatrixScaleY(const PdfMatrix& m);
// Radians.
float MatrixRotation(const PdfMatrix& m);
float MatrixTranslateX(const PdfMatrix& m);
float MatrixTranslateY(const PdfMatrix& m);

// The largest page side: 15 million inches, the most a PDF reader accepts. Bigger numbers
// are written in a form other readers cannot parse.
constexpr float kMaxPageExtent = 1.08e9f;
// The smallest page side: one point (1/72 inch). A smaller page cannot be shown or printed,
// and its content would be scaled by thousands of times to fit it.
constexpr float kMinPageExtent = 1.0f;
// A width and height a page can have: finite, kMinPageExtent to kMaxPageExtent.
bool IsUsablePageSize(float width, float height);

// Whole degrees into 0..359.
int NormalizeAngle(int degrees);
// Nearest multiple of 90 in 0..360; 315..359 give 360, which callers treat as no rotation.
int SnapAngleToQuarterTurn(int degrees);
// 0..1; a NaN is returned unchanged.
float ClampToUnit(float x);
// Truncation toward zero that stays defined: values beyond the int32 range saturate, NaN gives 0.
int32_t TruncateToInt32(float x);

float VectorLength(float x, float y);
PdfPoint RotateVector(float angle, float x, float y);
// The vector of the given length from a towards b, turned by angle (radians).
PdfPoint RotatedDirection(const PdfPoint& a, const PdfPoint& b, float angle, float length);
// a plus RotatedDirection with the angle in degrees.
PdfPoint PointAlongRotatedDirection(const PdfPoint& a, const PdfPoint& b, float degrees, float length);
float PointDistance(const PdfPoint& a, const PdfPoint& b);
// Dot product of the vectors b->a and b->c.
float DotProductAt(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c);
// z component of b->a x b->c.
float CrossProductAt(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c);
// Angle a-b-c at b in radians, 0..pi; NaN when a leg has length 0.
float AngleAtVertex(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c);
// Distance of c from the line through a and b; not finite when a == b.
float PointToLineDistance(const PdfPoint& a, const PdfPoint& b, const PdfPoint& c);
// Area of the implicitly closed polygon, whatever its orientation.
float PolygonArea(const std::vector<PdfPoint>& points);

} // namespace folvane
