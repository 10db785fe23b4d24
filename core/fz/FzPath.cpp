#include "fz/FzPath.h"

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"

namespace folvane {

namespace {

void WalkMoveTo(fz_context*, void* arg, float x, float y)
{
    static_cast<FzPath::Visitor*>(arg)->MoveTo(x, y);
}

void WalkLineTo(fz_context*, void* arg, float x, float y)
{
    static_cast<FzPath::Visitor*>(arg)->LineTo(x, y);
}

void WalkCurveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3)
{
    static_cast<FzPath::Visitor*>(arg)->CurveTo(x1, y1, x2, y2, x3, y3);
}

void WalkClosePath(fz_context*, void* arg)
{
    static_cast<FzPath::Visitor*>(arg)->ClosePath();
}

} // namespace

FzPath::Visitor::~Visitor() = default;

fz_path* FzPath::Clone(fz_context* ctx, fz_path* path)
{
    if (!ctx || !path)
        return nullptr;
    return FzGuarded<fz_path*>(ctx, nullptr, [&] { return fz_clone_path(ctx, path); });
}

void FzPath::Drop(fz_context* ctx, fz_path* path)
{
    if (ctx && path)
        fz_drop_path(ctx, path);
}

bool FzPath::Transform(fz_context* ctx, fz_path* path, const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return false;
    fz_matrix m = ToFz(matrix);
    return FzGuardedDo(ctx, [&] { fz_transform_path(ctx, path, m); });
}

bool FzPath::Walk(fz_context* ctx, const fz_path* path, Visitor& visitor)
{
    if (!ctx || !path)
        return false;
    // Leaving quadto, curvetov, curvetoy and rectto out makes the library spell them out.
    fz_path_walker walker = {};
    walker.moveto = WalkMoveTo;
    walker.lineto = WalkLineTo;
    walker.curveto = WalkCurveTo;
    walker.closepath = WalkClosePath;
    Visitor* v = &visitor;
    return FzGuardedDo(ctx, [&] { fz_walk_path(ctx, path, &walker, v); });
}

} // namespace folvane
