#pragma once

#include <vector>

#include "fz/FzLibTypes.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

// Library path operations for the engine's shared clip records. Paths are owned by their caller.
class FzPath {
public:
    // Receives the construction commands of a path, with rectangles and quadratic or shortened
    // curves already spelled out as moves, lines, cubic curves and closes.
    class Visitor {
    public:
        virtual ~Visitor();
        virtual void MoveTo(float x, float y) = 0;
        virtual void LineTo(float x, float y) = 0;
        virtual void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
        virtual void ClosePath() = 0;
    };

    // A deep copy; null when the path is null or the copy fails.
    static fz_path* Clone(fz_context* ctx, fz_path* path);
    static void Drop(fz_context* ctx, fz_path* path);
    // The path takes the matrix; under a rotation or skew `path` may become a new path (the old
    // one dropped). False, with the path as it was, when the library refused.
    static bool Transform(fz_context* ctx, fz_path*& path, const PdfMatrix& matrix);
    // False when the path is null or the walk failed.
    static bool Walk(fz_context* ctx, const fz_path* path, Visitor& visitor);

    // The path as command bytes 'M', 'L', 'C', 'Z' and their coordinates (2, 2, 6, 0 each).
    struct Commands {
        std::vector<char> commands;
        std::vector<float> coords;
    };
    // Empty for a null path or a failed walk.
    static void Decode(fz_context* ctx, const fz_path* path, Commands& out);

    // A new empty path; null on failure.
    static fz_path* New(fz_context* ctx);
    // Segment operations; false when the library refused. A segment without a current point
    // is ignored by the library with a warning.
    static bool MoveTo(fz_context* ctx, fz_path* path, float x, float y);
    static bool LineTo(fz_context* ctx, fz_path* path, float x, float y);
    static bool CurveTo(fz_context* ctx, fz_path* path, float x1, float y1, float x2, float y2, float x3, float y3);
    static bool CurveToV(fz_context* ctx, fz_path* path, float x2, float y2, float x3, float y3);
    static bool CurveToY(fz_context* ctx, fz_path* path, float x1, float y1, float x3, float y3);
    static bool ClosePath(fz_context* ctx, fz_path* path);

    // Line parameters of a stroked bound; caps are butt and there is no dash.
    struct StrokeParams {
        int lineJoin = 0;
        float lineWidth = 1.0f;
        float miterLimit = 10.0f;
    };
    // The bound of the path under the matrix, with the stroke when given. All zero for a path
    // of fewer than two commands, a null path or a library failure.
    static PdfRect Bound(fz_context* ctx, const fz_path* path, const StrokeParams* stroke, const PdfMatrix& matrix);
    // The bound of what the stroke paints, as drawn: each straight segment's sides, miter tips
    // where the join is within the miter limit, caps (0 butt, 1 round, 2 square) and round
    // joins, curves by their control points widened by half the line width; under the matrix.
    // The library's bound widens every path by the miter limit, tens of points for a thick
    // line. All zero as Bound.
    static PdfRect StrokedBound(fz_context* ctx, const fz_path* path, const StrokeParams& stroke, int lineCap,
                                const PdfMatrix& matrix);
};

} // namespace folvane
