/*
 * Reads and writes the entries of one annotation's dictionary and manages the forms that hold its
 * appearance. Most getters read the dictionary at each call and most setters write straight to it,
 * some only for the annotation types the key belongs to. Text colour, font, action and file
 * specification live in the object and reach the dictionary through their Write methods. Parsed
 * appearance forms are cached per mode, so after AP or AS has been changed directly,
 * ClearAppearanceForms must run before GetAppearanceForm sees the change.
 */
#include "annot/PdfAnnot.h"

#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfWidgetAppearance.h"
#include "content/PdfContentFormat.h"
#include "content/PdfForm.h"
#include "annot/PdfAnnotDocument.h"
#include "fz/FzBuffer.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzObjectCopy.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfFileSpec.h"
#include "annot/PdfAnnotPage.h"
#include "annot/PdfPageAnnotManager.h"
#include "text/PdfTextBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <locale>
#include <sstream>

namespace folvane {

namespace {

// Indexed by PdfAnnot::Type.
const char* const kTypeNames[] = {
    "",          "Caret",      "Circle",   "FileAttachment", "FreeText", "Highlight", "Ink",
    "Line",      "Link",       "Movie",    "Polygon",        "PolyLine", "Popup",     "PrinterMark",
    "Projection", "Redact",    "RichMedia", "Screen",        "Sound",    "Square",    "Squiggly",
    "Stamp",     "StrikeOut",  "Text",     "3D",             "TrapNet",  "Underline", "Watermark",
    "Widget",
};
// AnnotTypeFromName casts a table index to the enum and AnnotTypeToName does the opposite, so a
// new name has to go in at the position of its enum value.
constexpr int kTypeCount = sizeof(kTypeNames) / sizeof(kTypeNames[0]);

// Unknown modes fall to the normal appearance. GetAppearanceStream relies on that, whereas the
// methods that index the per-mode arrays check ValidMode first.
const char* ModeKey(PdfAnnot::APMode mode)
{
    switch (mode) {
    case PdfAnnot::kRollover:
        return "R";
    case PdfAnnot::kDown:
        return "D";
    default:
        return "N";
    }
}

// Pairs of numbers of an array as points; a trailing odd number is ignored.
std::vector<PdfPoint> PointsOf(const FzObject& array)
{
    std::vector<PdfPoint> points;
    if (!array.IsArray())
        return points;
    const int n = array.ArrayLength();
    points.reserve(static_cast<size_t>(n / 2));
    // The bound i + 1 < n keeps the second read inside the array: five numbers give two points.
    for (int i = 0; i + 1 < n; i += 2)
        points.push_back(PdfPoint{array.ArrayGet(i).ToReal(), array.ArrayGet(i + 1).ToReal()});
    return points;
}

// Gives one value for each array entry, so the size checks of the callers test the length of the
// stored array. Anything but an array gives an empty list.
std::vector<float> RealsOf(const FzObject& array)
{
    std::vector<float> values;
    if (!array.IsArray())
        return values;
    const int n = array.ArrayLength();
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values.push_back(array.ArrayGet(i).ToReal());
    return values;
}

// Packs a reference into one number, with the object number in the low 32 bits and the generation
// in the high ones: object 12 of generation 1 gives 4294967308. A direct or absent value gives 0,
// which no usable object has as its number.
uint64_t ReferenceId(const FzObject& value)
{
    if (!value.IsIndirect())
        return 0;
    return static_cast<uint32_t>(value.GetObjectNumber()) |
           (static_cast<uint64_t>(static_cast<uint32_t>(value.GetGeneration())) << 32);
}

std::string NameOf(const FzObject& value)
{
    return value.IsName() ? value.ToName() : std::string();
}

// A PDF number cannot be inf or nan.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

FzObject RealArray(FzLibDoc doc, const std::vector<float>& values)
{
    FzObject array = FzObject::NewArray(doc, static_cast<int>(values.size()));
    for (float v : values)
        array.ArrayPush(FzObject::NewReal(doc, Finite(v)));
    return array;
}

// Writes x and y in turn into one flat array, the layout that PointsOf reads back.
FzObject PointArray(FzLibDoc doc, const std::vector<PdfPoint>& points)
{
    FzObject array = FzObject::NewArray(doc, static_cast<int>(points.size() * 2));
    for (const PdfPoint& p : points) {
        array.ArrayPush(FzObject::NewReal(doc, Finite(p.x)));
        array.ArrayPush(FzObject::NewReal(doc, Finite(p.y)));
    }
    return array;
}

// The inverse of ReferenceId: the low half becomes the object number and the high half the
// generation.
FzObject Reference(FzLibDoc doc, uint64_t id)
{
    return FzObject::NewIndirect(doc, static_cast<int>(static_cast<uint32_t>(id)),
                                 static_cast<int>(static_cast<uint32_t>(id >> 32)));
}

// A text that some writers store as a name and others as a string.
std::string NameOrText(const FzObject& value)
{
    return value.IsName() ? value.ToName() : value.ToPdfString().ToUtf8();
}

// A string object of these bytes, also when there are none.
FzObject BytesString(FzLibDoc doc, const std::string& bytes)
{
    const FzObject value = FzObject::NewString(doc, bytes.data(), static_cast<int>(bytes.size()));
    return value.IsEmpty() ? FzObject::NewEmptyString(doc) : value;
}

// An empty value removes the key.
void PutOrDelete(const FzObject& dict, const char* key, const FzObject& value)
{
    if (value.IsEmpty())
        dict.DictDelete(key);
    else
        dict.DictPut(key, value);
}

} // namespace

PdfAnnot::Type AnnotTypeFromName(const char* name)
{
    if (!name || !*name)
        return PdfAnnot::kUnknown;
    // Starts at 1 because entry 0 is the blank placeholder. The comparison is exact, so "widget"
    // is unknown while "Widget" is found.
    for (int i = 1; i < kTypeCount; ++i) {
        if (std::strcmp(name, kTypeNames[i]) == 0)
            return static_cast<PdfAnnot::Type>(i);
    }
    return PdfAnnot::kUnknown;
}

PdfAnnot::Type AnnotTypeFromName(const std::string& name)
{
    // A name with a NUL inside is none of the table's.
    return name.find('\0') == std::string::npos ? AnnotTypeFromName(name.c_str()) : PdfAnnot::kUnknown;
}

// Null for 0 and for numbers outside the table, so the result needs a check before it is used as
// text.
const char* AnnotTypeToName(int type)
{
    return type > 0 && type < kTypeCount ? kTypeNames[type] : nullptr;
}

PdfAnnot* NewPdfAnnot(PdfAnnotPage* page, const FzObject& dict)
{
    return new PdfAnnot(page, dict);
}

// Turns the rectangle about its centre, then shifts it so that its bounding box starts at the
// origin. A rectangle from (10, 20) to (110, 70) is 100 by 50; at 90 degrees its centred box runs
// from (-25, -50) to (25, 50), and the last shift of (25, 50) places it at (0, 0) to (50, 100).
PdfMatrix RectRotationMatrix(int degrees, const PdfRect& rect)
{
    const float w = std::fabs(rect.x1 - rect.x0), h = std::fabs(rect.y1 - rect.y0);
    PdfMatrix t1;
    t1.e = -(rect.x0 + 0.5f * w);
    t1.f = -(rect.y0 + 0.5f * h);
    const PdfMatrix r = FzGeometryMath::Rotation(static_cast<float>(degrees));
    // Transformed with the same two steps that the result is made of, so the final shift is
    // measured on the box as it will lie.
    const PdfRect box = FzGeometryMath::TransformRect(FzGeometryMath::TransformRect(rect, t1), r);
    PdfMatrix t2;
    t2.e = -std::min(box.x0, box.x1);
    t2.f = -std::min(box.y0, box.y1);
    return FzGeometryMath::Concat(FzGeometryMath::Concat(t1, r), t2);
}

PdfAnnot::PdfAnnot(PdfAnnotPage* page, const FzObject& dict) : m_dict(dict), m_page(page)
{
    const FzObject subtype = m_dict.DictGet("Subtype");
    // The type is taken once, here. The setters that check m_type do not notice a Subtype written
    // to the dictionary later.
    m_type = subtype.IsName() ? AnnotTypeFromName(subtype.ToName()) : kUnknown;
}

PdfAnnot::~PdfAnnot() = default;

// Takes ownership of the block and destroys the one held before. While a block is set,
// OwnAppearanceForm leaves the current form in place.
void PdfAnnot::SetTextBlock(PdfTextBlock* block)
{
    ++m_changeCount;
    m_textBlock.reset(block);
}

PdfRect PdfAnnot::GetInnerRect() const
{
    PdfRect r = GetRect();
    const std::vector<float> d = GetRectDifferences();
    // The four differences are insets from x0, y0, x1 and y1, in that order: Rect 0 0 100 50 with
    // RD 5 5 10 10 gives 5 5 90 40. With any other count the inner rectangle is Rect itself.
    if (d.size() == 4) {
        r.x0 += d[0];
        r.y0 += d[1];
        r.x1 -= d[2];
        r.y1 -= d[3];
    }
    return r;
}

// Rect only grows here, it never shrinks, and RD is written to match it. With Rect 0 0 100 50 and
// an inner box of 10 10 120 40, Rect becomes 0 0 120 50 and RD becomes 10 10 0 10, from which
// GetInnerRect gets the same box back.
void PdfAnnot::SetInnerRect(const PdfRect& inner)
{
    PdfRect box = inner;
    box.Normalize();
    // An unbounded or empty box is refused before anything is written, leaving Rect and RD as they
    // were.
    if (!box.IsBounded() || box.Width() <= 0 || box.Height() <= 0)
        return;
    PdfRect rect = GetRect();
    rect.Union(box);
    SetRect(rect);
    SetRectDifferences({box.x0 - rect.x0, box.y0 - rect.y0, rect.x1 - box.x1, rect.y1 - box.y1});
}

std::vector<float> PdfAnnot::GetRectDifferences() const
{
    return RealsOf(m_dict.DictGet("RD"));
}

// Looks for the border in BS first, then in Border, and last in a default that depends on the
// annotation type. The effect in BE is read separately and applies whichever source gave the
// width.
PdfBorderStyle PdfAnnot::GetBorderStyle() const
{
    PdfBorderStyle style;
    const FzObject bs = m_dict.DictGet("BS");
    if (bs.IsDict()) {
        const FzObject w = bs.DictGet("W");
        // A style dictionary without a usable width still means a line of 1, not an absent one.
        style.width = w.IsNumber() ? w.ToReal() : 1.0f;
        style.style = BorderStyleFromName(NameOf(bs.DictGet("S")).c_str());
        // The dash pattern counts only for style code 2, the same code for which SetBorderStyle
        // writes it.
        if (style.style == 2)
            style.dash = RealsOf(bs.DictGet("D"));
    } else {
        const FzObject border = m_dict.DictGet("Border");
        const int n = border.IsArray() ? border.ArrayLength() : 0;
        // A Border with fewer than three entries has no width and is treated as if it were
        // missing.
        if (n > 2) {
            style.horizontalRadius = border.ArrayGet(0).ToReal();
            style.verticalRadius = border.ArrayGet(1).ToReal();
            const FzObject w = border.ArrayGet(2);
            style.width = w.IsNumber() ? w.ToReal() : 1.0f;
            if (n == 4 && border.ArrayGet(3).IsArray())
                style.dash = RealsOf(border.ArrayGet(3));
        } else if (m_type == kFreeText) {
            // A free text's frame is its RD; without one, Border's default [0 0 1], the line
            // other readers draw round it.
            style.width = 1.0f;
            const std::vector<float> rd = GetRectDifferences();
            if (rd.size() == 4)
                style.width = rd[0];
        } else if (m_type == kSquare || m_type == kCircle || m_type == kLine || m_type == kPolygon ||
                   m_type == kPolyLine || m_type == kInk) {
            // Border defaults to [0 0 1]: other readers draw such a shape with a 1-pt line.
            style.width = 1.0f;
        } else {
            style.width = 0.0f;
        }
    }
    const FzObject be = m_dict.DictGet("BE");
    if (be.IsDict()) {
        style.effect = NameOf(be.DictGet("S")) == "C" ? 1 : 0;
        const FzObject i = be.DictGet("I");
        style.intensity = i.IsNumber() ? i.ToReal() : 0.0f;
    }
    return style;
}

PdfColor PdfAnnot::GetColor() const
{
    return m_dict.DictGet("C").ToColor();
}

PdfColor PdfAnnot::GetInteriorColor() const
{
    return m_dict.DictGet("IC").ToColor();
}

float PdfAnnot::GetOpacity() const
{
    // A missing entry means fully opaque, but an entry that is present and not a number reads as
    // 0, fully transparent.
    const FzObject ca = m_dict.DictGet("CA");
    if (ca.IsEmpty() || ca.IsNull())
        return 1.0f;
    return ca.IsNumber() ? ca.ToReal() : 0.0f;
}

// Accepts both stored shapes: a single name gives one code, and an array gives one code per entry.
// Without the key the list is empty, which the two methods below turn into 0.
std::vector<int32_t> PdfAnnot::GetLineEndings() const
{
    std::vector<int32_t> endings;
    const FzObject le = m_dict.DictGet("LE");
    if (le.IsName()) {
        endings.push_back(LineEndingFromName(le.ToName().c_str()));
    } else if (le.IsArray()) {
        for (int i = 0, n = le.ArrayLength(); i < n; ++i)
            endings.push_back(LineEndingFromName(NameOf(le.ArrayGet(i)).c_str()));
    }
    return endings;
}

int32_t PdfAnnot::GetLineEndingStart() const
{
    const std::vector<int32_t> endings = GetLineEndings();
    return endings.empty() ? 0 : endings[0];
}

int32_t PdfAnnot::GetLineEndingEnd() const
{
    const std::vector<int32_t> endings = GetLineEndings();
    // Only a list of exactly two has an end; a single name describes the start alone.
    return endings.size() == 2 ? endings[1] : 0;
}

PdfDate PdfAnnot::GetCreationDate() const
{
    return PdfDate(m_dict.DictGet("CreationDate").ToPdfString().ToUtf8());
}

PdfDate PdfAnnot::GetModDate() const
{
    return PdfDate(m_dict.DictGet("M").ToPdfString().ToUtf8());
}

PdfString PdfAnnot::GetContents() const { return m_dict.DictGet("Contents").ToPdfString(); }
PdfString PdfAnnot::GetSubject() const { return m_dict.DictGet("Subj").ToPdfString(); }
PdfString PdfAnnot::GetTitle() const { return m_dict.DictGet("T").ToPdfString(); }
PdfString PdfAnnot::GetUniqueName() const { return m_dict.DictGet("NM").ToPdfString(); }
PdfString PdfAnnot::GetDefaultStyle() const { return m_dict.DictGet("DS").ToPdfString(); }
PdfString PdfAnnot::GetRichContents() const { return m_dict.DictGet("RC").ToPdfString(); }

uint64_t PdfAnnot::GetPopup() const
{
    return ReferenceId(m_dict.DictGet("Popup"));
}

std::string PdfAnnot::GetIconName() const { return NameOf(m_dict.DictGet("Name")); }
std::string PdfAnnot::GetIntent() const { return NameOf(m_dict.DictGet("IT")); }
float PdfAnnot::GetLeaderLineLength() const { return m_dict.DictGet("LL").ToReal(); }
float PdfAnnot::GetLeaderLineExtension() const { return m_dict.DictGet("LLE").ToReal(); }
bool PdfAnnot::GetCaption() const { return m_dict.DictGet("Cap").ToBool(); }

int32_t PdfAnnot::GetCaptionPosition() const
{
    return CaptionPositionFromName(NameOf(m_dict.DictGet("CP")).c_str());
}

// Either pointer may be null when only one coordinate is wanted. An offset that is not a pair
// counts as 0, 0.
void PdfAnnot::GetCaptionOffset(float* x, float* y) const
{
    const FzObject co = m_dict.DictGet("CO");
    const bool pair = co.IsArray() && co.ArrayLength() == 2;
    if (x)
        *x = pair ? co.ArrayGet(0).ToReal() : 0.0f;
    if (y)
        *y = pair ? co.ArrayGet(1).ToReal() : 0.0f;
}

PdfMeasureInfo PdfAnnot::GetMeasure() const
{
    return ReadMeasureDict(m_dict.DictGet("Measure"));
}

// Stores a measure only on a line, polygon or polyline whose intent is the matching dimension one,
// so SetIntent has to come first. False means that nothing was written.
bool PdfAnnot::SetMeasure(const PdfMeasureInfo& info, const std::string& locale)
{
    const Type type = GetType();
    const std::string intent = GetIntent();
    const bool dimension = (type == kLine && intent == "LineDimension") ||
                           (type == kPolygon && intent == "PolygonDimension") ||
                           (type == kPolyLine && intent == "PolyLineDimension");
    if (!dimension)
        return false;
    // A copy is handed to the writer, so the caller's info stays as it was given.
    PdfMeasureInfo completed = info;
    const FzObject measure = WriteMeasureDict(m_dict.GetDocument(), completed, locale);
    if (measure.IsEmpty())
        return false;
    m_dict.DictPut("Measure", measure);
    return true;
}

std::vector<PdfPoint> PdfAnnot::GetQuadPoints() const { return PointsOf(m_dict.DictGet("QuadPoints")); }
std::vector<PdfPoint> PdfAnnot::GetLinePoints() const { return PointsOf(m_dict.DictGet("L")); }
std::vector<PdfPoint> PdfAnnot::GetVertices() const { return PointsOf(m_dict.DictGet("Vertices")); }
std::vector<PdfPoint> PdfAnnot::GetCalloutLine() const { return PointsOf(m_dict.DictGet("CL")); }

std::vector<std::vector<PdfPoint>> PdfAnnot::GetInkList() const
{
    std::vector<std::vector<PdfPoint>> strokes;
    const FzObject ink = m_dict.DictGet("InkList");
    if (!ink.IsArray())
        return strokes;
    for (int i = 0, n = ink.ArrayLength(); i < n; ++i) {
        const FzObject stroke = ink.ArrayGet(i);
        // Reading ends at the first entry that is not an array; the strokes collected up to there
        // are still returned.
        if (!stroke.IsArray())
            break;
        strokes.push_back(PointsOf(stroke));
    }
    return strokes;
}

FzObject PdfAnnot::GetAdditionalActions() const
{
    return m_dict.DictGet("AA");
}

// Reads the box from the normal appearance in the dictionary, not from a cached form. The N entry
// has to be a reference; a direct one gives the default rectangle, as does a missing box.
PdfRect PdfAnnot::GetAppearanceBBox() const
{
    const FzObject ap = m_dict.DictGet("AP");
    if (!ap.IsDict())
        return PdfRect();
    const FzObject n = ap.DictGet("N");
    if (!n.IsIndirect())
        return PdfRect();
    const FzObject bbox = n.DictGet("BBox");
    return bbox.IsArray() ? bbox.ToRect() : PdfRect();
}

// Follows AP, N, Resources and XObject to the entry this class names VYIMG. A missing link on the
// way, or an entry that is not a reference, gives 0.
uint64_t PdfAnnot::GetImageXObjectId() const
{
    const FzObject ap = m_dict.DictGet("AP");
    if (!ap.IsDict())
        return 0;
    const FzObject n = ap.DictGet("N");
    if (!n.IsIndirect())
        return 0;
    const FzObject resources = n.DictGet("Resources");
    const FzObject xobjects = resources.IsDict() ? resources.DictGet("XObject") : FzObject();
    return xobjects.IsDict() ? ReferenceId(xobjects.DictGet("VYIMG")) : 0;
}

void PdfAnnot::SetAppearanceBBox(const PdfRect& bbox)
{
    const FzObject ap = m_dict.DictGet("AP");
    if (!ap.IsDict())
        return;
    const FzObject n = ap.DictGet("N");
    if (!n.IsIndirect())
        return;
    const PdfRect r{Finite(bbox.x0), Finite(bbox.y0), Finite(bbox.x1), Finite(bbox.y1)};
    // Written into the referenced object itself, so everything else that points to this stream
    // gets the new box as well.
    n.DictPut("BBox", FzObject::NewRect(m_dict.GetDocument(), r));
}

void PdfAnnot::SetImageXObjectId(uint64_t id)
{
    // The low half has to be a positive signed number: 0 and numbers from 2147483648 upwards
    // cannot name an object.
    if (static_cast<int32_t>(static_cast<uint32_t>(id)) <= 0)
        return;
    const FzObject ap = m_dict.DictGet("AP");
    if (!ap.IsDict())
        return;
    const FzObject n = ap.DictGet("N");
    if (!n.IsIndirect())
        return;
    const FzObject resources = n.DictGet("Resources");
    if (!resources.IsDict())
        return;
    const FzLibDoc doc = m_dict.GetDocument();
    FzObject xobjects = resources.DictGet("XObject");
    if (!xobjects.IsDict()) {
        xobjects = FzObject::NewDict(doc, 1);
        if (xobjects.IsEmpty())
            return;
        resources.DictPut("XObject", xobjects);
        // Read back so that the entry below goes into the dictionary that Resources now holds.
        xobjects = resources.DictGet("XObject");
    }
    const FzObject ref = Reference(doc, id);
    if (!ref.IsEmpty())
        xobjects.DictPut("VYIMG", ref);
}

// Keeps the name without its leading slash, since WriteDefaultAppearance writes the slash itself.
// An empty name leaves the previous font in place. The DA entry changes only when that method
// runs.
void PdfAnnot::SetFontName(std::string name)
{
    if (name.empty())
        return;
    if (name[0] == '/')
        name.erase(0, 1);
    m_fontName = std::move(name);
}

// Builds the DA string of a free text or a redaction from the stored colour, font and size. Colour
// 1, 0, 0 with Helv at size 12 gives "1.000 0.000 0.000 rg /Helv 12 Tf".
void PdfAnnot::WriteDefaultAppearance() const
{
    if (m_dict.IsEmpty() || !m_dict.GetDocument().IsValid() || (m_type != kFreeText && m_type != kRedact))
        return;
    std::ostringstream da;
    // A PDF number needs a point as its decimal separator, whatever the global locale of the
    // program says.
    da.imbue(std::locale::classic());
    da << std::fixed << std::setprecision(3);
    // The number of components picks the operator: one is grey, three are RGB, four are CMYK. With
    // any other count the string carries no colour.
    const char* op = m_textColor.size() == 1   ? "g"
                     : m_textColor.size() == 3 ? "rg"
                     : m_textColor.size() == 4 ? "k"
                                               : nullptr;
    if (op) {
        for (size_t i = 0; i < m_textColor.size(); ++i)
            da << (i ? " " : "") << static_cast<double>(Finite(m_textColor[i]));
        da << ' ' << op << ' ';
    }
    // A DA without a font name is one no reader can use.
    const std::string font = m_fontName.empty() ? std::string("Helv") : m_fontName;
    da << '/';
    PdfContentFormat::WriteName(da, font);
    // The precision drops to 0 for the size alone, so it is written as a whole number: 12.4
    // becomes 12.
    da << ' ' << std::setprecision(0) << static_cast<double>(Finite(m_fontSize)) << " Tf";
    m_dict.DictPut("DA", BytesString(m_dict.GetDocument(), da.str()));
}

void PdfAnnot::WriteAction() const
{
    if (m_dict.IsEmpty() || !m_action)
        return;
    // An action that cannot be written leaves both A and Dest untouched, so the annotation keeps
    // its old target.
    const FzObject action = m_action->WriteToObject(m_page ? m_page->GetDocument() : nullptr);
    if (action.IsEmpty())
        return;
    m_dict.DictPut("A", action);
    // A and Dest are two ways to give one target, so the destination goes once the action is
    // stored. The check avoids deleting an absent key, which would mark the document changed.
    if (!m_dict.DictGet("Dest").IsEmpty())
        m_dict.DictDelete("Dest");
}

// Having no file specification means removing FS. This differs from WriteAction, which leaves the
// stored A alone when there is no action.
void PdfAnnot::WriteFileSpec() const
{
    if (m_dict.IsEmpty())
        return;
    if (!m_fileSpec) {
        if (!m_dict.DictGet("FS").IsEmpty())
            m_dict.DictDelete("FS");
        return;
    }
    const FzObject fs = m_fileSpec->WriteToObject(m_page ? m_page->GetDocument() : nullptr);
    if (!fs.IsEmpty())
        m_dict.DictPut("FS", fs);
}

// Takes ownership of the action. The dictionary follows at WriteAction, and after a null action
// that call does nothing, so a stored A stays.
void PdfAnnot::SetAction(PdfAction* action)
{
    m_action.reset(action);
}

void PdfAnnot::SetDestination(PdfDestination* destination)
{
    m_destination.reset(destination);
}

// Takes ownership. After a null value, the next WriteFileSpec deletes the FS entry.
void PdfAnnot::SetFileSpec(PdfFileSpec* fileSpec)
{
    m_fileSpec.reset(fileSpec);
}

PdfRect PdfAnnot::GetRect() const
{
    const FzObject rect = m_dict.DictGet("Rect");
    if (!rect.IsArray())
        return PdfRect();
    PdfRect r = rect.ToRect();
    // The corners may be stored in any order; the calculations on the result rely on x0 and y0
    // being the lower ones.
    r.Normalize();
    return r;
}

namespace {

// Guards the arrays m_forms, m_formLooked and m_ownForm, which hold one entry for each of the
// three modes.
bool ValidMode(PdfAnnot::APMode mode)
{
    return mode >= PdfAnnot::kNormal && mode <= PdfAnnot::kDown;
}

// The stream under the mode's key of AP, or under the AS state of a dictionary there.
FzObject AppearanceStreamOf(const FzObject& dict, PdfAnnot::APMode mode, const std::string& state)
{
    const FzObject ap = dict.DictGet("AP");
    if (!ap.IsDict())
        return FzObject();
    FzObject entry = ap.DictGet(ModeKey(mode));
    if (entry.IsStream())
        return entry;
    // A dictionary here maps state names to streams. Without an AS entry there is nothing to
    // choose by, and no appearance is found.
    if (!entry.IsDict() || state.empty())
        return FzObject();
    entry = entry.DictGet(state.c_str());
    return entry.IsStream() ? entry : FzObject();
}

} // namespace

// Parses the form of the current mode at the first request and returns the cached one afterwards.
// The annotation owns the result, which stays valid until the cache entry is cleared or replaced.
PdfForm* PdfAnnot::GetAppearanceForm() const
{
    if (!ValidMode(currentMode))
        return nullptr;
    const int i = currentMode;
    if (m_formLooked[i])
        return m_forms[i].get();
    // Set before the lookup, so a failure is remembered too: an annotation without an appearance
    // is not searched again until the flag is cleared.
    m_formLooked[i] = true;
    m_forms[i].reset();
    const FzObject entry = AppearanceStreamOf(m_dict, currentMode, GetAppearanceState());
    if (entry.IsEmpty() || !m_page)
        return nullptr;
    PdfForm* form = PdfForm::CreateFromObject(m_page->GetObjectHolder(), entry);
    if (!form)
        return nullptr;
    // Cached forms are the annotation's: their objects are placed through its Rect.
    form->SetOwnerAnnot(const_cast<PdfAnnot*>(this));
    form->ParseContent(nullptr, 0);
    m_forms[i].reset(form);
    return form;
}

// Gives the annotation a private copy of its appearance stream before it is edited, since several
// annotations may refer to one stream. The work is done once per mode. If a step fails, the form
// found first is returned, still on its original stream.
PdfForm* PdfAnnot::OwnAppearanceForm()
{
    PdfForm* form = GetAppearanceForm();
    // A text block is laid out in the form it was built in: that one is kept.
    if (!form || !ValidMode(currentMode) || m_ownForm[currentMode] || GetTextBlock())
        return form;
    const FzLibDoc doc = m_dict.GetDocument();
    FzObject ap = m_dict.DictGet("AP");
    const FzObject stream = form->GetDictionary();
    if (!ap.IsDict() || stream.IsEmpty())
        return form;
    FzObject dict = FzObjectCopy::Deep(doc, stream);
    if (dict.IsEmpty())
        return form;
    const FzObject resources = dict.DictGet("Resources");
    // Resources reached through a reference are copied as well; otherwise a font or image added
    // for this annotation would show up for all other users of them.
    if (resources.IsIndirect() && resources.IsDict())
        dict.DictPut("Resources", FzObjectCopy::Deep(doc, resources));
    const FzObject copy = FzObject::AddObject(doc, dict);
    // The bytes are taken as stored, without decoding, to go with the filter entries that the
    // copied dictionary brings along.
    const FzBuffer data = stream.ReadRawStream();
    if (copy.IsEmpty() || data.IsEmpty())
        return form;
    copy.SetStreamBuffer(data);
    if (!copy.IsStream())
        return form;
    const FzObject ref = FzObject::NewIndirect(doc, copy.GetObjectNumber(), copy.GetGeneration());
    // AP and a sub-dictionary of states may be shared as well.
    if (ap.IsIndirect()) {
        ap = FzObjectCopy::Deep(doc, ap);
        m_dict.DictPut("AP", ap);
    }
    const char* key = ModeKey(currentMode);
    FzObject entry = ap.DictGet(key);
    if (entry.IsStream()) {
        ap.DictPut(key, ref);
    } else if (entry.IsDict()) {
        // The same holds one level down: a referenced dictionary of states is copied before its
        // entry is replaced, and only the current state is pointed to the new stream.
        if (entry.IsIndirect()) {
            entry = FzObjectCopy::Deep(doc, entry);
            ap.DictPut(key, entry);
        }
        entry.DictPut(GetAppearanceState().c_str(), ref);
    } else {
        return form;
    }
    m_ownForm[currentMode] = true;
    m_formLooked[currentMode] = false;
    // This destroys the form fetched at the start, so pointers to it or to its objects are dead
    // from here. The call below parses the copy, which AP now refers to.
    m_forms[currentMode].reset();
    return GetAppearanceForm();
}

// Replaces the form of a mode by a new empty one and links it into AP. The previous cached form is
// destroyed at once. After a failure the mode stays marked as looked up with no form, so
// GetAppearanceForm gives null until the cache is cleared.
PdfForm* PdfAnnot::CreateAppearanceForm(APMode mode, const PdfRect& bbox, const PdfMatrix& matrix)
{
    if (!ValidMode(mode))
        return nullptr;
    ++m_changeCount;
    // A newly created stream is used by this annotation alone, so OwnAppearanceForm has no need to
    // copy it.
    m_ownForm[mode] = true;
    m_formLooked[mode] = true;
    m_forms[mode].reset(m_page ? PdfForm::CreateNew(m_page->GetObjectHolder(), bbox, matrix) : nullptr);
    PdfForm* form = m_forms[mode].get();
    // A stream from the start: AP must never refer to a form that is no stream, which no
    // reader draws, even when the generator stops before writing its content.
    if (form && !form->WriteContentStream("", 0))
        m_forms[mode].reset();
    form = m_forms[mode].get();
    if (!form)
        return nullptr;
    const FzLibDoc doc = m_dict.GetDocument();
    const FzObject formDict = form->GetDictionary();
    const FzObject ref = FzObject::NewIndirect(doc, formDict.GetObjectNumber(), formDict.GetGeneration());
    FzObject ap = m_dict.DictGet("AP");
    // An indirect AP may be another annotation's too: this one gets its own copy.
    const bool fresh = !ap.IsDict() || ap.IsIndirect();
    ap = !ap.IsDict() ? FzObject::NewDict(doc, 1) : ap.IsIndirect() ? FzObject::CopyDict(doc, ap) : ap;
    if (ref.IsEmpty() || ap.IsEmpty()) {
        // AP stays as it was; the orphaned object is dropped at save.
        m_forms[mode].reset();
        return nullptr;
    }
    ap.DictPut(ModeKey(mode), ref);
    // An AP that was already direct has been changed in place; only a new or copied one still has
    // to be stored.
    if (fresh)
        m_dict.DictPut("AP", ap);
    form->SetOwnerAnnot(this);
    return form;
}

// Takes ownership in every case, and therefore deletes the form when the mode is invalid. Only the
// cache changes: AP in the dictionary is not touched.
void PdfAnnot::SetAppearanceForm(PdfForm* form, APMode mode)
{
    if (!ValidMode(mode)) {
        delete form;
        return;
    }
    m_formLooked[mode] = true;
    // Resetting the pointer to the form it already holds would delete that form and leave a
    // dangling pointer.
    if (m_forms[mode].get() != form)
        m_forms[mode].reset(form);
    if (form)
        form->SetOwnerAnnot(this);
}

// Destroys the cached forms, so no pointer from GetAppearanceForm may be used afterwards. With the
// flags cleared, the next request reads the dictionary again. The m_ownForm marks stay set.
void PdfAnnot::ClearAppearanceForms()
{
    ++m_changeCount;
    for (int i = 0; i < 3; ++i) {
        m_forms[i].reset();
        m_formLooked[i] = false;
    }
}

PdfMatrix PdfAnnot::GetAppearanceMatrix() const
{
    const PdfForm* form = GetAppearanceForm();
    return form ? GetAppearanceMatrix(*form) : PdfMatrix();
}

// Gives the scale and shift that lay the form's box, after the form's own matrix, onto Rect. A box
// of 0 0 100 50 shown in Rect 100 200 300 250 is scaled by 2 and 1 and shifted by 100 and 200.
PdfMatrix PdfAnnot::GetAppearanceMatrix(const PdfForm& form) const
{
    const PdfRect r = GetRect();
    const PdfRect b = FzGeometryMath::TransformRect(form.GetBBox(), form.GetMatrix());
    // A box without width or height would divide by zero; its scale is 0 instead, which collapses
    // the drawing in that direction.
    const float sx = b.x1 != b.x0 ? (r.x1 - r.x0) / (b.x1 - b.x0) : 0.0f;
    const float sy = b.y1 != b.y0 ? (r.y1 - r.y0) / (b.y1 - b.y0) : 0.0f;
    PdfMatrix m;
    m.a = sx;
    m.b = 0;
    m.c = 0;
    m.d = sy;
    m.e = r.x0 - b.x0 * sx;
    m.f = r.y0 - b.y0 * sy;
    return m;
}

FzObject PdfAnnot::GetAppearanceStream() const
{
    return AppearanceStreamOf(m_dict, currentMode, GetAppearanceState());
}

// Parses a fresh form at each call. Unlike GetAppearanceForm it neither caches the result nor sets
// an owner, so the caller has to delete it.
PdfForm* PdfAnnot::LoadAppearanceForm() const
{
    if (!m_page)
        return nullptr;
    const FzObject entry = GetAppearanceStream();
    if (entry.IsEmpty())
        return nullptr;
    PdfForm* form = PdfForm::CreateFromObject(m_page->GetObjectHolder(), entry);
    if (form)
        form->ParseContent(nullptr, 0);
    return form;
}

// Needs the document's field manager, which finds the field by the widget's object number. Without
// a page, a document or a matching field the answer is false.
bool PdfAnnot::IsSignatureWidget() const
{
    if (m_type != kWidget || !m_page || !m_page->GetDocument())
        return false;
    PdfFieldManager* fields = m_page->GetDocument()->GetFieldManager();
    const PdfField* field = fields ? fields->FindField(GetObjectNumber()) : nullptr;
    return field && field->GetFieldType() == PdfField::kSignature;
}

// Tries three sources in order: a look drawn from the field value when the form asks for that, the
// stored appearance, and for a widget without one a look drawn from its field. The annotation does
// not keep the result, so it belongs to the caller.
PdfForm* PdfAnnot::GetOrBuildAppearanceForm()
{
    // A form that asks readers to draw its fields from their values is drawn so, in memory.
    if (m_type == kWidget && m_page && PdfWidgetAppearance::NeedsAppearances(*this) && !IsSignatureWidget()) {
        if (PdfForm* form = PdfWidgetAppearance::Build(*this))
            return form;
    }
    if (PdfForm* form = LoadAppearanceForm())
        return form;
    if (!m_page || m_type != kWidget)
        return nullptr;
    // Drawn from its field, anew each time (the value may change), and never stored; a signed
    // signature field without a look gets none here.
    return PdfWidgetAppearance::Build(*this);
}

bool PdfAnnot::RebuildAppearance()
{
    // Counted before the attempt, so the number also rises when there is no builder or when
    // building fails.
    ++m_changeCount;
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfAnnotAppearanceBuilder* builder = document ? document->GetAnnotAppearanceBuilder() : nullptr;
    if (!builder || !builder->BuildAppearance(this, &commentImage))
        return false;
    // Building may grow Rect to the drawing: the page's cached boxes are out of date.
    if (PdfPageAnnotManager* manager = m_page ? m_page->GetAnnotManager() : nullptr)
        manager->InvalidateElementBoxes();
    return true;
}

FzObject PdfAnnot::GetAppearanceDict() const
{
    return m_dict.DictGet("AP");
}

// Replaces the AP entry, or removes it when given anything but a dictionary. Cached forms are not
// dropped here, so ClearAppearanceForms has to follow for GetAppearanceForm to use the new
// streams.
void PdfAnnot::SetAppearanceDict(const FzObject& ap)
{
    ++m_changeCount;
    if (ap.IsDict())
        m_dict.DictPut("AP", ap);
    else if (!m_dict.DictGet("AP").IsEmpty())
        // Deleting a key that is not there would still mark the document changed.
        m_dict.DictDelete("AP");
}

// Picks the stream used from a dictionary of states; an empty state removes the key. A form
// already cached for the former state remains until the cache is cleared.
void PdfAnnot::SetAppearanceState(const std::string& state)
{
    if (state.empty()) {
        if (!m_dict.DictGet("AS").IsEmpty())
            m_dict.DictDelete("AS");
        return;
    }
    m_dict.DictPut("AS", FzObject::NewName(m_dict.GetDocument(), state));
}

std::string PdfAnnot::GetAppearanceState() const
{
    const FzObject as = m_dict.DictGet("AS");
    return as.IsName() ? as.ToName() : std::string();
}

int PdfAnnot::GetFlags() const
{
    const FzObject f = m_dict.DictGet("F");
    return f.IsNumber() ? f.ToInt() : 0;
}

uint64_t PdfAnnot::GetInReplyTo() const
{
    const FzObject irt = m_dict.DictGet("IRT");
    if (!irt.IsIndirect())
        return 0;
    return static_cast<uint32_t>(irt.GetObjectNumber()) |
           (static_cast<uint64_t>(static_cast<uint32_t>(irt.GetGeneration())) << 32);
}

// Only the name Group gives 1; a missing entry or any other name counts as an ordinary reply, 0.
int PdfAnnot::GetReplyType() const
{
    const FzObject rt = m_dict.DictGet("RT");
    return rt.IsName() && rt.ToName() == "Group" ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Setters and the keys read with them

namespace {

bool OneOf(PdfAnnot::Type type, std::initializer_list<PdfAnnot::Type> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

void PdfAnnot::SetRect(const PdfRect& rect)
{
    const PdfRect r{Finite(rect.x0), Finite(rect.y0), Finite(rect.x1), Finite(rect.y1)};
    m_dict.DictPut("Rect", FzObject::NewRect(m_dict.GetDocument(), r));
}

void PdfAnnot::SetFlags(int flags)
{
    m_dict.DictPut("F", FzObject::NewInt(m_dict.GetDocument(), flags));
}

void PdfAnnot::SetInReplyTo(uint64_t id)
{
    PutOrDelete(m_dict, "IRT", Reference(m_dict.GetDocument(), id));
}

void PdfAnnot::SetReplyType(int type)
{
    // Reduced to the two known codes before the name is looked up, so every number but 1 is
    // written as 0.
    m_dict.DictPut("RT", FzObject::NewName(m_dict.GetDocument(), ReplyTypeToName(type == 1 ? 1 : 0)));
}

void PdfAnnot::SetRectDifferences(const std::vector<float>& differences)
{
    // Any count but four is ignored and leaves the stored RD as it is, because GetInnerRect could
    // not use it.
    if (differences.size() != 4)
        return;
    m_dict.DictPut("RD", RealArray(m_dict.GetDocument(), differences));
}

void PdfAnnot::SetBorderStyle(const PdfBorderStyle& border)
{
    const FzLibDoc doc = m_dict.GetDocument();
    if (m_type == kCaret) {
        // A caret takes no BS; its stroke width lives in the Border every annotation may have.
        const float w = Finite(border.width);
        FzObject array = FzObject::NewArray(doc, 3);
        array.ArrayPush(FzObject::NewReal(doc, 0));
        array.ArrayPush(FzObject::NewReal(doc, 0));
        // The width goes to the third place, where GetBorderStyle looks for it. A negative width
        // is stored as 0.
        array.ArrayPush(FzObject::NewReal(doc, w > 0 ? w : 0));
        m_dict.DictPut("Border", array);
        return;
    }
    // No border style is written for these types; the call returns without changing them.
    if (OneOf(m_type, {kHighlight, kSquiggly, kStamp, kStrikeOut, kText, kUnderline}))
        return;
    FzObject bs = FzObject::NewDict(doc, 3);
    bs.DictPut("W", FzObject::NewReal(doc, Finite(border.width)));
    bs.DictPut("S", FzObject::NewName(doc, BorderStyleToName(border.style)));
    // Without a pattern the D entry is left out, even for the dashed style.
    if (border.style == 2 && !border.dash.empty())
        bs.DictPut("D", RealArray(doc, border.dash));
    m_dict.DictPut("BS", bs);
    if (border.effect != 0) {
        FzObject be = FzObject::NewDict(doc, 2);
        be.DictPut("S", FzObject::NewName(doc, border.effect == 1 ? "C" : "S"));
        be.DictPut("I", FzObject::NewReal(doc, Finite(border.intensity)));
        m_dict.DictPut("BE", be);
    }
}

// The number of components sets the colour space, as for the text colour. An empty colour removes
// the key instead of writing an empty array.
void PdfAnnot::SetColor(const PdfColor& color)
{
    PutOrDelete(m_dict, "C", color.empty() ? FzObject() : RealArray(m_dict.GetDocument(), color));
}

void PdfAnnot::SetInteriorColor(const PdfColor& color)
{
    if (!OneOf(m_type, {kCircle, kFileAttachment, kLine, kPolygon, kPolyLine, kRedact, kSquare, kStamp}))
        return;
    PutOrDelete(m_dict, "IC", color.empty() ? FzObject() : RealArray(m_dict.GetDocument(), color));
}

void PdfAnnot::SetOpacity(float opacity)
{
    m_dict.DictPut("CA", FzObject::NewReal(m_dict.GetDocument(), Finite(opacity)));
}

// One ending is stored as a plain name and any other number as an array. GetLineEndings reads both
// shapes.
void PdfAnnot::SetLineEndings(const std::vector<int32_t>& endings)
{
    const FzLibDoc doc = m_dict.GetDocument();
    if (endings.size() == 1) {
        m_dict.DictPut("LE", FzObject::NewName(doc, LineEndingToName(endings[0])));
        return;
    }
    FzObject le = FzObject::NewArray(doc, static_cast<int>(endings.size()));
    for (int32_t e : endings)
        le.ArrayPush(FzObject::NewName(doc, LineEndingToName(e)));
    m_dict.DictPut("LE", le);
}

// Lines and polylines hold two endings, a free text callout one, and other types are left alone.
// For a callout the intent must already be set.
void PdfAnnot::SetLineEndingStart(int32_t ending)
{
    size_t n = 0;
    if (m_type == kLine || m_type == kPolyLine)
        n = 2;
    else if (m_type == kFreeText && GetIntent() == "FreeTextCallout")
        n = 1;
    if (n == 0)
        return;
    std::vector<int32_t> endings = GetLineEndings();
    // Padding with 0 fills an ending that was not stored yet, while one that exists keeps its
    // value: on a line with codes 3 and 4, a start of 5 gives 5 and 4.
    endings.resize(n, 0);
    endings[0] = ending;
    SetLineEndings(endings);
}

void PdfAnnot::SetLineEndingEnd(int32_t ending)
{
    if (m_type != kLine && m_type != kPolyLine)
        return;
    std::vector<int32_t> endings = GetLineEndings();
    endings.resize(2, 0);
    endings[1] = ending;
    SetLineEndings(endings);
}

// The text is stored byte for byte, without a check, so the caller has to pass it in PDF date
// form.
void PdfAnnot::SetCreationDate(const std::string& text)
{
    m_dict.DictPut("CreationDate", BytesString(m_dict.GetDocument(), text));
}

void PdfAnnot::SetModDate(const std::string& text)
{
    m_dict.DictPut("M", BytesString(m_dict.GetDocument(), text));
}

// This setter and the four after it remove their key when no string object results from the value.
void PdfAnnot::SetContents(const PdfString& value) { PutOrDelete(m_dict, "Contents", FzObject::NewString(m_dict.GetDocument(), value)); }
void PdfAnnot::SetSubject(const PdfString& value) { PutOrDelete(m_dict, "Subj", FzObject::NewString(m_dict.GetDocument(), value)); }
void PdfAnnot::SetTitle(const PdfString& value) { PutOrDelete(m_dict, "T", FzObject::NewString(m_dict.GetDocument(), value)); }
void PdfAnnot::SetDefaultStyle(const PdfString& value) { PutOrDelete(m_dict, "DS", FzObject::NewString(m_dict.GetDocument(), value)); }
void PdfAnnot::SetRichContents(const PdfString& value) { PutOrDelete(m_dict, "RC", FzObject::NewString(m_dict.GetDocument(), value)); }

void PdfAnnot::SetUniqueName(const PdfString& value)
{
    const FzLibDoc doc = m_dict.GetDocument();
    const FzObject name = FzObject::NewString(doc, value);
    // Unlike the other texts, an empty name is still written as an empty string, so the key stays
    // present.
    m_dict.DictPut("NM", name.IsEmpty() ? FzObject::NewEmptyString(doc) : name);
}

void PdfAnnot::SetPopup(uint64_t id)
{
    PutOrDelete(m_dict, "Popup", Reference(m_dict.GetDocument(), id));
}

void PdfAnnot::SetIconName(const std::string& name)
{
    if (!OneOf(m_type, {kFileAttachment, kSound, kStamp, kText}))
        return;
    PutOrDelete(m_dict, "Name", name.empty() ? FzObject() : FzObject::NewName(m_dict.GetDocument(), name));
}

// Several setters depend on this entry: SetMeasure, SetCalloutLine and, for a free text,
// SetLineEndingStart do nothing until the right intent is there. An empty intent keeps the old
// one.
void PdfAnnot::SetIntent(const std::string& intent)
{
    if (!intent.empty())
        m_dict.DictPut("IT", FzObject::NewName(m_dict.GetDocument(), intent));
}

int32_t PdfAnnot::GetHighlightMode() const
{
    return HighlightModeFromName(NameOf(m_dict.DictGet("H")).c_str());
}

void PdfAnnot::SetHighlightMode(int32_t mode)
{
    m_dict.DictPut("H", FzObject::NewName(m_dict.GetDocument(), HighlightModeToName(mode)));
}

bool PdfAnnot::GetOpen() const { return m_dict.DictGet("Open").ToBool(); }

void PdfAnnot::SetOpen(bool open)
{
    m_dict.DictPut("Open", FzObject::NewBool(m_dict.GetDocument(), open));
}

int PdfAnnot::GetQuadding() const { return m_dict.DictGet("Q").ToInt(); }

void PdfAnnot::SetQuadding(int quadding)
{
    if (m_type == kFreeText || m_type == kRedact)
        m_dict.DictPut("Q", FzObject::NewInt(m_dict.GetDocument(), quadding));
}

int PdfAnnot::GetRotate() const { return m_dict.DictGet("Rotate").ToInt(); }

// No rotation is stored as an absent key, not as a zero.
void PdfAnnot::SetRotate(int rotate)
{
    if (rotate == 0)
        m_dict.DictDelete("Rotate");
    else
        m_dict.DictPut("Rotate", FzObject::NewInt(m_dict.GetDocument(), rotate));
}

int32_t PdfAnnot::GetStateModel() const
{
    const FzObject model = m_dict.DictGet("StateModel");
    if (model.IsEmpty() || model.IsNull())
        return 0;
    return StateModelFromName(NameOrText(model).c_str());
}

void PdfAnnot::SetStateModel(int32_t model)
{
    // A model of neither kind has no name to write.
    const char* name = StateModelToName(model);
    if (name)
        m_dict.DictPut("StateModel", BytesString(m_dict.GetDocument(), name));
}

// The codes are numbered separately for each model, so the state text is looked up in the table of
// the model: 1 for marked states, 2 for review states. Without a known model the result is 0.
int32_t PdfAnnot::GetState() const
{
    const FzObject state = m_dict.DictGet("State");
    if (state.IsEmpty() || state.IsNull())
        return 0;
    const std::string text = NameOrText(state);
    switch (GetStateModel()) {
    case 1:
        return MarkedStateFromName(text.c_str());
    case 2:
        return ReviewStateFromName(text.c_str());
    default:
        return 0;
    }
}

// The model decides which names are allowed, so SetStateModel has to run first. A state without a
// name in that model is dropped and the stored one stays.
void PdfAnnot::SetState(int32_t state)
{
    const int32_t model = GetStateModel();
    const char* name = model == 1 ? MarkedStateToName(state) : model == 2 ? ReviewStateToName(state) : nullptr;
    if (name)
        m_dict.DictPut("State", BytesString(m_dict.GetDocument(), name));
}

void PdfAnnot::SetLeaderLineLength(float length)
{
    m_dict.DictPut("LL", FzObject::NewReal(m_dict.GetDocument(), Finite(length)));
}

void PdfAnnot::SetLeaderLineExtension(float extension)
{
    m_dict.DictPut("LLE", FzObject::NewReal(m_dict.GetDocument(), Finite(extension)));
}

void PdfAnnot::SetCaption(bool caption)
{
    m_dict.DictPut("Cap", FzObject::NewBool(m_dict.GetDocument(), caption));
}

void PdfAnnot::SetCaptionPosition(int32_t position)
{
    m_dict.DictPut("CP", FzObject::NewName(m_dict.GetDocument(), CaptionPositionToName(position == 1 ? 1 : 0)));
}

void PdfAnnot::SetCaptionOffset(float x, float y)
{
    m_dict.DictPut("CO", RealArray(m_dict.GetDocument(), {x, y}));
}

// An empty list is ignored, so the stored quadrilaterals cannot be removed this way. The type of
// the annotation is not checked.
void PdfAnnot::SetQuadPoints(const std::vector<PdfPoint>& points)
{
    if (!points.empty())
        m_dict.DictPut("QuadPoints", PointArray(m_dict.GetDocument(), points));
}

void PdfAnnot::SetLinePoints(const std::vector<PdfPoint>& points)
{
    // A line has exactly two ends; any other number of points leaves L unchanged.
    if (m_type == kLine && points.size() == 2)
        m_dict.DictPut("L", PointArray(m_dict.GetDocument(), points));
}

void PdfAnnot::SetVertices(const std::vector<PdfPoint>& points)
{
    if ((m_type == kPolygon || m_type == kPolyLine) && !points.empty())
        m_dict.DictPut("Vertices", PointArray(m_dict.GetDocument(), points));
}

// Only for a free text whose intent is already the callout one. Unlike the vertices, an empty list
// is written too, as an empty array.
void PdfAnnot::SetCalloutLine(const std::vector<PdfPoint>& points)
{
    if (m_type == kFreeText && GetIntent() == "FreeTextCallout")
        m_dict.DictPut("CL", PointArray(m_dict.GetDocument(), points));
}

// Replaces all strokes at once, each as its own array of coordinates, which is the nesting
// GetInkList reads. An empty list leaves an ink annotation with an empty array.
void PdfAnnot::SetInkList(const std::vector<std::vector<PdfPoint>>& strokes)
{
    if (m_type != kInk)
        return;
    const FzLibDoc doc = m_dict.GetDocument();
    FzObject ink = FzObject::NewArray(doc, static_cast<int>(strokes.size()));
    for (const std::vector<PdfPoint>& stroke : strokes)
        ink.ArrayPush(PointArray(doc, stroke));
    m_dict.DictPut("InkList", ink);
}

// Anything but a dictionary, an empty object included, removes the additional actions.
void PdfAnnot::SetAdditionalActions(const FzObject& actions)
{
    if (actions.IsDict())
        m_dict.DictPut("AA", actions);
    else
        m_dict.DictDelete("AA");
}

} // namespace folvane
