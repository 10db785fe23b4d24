#pragma once

#include <mupdf/fitz.h>

#include "fz/PdfMatrix.h"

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
    // In place; false when the library refused.
    static bool Transform(fz_context* ctx, fz_path* path, const PdfMatrix& matrix);
    // False when the path is null or the walk failed.
    static bool Walk(fz_context* ctx, const fz_path* path, Visitor& visitor);
};

} // namespace folvane
