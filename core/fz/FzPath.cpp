#include "fz/FzPath.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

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

// Collects commands; also serves to count them.
class Decoder : public FzPath::Visitor {
public:
    explicit Decoder(FzPath::Commands& out) : m_out(out) {}
    void MoveTo(float x, float y) override { Add('M', &x, &y); }
    void LineTo(float x, float y) override { Add('L', &x, &y); }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        m_out.commands.push_back('C');
        const float v[6] = {x1, y1, x2, y2, x3, y3};
        m_out.coords.insert(m_out.coords.end(), v, v + 6);
    }
    void ClosePath() override { m_out.commands.push_back('Z'); }

private:
    void Add(char c, const float* x, const float* y)
    {
        m_out.commands.push_back(c);
        m_out.coords.push_back(*x);
        m_out.coords.push_back(*y);
    }
    FzPath::Commands& m_out;
};

// Writes the walked path, transformed, into a new path.
struct TransformSink {
    fz_context* ctx;
    fz_path* out;
    fz_matrix m;
};

void SinkMoveTo(fz_context* ctx, void* arg, float x, float y)
{
    auto* sink = static_cast<TransformSink*>(arg);
    const fz_point p = fz_transform_point_xy(x, y, sink->m);
    fz_moveto(ctx, sink->out, p.x, p.y);
}

void SinkLineTo(fz_context* ctx, void* arg, float x, float y)
{
    auto* sink = static_cast<TransformSink*>(arg);
    const fz_point p = fz_transform_point_xy(x, y, sink->m);
    fz_lineto(ctx, sink->out, p.x, p.y);
}

void SinkCurveTo(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3, float y3)
{
    auto* sink = static_cast<TransformSink*>(arg);
    const fz_point a = fz_transform_point_xy(x1, y1, sink->m);
    const fz_point b = fz_transform_point_xy(x2, y2, sink->m);
    const fz_point c = fz_transform_point_xy(x3, y3, sink->m);
    fz_curveto(ctx, sink->out, a.x, a.y, b.x, b.y, c.x, c.y);
}

void SinkClosePath(fz_context* ctx, void* arg)
{
    fz_closepath(ctx, static_cast<TransformSink*>(arg)->out);
}

} // namespace

FzPath::Visitor::~Visitor() = default;

void FzPath::Decode(fz_context* ctx, const fz_path* path, Commands& out)
{
    out.commands.clear();
    out.coords.clear();
    Decoder decoder(out);
    if (!Walk(ctx, path, decoder)) {
        out.commands.clear();
        out.coords.clear();
    }
}

fz_path* FzPath::New(fz_context* ctx)
{
    if (!ctx)
        return nullptr;
    return FzGuarded<fz_path*>(ctx, nullptr, [&] { return fz_new_path(ctx); });
}

bool FzPath::MoveTo(fz_context* ctx, fz_path* path, float x, float y)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_moveto(ctx, path, x, y); });
}

bool FzPath::LineTo(fz_context* ctx, fz_path* path, float x, float y)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_lineto(ctx, path, x, y); });
}

bool FzPath::CurveTo(fz_context* ctx, fz_path* path, float x1, float y1, float x2, float y2, float x3, float y3)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_curveto(ctx, path, x1, y1, x2, y2, x3, y3); });
}

bool FzPath::CurveToV(fz_context* ctx, fz_path* path, float x2, float y2, float x3, float y3)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_curvetov(ctx, path, x2, y2, x3, y3); });
}

bool FzPath::CurveToY(fz_context* ctx, fz_path* path, float x1, float y1, float x3, float y3)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_curvetoy(ctx, path, x1, y1, x3, y3); });
}

bool FzPath::ClosePath(fz_context* ctx, fz_path* path)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_closepath(ctx, path); });
}

PdfRect FzPath::Bound(fz_context* ctx, const fz_path* path, const StrokeParams* stroke, const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return PdfRect();
    Commands commands;
    Decode(ctx, path, commands);
    if (commands.commands.size() < 2)
        return PdfRect();
    fz_matrix m = ToFz(matrix);
    fz_rect r = fz_empty_rect;
    fz_stroke_state* state = nullptr;
    fz_var(state);
    int ok = 1;
    fz_var(ok);
    fz_try(ctx) {
        if (stroke) {
            state = fz_new_stroke_state(ctx);
            state->start_cap = state->dash_cap = state->end_cap = FZ_LINECAP_BUTT;
            // Only 0, 1 and 2 are joins; content may say anything (the library clamps too).
            state->linejoin = static_cast<fz_linejoin>(fz_clampi(stroke->lineJoin, FZ_LINEJOIN_MITER, FZ_LINEJOIN_BEVEL));
            state->linewidth = stroke->lineWidth;
            state->miterlimit = stroke->miterLimit;
        }
        r = fz_bound_path(ctx, path, state, m);
    }
    fz_always(ctx) { fz_drop_stroke_state(ctx, state); }
    fz_catch(ctx) { ok = 0; }
    if (!ok || !fz_is_valid_rect(r) || fz_is_infinite_rect(r))
        return PdfRect();
    return FromFz(r);
}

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

bool FzPath::Transform(fz_context* ctx, fz_path*& path, const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return false;
    const fz_matrix m = ToFz(matrix);
    // Scales, translations and quarter turns keep every command: the library rewrites the path
    // in place.
    if ((m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0))
        return FzGuardedDo(ctx, [&] { fz_transform_path(ctx, path, m); });
    // Any other matrix turns rectangles and axis lines into plain segments, which need room the
    // library's in-place rewrite fails to make (it writes past its arrays): build a new path.
    TransformSink sink{ctx, nullptr, m};
    fz_path_walker walker = {};
    walker.moveto = SinkMoveTo;
    walker.lineto = SinkLineTo;
    walker.curveto = SinkCurveTo;
    walker.closepath = SinkClosePath;
    const bool done = FzGuardedDo(ctx, [&] {
        sink.out = fz_new_path(ctx);
        fz_walk_path(ctx, path, &walker, &sink);
    });
    if (!done) {
        if (sink.out)
            fz_drop_path(ctx, sink.out);
        return false;
    }
    fz_drop_path(ctx, path);
    path = sink.out;
    return true;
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
