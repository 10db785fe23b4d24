/*
 * Wraps MuPDF paths: builds them, walks them, transforms them and measures their bounds. Walk
 * feeds a path to a Visitor through C callbacks, and Decode uses it to flatten the path into
 * command letters with a parallel list of coordinates, which both bound methods read. Bound leaves
 * the measuring to the library, while StrokedBound gathers outline points itself so that line caps
 * count too. Library calls that can throw run under a guard or an fz_try, so failure reaches the
 * caller as false, null or a default rectangle.
 */
#include "fz/FzPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"

namespace folvane {

namespace {

// The Walk callbacks recover the visitor from the void pointer. Walk must pass exactly a Visitor
// pointer, since a pointer to a derived class could have another address.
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
    // M and L store two floats, C stores six and Z none, so a reader has to advance through the
    // coordinates by command letter, as StrokedBound does.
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
    // Refers to the caller's lists, which must outlive the decoder.
    FzPath::Commands& m_out;
};

// Writes the walked path, transformed, into a new path.
struct TransformSink {
    fz_context* ctx;
    // Null until Transform has created the new path inside its guard; Transform drops it on
    // failure and hands it to the caller on success.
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

// An affine matrix maps a Bezier curve to the curve of its mapped control points, so transforming
// these three points is exact.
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

// Earlier contents of the lists are discarded. A walk that fails halfway leaves both empty rather
// than a partial path, so a caller cannot tell failure from an empty path.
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

// The caller owns one reference and gives it back with Drop. Transform may replace the pointer, so
// keep no second copy of it across that call.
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

// The current point doubles as the first control point, as with the v operator of PDF content.
bool FzPath::CurveToV(fz_context* ctx, fz_path* path, float x2, float y2, float x3, float y3)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_curvetov(ctx, path, x2, y2, x3, y3); });
}

// The end point doubles as the second control point, as with the y operator of PDF content.
bool FzPath::CurveToY(fz_context* ctx, fz_path* path, float x1, float y1, float x3, float y3)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_curvetoy(ctx, path, x1, y1, x3, y3); });
}

bool FzPath::ClosePath(fz_context* ctx, fz_path* path)
{
    return ctx && path && FzGuardedDo(ctx, [&] { fz_closepath(ctx, path); });
}

// With stroke null this bounds the filled shape, otherwise the stroke with butt caps, as
// StrokeParams is not asked for a cap here. StrokedBound takes the cap as an argument.
PdfRect FzPath::Bound(fz_context* ctx, const fz_path* path, const StrokeParams* stroke, const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return PdfRect();
    Commands commands;
    Decode(ctx, path, commands);
    // A lone move has no extent to report, and a failed Decode leaves zero commands, so both end
    // here.
    if (commands.commands.size() < 2)
        return PdfRect();
    fz_matrix m = ToFz(matrix);
    fz_rect r = fz_empty_rect;
    // Stays null for a fill, which fz_bound_path takes to mean no stroke; the drop below accepts
    // null as well.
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

namespace {

struct Vec {
    float x, y;
};

Vec Sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y}; }
Vec Add(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y}; }
Vec Scale(Vec a, float k) { return Vec{a.x * k, a.y * k}; }

// Gives the direction of v at length 1. The negated comparison also catches NaN, and on false the
// output is left untouched, so callers must not read it.
bool Unit(Vec v, Vec& out)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(len > 1e-9f) || !std::isfinite(len))
        return false;
    out = Vec{v.x / len, v.y / len};
    return true;
}

// The points whose bound is the stroke's: gathered in user space, transformed at the end.
class StrokeOutline {
public:
    StrokeOutline(float half, int join, float miterLimit, int cap)
        : m_half(half), m_join(join), m_miterLimit(miterLimit), m_cap(cap)
    {
    }

    void Point(Vec p) { m_points.push_back(p); }
    // Adds the corners of the square around a circle of radius r. The circle lies within their
    // hull, also after the matrix is applied, though under a rotation the bound can be larger than
    // the circle needs.
    void Square(Vec p, float r)
    {
        for (const Vec c : {Vec{-r, -r}, Vec{r, -r}, Vec{-r, r}, Vec{r, r}})
            Point(Add(p, c));
    }
    // Adds both ends and the four corners of the stroked segment. From (0,0) to (10,0) with half
    // width 1 the normal is (0,1), giving (0,1), (0,-1), (10,1) and (10,-1). A segment without
    // length adds just its ends.
    void Segment(Vec a, Vec b)
    {
        Vec d;
        Point(a);
        Point(b);
        if (!Unit(Sub(b, a), d))
            return;
        const Vec n{-d.y * m_half, d.x * m_half};
        Point(Add(a, n));
        Point(Sub(a, n));
        Point(Add(b, n));
        Point(Sub(b, n));
    }
    // The join at v between a segment arriving along `in` and one leaving along `out` (unit).
    void Join(Vec v, Vec in, Vec out)
    {
        if (m_join == 1) {
            Square(v, m_half);
            return;
        }
        if (m_join != 0)
            return; // bevel: the sides of the segments bound it
        // For a right turn of the axes, in (1,0) and out (0,1), the cosine is 0, sinHalf is 0.707
        // and the miter ratio 1.414. With half width 1 the tip lands at v + (1,-1), outside the
        // corner.
        const float cosTurn = in.x * out.x + in.y * out.y;
        // sin of half the angle between the segments: 1 when straight on, 0 when turning back.
        const float sinHalf = std::sqrt(std::max(0.0f, (1.0f + cosTurn) * 0.5f));
        if (!(sinHalf > 1e-6f) || 1.0f / sinHalf > m_miterLimit)
            return; // beyond the limit the join is bevelled
        // The tip lies on the outer side of the turn.
        Vec bisector;
        // When the path runs straight on, the difference vanishes and there is no tip to add; the
        // sides of the segments already bound the join.
        if (!Unit(Sub(in, out), bisector))
            return;
        Point(Add(v, Scale(bisector, m_half / sinHalf)));
    }
    // The direction must point away from the line, so the start of a subpath passes its first
    // direction negated. A square cap at (10,0) along (1,0) with half width 1 adds (11,1) and
    // (11,-1); a butt cap adds nothing, as Segment has placed those corners.
    void Cap(Vec end, Vec along)
    {
        if (m_cap == 1) {
            Square(end, m_half);
        } else if (m_cap == 2) {
            const Vec n{-along.y * m_half, along.x * m_half};
            const Vec past = Add(end, Scale(along, m_half));
            Point(Add(past, n));
            Point(Sub(past, n));
        }
    }
    const std::vector<Vec>& Points() const { return m_points; }
    float Half() const { return m_half; }
    float MiterLimit() const { return m_miterLimit; }

private:
    float m_half;
    int m_join;
    float m_miterLimit;
    int m_cap;
    std::vector<Vec> m_points;
};

} // namespace

PdfRect FzPath::StrokedBound(fz_context* ctx, const fz_path* path, const StrokeParams& stroke, int lineCap,
                             const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return PdfRect();
    Commands c;
    Decode(ctx, path, c);
    if (c.commands.size() < 2)
        return PdfRect();
    // Content may supply unusable numbers: a negative width counts by its size, a non-finite one
    // as 0. The miter limit is at least 1, because the miter ratio cannot be smaller, and falls
    // back to 10 when not finite; join and cap are clamped to 0 to 2.
    const float width = std::isfinite(stroke.lineWidth) ? std::fabs(stroke.lineWidth) : 0.0f;
    StrokeOutline outline(width * 0.5f, std::max(0, std::min(stroke.lineJoin, 2)),
                          std::isfinite(stroke.miterLimit) ? std::max(1.0f, stroke.miterLimit) : 10.0f,
                          std::max(0, std::min(lineCap, 2)));
    // One subpath at a time: its first and last directions for the caps or the closing join.
    size_t at = 0;
    Vec current{0, 0}, start{0, 0};
    Vec firstDir{0, 0}, lastDir{0, 0};
    bool hasFirst = false, hasLast = false, lastCurve = false, firstCurve = false;
    // A closed subpath gets a join at its start between the last and first directions, an open one
    // gets caps at both ends. The flags are then cleared so that no direction leaks into the next
    // subpath.
    auto endSubpath = [&](bool closed) {
        if (closed && hasFirst && hasLast) {
            // Same rule as in turn: beside a curve the square from the miter limit replaces the
            // exact join. With half width 1 and limit 10 it reaches 10 units each way.
            if (lastCurve || firstCurve)
                outline.Square(start, outline.Half() * outline.MiterLimit());
            else
                outline.Join(start, lastDir, firstDir);
        } else if (!closed && hasFirst && hasLast) {
            outline.Cap(start, Scale(firstDir, -1));
            outline.Cap(current, lastDir);
        } else if (!hasFirst) {
            // A lone point: only round and square caps paint it.
            if (outline.Half() > 0) {
                outline.Cap(current, Vec{1, 0});
                outline.Cap(current, Vec{-1, 0});
            }
        }
        hasFirst = hasLast = lastCurve = firstCurve = false;
    };
    // Handles the corner at the current point before a new piece is added. It reads current and
    // lastDir, so it has to run before the caller updates either. The first piece has no corner
    // yet; its direction is kept for the start cap or the closing join.
    auto turn = [&](Vec dir, bool curve) {
        if (!hasFirst) {
            firstDir = dir;
            firstCurve = curve;
            hasFirst = true;
        } else if (curve || lastCurve) {
            // A join next to a curve: bound as the library does, by the miter limit.
            outline.Square(current, outline.Half() * outline.MiterLimit());
        } else {
            outline.Join(current, lastDir, dir);
        }
    };
    for (const char op : c.commands) {
        if (op == 'M' || op == 'L') {
            if (at + 2 > c.coords.size())
                break;
            const Vec p{c.coords[at], c.coords[at + 1]};
            at += 2;
            if (op == 'M') {
                endSubpath(false);
                current = start = p;
                outline.Point(p);
                continue;
            }
            Vec dir;
            // A line without length has no direction, so it is passed over and the earlier
            // direction stays to form the join with the next real piece.
            if (Unit(Sub(p, current), dir)) {
                turn(dir, false);
                outline.Segment(current, p);
                lastDir = dir;
                hasLast = true;
                lastCurve = false;
            }
            current = p;
        } else if (op == 'C') {
            if (at + 6 > c.coords.size())
                break;
            const Vec p1{c.coords[at], c.coords[at + 1]};
            const Vec p2{c.coords[at + 2], c.coords[at + 3]};
            const Vec p3{c.coords[at + 4], c.coords[at + 5]};
            at += 6;
            Vec dir;
            if (Unit(Sub(p3, current), dir)) {
                turn(dir, true);
                lastDir = dir;
                hasLast = true;
                lastCurve = true;
            }
            // A curve lies within the hull of its four control points, so squares of the half
            // width around them bound the body of its stroke without finding the extrema.
            for (const Vec p : {current, p1, p2, p3})
                outline.Square(p, outline.Half());
            current = p3;
        } else if (op == 'Z') {
            // The closing line is a real segment unless the path is already back at its start. For
            // (0,0), (10,0), (10,10) and a close, turn makes the join at (10,10) and endSubpath
            // the one at (0,0).
            Vec dir;
            if (Unit(Sub(start, current), dir)) {
                turn(dir, false);
                outline.Segment(current, start);
                lastDir = dir;
                hasLast = true;
                lastCurve = false;
            }
            // Drawing that goes on after a close without a new move starts from this point.
            current = start;
            endSubpath(true);
        }
    }
    endSubpath(false);
    bool any = false;
    PdfRect box;
    for (const Vec& p : outline.Points()) {
        // The matrix comes last because the line width is in user space: a scale of 2 in x alone
        // makes a vertical line's stroke twice as wide but leaves a horizontal line's thickness as
        // it was.
        const fz_point q = fz_transform_point_xy(p.x, p.y, ToFz(matrix));
        // One non-finite point voids the whole result, since a box from the remaining points would
        // be too small.
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return PdfRect();
        if (!any) {
            box = PdfRect{q.x, q.y, q.x, q.y};
            any = true;
        } else {
            box.x0 = std::min(box.x0, q.x);
            box.y0 = std::min(box.y0, q.y);
            box.x1 = std::max(box.x1, q.x);
            box.y1 = std::max(box.y1, q.y);
        }
    }
    return any ? box : PdfRect();
}

// The copy is separate from the original, so transforming or extending one does not change the
// other. The caller drops it with Drop.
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

// On success the path may be the same object rewritten or a new one, hence the reference to the
// pointer. When building the new path fails, the caller's path is left as it was.
bool FzPath::Transform(fz_context* ctx, fz_path*& path, const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return false;
    // A quarter turn such as a = 0, b = 1, c = -1, d = 0 passes the second test below; a turn by
    // 45 degrees has four non-zero entries and takes the rebuild.
    const fz_matrix m = ToFz(matrix);
    // Scales, translations and quarter turns keep every command: the library rewrites the path
    // in place.
    if ((m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0))
        return FzGuardedDo(ctx, [&] { fz_transform_path(ctx, path, m); });
    // Any other matrix turns rectangles and axis lines into plain segments, which need room the
    // library's in-place rewrite fails to make (it writes past its arrays): build a new path.
    TransformSink sink{ctx, nullptr, m};
    // With no rectto callback a rectangle arrives as a move, three lines and a close, so each
    // corner is transformed by itself and may leave the axes.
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
        // The guard can fail before or after the new path exists, so a half-built one is dropped
        // here.
        if (sink.out)
            fz_drop_path(ctx, sink.out);
        return false;
    }
    // The old path is released after the walk has finished reading it; the caller's reference then
    // passes to the new path.
    fz_drop_path(ctx, path);
    path = sink.out;
    return true;
}

// Calls the visitor synchronously, in path order. On false it may already have received part of
// the path, so a visitor that collects must discard what it has, as Decode does.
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
