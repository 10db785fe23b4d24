/*
 * Builds, measures, tests and writes one vector path. The path arrives whole through SetPath or
 * grows through MoveTo and the other segment calls; those leave the box alone, so UpdateBounds
 * must follow them, while SetPath and AppendSmoothCurve run it themselves. The shape tests and
 * WriteContent work on a decoded copy: a list of command letters and a flat list of coordinates.
 * These stay in the object's own space, and its matrix comes in when a box or result is computed
 * or the content is written.
 */
#include "content/PdfPathObject.h"

#include <algorithm>

#include "fz/FzGeometryMath.h"
#include "content/PdfContentFormat.h"

namespace folvane {

namespace {

void PutReal(std::ostream& out, float value)
{
    PdfContentFormat::WriteReal(out, value);
}

PdfPoint Mid(const PdfPoint& a, const PdfPoint& b)
{
    return PdfPoint{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

} // namespace

PdfPathObject::PdfPathObject(PdfPageObjectHolder* holder) : PdfPageObject(holder) {}

PdfPathObject::~PdfPathObject()
{
    FzPath::Drop(GetContext(), m_path);
    m_path = nullptr;
}

PdfPathObject* PdfPathObject::Clone(const PdfPathObject& source, PdfPageObjectHolder* holder)
{
    // UpdateBounds is not run here: a caller that places the copy sets its matrix first, then
    // updates the box, which depends on it.
    auto* copy = new PdfPathObject(holder ? holder : source.GetHolder());
    copy->SetGraphicStates(source);
    copy->SetMarks(source.GetMarks());
    copy->m_path = FzPath::Clone(source.GetContext(), source.m_path);
    copy->m_stroke = source.m_stroke;
    copy->m_fill = source.m_fill;
    copy->m_fillRule = source.m_fillRule;
    return copy;
}

void PdfPathObject::ReplacePath(fz_path* path)
{
    // Without this test, setting the path already held would drop it and then keep the dead
    // pointer.
    if (path == m_path)
        return;
    FzPath::Drop(GetContext(), m_path);
    m_path = path;
}

void PdfPathObject::SetPath(fz_path* path)
{
    ReplacePath(path);
    UpdateBounds();
}

void PdfPathObject::SetRectangle(float x, float y, float width, float height)
{
    fz_context* ctx = GetContext();
    fz_path* path = FzPath::New(ctx);
    // The first side runs along y, so with a dashed stroke and a non-zero height WritesAsRe
    // refuses the outline and it is written segment by segment.
    FzPath::MoveTo(ctx, path, x, y);
    FzPath::LineTo(ctx, path, x, y + height);
    FzPath::LineTo(ctx, path, x + width, y + height);
    FzPath::LineTo(ctx, path, x + width, y);
    FzPath::ClosePath(ctx, path);
    SetPath(path);
}

void PdfPathObject::SetLine(const PdfPoint& p0, const PdfPoint& p1)
{
    fz_context* ctx = GetContext();
    fz_path* path = FzPath::New(ctx);
    FzPath::MoveTo(ctx, path, p0.x, p0.y);
    FzPath::LineTo(ctx, path, p1.x, p1.y);
    SetPath(path);
}

void PdfPathObject::MoveTo(float x, float y)
{
    if (!m_path)
        m_path = FzPath::New(GetContext());
    FzPath::MoveTo(GetContext(), m_path, x, y);
}

void PdfPathObject::LineTo(float x, float y)
{
    FzPath::LineTo(GetContext(), m_path, x, y);
}

void PdfPathObject::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    FzPath::CurveTo(GetContext(), m_path, x1, y1, x2, y2, x3, y3);
}

void PdfPathObject::CurveToV(float x2, float y2, float x3, float y3)
{
    FzPath::CurveToV(GetContext(), m_path, x2, y2, x3, y3);
}

void PdfPathObject::CurveToY(float x1, float y1, float x3, float y3)
{
    FzPath::CurveToY(GetContext(), m_path, x1, y1, x3, y3);
}

void PdfPathObject::ClosePath()
{
    FzPath::ClosePath(GetContext(), m_path);
}

void PdfPathObject::Translate(float dx, float dy)
{
    // The shift happens before the object's matrix: under one that doubles x, a dx of 3 moves the
    // drawing by 6.
    PdfMatrix m;
    m.e = dx;
    m.f = dy;
    FzPath::Transform(GetContext(), m_path, m);
}

void PdfPathObject::AppendSmoothCurve(std::vector<PdfPoint>& points)
{
    if (points.empty())
        return;
    // The padding goes into the caller's own list.
    while (points.size() < 3)
        points.push_back(points.back());
    const size_t n = points.size();
    for (size_t i = 0; i + 2 < n; ++i) {
        // Each curve runs between the midpoints of neighbouring segments, pulled towards the point
        // they share, so it starts where the last one ended. For (0,0), (4,0), (4,4) the midpoints
        // are (2,0) and (4,2): a line to (2,0), a curve with controls (2,0) and (4,0) to (4,2),
        // then the closing line to (4,4).
        const PdfPoint a = Mid(points[i], points[i + 1]);
        const PdfPoint b = Mid(points[i + 1], points[i + 2]);
        if (i == 0) {
            MoveTo(points[0].x, points[0].y);
            LineTo(a.x, a.y);
        }
        CurveTo(a.x, a.y, points[i + 1].x, points[i + 1].y, b.x, b.y);
    }
    LineTo(points.back().x, points.back().y);
    UpdateBounds();
}

void PdfPathObject::UpdateBounds()
{
    // The box depends on the stroke flag, line width, join, miter limit and matrix as they are
    // now. The setters for stroke and fill do not refresh it, so set the flag before SetPath or
    // call this again afterwards.
    if (!m_stroke) {
        SetBBox(FzPath::Bound(GetContext(), m_path, nullptr, GetMatrix()));
        return;
    }
    const PdfStrokeState& state = GetStrokeState();
    FzPath::StrokeParams stroke;
    stroke.lineJoin = state.GetLineJoin();
    stroke.lineWidth = state.GetLineWidth();
    stroke.miterLimit = state.GetMiterLimit();
    SetBBox(FzPath::Bound(GetContext(), m_path, &stroke, GetMatrix()));
}

bool PdfPathObject::HasCurve() const
{
    if (!m_path)
        return false;
    FzPath::Commands commands;
    FzPath::Decode(GetContext(), m_path, commands);
    return std::find(commands.commands.begin(), commands.commands.end(), 'C') != commands.commands.end();
}

bool PdfPathObject::GetAxisLine(PdfPoint* start, PdfPoint* end) const
{
    if (!m_stroke || !m_path)
        return false;
    FzPath::Commands c;
    FzPath::Decode(GetContext(), m_path, c);
    const size_t n = c.commands.size();
    if (n < 2 || c.commands[0] != 'M' || c.coords.size() < 4)
        return false;
    // A second M is refused, so the points form one connected run; Z may only come last and
    // carries no coordinates.
    for (size_t i = 1; i < n; ++i) {
        if (c.commands[i] != 'L' && !(c.commands[i] == 'Z' && i == n - 1))
            return false;
    }
    const PdfMatrix& m = GetMatrix();
    std::vector<PdfPoint> points;
    points.reserve(c.coords.size() / 2);
    for (size_t i = 0; i + 1 < c.coords.size(); i += 2)
        points.push_back(FzGeometryMath::TransformPoint(PdfPoint{c.coords[i], c.coords[i + 1]}, m));
    const bool vertical = points[0].x == points[1].x;
    if (!vertical && points[0].y != points[1].y)
        return false;
    for (size_t i = 1; i < points.size(); ++i) {
        if (vertical ? points[i].x != points[i - 1].x : points[i].y != points[i - 1].y)
            return false;
    }
    // These are the ends in drawing order, not the extremes: a run through x = 0, 10, 4 ends at 4.
    if (start)
        *start = points.front();
    if (end)
        *end = points.back();
    return true;
}

bool PdfPathObject::IsRectangleCommands(const FzPath::Commands& c, PdfRect* local)
{
    const std::vector<char>& k = c.commands;
    if (k.size() != 5 || k[0] != 'M' || k[1] != 'L' || k[2] != 'L' || k[3] != 'L')
        return false;
    const bool closed = k[4] == 'Z' && c.coords.size() == 8;
    const bool fivePoint = k[4] == 'L' && c.coords.size() == 10;
    if (!closed && !fivePoint)
        return false;
    const float* v = c.coords.data();
    auto sharesAxis = [v](int i, int j) { return v[2 * i] == v[2 * j] || v[2 * i + 1] == v[2 * j + 1]; };
    auto differsBoth = [v](int i, int j) { return v[2 * i] != v[2 * j] && v[2 * i + 1] != v[2 * j + 1]; };
    if (!sharesAxis(0, 1) || !sharesAxis(1, 2) || !sharesAxis(2, 3) || !sharesAxis(3, 0))
        return false;
    // Opposite corners must differ in both x and y, which forces the sides to alternate between
    // the axes. (0,0), (0,5), (0,9), (0,0) passes the side test above but fails here, as corners 0
    // and 2 share x.
    if (!differsBoth(0, 2) || !differsBoth(1, 3))
        return false;
    if (fivePoint && !sharesAxis(4, 0))
        return false;
    if (local) {
        PdfRect r{v[0], v[1], v[0], v[1]};
        for (int i = 1; i < 4; ++i) {
            r.x0 = std::min(r.x0, v[2 * i]);
            r.y0 = std::min(r.y0, v[2 * i + 1]);
            r.x1 = std::max(r.x1, v[2 * i]);
            r.y1 = std::max(r.y1, v[2 * i + 1]);
        }
        *local = r;
    }
    return true;
}

bool PdfPathObject::WritesAsRe(const FzPath::Commands& c, PdfRect* re) const
{
    // The bound stored here serves undashed outlines, where the start point and direction do not
    // show. It may be filled even when the answer is false, and re must not be null.
    if (!IsRectangleCommands(c, re))
        return false;
    const float* v = c.coords.data();
    // Five points are that rectangle only when the last one returns to the first; even then
    // a stroked open outline written as re would gain a closing side and corner joins.
    if (c.commands[4] != 'Z' && (m_stroke || v[8] != v[0] || v[9] != v[1]))
        return false;
    // With dashes, (10,10), (4,10), (4,30), (10,30) closed gives x 10, y 10, w -6, h 20, which
    // keeps both the start and the direction.
    const std::vector<float>* dash = m_stroke ? GetStrokeState().GetDashArray() : nullptr;
    if (!dash || dash->empty())
        return true;
    // A dash pattern runs from the start point in the path's direction, and re starts at
    // (x, y) along the x axis: only an outline that does the same keeps its dashes.
    if (v[3] != v[1])
        return false;
    *re = PdfRect{v[0], v[1], v[2], v[5]};
    return true;
}

bool PdfPathObject::IsRectangle(PdfRect* rect) const
{
    if (!m_path)
        return false;
    FzPath::Commands commands;
    FzPath::Decode(GetContext(), m_path, commands);
    PdfRect local;
    if (!IsRectangleCommands(commands, &local))
        return false;
    // The test ran before the matrix, so a rotated rectangle also passes, and the result is the
    // box around it.
    if (rect)
        *rect = FzGeometryMath::TransformRect(local, GetMatrix());
    return true;
}

void PdfPathObject::WriteContent(std::ostream& out) const
{
    if (!m_path)
        return;
    FzPath::Commands c;
    FzPath::Decode(GetContext(), m_path, c);
    // Leaving before anything is written keeps the begin and end marks paired.
    if (!c.commands.empty() && c.commands[0] != 'M')
        return;
    WriteBeginMarks(out);
    // PDF allows no state operators between building a path and painting it, so all state comes
    // first. The clip precedes the object's transform and is not affected by it;
    // WriteObjectTransform needs the matrix WriteExtGStates returns. The closing Q undoes it all.
    out << "q ";
    WriteClip(out);
    const PdfMatrix accumulated = WriteExtGStates(out);
    WriteColors(out);
    WriteStrokeState(out);
    WriteObjectTransform(out, accumulated);

    PdfRect r;
    if (WritesAsRe(c, &r)) {
        PutReal(out, r.x0);
        out << ' ';
        PutReal(out, r.y0);
        out << ' ';
        PutReal(out, r.x1 - r.x0);
        out << ' ';
        PutReal(out, r.y1 - r.y0);
        out << " re ";
    } else {
        // k walks the flat coordinates: M and L take two, C six, Z none.
        size_t k = 0;
        const std::vector<float>& v = c.coords;
        for (char command : c.commands) {
            switch (command) {
            case 'M':
            case 'L':
                PutReal(out, v[k]);
                out << ' ';
                PutReal(out, v[k + 1]);
                out << (command == 'M' ? " m " : " l ");
                k += 2;
                break;
            case 'C':
                for (int i = 0; i < 6; ++i) {
                    if (i > 0)
                        out << ' ';
                    PutReal(out, v[k + static_cast<size_t>(i)]);
                }
                out << " c ";
                k += 6;
                break;
            case 'Z':
                out << " h ";
                break;
            default:
                break;
            }
        }
    }

    if (m_fill) {
        if (m_fillRule == 0)
            out << (m_stroke ? " B" : " f");
        else if (m_fillRule == 1)
            out << (m_stroke ? " B*" : " f*");
    } else {
        // A path that is neither filled nor stroked still needs n to end it.
        out << (m_stroke ? " S" : " n");
    }
    out << " Q\n";
    WriteEndMarks(out);
}

} // namespace folvane
