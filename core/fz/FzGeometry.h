/*
 * Converts points, rectangles and matrices between the engine's types and the library's, and
 * checks at compile time that each pair has the same size and member offsets. ToFz and FromFz copy
 * member by member and alter no value, so an empty or inverted rectangle crosses as it stands. The
 * converters do not depend on the asserts; code that passes a whole array across by pointer does.
 */
#pragma once

#include <cstddef>
#include <type_traits>

#include <mupdf/fitz.h>

#include "types/PdfIntRect.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

// The engine's geometry values share the library's layouts, so that arrays of them can be handed
// over as they are; these checks keep it so.
static_assert(std::is_standard_layout<PdfPoint>::value && std::is_trivially_copyable<PdfPoint>::value, "");
// Equal size keeps the stride of an array the same on both sides; the offsets below then place
// each member within an element.
static_assert(sizeof(PdfPoint) == sizeof(fz_point), "PdfPoint layout");
static_assert(offsetof(PdfPoint, x) == offsetof(fz_point, x) && offsetof(PdfPoint, y) == offsetof(fz_point, y),
              "PdfPoint layout");

static_assert(std::is_standard_layout<PdfRect>::value && std::is_trivially_copyable<PdfRect>::value, "");
static_assert(sizeof(PdfRect) == sizeof(fz_rect), "PdfRect layout");
// Size alone would not notice two members that changed places, such as y0 and x1, so each offset
// is compared.
static_assert(offsetof(PdfRect, x0) == offsetof(fz_rect, x0) && offsetof(PdfRect, y0) == offsetof(fz_rect, y0)
                  && offsetof(PdfRect, x1) == offsetof(fz_rect, x1) && offsetof(PdfRect, y1) == offsetof(fz_rect, y1),
              "PdfRect layout");

static_assert(std::is_standard_layout<PdfIntRect>::value && std::is_trivially_copyable<PdfIntRect>::value, "");
static_assert(sizeof(PdfIntRect) == sizeof(fz_irect), "PdfIntRect layout");
// An integer rectangle is also checked for the width of a coordinate.
static_assert(sizeof(PdfIntRect::x0) == sizeof(fz_irect::x0), "PdfIntRect layout");
static_assert(offsetof(PdfIntRect, x0) == offsetof(fz_irect, x0) && offsetof(PdfIntRect, y0) == offsetof(fz_irect, y0)
                  && offsetof(PdfIntRect, x1) == offsetof(fz_irect, x1) && offsetof(PdfIntRect, y1) == offsetof(fz_irect, y1),
              "PdfIntRect layout");

static_assert(std::is_standard_layout<PdfMatrix>::value && std::is_trivially_copyable<PdfMatrix>::value, "");
static_assert(sizeof(PdfMatrix) == sizeof(fz_matrix), "PdfMatrix layout");
static_assert(offsetof(PdfMatrix, a) == offsetof(fz_matrix, a) && offsetof(PdfMatrix, b) == offsetof(fz_matrix, b)
                  && offsetof(PdfMatrix, c) == offsetof(fz_matrix, c) && offsetof(PdfMatrix, d) == offsetof(fz_matrix, d)
                  && offsetof(PdfMatrix, e) == offsetof(fz_matrix, e) && offsetof(PdfMatrix, f) == offsetof(fz_matrix, f),
              "PdfMatrix layout");

// The overload is picked by the argument type. Brace initialisation refuses narrowing, so a member
// widened to double would stop the build here instead of losing precision silently.
inline fz_point ToFz(const PdfPoint& p) { return fz_point{p.x, p.y}; }
inline fz_rect ToFz(const PdfRect& r) { return fz_rect{r.x0, r.y0, r.x1, r.y1}; }
// Integer coordinates are copied without rounding; a float rectangle has to be rounded before it
// can come this way.
inline fz_irect ToFz(const PdfIntRect& r) { return fz_irect{r.x0, r.y0, r.x1, r.y1}; }
inline fz_matrix ToFz(const PdfMatrix& m) { return fz_matrix{m.a, m.b, m.c, m.d, m.e, m.f}; }

inline PdfPoint FromFz(const fz_point& p) { return PdfPoint{p.x, p.y}; }
inline PdfRect FromFz(const fz_rect& r) { return PdfRect{r.x0, r.y0, r.x1, r.y1}; }
inline PdfIntRect FromFz(const fz_irect& r) { return PdfIntRect{r.x0, r.y0, r.x1, r.y1}; }
inline PdfMatrix FromFz(const fz_matrix& m) { return PdfMatrix{m.a, m.b, m.c, m.d, m.e, m.f}; }

} // namespace folvane
