/*
 * Turns a content stream into page objects appended to the holder in painting order. The lexer
 * hands over one operator at a time, a sorted table finds its entry, and the entry passes the
 * operands to a method of the parser. State operators change the current PdfAllStates, path
 * operators collect in m_path, and painting operators make an object and copy the state in force
 * into it. A nested form is read by a parse of its own that draws on the same budget, so the
 * limits on objects, clips, bytes and depth hold for the whole nest. Once m_stopped is set the
 * lexer is told to stop and Run returns false.
 */
#include "content/PdfStreamContentParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "types/Geometry.h"
#include "fz/FzError.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzPath.h"
#include "fz/FzShade.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfParseStop.h"
#include "content/PdfPathObject.h"
#include "content/PdfShadeObject.h"
#include "content/PdfTextObject.h"

namespace folvane {

namespace {

using Ops = FzContentLexer::Operands;
using Parser = PdfStreamContentParser;

// Entries of a clip record: what a copy of it costs.
int64_t ClipEntries(const PdfClipPath& clip)
{
    int64_t n = 0;
    if (const auto* paths = clip.GetPaths())
        n += static_cast<int64_t>(paths->size());
    if (const auto* texts = clip.GetTextClips())
        n += static_cast<int64_t>(texts->size());
    return n;
}

// What adding `added` entries to a clip record costs: the entries, and a copy of those already
// in force when the record is shared (copy-on-write copies it then), not otherwise.
int64_t ClipCost(const PdfClipPath& clip, int64_t added)
{
    const PdfClipPath::Data* data = clip.GetData();
    // A record without data has nothing to copy, and one with a single reference is written in
    // place. With 50 paths in force, one more costs 1 when the record is unshared and 51 when a
    // painted object shares it.
    if (!data || data->GetRefCount() == 1)
        return added;
    return ClipEntries(clip) + added;
}

PdfMatrix MatrixOf(const Ops& o)
{
    // The operands stand in the order of the matrix fields, as both cm and Tm give them.
    return PdfMatrix{o.Number(0), o.Number(1), o.Number(2), o.Number(3), o.Number(4), o.Number(5)};
}

// Declared ahead because the lambdas of the table call it. The definition further down is in the
// same unnamed namespace, which may be reopened within a source file.
FzObject ObjectOf(const Parser& p, const Ops& o);

// A lambda without captures converts to a plain function pointer, so an entry is just two
// pointers. The resources are handed in for the operators that look up a name, such as Do, Tf and
// sh.
struct OpEntry {
    const char* keyword;
    void (*run)(Parser& p, const Ops& o, const FzObject& resources);
};

// The content operators, sorted by keyword for the lookup.
const OpEntry kOps[] = {
    {"\"", [](Parser& p, const Ops& o, const FzObject&) {
         // The operands are word spacing, character spacing and string, in this order. Both
         // spacings stay in force after the string is shown.
         p.SetWordSpacing(o.Number(0));
         p.SetCharSpacing(o.Number(1));
         p.NextLine();
         p.ShowText(o.string, o.stringLength, ObjectOf(p, o));
     }},
    {"'", [](Parser& p, const Ops& o, const FzObject&) {
         p.NextLine();
         p.ShowText(o.string, o.stringLength, ObjectOf(p, o));
     }},
    {"B", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(true, true, false); }},
    {"B*", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(true, true, true); }},
    {"BDC", [](Parser& p, const Ops& o, const FzObject&) {
         // The operand is either a name, passed on unresolved, or an inline dictionary. With
         // neither, the mark is still opened with its tag alone, so that the EMC that follows
         // closes this mark and not an outer one.
         const FzObject props = ObjectOf(p, o);
         if (props.IsName())
             p.BeginMarkedContent(o.name, props.ToName(), FzObject());
         else if (props.IsDict())
             p.BeginMarkedContent(o.name, std::string(), props);
         else
             p.BeginMarkedContent(o.name, std::string(), FzObject());
     }},
    {"BI", [](Parser& p, const Ops& o, const FzObject&) {
         // The flag is tested here because AddImageObject does not look at it; DoXObject makes the
         // same test for image XObjects.
         if (!(p.GetFlags() & SkipImages))
             p.AddImageObject(o.name, o.image, o.imageDict ? p.WrapOperand(o.imageDict) : FzObject());
     }},
    {"BMC", [](Parser& p, const Ops& o, const FzObject&) { p.BeginMarkedContent(o.name, std::string(), FzObject()); }},
    {"BT", [](Parser& p, const Ops&, const FzObject&) { p.BeginText(); }},
    {"BX", [](Parser&, const Ops&, const FzObject&) {}},
    {"CS", [](Parser& p, const Ops& o, const FzObject&) { p.SetColorSpace(o.name, true); }},
    {"DP", [](Parser&, const Ops&, const FzObject&) {}},
    {"Do", [](Parser& p, const Ops& o, const FzObject& r) { p.DoXObject(o.name, r); }},
    {"EMC", [](Parser& p, const Ops&, const FzObject&) { p.EndMarkedContent(); }},
    {"ET", [](Parser& p, const Ops&, const FzObject&) { p.EndText(); }},
    {"EX", [](Parser&, const Ops&, const FzObject&) {}},
    {"F", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(false, true, false); }},
    {"G", [](Parser& p, const Ops& o, const FzObject&) { p.SetColor("DeviceGray", o.numbers, o.count, true); }},
    {"J", [](Parser& p, const Ops& o, const FzObject&) { p.SetLineCap(TruncateToInt32(o.Number(0))); }},
    {"K", [](Parser& p, const Ops& o, const FzObject&) { p.SetColor("DeviceCMYK", o.numbers, o.count, true); }},
    {"M", [](Parser& p, const Ops& o, const FzObject&) { p.SetMiterLimit(o.Number(0)); }},
    {"MP", [](Parser&, const Ops&, const FzObject&) {}},
    {"Q", [](Parser& p, const Ops&, const FzObject&) { p.RestoreState(); }},
    {"RG", [](Parser& p, const Ops& o, const FzObject&) { p.SetColor("DeviceRGB", o.numbers, o.count, true); }},
    {"S", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(true, false, false); }},
    {"SC", [](Parser& p, const Ops& o, const FzObject&) { p.SetComponents(o.numbers, o.count, o.name, true); }},
    {"SCN", [](Parser& p, const Ops& o, const FzObject&) { p.SetComponents(o.numbers, o.count, o.name, true); }},
    {"T*", [](Parser& p, const Ops&, const FzObject&) { p.NextLine(); }},
    {"TD", [](Parser& p, const Ops& o, const FzObject&) {
         // The leading is the negated vertical move: 0 -14 TD sets a leading of 14 and moves down
         // by 14, so a T* after it goes down by the same distance again.
         p.SetLeading(-o.Number(1));
         p.MoveText(o.Number(0), o.Number(1));
     }},
    {"TJ", [](Parser& p, const Ops& o, const FzObject&) { p.ShowText(o.string, o.stringLength, ObjectOf(p, o)); }},
    {"TL", [](Parser& p, const Ops& o, const FzObject&) { p.SetLeading(o.Number(0)); }},
    {"Tc", [](Parser& p, const Ops& o, const FzObject&) { p.SetCharSpacing(o.Number(0)); }},
    {"Td", [](Parser& p, const Ops& o, const FzObject&) { p.MoveText(o.Number(0), o.Number(1)); }},
    {"Tf", [](Parser& p, const Ops& o, const FzObject& r) { p.SetFont(o.name, r, o.Number(0)); }},
    {"Tj", [](Parser& p, const Ops& o, const FzObject&) { p.ShowText(o.string, o.stringLength, ObjectOf(p, o)); }},
    {"Tm", [](Parser& p, const Ops& o, const FzObject&) { p.SetTextMatrix(MatrixOf(o)); }},
    {"Tr", [](Parser& p, const Ops& o, const FzObject&) { p.SetRenderMode(TruncateToInt32(o.Number(0))); }},
    {"Ts", [](Parser& p, const Ops& o, const FzObject&) { p.SetRise(o.Number(0)); }},
    {"Tw", [](Parser& p, const Ops& o, const FzObject&) { p.SetWordSpacing(o.Number(0)); }},
    {"Tz", [](Parser& p, const Ops& o, const FzObject&) { p.SetHorizontalScale(o.Number(0) / 100.0f); }},
    {"W", [](Parser& p, const Ops&, const FzObject&) { p.SetClip(0); }},
    {"W*", [](Parser& p, const Ops&, const FzObject&) { p.SetClip(1); }},
    {"b", [](Parser& p, const Ops&, const FzObject&) {
         // The path must be closed first: PaintPath takes it away and leaves an empty one in its
         // place.
         p.ClosePath();
         p.PaintPath(true, true, false);
     }},
    {"b*", [](Parser& p, const Ops&, const FzObject&) {
         p.ClosePath();
         p.PaintPath(true, true, true);
     }},
    {"c", [](Parser& p, const Ops& o, const FzObject&) {
         p.CurveTo(o.Number(0), o.Number(1), o.Number(2), o.Number(3), o.Number(4), o.Number(5));
     }},
    {"cm", [](Parser& p, const Ops& o, const FzObject&) { p.ConcatMatrix(MatrixOf(o)); }},
    {"cs", [](Parser& p, const Ops& o, const FzObject&) { p.SetColorSpace(o.name, false); }},
    {"d", [](Parser& p, const Ops& o, const FzObject&) { p.SetDash(ObjectOf(p, o), o.Number(0)); }},
    {"d0", [](Parser&, const Ops&, const FzObject&) {}},
    {"d1", [](Parser&, const Ops&, const FzObject&) {}},
    {"f", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(false, true, false); }},
    {"f*", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(false, true, true); }},
    {"g", [](Parser& p, const Ops& o, const FzObject&) { p.SetColor("DeviceGray", o.numbers, o.count, false); }},
    {"gs", [](Parser& p, const Ops& o, const FzObject&) { p.SetExtGState(o.name); }},
    {"h", [](Parser& p, const Ops&, const FzObject&) { p.ClosePath(); }},
    {"i", [](Parser& p, const Ops& o, const FzObject&) { p.SetFlatness(o.Number(0)); }},
    {"j", [](Parser& p, const Ops& o, const FzObject&) { p.SetLineJoin(TruncateToInt32(o.Number(0))); }},
    {"k", [](Parser& p, const Ops& o, const FzObject&) { p.SetColor("DeviceCMYK", o.numbers, o.count, false); }},
    {"l", [](Parser& p, const Ops& o, const FzObject&) { p.LineTo(o.Number(0), o.Number(1)); }},
    {"m", [](Parser& p, const Ops& o, const FzObject&) { p.MoveTo(o.Number(0), o.Number(1)); }},
    {"n", [](Parser& p, const Ops&, const FzObject&) { p.PaintPath(false, false, false); }},
    {"q", [](Parser& p, const Ops&, const FzObject&) { p.SaveState(); }},
    {"re", [](Parser& p, const Ops& o, const FzObject&) {
         p.Rectangle(o.Number(0), o.Number(1), o.Number(2), o.Number(3));
     }},
    {"rg", [](Parser& p, const Ops& o, const FzObject&) { p.SetColor("DeviceRGB", o.numbers, o.count, false); }},
    {"ri", [](Parser& p, const Ops& o, const FzObject&) { p.SetRenderingIntent(o.name); }},
    {"s", [](Parser& p, const Ops&, const FzObject&) {
         p.ClosePath();
         p.PaintPath(true, false, false);
     }},
    {"sc", [](Parser& p, const Ops& o, const FzObject&) { p.SetComponents(o.numbers, o.count, o.name, false); }},
    {"scn", [](Parser& p, const Ops& o, const FzObject&) { p.SetComponents(o.numbers, o.count, o.name, false); }},
    {"sh", [](Parser& p, const Ops& o, const FzObject& r) { p.ShowShading(o.name, r); }},
    {"v", [](Parser& p, const Ops& o, const FzObject&) {
         p.CurveToV(o.Number(0), o.Number(1), o.Number(2), o.Number(3));
     }},
    {"w", [](Parser& p, const Ops& o, const FzObject&) { p.SetLineWidth(o.Number(0)); }},
    {"y", [](Parser& p, const Ops& o, const FzObject&) {
         p.CurveToY(o.Number(0), o.Number(1), o.Number(2), o.Number(3));
     }},
};

// The entries whose keyword starts with each byte: the table is sorted, so they follow each
// other, a few at most.
struct OpIndex {
    // An index or count must fit in a byte, so the table may not grow past 255 entries without a
    // wider type. A byte that starts no keyword keeps a count of 0.
    uint8_t first[256] = {};
    uint8_t count[256] = {};
    OpIndex()
    {
        // Walking backwards leaves the lowest index of each group in first, since the last write
        // wins. The keywords with B stand at 2 to 8, so first becomes 2 and count 7. The test runs
        // before the decrement, so the unsigned index is not used after it wraps.
        for (size_t i = std::size(kOps); i-- > 0;) {
            const unsigned char c = static_cast<unsigned char>(kOps[i].keyword[0]);
            first[c] = static_cast<uint8_t>(i);
            ++count[c];
        }
    }
};

const OpEntry* FindOp(const char* keyword)
{
    // Asked once per operator of every content stream.
    static const OpIndex index;
    // A plain char may be signed, and a byte above 127 would then give a negative index.
    const unsigned char c = static_cast<unsigned char>(keyword[0]);
    const OpEntry* entry = kOps + index.first[c];
    for (int n = index.count[c]; n > 0; --n, ++entry) {
        // The first byte already matches through the index, so the comparison starts at the
        // second. An empty keyword does not get here: its byte is 0, which has a count of 0, so
        // nothing is read past its end.
        if (std::strcmp(entry->keyword + 1, keyword + 1) == 0)
            return entry;
    }
    return nullptr;
}

} // namespace

namespace {
FzObject ObjectOf(const Parser& p, const Ops& o)
{
    // Without an object operand the result is an empty FzObject. The users test its kind before
    // they read it: BDC for a name or dictionary, SetDash for an array, ShowText for an array or
    // string.
    return o.object ? p.WrapOperand(o.object) : FzObject();
}
} // namespace

PdfStreamContentParser::PdfStreamContentParser(PdfPageObjectHolder* holder, uint32_t flags, PdfParseBudget* budget)
    : m_holder(holder), m_flags(flags), m_state(new PdfAllStates(holder ? holder->GetLibraryContext() : nullptr)),
      m_budget(budget ? budget : &m_ownBudget)
{
    // PaintPath and the path operators count on a current path being there from the first operator
    // on. A budget passed in is only pointed to, so it must outlive the parser.
    NewCurrentPath();
}

PdfStreamContentParser::~PdfStreamContentParser()
{
    // What is left here comes from content that ended early: a path that was not painted, text
    // clips of a BT without ET, and states of a q without Q. Objects already appended belong to
    // the holder and are not touched.
    FzPath::Drop(Context(), m_path);
    for (PdfTextObject* text : m_textClips)
        delete text;
    for (PdfAllStates* state : m_stack)
        delete state;
    delete m_state;
}

fz_context* PdfStreamContentParser::Context() const
{
    return m_holder ? m_holder->GetLibraryContext() : nullptr;
}

FzObject PdfStreamContentParser::WrapOperand(pdf_obj* object) const
{
    return FzObject(m_holder ? m_holder->GetLibDoc() : FzLibDoc(), object, true);
}

void PdfStreamContentParser::NewCurrentPath()
{
    // Overwrites the pointer without dropping the old path, so the caller must have dropped it or
    // taken it over first.
    m_path = FzPath::New(Context());
}

bool PdfStreamContentParser::Run(const PdfAllStates* initial)
{
    if (!m_holder)
        return false;
    // Replaces the fresh default state as a whole. AddFormObject uses this way to let a form start
    // with the colours, text and stroke settings around it.
    if (initial)
        *m_state = *initial;
    // Must be set before the lexer starts, since Operator gives these resources to each table
    // entry and SetExtGState reads them directly.
    m_resources = m_holder->GetResources();
    // The byte allowance lies in the budget and not in the parser, so a form does not start with a
    // new one.
    const bool read = FzContentLexer::Run(m_holder->GetContents(), m_resources, *this, &m_budget->contentBytesLeft);
    return read && !m_stopped;
}

FzContentLexer::Result PdfStreamContentParser::Operator(const char* keyword, const FzContentLexer::Operands& ops)
{
    // A stop is the caller's wish, not a fault of the content: no message.
    if (m_budget->stop && m_budget->stop->BeforeOperator()) {
        // Set directly and not through StopAtLimit, which would raise an error. Run still returns
        // false, so the caller sees an incomplete read.
        m_stopped = true;
        return FzContentLexer::Result::Stop;
    }
    const OpEntry* op = FindOp(keyword);
    if (!op)
        return FzContentLexer::Result::Unknown;
    op->run(*this, ops, m_resources);
    // The operator itself may have hit a limit or met a form that failed, so the flag is read
    // again after it ran; the content behind it is then not parsed.
    return m_stopped ? FzContentLexer::Result::Stop : FzContentLexer::Result::Done;
}

void PdfStreamContentParser::StopAtLimit(const char* what)
{
    // Only the first limit met by this parser is reported. When a nested form fails, AddFormObject
    // sets the flag itself, so the outer parser adds no second message.
    if (!m_stopped)
        FzError::Raise(Context(), "content too large to parse: %s", what);
    m_stopped = true;
}

bool PdfStreamContentParser::Spend(int64_t& left, int64_t amount, const char* what)
{
    // After a stop nothing more is granted, even if the allowance would cover it, so the rest of
    // the running operator adds no objects or clips.
    if (m_stopped)
        return false;
    // All or nothing: with 5 left, a request for 5 succeeds and leaves 0, while a request for 6
    // takes the allowance to 0 and fails. Emptying it makes parsers that share the budget fail on
    // their next request too, even a smaller one. Callers ask before they create what they pay
    // for.
    if (amount > left) {
        left = 0;
        StopAtLimit(what);
        return false;
    }
    left -= amount;
    return true;
}

void PdfStreamContentParser::CopyStatesTo(PdfPageObject* object, bool withColor, bool withText, bool withStroke) const
{
    if (!object)
        return;
    // The last entry alone is enough, because each level holds the marks of the levels around it
    // as well.
    if (!m_marks.empty())
        object->SetMarks(m_marks.back());
    // General state and clip go to every object, the other groups only where the caller asks. From
    // here on the object shares the clip record with the current state, which is why the next clip
    // may have to pay for a copy.
    object->GetGeneralState() = m_state->GetGeneralState();
    object->GetClipPath() = m_state->GetClipPath();
    if (withColor)
        object->GetColorState() = m_state->GetColorState();
    if (withText)
        object->GetTextState() = m_state->GetTextState();
    if (withStroke)
        object->GetStrokeState() = m_state->GetStrokeState();
}

// ---------------------------------------------------------------------------------------------
// State

void PdfStreamContentParser::SaveState()
{
    // Checked before the push, so the stack does not exceed the limit; content that nests deeper
    // ends the parse.
    if (m_stack.size() >= PdfParseBudget::kMaxStateDepth) {
        StopAtLimit("saved states nested too deeply");
        return;
    }
    // The copy goes on the stack and m_state stays the working one. Text matrix, line start,
    // leading and rise are part of it and come back with Q; the current path, a pending clip and
    // the marks are not.
    m_stack.push_back(new PdfAllStates(*m_state));
}

void PdfStreamContentParser::RestoreState()
{
    // A Q without a matching q is ignored and leaves the state as it is.
    if (m_stack.empty())
        return;
    // The working state is thrown away and the saved one takes its place, so ownership moves from
    // the stack to m_state without another copy.
    delete m_state;
    m_state = m_stack.back();
    m_stack.pop_back();
}

void PdfStreamContentParser::ConcatMatrix(const PdfMatrix& m)
{
    // The new matrix stands on the left and so applies before the one in force: under a scale of
    // 2, a move by 10 ends up 20 away. The other order would give 10.
    m_state->ctm = FzGeometryMath::Concat(m, m_state->ctm);
}

void PdfStreamContentParser::SetColorSpace(const std::string& name, bool stroke)
{
    // Choosing a space also sets its initial colour, which is black: zeros for gray and RGB, but
    // full black ink for CMYK. Any other space is recorded by name without components, and the
    // values come with a later SC or SCN.
    static const float kZero[3] = {0.0f, 0.0f, 0.0f};
    static const float kCmyk[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    PdfColorState& color = m_state->GetColorState();
    if (name == "DeviceGray")
        color.SetColor(name, kZero, 1, stroke);
    else if (name == "DeviceRGB")
        color.SetColor(name, kZero, 3, stroke);
    else if (name == "DeviceCMYK")
        color.SetColor(name, kCmyk, 4, stroke);
    else
        color.SetColor(name, nullptr, 0, stroke);
}

void PdfStreamContentParser::SetColor(const char* space, const float* components, int count, bool stroke)
{
    m_state->GetColorState().SetColor(space, components, count, stroke);
}

void PdfStreamContentParser::SetComponents(const float* components, int count, const std::string& pattern, bool stroke)
{
    // Unlike SetColor this names no space, since the components are meant for the one chosen
    // before. The pattern is the name operand.
    m_state->GetColorState().SetComponents(components, count, pattern, stroke);
}

void PdfStreamContentParser::SetLineWidth(float width) { m_state->GetStrokeState().SetLineWidth(width); }
void PdfStreamContentParser::SetLineCap(int32_t cap) { m_state->GetStrokeState().SetLineCap(cap); }
void PdfStreamContentParser::SetLineJoin(int32_t join) { m_state->GetStrokeState().SetLineJoin(join); }
void PdfStreamContentParser::SetMiterLimit(float limit) { m_state->GetStrokeState().SetMiterLimit(limit); }

void PdfStreamContentParser::SetDash(const FzObject& array, float phase)
{
    std::vector<float> dash;
    // Anything but an array leaves the list empty, which means a solid line. The array travels as
    // the object operand, so the phase is the first number: [3 2] 1 d gives the dashes 3 and 2
    // with phase 1.
    if (array.IsArray()) {
        const int n = array.ArrayLength();
        for (int i = 0; i < n; ++i)
            dash.push_back(array.ArrayGet(i).ToReal());
    }
    m_state->GetStrokeState().SetDash(std::move(dash), phase);
}

void PdfStreamContentParser::SetFlatness(float flatness) { m_state->GetGeneralState().SetFlatness(flatness); }

void PdfStreamContentParser::SetRenderingIntent(const std::string& intent)
{
    m_state->GetGeneralState().SetRenderingIntent(intent);
}

void PdfStreamContentParser::SetExtGState(const std::string& name)
{
    const FzObject category = m_resources.DictGet("ExtGState");
    if (!category.IsDict())
        return;
    const FzObject entry = category.DictGet(name.c_str());
    // A missing category or entry leaves the state unchanged and raises no message, unlike a
    // missing XObject or shading.
    if (entry.IsEmpty() || entry.IsNull())
        return;
    ApplyExtGState(*m_state, m_holder->GetLibDoc(), entry, m_resources, name);
}

// ---------------------------------------------------------------------------------------------
// Marked content

void PdfStreamContentParser::BeginMarkedContent(const std::string& tag, const std::string& propertyName,
                                                const FzObject& properties)
{
    if (m_marks.size() >= PdfParseBudget::kMaxMarkDepth) {
        StopAtLimit("marked content nested too deeply");
        return;
    }
    // Each level is a copy of the one around it plus its own mark: /A BMC /B BMC gives the levels
    // {A} and {A, B}. Objects can then take the last level whole, and EMC is a single pop. The
    // copy grows with the depth, one more reason for the limit.
    PdfContentMarks entry = m_marks.empty() ? PdfContentMarks() : m_marks.back();
    entry.AddMark(tag, propertyName, properties, PdfContentMarks::NewSequence(), m_inText);
    m_marks.push_back(std::move(entry));
}

void PdfStreamContentParser::EndMarkedContent()
{
    // An EMC without an open mark is ignored.
    if (!m_marks.empty())
        m_marks.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Paths and clips

void PdfStreamContentParser::MoveTo(float x, float y) { FzPath::MoveTo(Context(), m_path, x, y); }
void PdfStreamContentParser::LineTo(float x, float y) { FzPath::LineTo(Context(), m_path, x, y); }

void PdfStreamContentParser::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    FzPath::CurveTo(Context(), m_path, x1, y1, x2, y2, x3, y3);
}

void PdfStreamContentParser::CurveToV(float x2, float y2, float x3, float y3)
{
    // Two points are enough: the first control point is the current point of the path.
    FzPath::CurveToV(Context(), m_path, x2, y2, x3, y3);
}

void PdfStreamContentParser::CurveToY(float x1, float y1, float x3, float y3)
{
    // Here the second control point falls together with the end point.
    FzPath::CurveToY(Context(), m_path, x1, y1, x3, y3);
}

void PdfStreamContentParser::ClosePath() { FzPath::ClosePath(Context(), m_path); }

void PdfStreamContentParser::Rectangle(float x, float y, float width, float height)
{
    // Written out as a move, three lines and a close, so 10 20 30 40 re has the corners (10,20),
    // (40,20), (40,60) and (10,60). A negative width or height is kept, and it turns the direction
    // of the outline, which matters to the nonzero rule.
    fz_context* ctx = Context();
    FzPath::MoveTo(ctx, m_path, x, y);
    FzPath::LineTo(ctx, m_path, x + width, y);
    FzPath::LineTo(ctx, m_path, x + width, y + height);
    FzPath::LineTo(ctx, m_path, x, y + height);
    FzPath::ClosePath(ctx, m_path);
}

void PdfStreamContentParser::SetClip(int32_t rule)
{
    // W only leaves a note. The clip takes effect in PaintPath after the painting, so the path
    // that defines it is still painted under the old clip. Rule 0 is nonzero winding, 1 is
    // even-odd.
    m_clipPending = true;
    m_clipRule = rule;
}

void PdfStreamContentParser::PaintPath(bool stroke, bool fill, bool evenOdd)
{
    fz_context* ctx = Context();
    // With this flag the pending clip goes along with the path, so the objects parsed afterwards
    // are not cut by it.
    if (m_flags & SkipPaths) {
        FzPath::Drop(ctx, m_path);
        NewCurrentPath();
        m_clipPending = false;
        return;
    }
    // The path is taken over and a new one put in place at once, so that no return below leaves a
    // used path behind. From here on this method must either give it to an object or drop it.
    fz_path* path = m_path;
    NewCurrentPath();
    const bool clip = m_clipPending;
    const int32_t rule = m_clipRule;
    // Cleared before the first return, or a W would leak into the next path.
    m_clipPending = false;

    FzPath::Commands commands;
    FzPath::Decode(ctx, path, commands);
    bool owned = false;
    // A path this short, such as a lone move, paints nothing. Only W with n goes on from here,
    // since it must still change the clip.
    if (commands.commands.size() < 2 || commands.coords.size() < 2) {
        FzPath::Drop(ctx, path);
        path = nullptr;
        if (stroke || fill || !clip)
            return;
        // A clip without a path clips everything away.
        path = FzPath::New(ctx);
        // A closed outline with all its corners in one point has no area, so nothing shows through
        // it, whatever matrix is applied to it below.
        FzPath::MoveTo(ctx, path, 0, 0);
        FzPath::LineTo(ctx, path, 0, 0);
        FzPath::LineTo(ctx, path, 0, 0);
        FzPath::LineTo(ctx, path, 0, 0);
        FzPath::ClosePath(ctx, path);
    } else if ((stroke || fill) && !Spend(m_budget->objectsLeft, 1, "too many objects")) {
        // No object has taken the path yet, so it must be dropped here.
        FzPath::Drop(ctx, path);
        return;
    } else if (stroke || fill) {
        auto* object = new PdfPathObject(m_holder);
        // Copied before the pending clip is added below, which keeps that clip away from this
        // object. The path stays in its own coordinates and the matrix in force goes into the
        // object beside it.
        CopyStatesTo(object, true, false, true);
        object->SetStroke(stroke);
        object->SetFill(fill);
        object->SetFillRule(evenOdd ? 1 : 0);
        object->SetMatrix(m_state->ctm);
        object->SetPath(path);
        // SetPath has taken the path over, so the drop at the end must not touch it.
        owned = true;
        m_holder->AppendObject(object);
    }
    if (clip && path && Spend(m_budget->clipEntriesLeft, ClipCost(m_state->GetClipPath(), 1), "too many clips")) {
        // The object may own the original, and the clip needs other coordinates: clip paths from
        // different matrices end up in one record, so each has the matrix in force applied to its
        // points. A later cm then does not move them.
        fz_path* clone = FzPath::Clone(ctx, path);
        if (clone && !m_state->ctm.IsIdentity())
            FzPath::Transform(ctx, clone, m_state->ctm);
        m_state->GetClipPath().AddPath(clone, rule);
    }
    // Reached with a path that was used for clipping alone, or not at all.
    if (!owned)
        FzPath::Drop(ctx, path);
}

// ---------------------------------------------------------------------------------------------
// Text state and positioning

void PdfStreamContentParser::BeginText()
{
    // Position and matrix start anew with each BT, while font, spacing, leading and rise carry
    // over from one text block to the next. m_inText is recorded in the marks opened from here to
    // ET.
    m_inText = true;
    m_state->textMatrix = PdfMatrix();
    m_state->lineStart = PdfPoint();
    m_state->currentPoint = PdfPoint();
}

void PdfStreamContentParser::NextLine()
{
    // Moves down from the start of the line, not from where the last string ended: with a line
    // start of (0,700) and a leading of 12 the point becomes (0,688). Line start and point are
    // kept in text space, and ShowText applies the text matrix to them.
    m_state->lineStart.y -= m_state->leading;
    m_state->currentPoint = m_state->lineStart;
}

void PdfStreamContentParser::MoveText(float tx, float ty)
{
    // The offset counts from the start of the current line, so text shown since then has no
    // influence on it.
    m_state->lineStart.x += tx;
    m_state->lineStart.y += ty;
    m_state->currentPoint = m_state->lineStart;
}

void PdfStreamContentParser::SetTextMatrix(const PdfMatrix& m)
{
    m_state->textMatrix = m;
    // The new matrix carries the position itself, so offsets collected under the old one must not
    // be added to it.
    m_state->lineStart = PdfPoint();
    m_state->currentPoint = PdfPoint();
}

void PdfStreamContentParser::SetLeading(float leading) { m_state->leading = leading; }
void PdfStreamContentParser::SetCharSpacing(float spacing) { m_state->GetTextState().SetCharSpacing(spacing); }
void PdfStreamContentParser::SetWordSpacing(float spacing) { m_state->GetTextState().SetWordSpacing(spacing); }
void PdfStreamContentParser::SetHorizontalScale(float scale) { m_state->GetTextState().SetHorizontalScale(scale); }
void PdfStreamContentParser::SetRenderMode(int32_t mode) { m_state->GetTextState().SetRenderMode(mode); }
// Kept beside the text state, as the leading is; ShowText adds it to the origin of each run.
void PdfStreamContentParser::SetRise(float rise) { m_state->rise = rise; }

void PdfStreamContentParser::SetFont(const std::string& name, const FzObject& resources, float size)
{
    const FzObject entry = resources.DictGet("Font").DictGet(name.c_str());
    if (!entry.IsDict())
        return;
    std::shared_ptr<const PdfFont> font = m_budget->fonts.Get(entry, resources, name);
    // Font and size change together or not at all: when the entry is missing or gives no usable
    // font, the old pair stays in force.
    if (!font->HasLibraryFont())
        return;
    m_state->GetTextState().SetFont(std::move(font));
    m_state->GetTextState().SetFontSize(size);
}

void PdfStreamContentParser::MoveByAdjustment(float adjustment)
{
    const PdfTextState& text = m_state->GetTextState();
    // Adjustments are thousandths of the font size and are subtracted: at size 12, -250 gives a
    // distance of -3, which moves the point 3 to the right. At a horizontal scale of 0.5 it is
    // 1.5; vertical writing moves along y and ignores that scale.
    const float distance = text.GetFontSize() * adjustment / 1000.0f;
    if (text.IsVertical())
        m_state->currentPoint.y -= distance;
    else
        m_state->currentPoint.x -= distance * text.GetHorizontalScale();
}

void PdfStreamContentParser::ShowText(const unsigned char* bytes, size_t length, const FzObject& object)
{
    // The text point does not advance either, which does no harm, as nothing but shown text
    // depends on it.
    if (m_flags & SkipText)
        return;
    if (!m_state->GetTextState().GetFontRef().IsLoaded())
        return;

    // The runs point into the operand, the array's strings or m_showBytes, each alive until
    // the characters are cut below.
    std::vector<PdfTextObject::CodeRun>& runs = m_showRuns;
    // The vector is a member so that its memory is reused by the next string; it must be emptied
    // first.
    runs.clear();
    // Collects the numbers in front of the first string. They have no run to belong to and move
    // the starting point instead.
    float leading = 0.0f;
    if (bytes && length > 0) {
        runs.push_back(PdfTextObject::CodeRun{bytes, length, 0.0f});
    } else if (object.IsArray()) {
        bool anyString = false;
        // One library frame for the whole array, not a few for each element.
        object.ReadArrayItems(m_showItems);
        // Numbers behind a string add up in its run: [-100 (A) 50 (B) -20 30] gives a leading of
        // -100, A with 50 and B with 10.
        for (const FzObject::ArrayItem& item : m_showItems) {
            if (item.kind == FzObject::ArrayItem::kString) {
                // An empty string makes no run but still counts as a string, so the numbers around
                // it take effect.
                anyString = true;
                if (item.length > 0)
                    runs.push_back(
                        PdfTextObject::CodeRun{reinterpret_cast<const unsigned char*>(item.bytes), item.length, 0.0f});
            } else if (item.kind == FzObject::ArrayItem::kNumber) {
                if (runs.empty())
                    leading += item.number;
                else
                    runs.back().adjustment += item.number;
            }
        }
        if (!anyString)
            return;
    } else if (object.IsString()) {
        m_showBytes = object.ToStringBytes();
        if (m_showBytes.empty())
            return;
        runs.push_back(PdfTextObject::CodeRun{reinterpret_cast<const unsigned char*>(m_showBytes.data()),
                                              m_showBytes.size(), 0.0f});
    } else {
        return;
    }

    if (leading != 0.0f)
        MoveByAdjustment(leading);

    if (!Spend(m_budget->objectsLeft, 1, "too many objects"))
        return;
    auto* text = new PdfTextObject(m_holder);
    // The text state is left out here because the next line sets it together with the text matrix.
    // The stroke state is needed for render modes that outline the glyphs.
    CopyStatesTo(text, true, false, true);
    text->GetTextState() = ShownTextState();
    text->SetMatrix(m_state->ctm);
    text->SetCharacters(runs);
    // The rise goes into the origin alone and not into the current point, or it would build up
    // with every string.
    const PdfPoint start{m_state->currentPoint.x, m_state->currentPoint.y + m_state->rise};
    // Laid out once, with the run's horizontal scale, as far as drawing needs it: code points
    // and character boxes wait for the first reader.
    text->SetOrigin(FzGeometryMath::TransformPoint(FzGeometryMath::TransformPoint(start, m_state->textMatrix), m_state->ctm),
                    false);
    // The advance is in text space like the current point, so adding it makes the next string
    // start where this one ends.
    const PdfPoint advance = text->LayOutForDrawing(text->GetTextState().GetHorizontalScale());
    m_state->currentPoint.x += advance.x;
    m_state->currentPoint.y += advance.y;

    // The clip needs a copy of its own, since the holder gets the original. The copy is charged as
    // an object too and waits in m_textClips until ET, as text clips take effect together.
    if (text->GetTextState().AddsToClip() && Spend(m_budget->objectsLeft, 1, "too many objects")) {
        if (PdfTextObject* clip = PdfTextObject::Clone(*text))
            m_textClips.push_back(clip);
    }
    m_holder->AppendObject(text);

    // The number behind the last string shifts no glyph of this object, only the point at which
    // the next one starts.
    if (!runs.empty() && runs.back().adjustment != 0.0f)
        MoveByAdjustment(runs.back().adjustment);
}

const PdfTextState& PdfStreamContentParser::ShownTextState()
{
    // Strings shown one after the other under the same settings get the same text record instead
    // of a copy each. Comparing addresses is enough because records are copied on write: while
    // m_shownTextSource holds a reference, a change to the current state must go to a new record.
    const PdfTextState& current = m_state->GetTextState();
    const PdfMatrix& m = m_state->textMatrix;
    const PdfMatrix made = m_shownText.GetTextMatrix();
    // Bit for bit: a zero's sign is kept as the file gave it.
    if (m_shownTextSource.GetData() != current.GetData() || std::memcmp(&made, &m, sizeof m) != 0) {
        // The source is held, so that its record's address names it until it is replaced.
        m_shownTextSource = current;
        m_shownText = current;
        m_shownText.SetTextMatrix(m);
    }
    return m_shownText;
}

void PdfStreamContentParser::EndText()
{
    m_inText = false;
    if (m_textClips.empty())
        return;
    // The whole batch is charged at once, so either all clips of the text block are added or none.
    if (m_state->GetTextState().AddsToClip() &&
        Spend(m_budget->clipEntriesLeft, ClipCost(m_state->GetClipPath(), static_cast<int64_t>(m_textClips.size())),
              "too many clips"))
        m_state->GetClipPath().AddTextClips(&m_textClips);
    // Deletes whatever the list still holds, also when the budget refused the clips, so that the
    // next BT starts with an empty list.
    for (PdfTextObject* text : m_textClips)
        delete text;
    m_textClips.clear();
}

// ---------------------------------------------------------------------------------------------
// XObjects, inline images and shadings

void PdfStreamContentParser::DoXObject(const std::string& name, const FzObject& resources)
{
    fz_context* ctx = Context();
    const FzObject xobjects = resources.DictGet("XObject");
    if (!xobjects.IsDict()) {
        FzError::Raise(ctx, "cannot find XObject dictionary when looking for: '%s'", name.c_str());
        return;
    }
    const FzObject entry = xobjects.DictGet(name.c_str());
    if (entry.IsEmpty() || entry.IsNull()) {
        FzError::Raise(ctx, "cannot find xobject resource: '%s'", name.c_str());
        return;
    }
    const FzObject subtype = entry.DictGet("Subtype");
    if (!subtype.IsName()) {
        FzError::Raise(ctx, "no XObject subtype specified");
        return;
    }
    std::string kind = subtype.ToName();
    if (kind == "Form") {
        // A Subtype2 replaces the kind: a form whose Subtype2 is PS matches neither branch below
        // and is passed over without a message.
        const FzObject second = entry.DictGet("Subtype2");
        if (second.IsName())
            kind = second.ToName();
    }
    if (kind == "Form") {
        if (!(m_flags & SkipForms))
            AddFormObject(name, entry);
    } else if (kind == "Image") {
        if (!(m_flags & SkipImages))
            AddImageObject(name, nullptr, entry);
    }
}

bool PdfStreamContentParser::IsFormOnParseChain(const FzObject& form) const
{
    const int number = form.GetObjectNumber();
    // A direct object has no number of its own, so it cannot be told apart from others by number.
    if (number <= 0)
        return false;
    const PdfPageObjectHolder* holder = m_holder;
    // Walks outwards from the form being read, through the object that places it, to the holder of
    // that object, until a page ends the chain. If A paints B and B paints A, the chain while
    // reading B is B, A, page, and the inner A is found on it.
    while (holder) {
        const PdfForm* outer = holder->AsForm();
        if (!outer)
            return false;
        if (outer->GetDictionary().GetObjectNumber() == number)
            return true;
        const PdfFormObject* owner = outer->GetOwner();
        holder = owner ? owner->GetHolder() : nullptr;
    }
    return false;
}

void PdfStreamContentParser::AddFormObject(const std::string& name, const FzObject& form)
{
    if (form.IsEmpty() || form.IsNull())
        return;
    // The form's content is read in form space: it inherits colours, text and stroke
    // settings, not the placing matrix, clip or ExtGState references.
    PdfAllStates formState(Context());
    // Only these three groups are filled in; matrix, clip and general state keep the defaults of a
    // new state.
    formState.GetColorState() = m_state->GetColorState();
    formState.GetTextState() = m_state->GetTextState();
    formState.GetStrokeState() = m_state->GetStrokeState();

    if (!Spend(m_budget->objectsLeft, PdfParseBudget::kFormObjectCost, "too many objects"))
        return;
    PdfForm* nested = PdfForm::CreateFromObject(m_holder, form);
    if (!nested)
        return;
    // Made before the content is read, because IsFormOnParseChain goes from a form to its owner
    // object to find the holders around it.
    auto* object = new PdfFormObject(m_holder, nested);
    // A form that paints itself, directly or through others, gets its object but is not
    // parsed again inside itself. A form that cannot be read whole keeps its stream and is
    // not offered as read; the parse around it fails with it.
    if ((m_flags & NoFormContent) || IsFormOnParseChain(form)) {
        nested->SetContentSkipped(true);
    } else if (m_budget->formDepth >= PdfParseBudget::kMaxFormDepth) {
        // The form still gets its object, marked as not read; the stop takes effect once this
        // operator returns.
        nested->SetContentSkipped(true);
        StopAtLimit("forms nested too deeply");
    } else {
        // The depth is counted in the shared budget, so it covers the parsers of all forms around
        // this one. It must be lowered again whether the read succeeds or not, or forms side by
        // side would count as nested.
        ++m_budget->formDepth;
        const bool read = nested->ParseContent(&formState, m_flags, m_budget);
        --m_budget->formDepth;
        if (!read) {
            // The objects read up to the failure are removed, so the form does not pass for a
            // complete one with part of its content.
            nested->DeleteAllObjects();
            nested->SetContentSkipped(true);
            m_stopped = true;
        }
    }
    CopyStatesTo(object, true, true, true);
    object->SetXObjectName(name);
    object->SetMatrix(m_state->ctm);
    // Comes last because the box depends on the matrix and on the objects of the form.
    object->UpdateBounds(false);
    m_holder->AppendObject(object);
}

void PdfStreamContentParser::AddImageObject(const std::string& name, fz_image* image, const FzObject& dict)
{
    // An inline image comes with the image itself, an XObject with its dictionary alone; without
    // either there is nothing to place.
    if (!image && (dict.IsEmpty() || dict.IsNull()))
        return;
    if (!Spend(m_budget->objectsLeft, 1, "too many objects"))
        return;
    auto* object = new PdfImageObject(m_holder);
    object->SetXObjectName(name);
    FzImage* value = new FzImage(m_holder->GetLibDoc(), image, true, dict);
    // The image is wrapped first because its kind decides about the colour: a mask is painted in
    // the current fill colour, while other images bring their own.
    CopyStatesTo(object, value->IsImageMask(), false, false);
    object->SetFzImage(value);
    object->SetMatrix(m_state->ctm);
    object->UpdateBounds();
    m_holder->AppendObject(object);
}

void PdfStreamContentParser::ShowShading(const std::string& name, const FzObject& resources)
{
    if (m_flags & SkipShadings)
        return;
    fz_context* ctx = Context();
    const FzObject shadings = resources.DictGet("Shading");
    if (!shadings.IsDict()) {
        FzError::Raise(ctx, "cannot find shading dictionary");
        return;
    }
    const FzObject entry = shadings.DictGet(name.c_str());
    if (entry.IsEmpty() || entry.IsNull()) {
        FzError::Raise(ctx, "cannot find shading resource: '%s'", name.c_str());
        return;
    }
    // Gives a reference that this method must drop again; a shading that cannot be loaded adds no
    // object.
    FzLibShade* shade = FzShade::Load(m_holder->GetLibDoc(), entry);
    if (!shade)
        return;
    AddShadeObject(name, shade);
    // Drops just the reference from Load. SetShade has kept one for the object, and if the budget
    // refused the object, this frees the shading.
    FzShade::Drop(ctx, shade);
}

void PdfStreamContentParser::AddShadeObject(const std::string& name, FzLibShade* shade)
{
    if (!shade)
        return;
    if (!Spend(m_budget->objectsLeft, 1, "too many objects"))
        return;
    auto* object = new PdfShadeObject(m_holder);
    // A shading brings its own colours, so no colour, text or stroke state is copied. The clip
    // that comes with every copy matters here, as it limits how far the shading paints.
    CopyStatesTo(object, false, false, false);
    object->SetShadingName(name);
    object->SetShade(shade);
    object->SetMatrix(m_state->ctm);
    // Needs clip, shading and matrix in place: an axial or radial shading without a box of its own
    // is bounded by the clip just copied.
    object->UpdateBounds();
    m_holder->AppendObject(object);
}

} // namespace folvane
