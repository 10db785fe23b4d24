/*
 * Holds what page objects have in common and writes it as content stream operators: marks, clip,
 * ExtGStates, object matrix, colours, stroke and text state. A derived WriteContent strings these
 * pieces together, with the marks outside its q/Q pair and the clip before any matrix change. The
 * matrix returned by WriteExtGStates has to be handed to WriteObjectTransform, because the cm
 * operators written for the states are still in force there. The pieces pad themselves with spaces
 * so that they can follow one another directly.
 */
#include "content/PdfPageObject.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "fz/FzGeometryMath.h"
#include "fz/FzPath.h"
#include "types/PdfStringMap.h"
#include "content/PdfContentFormat.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextObject.h"

namespace folvane {

namespace {

bool SameMatrix(const PdfMatrix& x, const PdfMatrix& y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

// a × b⁻¹, so that the result followed by b gives a. Computed in double precision: the
// library's single-precision inverse takes a matrix whose determinant is below FLT_EPSILON
// (a scale of 0.0002 already) for its own inverse. A singular b leaves a as it is.
PdfMatrix RelativeTo(const PdfMatrix& a, const PdfMatrix& b)
{
    const double det = static_cast<double>(b.a) * b.d - static_cast<double>(b.b) * b.c;
    if (det == 0.0 || !std::isfinite(det))
        return a;
    // ia to id invert the linear part of b, and ie and jf its translation. With a scaling by 2 and
    // moving by (10, 20), and b scaling by 4 and moving by (2, 4), the result scales by 0.5 and
    // moves by (2, 4): x becomes 0.5x + 2, and b turns that into 2x + 10.
    const double ia = b.d / det;
    const double ib = -b.b / det;
    const double ic = -b.c / det;
    const double id = b.a / det;
    const double ie = -(b.e * ia + b.f * ic);
    const double jf = -(b.e * ib + b.f * id);
    auto f = [](double v) {
        // A tiny determinant can push a quotient past the range of float, where the cast would be
        // undefined, so the value is capped first.
        return v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : static_cast<float>(v);
    };
    return PdfMatrix{f(a.a * ia + a.b * ic), f(a.a * ib + a.b * id), f(a.c * ia + a.d * ic),
                     f(a.c * ib + a.d * id), f(a.e * ia + a.f * ic + ie), f(a.e * ib + a.f * id + jf)};
}

void Put(std::ostream& out, const char* text)
{
    out << text;
}

void PutReal(std::ostream& out, double value)
{
    PdfContentFormat::WriteReal(out, value);
}

void PutName(std::ostream& out, const std::string& name)
{
    PdfContentFormat::WriteName(out, name);
}

bool IsDeviceGray(const char* s) { return std::strcmp(s, "DeviceGray") == 0; }
bool IsDeviceRgb(const char* s) { return std::strcmp(s, "DeviceRGB") == 0; }
bool IsDeviceCmyk(const char* s) { return std::strcmp(s, "DeviceCMYK") == 0; }

// Writes the construction commands of a clip path as stored.
class ClipPathWriter : public FzPath::Visitor {
public:
    explicit ClipPathWriter(std::ostream& out) : m_out(out) {}

    void MoveTo(float x, float y) override
    {
        PutReal(m_out, x);
        Put(m_out, " ");
        PutReal(m_out, y);
        Put(m_out, " m ");
    }
    void LineTo(float x, float y) override
    {
        PutReal(m_out, x);
        Put(m_out, " ");
        PutReal(m_out, y);
        Put(m_out, " l ");
    }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        const float v[6] = {x1, y1, x2, y2, x3, y3};
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                Put(m_out, " ");
            PutReal(m_out, v[i]);
        }
        Put(m_out, " c ");
    }
    void ClosePath() override { Put(m_out, " h "); }

private:
    std::ostream& m_out;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

PdfPageObject::PdfPageObject(PdfPageObjectHolder* holder)
    : PdfGraphicStates(holder ? holder->GetLibraryContext() : nullptr), m_holder(holder),
      m_id(holder ? holder->TakeObjectId() : 0)
{
}

// The copy shares the graphic state records but takes its own id from the holder. m_attributes is
// not taken over: the map is owned, and two destructors would delete it.
PdfPageObject::PdfPageObject(const PdfPageObject& source)
    : PdfGraphicStates(source), m_marks(source.m_marks), m_holder(source.m_holder),
      m_id(source.m_holder ? source.m_holder->TakeObjectId() : 0), m_inEdit(source.m_inEdit),
      m_bbox(source.m_bbox), m_matrix(source.m_matrix)
{
}

PdfPageObject::~PdfPageObject()
{
    delete m_attributes;
    m_attributes = nullptr;
}

PdfStringMap* PdfPageObject::GetAttributes()
{
    // Created on first request and deleted with the object, so the returned pointer must not
    // outlive it.
    if (!m_attributes)
        m_attributes = new PdfStringMap();
    return m_attributes;
}

bool PdfPageObject::IsClippedOut() const
{
    // Intersects the bounds of the clip paths with the object's box and tests whether any area is
    // left. Bounds can be larger than the shapes inside them, so false does not prove that
    // something shows. Text clips are ignored even when paths stand beside them.
    const PdfClipPath::Data* clip = GetClipPath().GetData();
    // A clip made of text alone bounds nothing here.
    if (!clip || clip->paths.empty())
        return false;
    PdfRect c;
    bool first = true;
    for (const PdfClipPath::Entry& entry : clip->paths) {
        const PdfRect b = FzPath::Bound(GetContext(), entry.path, nullptr, PdfMatrix());
        if (first)
            c = b;
        else
            c.Intersect(b);
        first = false;
    }
    PdfRect r = m_bbox;
    r.Intersect(c);
    return r.x0 == r.x1 || r.y0 == r.y1;
}

PdfMatrix PdfPageObject::GetPageMatrix() const
{
    // Goes from the object's space outwards: its own matrix, then for each enclosing form that
    // form's Matrix and the matrix of the object painting it. With an object moved by (1, 0), a
    // form Matrix scaling by 2 and an owner moved by (10, 0), the origin goes to (1, 0), (2, 0)
    // and then (12, 0).
    PdfMatrix m = m_matrix;
    const PdfPageObjectHolder* holder = m_holder;
    // Each step climbs one form; the depth bound only guards against a corrupt owner chain.
    for (int depth = 0; holder && !holder->IsPage() && depth < 1000; ++depth) {
        const PdfForm* form = holder->AsForm();
        // A form that no object paints ends the climb; the result then stays in that form's
        // content space, without its Matrix.
        if (!form || !form->GetOwner())
            break;
        const PdfFormObject* owner = form->GetOwner();
        m = FzGeometryMath::Concat(m, FzGeometryMath::Concat(form->GetMatrix(), owner->GetMatrix()));
        holder = owner->GetHolder();
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Marks

void PdfPageObject::WriteBeginMarks(std::ostream& out) const
{
    const std::vector<PdfContentMark>* marks = m_marks.GetMarks();
    if (!marks)
        return;
    // The first m_marksOutside marks are left out here, and WriteEndMarks starts at the same index
    // so that openings and EMC balance. With three marks and m_marksOutside at 1, two are opened
    // and two closed.
    for (size_t i = m_marksOutside; i < marks->size(); ++i)
        WriteBeginMark(out, (*marks)[i]);
}

void PdfPageObject::WriteBeginMark(std::ostream& out, const PdfContentMark& mark) const
{
    Put(out, " /");
    PutName(out, mark.tag);
    Put(out, " ");
    // A property name wins over inline properties. BDC needs one of the two as its operand; a mark
    // with neither takes BMC.
    if (!mark.propertyName.empty()) {
        Put(out, " /");
        PutName(out, mark.propertyName);
        Put(out, " BDC ");
    } else if (!mark.properties.IsEmpty()) {
        mark.properties.Print(out);
        Put(out, " BDC ");
    } else {
        Put(out, " BMC ");
    }
}

void PdfPageObject::WriteEndMarks(std::ostream& out) const
{
    if (!m_marks.HasMarks() || m_marks.GetMarks()->size() <= m_marksOutside)
        return;
    const size_t count = m_marks.GetMarks()->size();
    for (size_t i = m_marksOutside; i < count; ++i)
        Put(out, " EMC ");
    Put(out, "\n");
}

// ---------------------------------------------------------------------------------------------
// Clip

void PdfPageObject::WriteClipPathOps(std::ostream& out, const fz_path* path, bool evenOdd) const
{
    // The path goes out in its stored coordinates, which is why the clip has to be written before
    // the first cm of the object.
    ClipPathWriter writer(out);
    FzPath::Walk(GetContext(), path, writer);
    // W only marks the path as a clip; n then ends the path without painting it, and the clip
    // takes effect.
    Put(out, evenOdd ? " W* " : " W ");
    Put(out, " n ");
}

void PdfPageObject::WriteClip(std::ostream& out) const
{
    const PdfClipPath::Data* clip = GetClipPath().GetData();
    if (!clip)
        return;
    // Each W narrows the clip already in force, so writing the paths one after another yields
    // their intersection.
    for (const PdfClipPath::Entry& entry : clip->paths)
        WriteClipPathOps(out, entry.path, entry.fillRule == 1);
    // Text clips share one BT/ET pair because the glyphs collected up to ET clip as a union; a
    // pair for each text would intersect them instead.
    Put(out, " BT ");
    for (const PdfTextObject* text : clip->textClips) {
        if (text)
            WriteClipText(out, *text);
    }
    Put(out, " ET ");
}

void PdfPageObject::WriteClipText(std::ostream& out, const PdfTextObject& text) const
{
    const PdfTextState& state = text.GetTextState();
    // Mode 7 adds the glyphs to the clip without painting them.
    Put(out, " 7 Tr ");
    Put(out, " /");
    if (m_holder)
        PutName(out, m_holder->FindFontResourceName(state));
    Put(out, " ");
    PutReal(out, state.GetFontSize());
    Put(out, " Tf ");
    const float scale = state.GetHorizontalScale();
    if (scale != 1.0f) {
        Put(out, " ");
        PutReal(out, scale * 100.0f);
        Put(out, " Tz ");
    }
    // The text object's matrix is folded into Tm, since cm is not allowed between BT and ET.
    WriteMatrixNumbers(out, FzGeometryMath::Concat(state.GetTextMatrix(), text.GetMatrix()));
    Put(out, " Tm ");
    text.WriteTextShowing(out);
}

// ---------------------------------------------------------------------------------------------
// ExtGStates and the object's own transformation

PdfMatrix PdfPageObject::WriteExtGStates(std::ostream& out, PdfMatrix* accumulated) const
{
    // m follows the matrix in force after the cm operators written so far. Each gs has to run
    // under the matrix recorded with it, since a soft mask, for one, is placed by the matrix at
    // that moment. States recorded at scale 2 and then scale 6 give a cm of 2, gs, a cm of 3, gs,
    // and m ends at scale 6.
    PdfMatrix m;
    const std::vector<PdfExtGStateRef>* refs = GetGeneralState().GetExtGStates();
    if (refs) {
        for (size_t i = 0; i < refs->size(); ++i) {
            const PdfExtGStateRef& ref = (*refs)[i];
            // Repeating the same state under the same matrix would change nothing.
            if (i > 0 && ref.name == (*refs)[i - 1].name && SameMatrix(ref.matrix, (*refs)[i - 1].matrix))
                continue;
            const PdfMatrix d = i == 0 ? ref.matrix : RelativeTo(ref.matrix, m);
            if (!d.IsIdentity()) {
                m = FzGeometryMath::Concat(d, m);
                WriteMatrixNumbers(out, d);
                Put(out, " cm ");
            }
            Put(out, " /");
            PutName(out, ref.name);
            Put(out, " gs ");
        }
    }
    if (accumulated)
        *accumulated = m;
    return m;
}

void PdfPageObject::WriteObjectTransform(std::ostream& out, const PdfMatrix& accumulated) const
{
    // Writes only the step from the matrix already in force to the object's own. If the states
    // left a scale of 2 and the object has 10, the cm scales by 5; if both agree, none is written.
    const PdfMatrix r = accumulated.IsIdentity() ? m_matrix : RelativeTo(m_matrix, accumulated);
    if (r.IsIdentity())
        return;
    WriteMatrixNumbers(out, r);
    Put(out, " cm ");
}

void PdfPageObject::WriteMatrixNumbers(std::ostream& out, const PdfMatrix& m)
{
    // This is the operand order of both cm and Tm.
    const float v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (float x : v) {
        Put(out, " ");
        PutReal(out, x);
    }
}

// ---------------------------------------------------------------------------------------------
// Colours, stroke and text state

void PdfPageObject::WriteColors(std::ostream& out) const
{
    WriteColor(out, true);
    WriteColor(out, false);
}

void PdfPageObject::WriteColor(std::ostream& out, bool stroke) const
{
    const PdfColorState& color = GetColorState();
    const char* space = stroke ? color.GetStrokeColorSpace() : color.GetFillColorSpace();
    // Without a colour space no operator is written, and the colour in force at this point
    // applies.
    if (!space || !*space)
        return;
    // A named space must come with a component vector, even if empty, since it is dereferenced
    // here.
    const std::vector<float>& components = *(stroke ? color.GetStrokeColor() : color.GetFillColor());
    const char* pattern = stroke ? color.GetStrokePatternName() : color.GetFillPatternName();
    auto putComponents = [&] {
        for (float c : components) {
            PutReal(out, c);
            Put(out, " ");
        }
    };
    Put(out, " ");
    // The device spaces have operators that set space and colour at once, so they need no CS and
    // no resource name.
    if (IsDeviceGray(space)) {
        putComponents();
        Put(out, stroke ? "G " : "g ");
    } else if (IsDeviceRgb(space)) {
        putComponents();
        Put(out, stroke ? "RG " : " rg ");
    } else if (IsDeviceCmyk(space)) {
        putComponents();
        Put(out, stroke ? "K " : "k ");
    } else {
        Put(out, " /");
        PutName(out, space);
        // Selecting the space also sets its initial colour, which stands when there is neither a
        // pattern nor a component.
        Put(out, stroke ? " CS " : " cs ");
        if (pattern && *pattern) {
            // An uncoloured pattern takes its tint before the name; with no components the loop
            // writes nothing.
            putComponents();
            Put(out, " /");
            PutName(out, pattern);
            Put(out, stroke ? " SCN " : " scn ");
        } else if (!components.empty()) {
            putComponents();
            Put(out, stroke ? " SC " : " sc ");
        }
    }
}

void PdfPageObject::WriteStrokeState(std::ostream& out) const
{
    // Writes only what differs from PDF's initial values: width 1, cap 0, join 0, miter limit 10
    // and a solid line. A value left out is therefore inherited from the state around the object.
    const PdfStrokeState& stroke = GetStrokeState();
    if (stroke.GetLineWidth() != 1.0f) {
        Put(out, " ");
        PutReal(out, stroke.GetLineWidth());
        Put(out, " w ");
    }
    if (stroke.GetLineCap() != 0) {
        Put(out, " ");
        PdfContentFormat::WriteInt(out, stroke.GetLineCap());
        Put(out, " J ");
    }
    if (stroke.GetLineJoin() != 0) {
        Put(out, " ");
        PdfContentFormat::WriteInt(out, stroke.GetLineJoin());
        Put(out, " j ");
    }
    if (stroke.GetMiterLimit() != 10.0f) {
        Put(out, " ");
        PutReal(out, stroke.GetMiterLimit());
        Put(out, " M ");
    }
    const std::vector<float>* dash = stroke.GetDashArray();
    if (dash && !dash->empty()) {
        Put(out, " [ ");
        for (float v : *dash) {
            Put(out, " ");
            PutReal(out, v);
            Put(out, " ");
        }
        Put(out, " ] ");
        PutReal(out, stroke.GetDashPhase());
        Put(out, " d ");
    }
}

void PdfPageObject::WriteTextState(std::ostream& out) const
{
    // Font and size are written unconditionally, because PDF has no initial font to fall back on.
    const PdfTextState& text = GetTextState();
    Put(out, " /");
    if (m_holder)
        PutName(out, m_holder->FindFontResourceName(text));
    Put(out, " ");
    PutReal(out, text.GetFontSize());
    Put(out, " Tf ");
    if (text.GetHorizontalScale() != 1.0f) {
        Put(out, " ");
        // The state holds a factor while Tz takes a percentage: 0.5 is written as 50.
        PutReal(out, text.GetHorizontalScale() * 100.0f);
        Put(out, " Tz ");
    }
    if (text.GetCharSpacing() != 0.0f) {
        Put(out, " ");
        PutReal(out, text.GetCharSpacing());
        Put(out, " Tc ");
    }
    if (text.GetWordSpacing() != 0.0f) {
        Put(out, " ");
        PutReal(out, text.GetWordSpacing());
        Put(out, " Tw ");
    }
    Put(out, " ");
    // Written even when 0: a text clip written earlier in the same q leaves mode 7 in force, and
    // ET does not reset it.
    PdfContentFormat::WriteInt(out, text.GetRenderMode());
    Put(out, " Tr ");
    const PdfMatrix tm = text.GetTextMatrix();
    // BT resets the text matrix to identity, so an identity needs no Tm.
    if (!tm.IsIdentity()) {
        WriteMatrixNumbers(out, tm);
        Put(out, " Tm ");
    }
}

} // namespace folvane
