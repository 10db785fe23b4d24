/*
 * Reads and edits one vector path of a PDF page, converting between the rotated page space that
 * callers use and the space the object is stored in. The path accessors go through GetPathObject,
 * so an element standing over another kind of object ignores the setters and answers the getters
 * with defaults. m_detached both records that the object is out of its holder and owns it: Detach
 * fills it, Attach hands the object back and clears it, and the destructor deletes what is left.
 * Data gathers the same values into one record and adds the decoded segments.
 */
#include "element/PdfPagePath.h"

#include <cmath>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfPathObject.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzPath.h"
#include "element/PdfPageContext.h"

namespace folvane {

namespace {

// Thin rules drawn as filled rectangles are at most this high or wide.
constexpr float kThinRectExtent = 2.0f;

} // namespace

PdfPagePath::PdfPagePath(PdfPageContext* page, int32_t id, PdfPageObject* object)
    : PdfPageElement(page, object), m_id(id)
{
}

// Storing the object in m_detached is what makes this element its owner. With `owned` false the
// element starts attached, as with the public constructor.
PdfPagePath::PdfPagePath(PdfPageContext* page, int32_t id, PdfPathObject* object, bool owned)
    : PdfPageElement(page, object), m_id(id), m_detached(owned ? object : nullptr)
{
}

PdfPagePath::~PdfPagePath()
{
    // Null while the holder has the object, so destroying an attached element leaves the page
    // content alone.
    delete m_detached;
}

PdfPagePath* PdfPagePath::CreateWithNewObject(PdfPageContext* page, PdfPageObjectHolder* holder)
{
    if (!page || !holder)
        return nullptr;
    auto* object = new PdfPathObject(holder);
    // With both paint flags off the new object draws nothing until a caller turns on stroke or
    // fill.
    object->SetStroke(false);
    object->SetFill(false);
    return new PdfPagePath(page, page->TakePathId(), object, true);
}

PdfPagePath* PdfPagePath::CreateCopy(const PdfPagePath& source)
{
    PdfPageContext* page = source.GetPage();
    const PdfPathObject* original = source.GetPathObject();
    if (!page || !original)
        return nullptr;
    PdfPathObject* copy = PdfPathObject::Clone(*original, nullptr);
    // The copy stands where the original stands.
    copy->SetMatrix(original->GetMatrix());
    // Comes after SetMatrix so that the bounds reflect the copy's final position.
    copy->UpdateBounds();
    return new PdfPagePath(page, page->TakePathId(), copy, true);
}

PdfPathObject* PdfPagePath::GetPathObject() const
{
    PdfPageObject* object = GetPageObject();
    return object ? object->AsPath() : nullptr;
}

void PdfPagePath::Attach()
{
    if (!m_detached || !m_detached->GetHolder())
        return;
    // m_anchor is set only through SetAnchor. Detach does not record the old neighbour, so the
    // owner must name it if the object is to return to its former place in the drawing order.
    m_detached->GetHolder()->InsertObjectBefore(m_anchor, m_detached);
    // The holder owns the object from here on; keeping the pointer would make the destructor
    // delete it as well.
    m_detached = nullptr;
}

void PdfPagePath::Detach()
{
    PdfPageObject* object = GetPageObject();
    // An object that is already out must not be removed again, so a second call ends here.
    if (m_detached || !object || !object->GetHolder())
        return;
    m_detached = object->GetHolder()->RemoveObject(object);
}

void PdfPagePath::SetInEdit()
{
    // The flag lives on the page object, not on this element, and works for any kind of object.
    if (PdfPageObject* object = GetPageObject())
        object->SetInEdit(true);
}

void PdfPagePath::ClearInEdit()
{
    if (PdfPageObject* object = GetPageObject())
        object->SetInEdit(false);
}

bool PdfPagePath::IsInEdit() const
{
    const PdfPageObject* object = GetPageObject();
    return object && object->IsInEdit();
}

void PdfPagePath::SetLine(const PdfPoint& start, const PdfPoint& end)
{
    if (PdfPathObject* path = GetPathObject())
        path->SetLine(PagePointToObject(start), PagePointToObject(end));
}

void PdfPagePath::SetRect(float x, float y, float width, float height)
{
    PdfPathObject* path = GetPathObject();
    if (!path)
        return;
    // The size is turned into a far corner before converting, because a quarter turn of the page
    // swaps the axes: a rule 30 wide and 5 high on the page is 5 wide and 30 high in the object.
    const PdfRect r = PageRectToObject(PdfRect{x, y, x + width, y + height});
    path->SetRectangle(r.x0, r.y0, std::fabs(r.x1 - r.x0), std::fabs(r.y1 - r.y0));
}

bool PdfPagePath::GetRect(PdfRect* rect) const
{
    const PdfPathObject* path = GetPathObject();
    PdfRect r;
    // On failure `rect` is left untouched; a null `rect` makes this a plain test.
    if (!path || !path->IsRectangle(&r))
        return false;
    if (rect)
        *rect = ObjectRectToPage(r);
    return true;
}

bool PdfPagePath::GetSegment(bool horizontal, PdfPoint* start, PdfPoint* end) const
{
    const PdfPathObject* path = GetPathObject();
    PdfPoint first;
    PdfPoint last;
    if (!path || !path->GetAxisLine(&first, &last))
        return false;
    const PdfPoint s = ObjectPointToPage(first);
    const PdfPoint e = ObjectPointToPage(last);
    // The direction is judged after conversion, since a line that is horizontal in the object is
    // vertical on a page turned by 90 degrees. The comparison is exact: ends at y 100 and 100.5 do
    // not count as horizontal.
    if (horizontal ? s.y != e.y : s.x != e.x)
        return false;
    if (start)
        *start = s;
    if (end)
        *end = e;
    return true;
}

bool PdfPagePath::GetHorizontalSegment(PdfPoint* start, PdfPoint* end) const
{
    return GetSegment(true, start, end);
}

bool PdfPagePath::GetVerticalSegment(PdfPoint* start, PdfPoint* end) const
{
    return GetSegment(false, start, end);
}

bool PdfPagePath::IsThinRect(bool horizontal) const
{
    const PdfPathObject* path = GetPathObject();
    PdfRect r;
    if (!path || !path->IsFill() || !path->IsRectangle(&r))
        return false;
    r = ObjectRectToPage(r);
    // The limit is inclusive and only one side is measured. A 100 by 1.5 rectangle is thin
    // horizontally but not vertically; a 2 by 2 square is both.
    return horizontal ? std::fabs(r.y1 - r.y0) <= kThinRectExtent : std::fabs(r.x1 - r.x0) <= kThinRectExtent;
}

bool PdfPagePath::IsThinHorizontalRect() const
{
    return IsThinRect(true);
}

bool PdfPagePath::IsThinVerticalRect() const
{
    return IsThinRect(false);
}

bool PdfPagePath::IsStroked() const
{
    const PdfPathObject* path = GetPathObject();
    return path && path->IsStroke();
}

void PdfPagePath::SetStroked(bool stroked)
{
    if (PdfPathObject* path = GetPathObject())
        path->SetStroke(stroked);
}

bool PdfPagePath::IsFilled() const
{
    const PdfPathObject* path = GetPathObject();
    return path && path->IsFill();
}

void PdfPagePath::SetFilled(bool filled)
{
    if (PdfPathObject* path = GetPathObject())
        path->SetFill(filled);
}

int32_t PdfPagePath::GetFillRule() const
{
    const PdfPathObject* path = GetPathObject();
    return path ? path->GetFillRule() : 0;
}

void PdfPagePath::SetFillRule(int32_t rule)
{
    if (PdfPathObject* path = GetPathObject())
        path->SetFillRule(rule);
}

void PdfPagePath::GetColorRGB(bool stroke, float* r, float* g, float* b) const
{
    // Black is the answer when there is no path object.
    float c[3] = {0.0f, 0.0f, 0.0f};
    if (const PdfPathObject* path = GetPathObject()) {
        const PdfColorState& state = path->GetColorState();
        if (stroke)
            state.GetStrokeColorRGB(path->GetHolder(), &c[0], &c[1], &c[2]);
        else
            state.GetFillColorRGB(path->GetHolder(), &c[0], &c[1], &c[2]);
    }
    if (r)
        *r = c[0];
    if (g)
        *g = c[1];
    if (b)
        *b = c[2];
}

void PdfPagePath::GetFillColorRGB(float* r, float* g, float* b) const
{
    GetColorRGB(false, r, g, b);
}

void PdfPagePath::GetStrokeColorRGB(float* r, float* g, float* b) const
{
    GetColorRGB(true, r, g, b);
}

void PdfPagePath::SetFillColorRGB(float r, float g, float b)
{
    const float c[3] = {r, g, b};
    // The last argument picks the colour to change: false for fill here, true for stroke in
    // SetColorRGB.
    if (PdfPathObject* path = GetPathObject())
        path->GetColorState().SetColor("DeviceRGB", c, 3, false);
}

void PdfPagePath::SetColorRGB(float r, float g, float b)
{
    const float c[3] = {r, g, b};
    if (PdfPathObject* path = GetPathObject())
        path->GetColorState().SetColor("DeviceRGB", c, 3, true);
}

int32_t PdfPagePath::GetLineCap() const
{
    const PdfPathObject* path = GetPathObject();
    return path ? path->GetStrokeState().GetLineCap() : 0;
}

void PdfPagePath::SetLineCap(int32_t cap)
{
    if (PdfPathObject* path = GetPathObject())
        path->GetStrokeState().SetLineCap(cap);
}

int32_t PdfPagePath::GetLineJoin() const
{
    const PdfPathObject* path = GetPathObject();
    return path ? path->GetStrokeState().GetLineJoin() : 0;
}

void PdfPagePath::SetLineJoin(int32_t join)
{
    if (PdfPathObject* path = GetPathObject())
        path->GetStrokeState().SetLineJoin(join);
}

float PdfPagePath::GetMiterLimit() const
{
    const PdfPathObject* path = GetPathObject();
    // The fallbacks here and in the neighbouring getters equal the defaults of Data, so both give
    // the same answer when there is no path object.
    return path ? path->GetStrokeState().GetMiterLimit() : 10.0f;
}

void PdfPagePath::SetMiterLimit(float limit)
{
    if (PdfPathObject* path = GetPathObject())
        path->GetStrokeState().SetMiterLimit(limit);
}

float PdfPagePath::GetLineWidth() const
{
    const PdfPathObject* path = GetPathObject();
    return path ? path->GetStrokeState().GetLineWidth() : 1.0f;
}

void PdfPagePath::SetLineWidth(float width)
{
    if (PdfPathObject* path = GetPathObject())
        path->GetStrokeState().SetLineWidth(width);
}

std::vector<float> PdfPagePath::GetDashArray() const
{
    const PdfPathObject* path = GetPathObject();
    const std::vector<float>* dash = path ? path->GetStrokeState().GetDashArray() : nullptr;
    // A missing dash array and an empty one look the same to the caller, who gets a copy.
    return dash ? *dash : std::vector<float>();
}

float PdfPagePath::GetDashPhase() const
{
    const PdfPathObject* path = GetPathObject();
    return path ? path->GetStrokeState().GetDashPhase() : 0.0f;
}

void PdfPagePath::SetDash(const std::vector<float>& dashArray, float phase)
{
    if (PdfPathObject* path = GetPathObject())
        path->GetStrokeState().SetDash(std::vector<float>(dashArray), phase);
}

PdfPagePath::Data::Data(const PdfPagePath& element)
{
    id = element.GetId();
    rect = element.GetBBox();
    const PdfPathObject* path = element.GetPathObject();
    // Over another kind of object the record keeps only the id and the box; the other fields stay
    // at their defaults.
    if (!path)
        return;
    stroked = path->IsStroke();
    filled = path->IsFill();
    fillRule = path->GetFillRule();
    element.GetFillColorRGB(&fillColor[0], &fillColor[1], &fillColor[2]);
    element.GetStrokeColorRGB(&strokeColor[0], &strokeColor[1], &strokeColor[2]);
    const PdfStrokeState& stroke = path->GetStrokeState();
    lineCap = stroke.GetLineCap();
    lineJoin = stroke.GetLineJoin();
    miterLimit = stroke.GetMiterLimit();
    lineWidth = stroke.GetLineWidth();
    if (const std::vector<float>* dash = stroke.GetDashArray())
        dashArray = *dash;
    dashPhase = stroke.GetDashPhase();

    FzPath::Commands commands;
    FzPath::Decode(path->GetContext(), path->GetPath(), commands);
    segments.reserve(commands.commands.size());
    // Index of the next unread number in the flat coordinate list. Commands carry no offsets, so
    // it has to move in step with them: for M, L, C, Z it goes 0, 2, 4, 10, 10.
    size_t at = 0;
    // The object's matrix first, as the rect has it: the points are where the path is drawn.
    const PdfMatrix matrix = path->GetMatrix();
    // Takes two numbers without checking the range; the loop below tests a command's whole need
    // before calling it.
    auto next = [&]() {
        const PdfPoint p{commands.coords[at], commands.coords[at + 1]};
        at += 2;
        return element.ObjectPointToPage(FzGeometryMath::TransformPoint(p, matrix));
    };
    for (char c : commands.commands) {
        Segment segment;
        size_t count = 0;
        switch (c) {
        case 'M':
            segment.kind = 0;
            count = 1;
            break;
        case 'L':
            segment.kind = 1;
            count = 1;
            break;
        case 'C':
            segment.kind = 2;
            count = 3;
            break;
        case 'Z':
            segment.kind = 3;
            break;
        default:
            // A skipped command does not move `at`, so a command kind that carries coordinates
            // needs a case of its own.
            continue;
        }
        // Ends the whole loop, not just this command. With M, L, C, Z and 8 numbers, C would need
        // 4 + 6 = 10, so only the move and the line are kept.
        if (at + 2 * count > commands.coords.size())
            break;
        for (size_t i = 0; i < count; ++i)
            segment.points.push_back(next());
        segments.push_back(std::move(segment));
    }
}

} // namespace folvane
