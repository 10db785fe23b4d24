/*
 * Draws annotations: from an annotation's colours, border, points and texts it produces the
 * content, BBox and Matrix of an appearance form. BuildAppearance picks a Build method by type,
 * and those worked out here follow one of two routes. The text route opens a form with
 * BeginContent, collects PDF operators in a string stream and hands them to StoreContent. The
 * object route gets its form from AcquireForm or BeginStampForm, appends path, text and image
 * objects and ends in WriteObjects. On both routes the form must exist first, because resources
 * and objects are attached to it. Polygons, ink and lines also move the annotation's Rect to what
 * was drawn.
 */
#include "annot/PdfAnnotAppearanceBuilder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfCommentImage.h"
#include "annot/PdfFreeTextAppearance.h"
#include "annot/PdfLabelText.h"
#include "annot/PdfSignatureAppearance.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfGeneralState.h"
#include "content/PdfImageObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "annot/PdfAnnotDocument.h"
#include "fz/FzColorSpace.h"
#include "fz/FzImage.h"
#include "types/PdfDate.h"
#include "annot/PdfAnnotPage.h"
#include "types/PdfMatrix.h"
#include "types/PdfSize.h"

namespace folvane {

// Resource name of the opacity state. AddOpacityExtGState registers the dictionary under it and
// the content texts select it with "/VYGS gs", so both sides have to use this one constant.
const char* const PdfAnnotAppearanceBuilder::kOpacityName = "VYGS";
// Resource name an image stamp's XObject is entered under. PdfAnnot::GetImageXObjectId and
// SetImageXObjectId look for the same name in the form's resources, so it cannot be changed here
// alone.
const char* const PdfAnnotAppearanceBuilder::kImageName = "VYIMG";
// Icon name BuildImageStamp gives a stamp once its image is drawn. BuildStamp compares with it to
// send such a stamp back to the image route instead of looking it up among the named stamps.
const char* const PdfAnnotAppearanceBuilder::kImageStampName = "#IMG";

namespace {

// Upper limit on points taken from one annotation, so that a huge list in a file cannot blow up
// the content stream. Polygons cap their vertices with it, text markup its quad points, and ink
// shares it among all its strokes.
constexpr size_t kMaxDrawnPoints = PdfAnnotAppearanceBuilder::kMaxDrawnPoints;

// Distance of a Bezier control point from the end point of its quarter arc, as a fraction of the
// radius, that makes the curve close to a circle. For a radius of 8 the distance is about 4.42.
constexpr float kKappa = 0.551915f;

// The four Bezier segments of an ellipse from its top, clockwise: right, bottom, left, top.
struct EllipseCurves {
    // One row for each curve: first control point, second control point, end point. A row starts
    // where the one before it ended, so the six numbers can be written unchanged as the operands
    // of "c".
    float c[4][6];

    // For centre (8, 8) and both radii 7.7 the control distance is about 4.25, and the first row
    // becomes 12.25 15.7, 15.7 12.25, 15.7 8: from the top of the circle to its rightmost point.
    EllipseCurves(float cx, float cy, float rx, float ry)
    {
        const float kx = kKappa * rx, ky = kKappa * ry;
        const float curves[4][6] = {
            {cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy},
            {cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry},
            {cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy},
            {cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry},
        };
        // Arrays cannot be assigned whole, so the 4 x 6 = 24 floats are copied in row order. The
        // count has to follow if the table's dimensions change.
        std::copy(&curves[0][0], &curves[0][0] + 24, &c[0][0]);
    }
};

// Writes " " and the number; a value that is not finite is written as 0 so that every reader
// parses the stream.
void Num(std::ostream& out, float value)
{
    // The leading space separates the number from whatever stands before it, so calls can be
    // chained without care for separators. The number of decimals is the stream's current
    // precision: six after PrepareStream, three once WriteStrokeColor has run.
    out << ' ' << (std::isfinite(value) ? static_cast<double>(value) : 0.0);
}

void Pt(std::ostream& out, float x, float y)
{
    Num(out, x);
    Num(out, y);
}

// " cx cy+ry m" and the four curves.
void WriteEllipseText(std::ostream& out, float cx, float cy, float rx, float ry)
{
    // The path has to begin at the top of the ellipse, because the first row of EllipseCurves
    // continues from there. No painting operator is written: the caller appends the one that
    // closes, fills or strokes.
    Pt(out, cx, cy + ry);
    out << " m";
    const EllipseCurves e(cx, cy, rx, ry);
    for (const auto& c : e.c) {
        for (float v : c)
            Num(out, v);
        out << " c";
    }
}

// A fixed-point content stream with six decimals until a stroke colour is written.
void PrepareStream(std::ostringstream& out)
{
    // The classic locale keeps "." as the decimal point and leaves out digit grouping, whatever
    // the program's global locale is. A comma inside a number would break the content stream.
    out.imbue(std::locale::classic());
    // Fixed notation, because PDF numbers have no exponent form: a very small or large float would
    // otherwise come out like 1e-07.
    out << std::fixed << std::setprecision(6);
}

// Used as the Matrix of forms drawn in page coordinates with BBox equal to Rect. For a Rect from
// (100, 200) to (150, 260) the shift is -100, -200 and the box lands at 0, 0, 50, 60. The scaling
// part is left as a new PdfMatrix has it, which has to be the identity. A Rect edge at 0 is what
// gives the -0 removed here.
PdfMatrix Translation(float dx, float dy)
{
    PdfMatrix m;
    // Adding zero turns -0 into 0.
    m.e = dx + 0.0f;
    m.f = dy + 0.0f;
    return m;
}

// Multiples of 90 exact, so that the icons are not blurred by rounding.
PdfMatrix RotationDegrees(int degrees)
{
    // The remainder of a negative number is negative in C++, so a turn is added afterwards: -90
    // becomes 270 and meets the exact case below.
    int r = degrees % 360;
    if (r < 0)
        r += 360;
    PdfMatrix m;
    // Positive angles turn counterclockwise: with 90 the point (1, 0) goes to (a, b) = (0, 1). The
    // sine and cosine of a float angle would leave tiny values where these matrices have a true 0.
    switch (r) {
    case 0:
        return m;
    case 90:
        m.a = 0, m.b = 1, m.c = -1, m.d = 0;
        return m;
    case 180:
        m.a = -1, m.b = 0, m.c = 0, m.d = -1;
        return m;
    case 270:
        m.a = 0, m.b = -1, m.c = 1, m.d = 0;
        return m;
    default: {
        const float a = static_cast<float>(r) * 3.14159265f / 180.0f;
        m.a = std::cos(a), m.b = std::sin(a), m.c = -std::sin(a), m.d = std::cos(a);
        return m;
    }
    }
}

// Only a width that is not finite is replaced, and a negative one comes back as it is. BuildSquare
// and BuildLink, which need a visible border, therefore test for a width above 0 themselves.
float BorderWidth(const PdfBorderStyle& border)
{
    return std::isfinite(border.width) ? border.width : 0.0f;
}

// An empty dash writes no operator, which leaves the line solid. With three decimals in force, a
// dash of 3 and 2 gives " [ 3.000 2.000  ] 0 d"; the phase is fixed at 0.
void WriteDash(std::ostream& out, const std::vector<float>& dash, bool lineFeed)
{
    if (dash.empty())
        return;
    out << " [ ";
    for (float d : dash) {
        out << (std::isfinite(d) ? static_cast<double>(d) : 0.0);
        out << ' ';
    }
    out << " ] 0 d";
    if (lineFeed)
        out << '\n';
}

// Grows a box that has not been started by taking the point as both corners.
void Include(PdfRect& box, bool& started, const PdfPoint& p)
{
    // The flag is what tells an unused box from one that really touches the origin. Without it the
    // corners a new box starts with would be taken for drawn points and stretch the result towards
    // them.
    if (!started) {
        box = PdfRect{p.x, p.y, p.x, p.y};
        started = true;
        return;
    }
    PdfAnnotAppearanceBuilder::IncludePointWithMargin(box, p, 0.0f);
}

void Grow(PdfRect& box, float by)
{
    // An inverted box holds nothing and stays as it is. A box that is a single point does grow:
    // (10, 20, 10, 20) by 2 becomes (8, 18, 12, 22).
    if (box.x0 > box.x1 || box.y0 > box.y1)
        return;
    box.x0 -= by;
    box.y0 -= by;
    box.x1 += by;
    box.y1 += by;
}

bool IsEmptyBox(const PdfRect& r)
{
    // Zero extent in one direction is enough, so the box of a horizontal line counts as empty too.
    // Where such a box must survive, JoinLineBoxes is used, or the box is grown by the line width
    // beforehand.
    return r.x1 - r.x0 == 0 || r.y1 - r.y0 == 0;
}

// For the line: only a box without any extent adds nothing. A horizontal or vertical line has
// a box of zero height or width and must still be covered.
PdfRect JoinLineBoxes(const PdfRect& a, const PdfRect& b)
{
    // Both extents must be 0 for a box to be dropped. The box (0, 0, 100, 0) of a horizontal line
    // therefore still takes part in the union, where UnionNonEmptyRects would lose it.
    auto point = [](const PdfRect& r) { return r.x1 - r.x0 == 0 && r.y1 - r.y0 == 0; };
    if (point(a))
        return b;
    if (point(b))
        return a;
    return PdfRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Counterclockwise, with the angle in radians: (1, 0) turned by half of pi is (0, 1).
PdfPoint RotateVector(const PdfPoint& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return PdfPoint{v.x * c - v.y * s, v.x * s + v.y * c};
}

PdfPoint UnitVector(const PdfPoint& from, const PdfPoint& to)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Coinciding points, a NaN and an overflowing length give no direction, so the vector falls
    // back to pointing right. Written as !(length > 0), the test also catches NaN. Callers that
    // would rather draw nothing have to compare the points themselves, as BuildPolygon does.
    if (!(length > 0) || !std::isfinite(length))
        return PdfPoint{1, 0};
    return PdfPoint{dx / length, dy / length};
}

// The form an appearance is written into: the annotation's form of its current mode, or a new
// one for `newMode` entered in AP; BBox and Matrix set. Null when none can be had.
PdfForm* AcquireForm(PdfAnnot& annot, PdfAnnot::APMode newMode, const PdfRect& bbox, const PdfMatrix& matrix)
{
    // The form in use comes first, made the annotation's own so that other annotations drawing the
    // same stream keep theirs. A new one is made only when the current mode has none. The lookup
    // goes by currentMode and not by newMode, so a caller that wants another mode's form switches
    // currentMode before calling.
    PdfForm* form = annot.OwnAppearanceForm();
    if (!form)
        form = annot.CreateAppearanceForm(newMode, bbox, matrix);
    if (!form)
        return nullptr;
    // A form that already existed still has the box and matrix of its earlier drawing. For one
    // just created this repeats the same values.
    form->SetBBox(bbox);
    form->SetMatrix(matrix);
    return form;
}

// The content text becomes the form's content, and the form reads its objects again from it:
// a later write from the objects (opacity, text) would otherwise put the old drawing back.
bool StoreContent(PdfForm& form, const std::string& text)
{
    // When the write fails, the form's objects are not read again, so they do not get ahead of the
    // content.
    if (!form.WriteContentStream(text.data(), text.size()))
        return false;
    form.ParseContent(nullptr, 0);
    return true;
}

// The form's objects written as its content, forced.
bool WriteObjects(PdfForm& form)
{
    // The modified flag is raised just for the forced write and dropped afterwards whether or not
    // it succeeded. A result of 1 counts as written; other results make the build return false.
    form.SetModified(true);
    const int written = PdfContentWriter(&form).Write(true);
    form.SetModified(false);
    return written == 1;
}

// Begins a content-text appearance: the form of the current mode or a new N form, and the
// stream.
PdfForm* BeginContent(PdfAnnot& annot, const PdfRect& bbox, const PdfMatrix& matrix, std::ostringstream& out)
{
    // The kNormal given here matters only when the current mode has no form. The stream gets its
    // number format only together with a form, so callers return on null before they write.
    PdfForm* form = AcquireForm(annot, PdfAnnot::kNormal, bbox, matrix);
    if (form)
        PrepareStream(out);
    return form;
}

PdfColor RgbOf(const PdfColor& color, const PdfAnnotDocument* document)
{
    // An empty result passes quietly through WriteStrokeColor and WriteFillColor, which write no
    // operator for it. That is how an annotation without a colour, or a builder without a
    // document, gets by without a special case in each generator.
    return color.empty() || !document ? PdfColor()
                                       : FzColorSpace::DeviceToRgb(document->GetLibraryContext(), color);
}

// The opening of the shape generators: stroke colour C, fill colour IC when asked and present,
// the opacity state and the line width.
void WriteShapeHead(std::ostream& out, const PdfAnnot& annot, const PdfAnnotDocument* document, bool fill, float width)
{
    // The stroke colour goes first because it also switches the stream to three decimals for all
    // that follows. A red border 2 wide gives "1.000 0.000 0.000 RG", a line feed and " /VYGS gs
    // 2.000 w". The opacity state has to be registered in the form by the caller, or "gs" would
    // name a resource that does not exist.
    PdfAnnotAppearanceBuilder::WriteStrokeColor(out, RgbOf(annot.GetColor(), document));
    const PdfColor ic = annot.GetInteriorColor();
    if (fill && !ic.empty())
        PdfAnnotAppearanceBuilder::WriteFillColor(out, RgbOf(ic, document));
    out << " /" << PdfAnnotAppearanceBuilder::kOpacityName << " gs";
    Num(out, width);
    out << " w";
}

// The Rect becomes the box of what was drawn; BBox and Matrix follow it. A box beyond every
// reader's range keeps the old Rect.
void TakeDrawnRect(PdfAnnot& annot, PdfForm& form, const PdfRect& box)
{
    // Ink without strokes arrives here with an all-zero box, and broken coordinates with an
    // unbounded one. In both cases Rect, BBox and Matrix keep the values from the start of the
    // build.
    if (!box.IsBounded() || IsEmptyBox(box))
        return;
    annot.SetRect(box);
    // Read back so that BBox is built from the value the dictionary now holds, normalised. With
    // BBox and Rect the same size, GetAppearanceMatrix only has to move the drawing and does not
    // scale it.
    const PdfRect r = annot.GetRect();
    form.SetBBox(r);
    form.SetMatrix(Translation(-r.x0, -r.y0));
}

void WriteArrowWings(std::ostream& out, PdfRect& box, bool& started, const PdfPoint& tip, const PdfPoint& direction,
                     float width)
{
    // The direction points from the tip into the line, so both wings lie back along it. With a tip
    // at (10, 10), direction (1, 0) and width 2 they end at (27.6, 19) and (27.6, 1). Below a
    // width of 1 the size stops shrinking.
    const float theta = std::atan2(direction.y, direction.x);
    const float s = std::max(1.0f, width);
    const PdfPoint v1 = RotateVector(PdfPoint{8.8f * s, 4.5f * s}, theta);
    const PdfPoint v2 = RotateVector(PdfPoint{8.8f * s, -4.5f * s}, theta);
    const PdfPoint p1{tip.x + v1.x, tip.y + v1.y}, p2{tip.x + v2.x, tip.y + v2.y};
    Include(box, started, p1);
    Include(box, started, p2);
    // This grows the whole box collected so far, not just the part of the wings. The tip itself is
    // not added: for a polyline it is a vertex the box already holds.
    Grow(box, width);
    Pt(out, p1.x, p1.y);
    out << " m";
    Pt(out, tip.x, tip.y);
    out << " l";
    Pt(out, p2.x, p2.y);
    // The path is left open and unpainted. The caller closes it for the closed arrow codes or
    // strokes it as it is for the open ones.
    out << " l";
}

// Fixed texts of the icons.
const char* const kIconFrame = " 0.5 w 0.5 0.5 15 15 re b 1 g ";
// Icon paths are drawn on an 8 x 8 grid with y pointing down. This matrix turns them over and
// centres them in the 16 x 16 frame: a point (x, y) goes to (x + 4, 12 - y), so (8, 5) lands at
// (12, 7).
const char* const kIconPlacement = "1 0 0 -1 4 12 cm ";

// Null means that the code has no path of its own, and BuildTextNote then draws the comment icon.
// The paths are only filled and set no colour, so they appear in the fill colour the frame text
// leaves behind. The first one is under 5 units wide and shifts itself by 1.
const char* NoteIconPath(int code)
{
    switch (code) {
    case 1:
        return "1 0 0 1 1 0 cm\n2.47 0 m\n1.62 0 .99 .26 .59 .66 c\n.19 1.06 .05 1.56 0 1.94 c\n1 2.07 l\n"
               "1.04 1.82 1.12 1.57 1.31 1.38 c\n1.50 1.19 1.80 1 2.47 1.00 c\n3.13 1 3.49 1.16 3.69 1.34 c\n"
               "3.89 1.52 3.97 1.74 3.97 2 c\n3.97 2.83 3.63 3.06 3.13 3.50 c\n2.63 3.94 1.97 4.58 1.97 5.75 c\n"
               "1.97 6 l\n2.97 6 l\n2.97 5.75 l\n2.97 4.92 3.28 4.69 3.78 4.25 c\n4.28 3.81 4.97 3.17 4.97 2 c\n"
               "4.97 1.52 4.80 .98 4.38 .59 c\n3.95 .20 3.31 0 2.47 .00 c\nh\n1.97 7 m\n1.97 8 l\n2.97 8 l\n"
               "2.97 7 l\n1.97 7 l\nh\nf";
    case 2:
        return "8 5 m\n4 0 l\n0 5 l\nf";
    case 3:
        return "5.5 0 m\n4.12 0 3 1.12 3 2.5 c\n3 2.66 3 2.82 3.03 2.97 c\n0 6 l\n0 8 l\n3 8 l\n3 6 l\n5 6 l\n"
               "5 5 l\n5.03 4.97 l\n5.18 5 5.34 5 5.5 5 c\n6.88 5 8 3.88 8 2.5 c\n8 1.12 6.88 0 5.5 0 c\nh\n"
               "6 1 m\n6.55 1 7 1.45 7 2 c\n7 2.55 6.55 3 6 3 c\n5.45 3 5 2.55 5 2 c\n5 1.45 5.45 1 6 1 c\nh\nf";
    case 4:
        return "8 8 m\n4 0 l\n0 8 l\nf";
    case 5:
        return "0 0 8 1 re\n0 2 8 1 re\n0 4 8 1 re\n0 6 8 1 re\nf";
    case 6:
        return "7 0 m\n2 0 l\n1 0 0 1 0 2 c\n0 3 1 4 2 4 c\n3 4 l\n3 8 l\n4 8 l\n4 1 l\n5 1 l\n5 8 l\n6 8 l\n"
               "6 1 l\n7 1 l\nf";
    default:
        return nullptr;
    }
}

// Drawn in frame coordinates, without the placement.
const char* const kCommentIcon =
    "0.2 w\n3 5 m\n3 13 l\n13 13 l\n13 5 l\n8 5 l\n8 3 l\nh\nf\n0.8 w 1 J\n5 8 m 9 8 l S\n5 10 m 11 10 l S\n";

// Paths for the same placement and fill colour as the note icons. Code 1 is missing on purpose:
// BuildFileAttachment draws it from kPaperclipSegments. Null for a code without a path leaves the
// attachment without an icon.
const char* AttachmentIconPath(int code)
{
    switch (code) {
    case 0:
        return "7.03 0 m\n4 3 l\n3 2 l\n0 5.03 l\n1 6.03 l\n3 4 l\n4 5 l\n8 1 l\n7.03 0 l\nh\n"
               "0 7 m 0 8 l 8 8 l 8 7 l 0 7 l h\nf";
    case 2:
        return "1.34 0 m\n.92 .04 .76 .64 1.1 .89 c\n1.34 1.08 1.65 .97 1.93 1 c\n2.08 .98 1.96 1.22 2 1.32 c\n"
               "2 1.88 2 2.44 2 3 c\n1.6 3.01 1.2 2.98 .8 3.02 c\n.35 3.11 -.01 3.54 0 4 c\n1 4 2 4 3 4 c\n"
               "3 5 3 6 3 7 c\n3.146 7.33 3.29 7.67 3.44 8 c\n3.62 7.66 3.83 7.32 4 6.98 c\n4 5.99 4 4.99 4 4 c\n"
               "5 4 6 4 7 4 c\n7.02 3.42 6.46 2.94 5.89 3 c\n5.6 3 5.3 3 5 3 c\n5 2.33 5 1.67 5 1 c\n"
               "5.30 .98 5.67 1.09 5.89 .81 c\n6.16 .5 5.89 -.038 5.48 0 c\n4.15 0 2.83 0 1.5 0 c\nh\nf";
    case 3:
        return "0 0 m\n0 3 l\n5 8 l\n8 5 l\n3 0 l\n0 0 l\nh\n2 1 m\n2.55 1 3 1.45 3 2 c\n3 2.55 2.55 3 2 3 c\n"
               "1.45 3 1 2.55 1 2 c\n1 1.45 1.45 1 2 1 c\nh\nf";
    default:
        return nullptr;
    }
}

// One continuous path cut into pieces: each continues from the point where the piece before it
// ended, and the last one strokes it. They have to be written in this order and completely. The
// coordinates are those of the 16 x 16 box, so kIconPlacement must not come before them.
const char* const kPaperclipSegments[] = {
    " 6 8.6 m  9.2 11.9 l ", " 10 12.7 10 12.7 11.7 11.3 c ", " 13.1 10 13.1 10 12.2 9 c ", " 7.1 3.5 l ",
    " 6.3 2.8 6.3 2.8 5.15 3.95 c ", " 4.2 4.9 4.2 4.9 4.8 5.5 c ", " 9.44 10.5 l ",
    " 9.9 10.9  9.9 10.9  10.5 10.35 c ", " 11.2 9.7  11.2 9.7  10.8 9.2 c ", " 7.3 5.5 l ", " 1 J S ",
};

// A new path object of the form with the opacity state, stroked with `stroke` when it has
// three components.
PdfPathObject* NewStrokedPath(PdfForm& form, const PdfColor& stroke, float width, const std::string& opacityName)
{
    // The caller owns the new path until AppendObject passes it to the form. With a colour of any
    // other size than three the stroke flag and colour are left as the path was created.
    auto* path = new PdfPathObject(&form);
    if (stroke.size() == 3) {
        path->GetColorState().SetColor("DeviceRGB", stroke.data(), 3, true);
        path->SetStroke(true);
    }
    path->GetStrokeState().SetLineWidth(width);
    // Only the name is attached here, so AddOpacityExtGState has to have registered that name in
    // the same form before.
    path->GetGeneralState().AddExtGState(opacityName, PdfMatrix());
    return path;
}

} // namespace

// Registers the annotation's CA as opacity for both fill (ca) and stroke (CA) and returns the name
// to select it by. Multiply is asked for by highlights, so that the text under the colour stays
// readable. The state has no effect until content selects it with "gs" or an object refers to it.
std::string PdfAnnotAppearanceBuilder::AddOpacityExtGState(const PdfAnnot& annot, PdfPageObjectHolder& holder,
                                                         bool multiply)
{
    const FzLibDoc doc = holder.GetLibDoc();
    FzObject gs = FzObject::NewDict(doc, 5);
    const float opacity = annot.GetOpacity();
    gs.DictPut("Type", FzObject::NewName(doc, "ExtGState"));
    gs.DictPut("ca", FzObject::NewReal(doc, opacity));
    gs.DictPut("CA", FzObject::NewReal(doc, opacity));
    gs.DictPut("AIS", FzObject::NewBool(doc, false));
    if (multiply)
        gs.DictPut("BM", FzObject::NewName(doc, "Multiply"));
    holder.AddExtGStateResource(kOpacityName, gs);
    return kOpacityName;
}

void PdfAnnotAppearanceBuilder::ApplyOpacityToObjects(const PdfAnnot& annot, PdfPageObjectHolder* holder)
{
    if (!holder)
        return;
    // The state is registered once and then referred to by each object. This reaches just the
    // objects already in the holder, so it belongs after the last AppendObject and before
    // WriteObjects.
    const std::string name = AddOpacityExtGState(annot, *holder, false);
    for (auto it = holder->Begin(); it != holder->End(); ++it) {
        if (*it)
            (*it)->GetGeneralState().AddExtGState(name, PdfMatrix());
    }
}

void PdfAnnotAppearanceBuilder::WriteStrokeColor(std::ostream& out, const PdfColor& color)
{
    // The precision changes before the colour is looked at, so an empty colour also leaves the
    // stream at three decimals. Generators that draw coordinates after this call rely on that for
    // a compact stream.
    out << std::setprecision(3);
    // The operator follows from the number of components: one for grey, three for RGB, four for
    // CMYK. Other counts write nothing and the stroke colour stays what it was.
    const char* op = color.size() == 1 ? "G" : color.size() == 3 ? "RG" : color.size() == 4 ? "K" : nullptr;
    if (!op)
        return;
    for (float c : color) {
        out << (std::isfinite(c) ? static_cast<double>(c) : 0.0);
        out << ' ';
    }
    out << op << '\n';
}

void PdfAnnotAppearanceBuilder::WriteFillColor(std::ostream& out, const PdfColor& color)
{
    // The counterpart with the lower-case fill operators. It leaves the precision alone: a
    // highlight, which writes no stroke colour, keeps six decimals, while the other generators
    // have three by now.
    const char* op = color.size() == 1 ? "g" : color.size() == 3 ? "rg" : color.size() == 4 ? "k" : nullptr;
    if (!op)
        return;
    for (float c : color)
        Num(out, c);
    out << ' ' << op;
}

void PdfAnnotAppearanceBuilder::WriteEllipsePath(std::ostream& out, bool fill, const PdfPoint& p0, const PdfPoint& p1,
                                                 float width)
{
    // The points are opposite corners of the box. Half the line width is taken off each radius so
    // that the outer edge of the stroke touches the box instead of crossing it: a box of 100 x 60
    // with width 4 gives centre (50, 30) and radii 48 and 28.
    const float cx = p0.x + (p1.x - p0.x) / 2, cy = p0.y + (p1.y - p0.y) / 2;
    const float rx = (p1.x - p0.x) / 2 - width / 2, ry = (p1.y - p0.y) / 2 - width / 2;
    WriteEllipseText(out, cx, cy, rx, ry);
    // "b" closes, fills and strokes the path; "s" closes and strokes it.
    out << (fill ? " b " : " s ");
}

// Writes one ending as content text and widens the box by its points. The direction is a unit
// vector from the ending into the line, the opposite of the one AddLineEndingPath works with.
// Sizes grow with the line width but have a lower limit, so that endings of thin lines stay
// visible. An unknown code writes nothing.
void PdfAnnotAppearanceBuilder::WriteLineEnding(std::ostream& out, PdfRect& box, bool fill, int code,
                                                const PdfPoint& point, const PdfPoint& direction, float width)
{
    const float px = point.x, py = point.y, dx = direction.x, dy = direction.y;
    // Half size of circle, diamond and square: 2.5 times the line width but at least 2.5, so width
    // 3 gives 7.5 and width 0.5 gives 2.5.
    const float r = std::max(2.5f, 2.5f * width);
    const char* closing = fill ? " b" : " s";
    // A box that is not inverted counts as holding points already, even when it is all zero. The
    // caller should therefore pass the box of the line itself, as BuildPolygon does.
    bool started = !(box.x0 > box.x1 || box.y0 > box.y1);
    // Box of the three shapes that reach r from the point on each side. The stroke's own thickness
    // is not included; the caller grows the box at the end.
    auto square = [&] {
        Include(box, started, PdfPoint{px - r, py - r});
        Include(box, started, PdfPoint{px + r, py + r});
    };
    switch (code) {
    case 1: { // Butt
        const float h = std::max(3.0f, 3.0f * width);
        // A bar across the line: (-dy, dx) is the direction turned by a quarter. For direction (1,
        // 0) and width 1 it runs from 3 above the point to 3 below it.
        const PdfPoint a{px - dy * h, py + dx * h}, b{px + dy * h, py - dx * h};
        Pt(out, a.x, a.y);
        out << " m";
        Pt(out, b.x, b.y);
        out << " l S";
        Include(box, started, a);
        Include(box, started, b);
        break;
    }
    case 2: { // Circle
        WriteEllipseText(out, px, py, r, r);
        out << closing;
        square();
        break;
    }
    case 3:
    case 5:
    case 6:
    case 7: {
        // Codes 6 and 7 are the arrows of 3 and 5 turned round: with the direction negated the
        // wings stand out beyond the end of the line. Codes 3 and 6 are closed and may be filled,
        // 5 and 7 are stroked open.
        const bool reversed = code == 6 || code == 7;
        const PdfPoint d = reversed ? PdfPoint{-dx, -dy} : direction;
        WriteArrowWings(out, box, started, point, d, width);
        out << ((code == 3 || code == 6) ? closing : " S");
        break;
    }
    case 4: // Diamond
        Pt(out, px, py + r);
        out << " m";
        Pt(out, px + r, py);
        out << " l";
        Pt(out, px, py - r);
        out << " l";
        Pt(out, px - r, py);
        out << " l" << closing;
        square();
        break;
    case 8: { // Slash
        const float s = std::max(5.0f, 5.0f * width);
        // Taking 30 degrees off before turning to the perpendicular leaves the bar at 60 degrees
        // to the line. For direction (1, 0) and s = 5 it runs from (2.5, 4.33) to (-2.5, -4.33)
        // relative to the point.
        const float a = std::atan2(dy, dx) - 0.5235988f;
        const PdfPoint p1{px - s * std::sin(a), py + s * std::cos(a)}, p2{px + s * std::sin(a), py - s * std::cos(a)};
        Pt(out, p1.x, p1.y);
        out << " m";
        Pt(out, p2.x, p2.y);
        out << " l S";
        Include(box, started, p1);
        Include(box, started, p2);
        break;
    }
    case 9: // Square
        // The square stays parallel to the axes whatever the direction of the line.
        Pt(out, px - r, py - r);
        Num(out, 2 * r);
        Num(out, 2 * r);
        out << " re\n" << closing;
        square();
        break;
    default:
        break;
    }
}

// Adds an ending to a path object, for lines. Here p is the decorated end and a the other end of
// the line. Open shapes switch filling off themselves, so the caller has to set the fill before
// this call; set afterwards, it would fill them.
void PdfAnnotAppearanceBuilder::AddLineEndingPath(PdfPathObject& path, int width, int code, const PdfPoint& a,
                                                  const PdfPoint& p)
{
    const float n = static_cast<float>(width);
    const float x = p.x, y = p.y;
    // Points out of the line, from the far end to the decorated one.
    const PdfPoint u = UnitVector(a, p);
    // A vector of the given length, turned from the line's outward direction by the angle in
    // radians.
    auto along = [&](float angle, float length) {
        const PdfPoint v = RotateVector(u, angle);
        return PdfPoint{v.x * length, v.y * length};
    };
    // Length of an arrow wing: 10 per unit of width, and 10 for widths that were cut down to 0.
    const float arrow = n < 1 ? 10.0f : 10.0f * n;
    switch (code) {
    case 1: {
        const PdfPoint v = along(1.5707964f, std::max(3.0f, 3.0f * n));
        path.MoveTo(x + v.x, y + v.y);
        path.LineTo(x - v.x, y - v.y);
        path.SetFill(false);
        break;
    }
    case 2: {
        const float r = std::max(2.5f, 2.5f * n);
        // Starts at the top because EllipseCurves continues from there; the last curve returns to
        // this point.
        path.MoveTo(x, y + r);
        for (const auto& c : EllipseCurves(x, y, r, r).c)
            path.CurveTo(c[0], c[1], c[2], c[3], c[4], c[5]);
        break;
    }
    case 3:
    case 5:
    case 6:
    case 7: {
        const PdfPoint v1 = along(0.5235988f, arrow), v2 = along(-0.5235988f, arrow);
        // A sign of -1 lays the wings back over the line, +1 puts them beyond its end. For a line
        // from (0, 0) to (100, 0) with width 1, code 3 draws (91.34, -5), the tip (100, 0) and
        // (91.34, 5).
        const float sign = (code == 3 || code == 5) ? -1.0f : 1.0f;
        path.MoveTo(x + sign * v1.x, y + sign * v1.y);
        path.LineTo(x, y);
        path.LineTo(x + sign * v2.x, y + sign * v2.y);
        // Closing the path adds the third side, which is stroked and can be filled. An open arrow
        // must not be filled, since filling would close it by itself.
        if (code == 3 || code == 6)
            path.ClosePath();
        else
            path.SetFill(false);
        break;
    }
    case 4: {
        const float h = std::max(2.5f, 2.5f * n);
        path.MoveTo(x, y + h);
        path.LineTo(x + h, y);
        path.LineTo(x, y - h);
        path.LineTo(x - h, y);
        path.ClosePath();
        break;
    }
    case 8: {
        const float l = std::max(5.0f, 5.0f * n);
        // The two angles are half a turn apart, so this is one straight bar through the end point,
        // at 60 degrees to the line as in WriteLineEnding.
        const PdfPoint v1 = along(1.0471976f, l), v2 = along(-2.0943952f, l);
        path.MoveTo(x - v1.x, y - v1.y);
        path.LineTo(x - v2.x, y - v2.y);
        path.SetFill(false);
        break;
    }
    case 9: {
        const float h = std::max(2.5f, 2.5f * n);
        path.MoveTo(x - h, y - h);
        path.LineTo(x - h, y + h);
        path.LineTo(x + h, y + h);
        path.LineTo(x + h, y - h);
        path.ClosePath();
        break;
    }
    default:
        break;
    }
}

// Appends the ending to the form as an object of its own and returns its box, which the caller
// joins to the line's. The object is separate because the ending may be filled with the interior
// colour while the line is not.
PdfRect PdfAnnotAppearanceBuilder::BuildLineEnding(const std::string& opacityName, PdfForm& form, const PdfAnnot& annot,
                                                   int code, bool keepMiter, const PdfPoint& a, const PdfPoint& p)
{
    const PdfBorderStyle border = annot.GetBorderStyle();
    const float width = BorderWidth(border);
    const PdfColor stroke = RgbOf(annot.GetColor(), m_document);
    const PdfColor fill = RgbOf(annot.GetInteriorColor(), m_document);
    std::unique_ptr<PdfPathObject> path(NewStrokedPath(form, stroke, width, opacityName));
    // BuildLine passes false for dimension lines, whose endings sit on the offset line between the
    // leaders.
    if (!keepMiter)
        path->GetStrokeState().SetMiterLimit(0);
    path->GetStrokeState().SetDash(std::vector<float>(border.dash), 0);
    // Has to stand before AddLineEndingPath, which turns filling off again for the open shapes.
    if (fill.size() == 3) {
        path->GetColorState().SetColor("DeviceRGB", fill.data(), 3, false);
        path->SetFill(true);
    }
    // Converting a float beyond the range of int is undefined, so the width is limited first. The
    // conversion then drops the fraction: a width of 2.7 sizes the ending as 2, while the stroke
    // keeps 2.7.
    const float truncated = std::max(-1e6f, std::min(1e6f, width));
    AddLineEndingPath(*path, static_cast<int>(truncated), code, a, p);
    // The box is computed from the finished path and read before release() gives the object to the
    // form.
    path->UpdateBounds();
    const PdfRect box = path->GetBBox();
    form.AppendObject(path.release());
    return box;
}

// Enters the image in the holder's resources and returns the name it got, or an empty string when
// there is no usable image. An image held in the record comes first; otherwise the object id in
// the record is tried.
std::string PdfAnnotAppearanceBuilder::AddImageXObject(const PdfAnnot& /*annot*/, PdfPageObjectHolder& holder,
                                                     const PdfCommentImage& image)
{
    const FzLibDoc doc = holder.GetLibDoc();
    FzObject object;
    if (image.image.IsValid()) {
        // An image stored before keeps its object: regenerating writes no copy of it.
        const uint64_t stored = image.image.GetObjectId();
        FzObject existing;
        // Object ids pack the number into the low 32 bits and the generation into the high 32:
        // 4294967308 is object 12, generation 1. A number that is zero or negative as a signed
        // value means that nothing was stored.
        if (static_cast<int32_t>(static_cast<uint32_t>(stored)) > 0)
            existing = FzObject::NewIndirect(doc, static_cast<int>(static_cast<uint32_t>(stored)),
                                             static_cast<int>(static_cast<uint32_t>(stored >> 32)));
        // A stored id that does not name a stream is handed on as an empty object, and the XObject
        // is asked for only after EnsureXObject.
        FzImage wrapped(doc, image.image.GetLibraryImage(), true, existing.IsStream() ? existing : FzObject());
        wrapped.EnsureXObject();
        object = wrapped.GetXObject();
    } else if (static_cast<int32_t>(static_cast<uint32_t>(image.imageObjectId)) > 0) {
        object = FzObject::NewIndirect(doc, static_cast<int>(static_cast<uint32_t>(image.imageObjectId)),
                                       static_cast<int>(static_cast<uint32_t>(image.imageObjectId >> 32)));
        // A number from a record that names no stream of this document is no image.
        if (!object.IsStream())
            object = FzObject();
    }
    // The empty name is the failure signal: BuildImageStamp takes its new form out of AP again
    // when it sees it.
    if (object.IsEmpty())
        return std::string();
    holder.AddImageResource(kImageName, object);
    return kImageName;
}

void PdfAnnotAppearanceBuilder::IncludePointWithMargin(PdfRect& rect, const PdfPoint& point, float margin)
{
    // The rectangle's own edge is the first argument on purpose. std::min and std::max return the
    // first one when the comparison fails, so a NaN coordinate leaves that edge as it was. The
    // rectangle must already hold something meaningful, since its present corners are kept in the
    // result.
    rect.x0 = std::min(rect.x0, point.x - margin);
    rect.y0 = std::min(rect.y0, point.y - margin);
    rect.x1 = std::max(rect.x1, point.x + margin);
    rect.y1 = std::max(rect.y1, point.y + margin);
}

void PdfAnnotAppearanceBuilder::IncludePoints(PdfRect& rect, const std::vector<PdfPoint>& points)
{
    // An empty list leaves the rectangle unchanged. Like IncludePointWithMargin, this widens an
    // existing box and does not start a new one.
    for (const PdfPoint& p : points)
        IncludePointWithMargin(rect, p, 0.0f);
}

PdfRect PdfAnnotAppearanceBuilder::UnionNonEmptyRects(const PdfRect& a, const PdfRect& b)
{
    // Rectangles without area are neutral, so a union can start from an all-zero one without
    // pulling the origin in. A box of zero height is dropped as well; BuildInk grows its boxes
    // first for that reason.
    if (IsEmptyBox(a))
        return b;
    if (IsEmptyBox(b))
        return a;
    return PdfRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PdfMatrix PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(int degrees, const PdfRect& rect)
{
    return RectRotationMatrix(degrees, rect);
}

// Attaches the callout line to the middle of the box side nearest to the reference point and moves
// the knee straight out from there, keeping the length of the last segment. With box (100, 100,
// 200, 140), reference (50, 120), knee (80, 110) and end (100, 110) the length is 20 and the left
// side is nearest, so the end becomes (100, 120) and the knee (80, 120).
void PdfAnnotAppearanceBuilder::SnapCalloutToBox(PdfPoint& knee, PdfPoint& end, const PdfRect& box,
                                                 const PdfPoint& reference)
{
    // The length has to be taken before the branches below overwrite both points.
    const float dx = knee.x - end.x, dy = knee.y - end.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float cx = box.x0 + std::fabs(box.x1 - box.x0) / 2, cy = box.y0 + std::fabs(box.y1 - box.y0) / 2;
    auto distance = [&](float x, float y) {
        const float ex = x - reference.x, ey = y - reference.y;
        return std::sqrt(ex * ex + ey * ey);
    };
    const float left = distance(box.x0, cy), bottom = distance(cx, box.y0), right = distance(box.x1, cy),
                top = distance(cx, box.y1);
    // Ties are settled by the order of the tests: left wins only when strictly nearest, then top
    // goes before right and bottom, and right before bottom.
    if (left < right && left < top && left < bottom) {
        end = PdfPoint{box.x0, cy};
        knee = PdfPoint{box.x0 - d, cy};
    } else if (top <= right && top <= bottom) {
        end = PdfPoint{cx, box.y1};
        knee = PdfPoint{cx, box.y1 + d};
    } else if (right <= bottom) {
        end = PdfPoint{box.x1, cy};
        knee = PdfPoint{box.x1 + d, cy};
    } else {
        end = PdfPoint{cx, box.y0};
        knee = PdfPoint{cx, box.y0 - d};
    }
}

// Adds the line of a dimension to the path: two leader lines, the measured line moved aside by the
// leader length and, for an offset caption, a leader to the text. It returns the moved end points
// and where the text goes. The text box is used only for its size, so the text may still lie
// anywhere.
PdfAnnotAppearanceBuilder::LineCaption PdfAnnotAppearanceBuilder::AddLeaderAndCaption(PdfAnnot& annot,
                                                                                      PdfPathObject& path,
                                                                                      const PdfPoint& p1,
                                                                                      const PdfPoint& p2,
                                                                                      const PdfRect& textBox)
{
    LineCaption caption;
    const float ll = annot.GetLeaderLineLength();
    // The extension continues away from the line on the side the leader lines go.
    const float lle = ll > 0 ? annot.GetLeaderLineExtension() : -annot.GetLeaderLineExtension();
    // u runs along the line and m is u turned a quarter counterclockwise, so a positive leader
    // length moves the line to the left of its drawing direction. From (0, 0) to (100, 0) with
    // length 20 and extension 5, the line lies at y = 20 and the leaders reach y = 25. With length
    // -20 they are at -20 and -25.
    const PdfPoint u = UnitVector(p1, p2);
    const PdfPoint m = RotateVector(u, 1.5707964f);
    const PdfPoint q1{p1.x + ll * m.x, p1.y + ll * m.y}, q2{p2.x + ll * m.x, p2.y + ll * m.y};
    const PdfPoint e1{q1.x + lle * m.x, q1.y + lle * m.y}, e2{q2.x + lle * m.x, q2.y + lle * m.y};
    path.MoveTo(p1.x, p1.y);
    path.LineTo(e1.x, e1.y);
    path.MoveTo(p2.x, p2.y);
    path.LineTo(e2.x, e2.y);
    path.MoveTo(q1.x, q1.y);
    path.LineTo(q2.x, q2.y);
    // BuildLine places the line endings at these points and not at the annotation's own end
    // points.
    caption.q1 = q1;
    caption.q2 = q2;
    const PdfPoint mid{(q1.x + q2.x) / 2, (q1.y + q2.y) / 2};
    caption.origin = mid;
    if (!annot.GetCaption())
        return caption;
    // The text reads along the line, upside down for a line drawn from right to left.
    const float t = std::atan2(p2.y - p1.y, p2.x - p1.x);
    caption.degrees = t * 180.0f / 3.1415927f;
    // Half the text's size turned with the line: the step from the text's corner to its centre.
    // Subtracting it from the wanted centre gives the origin. A box 40 x 10 on a horizontal line
    // with middle (50, 20) gives the origin (30, 15).
    const float hw = std::fabs(textBox.x1 - textBox.x0) / 2, hh = std::fabs(textBox.y1 - textBox.y0) / 2;
    const PdfPoint v = RotateVector(PdfPoint{hw, hh}, t);
    int cp = annot.GetCaptionPosition();
    float cx = 0, cy = 0;
    annot.GetCaptionOffset(&cx, &cy);
    // An offset has no meaning for a caption on the line itself, so the annotation is changed
    // here: its caption position is stored as "Top". Building the appearance can thus alter the
    // dictionary.
    if (cp == 0 && (cx != 0 || cy != 0)) {
        annot.SetCaptionPosition(1);
        cp = 1;
    }
    if (cp == 0) {
        caption.origin = PdfPoint{mid.x - v.x, mid.y - v.y};
        return caption;
    }
    // Centre of the moved text: the offset's x counts along the line and its y across it, so the
    // offset turns with the line.
    const PdfPoint top{mid.x + cy * m.x + cx * u.x, mid.y + cy * m.y + cx * u.y};
    caption.origin = PdfPoint{top.x - v.x, top.y - v.y};
    // The caption leader ends at the near side of the text box.
    float along = 0, across = 0;
    // With half sizes 20 and 5 and an offset of (50, 30), the leader goes 30 across and then 50 -
    // 20 = 30 along, which ends at the text's left side. With an x offset of at most 20 it goes
    // straight across and stops 5 short, at 25. An offset inside the text's own half size gives a
    // leader without length.
    if (std::fabs(cx) > hw) {
        along = cx > 0 ? cx - hw : cx + hw;
        across = cy;
    } else if (std::fabs(cy) > hh) {
        across = cy > 0 ? cy - hh : cy + hh;
    }
    const PdfPoint a{mid.x + across * m.x, mid.y + across * m.y};
    path.MoveTo(mid.x, mid.y);
    path.LineTo(a.x, a.y);
    path.LineTo(a.x + along * u.x, a.y + along * u.y);
    return caption;
}

// Entry point that redraws an annotation according to its type. False means that no appearance was
// produced: a null annotation, a kind without a generator, or a generator that refused its input.
// The image record is passed to lines, which take a font name from it, and to stamps, and it may
// be null.
bool PdfAnnotAppearanceBuilder::BuildAppearance(PdfAnnot* annot, const PdfCommentImage* image)
{
    if (!annot || annot->GetType() > PdfAnnot::kWidget)
        return false;
    switch (annot->GetType()) {
    case PdfAnnot::kCaret:
        return BuildCaret(*annot);
    case PdfAnnot::kCircle:
        return BuildCircle(*annot);
    case PdfAnnot::kFileAttachment:
        return BuildFileAttachment(*annot);
    case PdfAnnot::kFreeText:
        return BuildFreeText(*annot);
    case PdfAnnot::kHighlight:
    case PdfAnnot::kSquiggly:
    case PdfAnnot::kStrikeOut:
    case PdfAnnot::kUnderline:
        return BuildTextMarkup(*annot);
    case PdfAnnot::kInk:
        return BuildInk(*annot);
    case PdfAnnot::kLine:
        return BuildLine(*annot, image);
    case PdfAnnot::kLink:
        return BuildLink(*annot);
    case PdfAnnot::kPolygon:
    case PdfAnnot::kPolyLine:
        return BuildPolygon(*annot);
    case PdfAnnot::kRedact:
        return BuildRedact(*annot);
    case PdfAnnot::kSound:
        return BuildSound(*annot);
    case PdfAnnot::kSquare:
        return BuildSquare(*annot);
    case PdfAnnot::kStamp:
        return BuildStamp(*annot, image);
    case PdfAnnot::kText:
        return BuildTextNote(*annot);
    case PdfAnnot::kWidget:
        return BuildSignatureWidget(*annot);
    default:
        // Free text and signature widgets are laid out elsewhere; media, popups and
        // the other kinds keep what they have.
        return false;
    }
}

bool PdfAnnotAppearanceBuilder::BuildSquare(PdfAnnot& annot)
{
    const PdfBorderStyle border = annot.GetBorderStyle();
    const float w = BorderWidth(border);
    const PdfRect r = annot.GetRect();
    // Written so that a NaN would fail as well. The test comes before a form is acquired, so a
    // refused square keeps its old appearance untouched.
    if (!(w > 0) || !r.IsBounded())
        return false;
    std::ostringstream out;
    PdfForm* form = BeginContent(annot, r, Translation(-r.x0, -r.y0), out);
    if (!form)
        return false;
    // The state must be in this form's resources before the text selects it by name in
    // WriteShapeHead.
    AddOpacityExtGState(annot, *form, false);
    const bool filled = !annot.GetInteriorColor().empty();
    WriteShapeHead(out, annot, m_document, true, w);
    WriteDash(out, border.dash, true);
    // Drawn in page coordinates and inset by half the border, so that the whole stroke lies inside
    // the BBox and is not clipped. A Rect from (100, 200) to (150, 260) with width 2 gives
    // "101.000 201.000 48.000 58.000 re".
    Pt(out, r.x0 + w / 2, r.y0 + w / 2);
    Pt(out, r.x1 - r.x0 - w, r.y1 - r.y0 - w);
    out << " re" << (filled ? " b" : " s");
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildCircle(PdfAnnot& annot)
{
    const PdfRect r = annot.GetRect();
    if (!r.IsBounded())
        return false;
    const float W = std::fabs(r.x1 - r.x0), H = std::fabs(r.y1 - r.y0);
    const PdfBorderStyle border = annot.GetBorderStyle();
    std::ostringstream out;
    // Unlike the square, the circle is drawn from its own origin with no Matrix.
    // PdfAnnot::GetAppearanceMatrix maps the BBox onto Rect and so puts it in place.
    PdfForm* form = BeginContent(annot, PdfRect{0, 0, W, H}, PdfMatrix(), out);
    if (!form)
        return false;
    AddOpacityExtGState(annot, *form, false);
    WriteShapeHead(out, annot, m_document, true, BorderWidth(border));
    WriteDash(out, border.dash, false);
    WriteEllipsePath(out, !annot.GetInteriorColor().empty(), PdfPoint{0, 0}, PdfPoint{W, H}, BorderWidth(border));
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildPolygon(PdfAnnot& annot)
{
    const PdfRect r = annot.GetRect();
    if (!r.IsBounded())
        return false;
    const PdfBorderStyle border = annot.GetBorderStyle();
    const float w = BorderWidth(border);
    std::ostringstream out;
    // The old Rect serves as a first box, because the real one is known only after the vertices
    // and endings are written. TakeDrawnRect replaces it then.
    PdfForm* form = BeginContent(annot, r, Translation(-r.x0, -r.y0), out);
    if (!form)
        return false;
    AddOpacityExtGState(annot, *form, false);
    const PdfColor ic = annot.GetInteriorColor();
    WriteShapeHead(out, annot, m_document, true, w);
    WriteDash(out, border.dash, true);

    std::vector<PdfPoint> v = annot.GetVertices();
    if (v.size() > kMaxDrawnPoints)
        v.resize(kMaxDrawnPoints);
    // With fewer than two vertices there is nothing to draw. The content with only colours and
    // width is still stored and Rect stays as it is.
    if (v.size() >= 2) {
        PdfRect box;
        bool started = false;
        Include(box, started, v[0]);
        Pt(out, v[0].x, v[0].y);
        out << " m";
        for (size_t i = 1; i < v.size(); ++i) {
            Pt(out, v[i].x, v[i].y);
            out << " l";
            Include(box, started, v[i]);
        }
        // A polygon is closed by its operator, and filled when it has an interior colour. A
        // polyline is stroked open; its interior colour fills just the line endings.
        if (annot.GetType() == PdfAnnot::kPolygon) {
            out << (ic.empty() ? " s" : " b");
        } else {
            out << " S";
            // Coinciding end points give no direction: that ending is left out.
            const int start = annot.GetLineEndingStart(), end = annot.GetLineEndingEnd();
            const PdfPoint& p0 = v[0];
            const PdfPoint& p1 = v[1];
            const PdfPoint& pn = v[v.size() - 1];
            const PdfPoint& pm = v[v.size() - 2];
            // The neighbouring vertex gives the direction into the line, which is what
            // WriteLineEnding expects. The path itself must be painted by now, since each ending
            // starts a path of its own.
            if (start != 0 && (p0.x != p1.x || p0.y != p1.y))
                WriteLineEnding(out, box, !ic.empty(), start, p0, UnitVector(p0, p1), w);
            if (end != 0 && (pn.x != pm.x || pn.y != pm.y))
                WriteLineEnding(out, box, !ic.empty(), end, pn, UnitVector(pn, pm), w);
        }
        // A whole line width of margin, twice what the stroke itself needs on a straight edge,
        // which leaves room at the corners. It comes after the endings so that they get the margin
        // too.
        Grow(box, w);
        TakeDrawnRect(annot, *form, box);
    }
    return StoreContent(*form, out.str());
}

// Draws each stroke as a smooth curve. It runs from the first point straight to the middle of the
// first segment, then from middle to middle with the point between them pulling the curve, and
// straight to the last point. Points (0, 0), (10, 0), (10, 10) give a line to (5, 0), a curve to
// (10, 5) and a line to (10, 10).
bool PdfAnnotAppearanceBuilder::BuildInk(PdfAnnot& annot)
{
    const PdfRect r = annot.GetRect();
    if (!r.IsBounded())
        return false;
    const float w = BorderWidth(annot.GetBorderStyle());
    std::ostringstream out;
    PdfForm* form = BeginContent(annot, r, Translation(-r.x0, -r.y0), out);
    if (!form)
        return false;
    AddOpacityExtGState(annot, *form, false);
    WriteShapeHead(out, annot, m_document, false, w);
    // Round caps and joins, so that pen strokes have no hard corners where the straight parts and
    // curves meet.
    out << " 1 J 1 j";

    std::vector<std::vector<PdfPoint>> strokes = annot.GetInkList();
    PdfRect all{0, 0, 0, 0};
    // The point limit is shared by all strokes. The stroke that reaches it is cut short, and those
    // after it are skipped.
    size_t budget = kMaxDrawnPoints;
    for (std::vector<PdfPoint>& p : strokes) {
        if (p.empty() || budget == 0)
            continue;
        if (p.size() > budget)
            p.resize(budget);
        budget -= p.size();
        // The curve needs two segments, so short strokes repeat their last point. A single tap
        // becomes a stroke without length that shows through its round caps.
        while (p.size() < 3)
            p.push_back(p.back());
        PdfRect box;
        bool started = false;
        Include(box, started, p[0]);
        auto mid = [&](size_t i) { return PdfPoint{(p[i].x + p[i + 1].x) * 0.5f, (p[i].y + p[i + 1].y) * 0.5f}; };
        const PdfPoint m0 = mid(0);
        Pt(out, p[0].x, p[0].y);
        out << " m";
        Pt(out, m0.x, m0.y);
        out << " l";
        // Runs once for each inner point, so three points make one curve. The addition stands on
        // the left because a subtraction on the unsigned size could wrap round.
        for (size_t i = 0; i + 3 <= p.size(); ++i) {
            const PdfPoint a = mid(i), b = mid(i + 1);
            // The first control point equals the current point, so the curve's shape comes from
            // the stroke point given as the second one.
            Pt(out, a.x, a.y);
            Pt(out, p[i + 1].x, p[i + 1].y);
            Pt(out, b.x, b.y);
            out << " c";
            // The curve stays inside the triangle of these three points, so their box covers it
            // and no curve extremes have to be computed.
            Include(box, started, p[i]);
            Include(box, started, p[i + 1]);
            Include(box, started, p[i + 2]);
        }
        Pt(out, p.back().x, p.back().y);
        out << " l S";
        Include(box, started, p.back());
        // Grown before the union: a perfectly horizontal or vertical stroke has a box without
        // area, and UnionNonEmptyRects would drop it.
        Grow(box, w);
        all = UnionNonEmptyRects(all, box);
    }
    TakeDrawnRect(annot, *form, all);
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildCaret(PdfAnnot& annot)
{
    const PdfRect r = annot.GetRect();
    if (!r.IsBounded())
        return false;
    const float W = std::fabs(r.x1 - r.x0), H = std::fabs(r.y1 - r.y0);
    const int rotate = annot.GetPage() ? annot.GetPage()->GetRotate() : 0;
    std::ostringstream out;
    // The caret is drawn upright in its own box, and the Matrix turns it by the page rotation so
    // that it also looks upright on a rotated page.
    PdfForm* form = BeginContent(annot, PdfRect{0, 0, W, H}, RotationDegrees(rotate), out);
    if (!form)
        return false;
    AddOpacityExtGState(annot, *form, false);
    WriteShapeHead(out, annot, m_document, false, BorderWidth(annot.GetBorderStyle()));
    // An upside-down V kept slightly inside the box. For a box of 10 x 12 it runs from (0.5, 0.25)
    // to the tip (5, 10.75) and back down to (9.5, 0.25).
    Pt(out, 0.5f, 0.25f);
    out << " m";
    Pt(out, W / 2, H - 1.25f);
    out << " l";
    Pt(out, W - 0.5f, 0.25f);
    out << " l S";
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildTextMarkup(PdfAnnot& annot)
{
    const PdfRect r = annot.GetRect();
    PdfAnnotPage* page = annot.GetPage();
    // The page is required because lines under and through the text are placed as the reader of
    // the rotated page sees them.
    if (!r.IsBounded() || !page)
        return false;
    const PdfAnnot::Type type = annot.GetType();
    const bool highlight = type == PdfAnnot::kHighlight;
    std::ostringstream out;
    PdfForm* form = BeginContent(annot, r, Translation(-r.x0, -r.y0), out);
    if (!form)
        return false;
    AddOpacityExtGState(annot, *form, highlight);
    const PdfColor color = RgbOf(annot.GetColor(), m_document);
    if (highlight)
        WriteFillColor(out, color);
    else
        WriteStrokeColor(out, color);
    out << " /" << kOpacityName << " gs";
    // Squiggly lines are made of two thin rows. Underline and strike-out set no width and get the
    // PDF default of 1.
    if (type == PdfAnnot::kSquiggly)
        out << " 0.5 w";

    const std::vector<PdfPoint> q = annot.GetQuadPoints();
    // Rounded down to whole groups of four after the limit is applied: ten points give two quads,
    // and the last two points are ignored.
    const size_t count = std::min(q.size(), kMaxDrawnPoints) / 4 * 4;
    // Takes points in the rotated page's space and converts them back, since the form's content is
    // in PDF space.
    auto line = [&](const PdfPoint& a, const PdfPoint& b) {
        const PdfPoint p1 = page->RotatedToPdfPoint(a), p2 = page->RotatedToPdfPoint(b);
        Pt(out, p1.x, p1.y);
        out << " m";
        Pt(out, p2.x, p2.y);
        out << " l S";
    };
    // Each quad is reduced to the box around its four points. The order of the corners, which
    // differs between PDF producers, therefore does not matter.
    for (size_t i = 0; i < count; i += 4) {
        PdfRect box;
        bool started = false;
        for (size_t k = 0; k < 4; ++k)
            Include(box, started, q[i + k]);
        if (highlight) {
            Pt(out, box.x0, box.y0);
            out << " m";
            Pt(out, box.x1, box.y0);
            out << " l";
            Pt(out, box.x1, box.y1);
            out << " l";
            Pt(out, box.x0, box.y1);
            out << " l h f";
            continue;
        }
        // In rotated space the low y edge of the box is the bottom the reader sees, whatever the
        // page rotation.
        const PdfRect rb = page->PdfToRotatedRect(box);
        // The lines under the text lie inside the box: the form's BBox is Rect, and a stroke
        // below it would be clipped away in every reader.
        if (type == PdfAnnot::kUnderline) {
            // At 0.5 above the edge, a line of width 1 covers exactly the lowest unit of the box.
            line(PdfPoint{rb.x0, rb.y0 + 0.5f}, PdfPoint{rb.x1, rb.y0 + 0.5f});
        } else if (type == PdfAnnot::kStrikeOut) {
            const float y = rb.y0 + (rb.y1 - rb.y0) * 0.5f;
            line(PdfPoint{rb.x0, y}, PdfPoint{rb.x1, y});
        } else {
            // Two rows of width 0.5, at 0.25 and 0.75, dashed one on and one off. Their phases
            // differ by 1, half the pattern, so the dashes of one row stand over the gaps of the
            // other and look like a small wave.
            out << " [1 1] 1.5 d";
            line(PdfPoint{rb.x0, rb.y0 + 0.75f}, PdfPoint{rb.x1, rb.y0 + 0.75f});
            out << " [1 1] 0.5 d";
            line(PdfPoint{rb.x0, rb.y0 + 0.25f}, PdfPoint{rb.x1, rb.y0 + 0.25f});
        }
    }
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildLink(PdfAnnot& annot)
{
    const PdfBorderStyle border = annot.GetBorderStyle();
    const float w = BorderWidth(border);
    const PdfRect r = annot.GetRect();
    PdfAnnotPage* page = annot.GetPage();
    // A link without a border has no drawing, so an existing one is removed. The cached forms have
    // to go along with AP, or GetAppearanceForm would keep returning the old one. The result is
    // false because no appearance was produced.
    if (!(w > 0)) {
        annot.ClearAppearanceForms();
        annot.SetAppearanceDict(FzObject());
        return false;
    }
    if (!r.IsBounded() || !page)
        return false;
    std::ostringstream out;
    PdfForm* form = BeginContent(annot, r, Translation(-r.x0, -r.y0), out);
    if (!form)
        return false;
    WriteStrokeColor(out, RgbOf(annot.GetColor(), m_document));
    Num(out, w);
    out << " w";
    WriteDash(out, border.dash, true);
    // This style is a single line along the bottom. Its place is worked out in rotated space, so
    // that it lies under the link as the reader sees it.
    if (border.style == 4) {
        const PdfRect rr = page->PdfToRotatedRect(r);
        const float y = rr.y0 + w / 2;
        const PdfPoint p1 = page->RotatedToPdfPoint(PdfPoint{rr.x0, y}), p2 = page->RotatedToPdfPoint(PdfPoint{rr.x1, y});
        Pt(out, p1.x, p1.y);
        out << " m";
        Pt(out, p2.x, p2.y);
        out << " l S";
    } else {
        // The frame is inset by the whole width: a link of 100 x 20 at the origin with width 2
        // gives "2.000 2.000 96.000 16.000 re". The outer edge of its stroke lies half a width
        // inside Rect.
        Pt(out, r.x0 + w, r.y0 + w);
        Pt(out, r.x1 - r.x0 - 2 * w, r.y1 - r.y0 - 2 * w);
        out << " re S";
    }
    return StoreContent(*form, out.str());
}

namespace {

// A note's form: its Rect as the reader of the rotated page sees it, turned back by the page
// rotation so that the icon stays upright.
PdfForm* BeginNote(PdfAnnot& annot, std::ostringstream& out)
{
    PdfAnnotPage* page = annot.GetPage();
    const PdfRect r = annot.GetRect();
    if (!page || !r.IsBounded())
        return nullptr;
    const PdfRect rr = page->PdfToRotatedRect(r);
    return BeginContent(annot, PdfRect{0, 0, rr.x1 - rr.x0, rr.y1 - rr.y0}, RotationDegrees(page->GetRotate()), out);
}

// Three drawings in a row: the bubble, closed, filled and stroked by "b"; the folded corner,
// stroked by "s"; and the text lines, stroked by "S". The bubble must come first, since its fill
// would cover the others. Colours are set by the caller before the first piece.
const char* const kNoteBubble[] = {
    " 0.8 w 2 j\n", "10 1 m\n", "3 1 l\n", "3 1 1 1 1 3 c\n", "1 13 l\n", "1 13 1 15 3 15 c\n", "13 15 l\n",
    "13 15 15 15 15 13 c\n", "15 6 l\n", "b\n", "15 6 m\n", "12 6 l\n", "12 6 10 6 10 4 c\n", "10 1 l\n", "s\n",
    "1 w 1 J\n", "4 12 m \n", "9 12 l\n", "4 9 m\n", "12 9 l\n", "S\n",
};

} // namespace

bool PdfAnnotAppearanceBuilder::BuildTextNote(PdfAnnot& annot)
{
    // A reply to another annotation belongs to that one's thread and gets no icon of its own. A
    // reply of type "Group" is drawn like a normal note. The cast takes the object number out of
    // the id, so an id without a positive number counts as no reply.
    if (static_cast<int32_t>(static_cast<uint32_t>(annot.GetInReplyTo())) > 0 && annot.GetReplyType() != 1)
        return false;
    std::ostringstream out;
    PdfForm* form = BeginNote(annot, out);
    if (!form)
        return false;
    const PdfColor color = RgbOf(annot.GetColor(), m_document);
    // Both colours must precede kIconFrame. The frame is filled with the note's colour and its
    // text then ends in "1 g", so the icon on it is drawn in white.
    WriteStrokeColor(out, color);
    WriteFillColor(out, color);
    out << kIconFrame;
    // A name without a path of its own falls back to the comment icon, which is drawn in frame
    // coordinates and so goes without the placement matrix.
    const char* icon = NoteIconPath(TextIconFromName(annot.GetIconName().c_str()));
    if (icon)
        out << kIconPlacement << icon;
    else
        out << kCommentIcon;
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildNoteBubble(PdfAnnot& annot)
{
    std::ostringstream out;
    PdfForm* form = BeginNote(annot, out);
    if (!form)
        return false;
    // Fixed black outline; the annotation's colour fills the bubble instead of drawing its border
    // as in BuildTextNote.
    WriteStrokeColor(out, PdfColor(0, 0, 0));
    WriteFillColor(out, RgbOf(annot.GetColor(), m_document));
    for (const char* text : kNoteBubble)
        out << text;
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildFileAttachment(PdfAnnot& annot)
{
    std::ostringstream out;
    // The icon is drawn at a fixed size of 16 x 16, and GetAppearanceMatrix stretches it to
    // whatever Rect is.
    PdfForm* form = BeginContent(annot, PdfRect{0, 0, 16, 16}, PdfMatrix(), out);
    if (!form)
        return false;
    WriteStrokeColor(out, RgbOf(annot.GetColor(), m_document));
    const PdfColor ic = annot.GetInteriorColor();
    if (!ic.empty())
        WriteFillColor(out, RgbOf(ic, m_document));
    const int code = FileAttachmentIconFromName(annot.GetIconName().c_str());
    // The paperclip is stroked on a filled circle and uses frame coordinates directly. The other
    // icons are white shapes on the square frame. A code with neither stores content without a
    // drawing.
    if (code == 1) {
        Num(out, 0.6f);
        out << " w";
        WriteEllipsePath(out, true, PdfPoint{0, 0}, PdfPoint{16, 16}, 0.6f);
        for (const char* segment : kPaperclipSegments)
            out << segment;
    } else if (const char* icon = AttachmentIconPath(code)) {
        out << kIconFrame << kIconPlacement << icon;
    }
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildSound(PdfAnnot& annot)
{
    // A speaker, its cone filled with C, and two sound waves; the box is fitted onto Rect. A
    // sound that has a drawing keeps it.
    if (annot.GetAppearanceForm())
        return false;
    std::ostringstream out;
    PdfForm* form = BeginContent(annot, PdfRect{0, 0, 16, 16}, PdfMatrix(), out);
    if (!form)
        return false;
    AddOpacityExtGState(annot, *form, false);
    const PdfColor color = RgbOf(annot.GetColor(), m_document);
    WriteStrokeColor(out, PdfColor(0, 0, 0));
    // Without a colour the cone is filled white, so that the black outline does not enclose
    // whatever fill colour happens to be in force.
    WriteFillColor(out, color.empty() ? PdfColor(1, 1, 1) : color);
    // The opacity state is selected before the shapes. "h B" closes, fills and strokes the
    // speaker, and the two curves after it are only stroked.
    out << " /" << kOpacityName << " gs 0.8 w 1 j 1.5 5.5 m 4.5 5.5 l 8.5 2 l 8.5 14 l 4.5 10.5 l 1.5 10.5 l h B"
           " 10.5 6 m 11.8 7.2 11.8 8.8 10.5 10 c S 12.3 4 m 14.8 6 14.8 10 12.3 12 c S";
    return StoreContent(*form, out.str());
}

namespace {

// The redaction area inset by half the border width, stroked with C and, for the overlay,
// filled with IC.
bool BuildRedactPass(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot, PdfAnnot::APMode newMode, bool overlay)
{
    const PdfRect r = annot.GetRect();
    if (!r.IsBounded())
        return false;
    const float W = r.x1 - r.x0, H = r.y1 - r.y0;
    PdfForm* acquired = AcquireForm(annot, newMode, PdfRect{0, 0, W, H}, PdfMatrix());
    if (!acquired)
        return false;
    PdfForm& form = *acquired;
    // A form that was there before still holds the objects of its last drawing, and the new path
    // would be added on top of them.
    form.DeleteAllObjects();
    const PdfAnnotDocument* document = builder.GetDocument();
    const PdfColor stroke = RgbOf(annot.GetColor(), document);
    const float w = BorderWidth(annot.GetBorderStyle());
    const std::string gs = builder.AddOpacityExtGState(annot, form, false);
    std::unique_ptr<PdfPathObject> path(NewStrokedPath(form, stroke, w, gs));
    if (overlay) {
        // The overlay is filled even when no interior colour of three components is available; the
        // path then keeps the fill colour it was created with.
        path->SetFill(true);
        const PdfColor fill = RgbOf(annot.GetInteriorColor(), document);
        if (fill.size() == 3)
            path->GetColorState().SetColor("DeviceRGB", fill.data(), 3, false);
    }
    // Inset by half the border so that the stroke stays inside the BBox: an area of 100 x 20 with
    // width 2 runs from (1, 1) to (99, 19).
    path->MoveTo(w / 2, w / 2);
    path->LineTo(W - w / 2, w / 2);
    path->LineTo(W - w / 2, H - w / 2);
    path->LineTo(w / 2, H - w / 2);
    path->ClosePath();
    path->UpdateBounds();
    form.AppendObject(path.release());
    return WriteObjects(form);
}

} // namespace

bool PdfAnnotAppearanceBuilder::BuildRedactOutline(PdfAnnot& annot)
{
    return BuildRedactPass(*this, annot, PdfAnnot::kNormal, false);
}

bool PdfAnnotAppearanceBuilder::BuildRedactOverlay(PdfAnnot& annot)
{
    // AcquireForm looks up the form of the current mode. Without this switch it would find the
    // outline under N and draw the overlay over it. The mode stays on rollover afterwards, and
    // resetting it is up to the caller.
    if (annot.GetType() == PdfAnnot::kRedact)
        annot.currentMode = PdfAnnot::kRollover;
    return BuildRedactPass(*this, annot, PdfAnnot::kRollover, true);
}

bool PdfAnnotAppearanceBuilder::BuildRedact(PdfAnnot& annot)
{
    // The outline goes into whichever mode is current, so this expects kNormal on entry. It must
    // precede the overlay, which changes the mode. The results of the two passes are not looked
    // at.
    BuildRedactOutline(annot);
    BuildRedactOverlay(annot);
    if (annot.GetType() == PdfAnnot::kRedact)
        annot.currentMode = PdfAnnot::kNormal;
    return true;
}

// Draws the line from page objects. For the intent "LineDimension" it adds leaders, an offset line
// and the caption with the measured value. Rect, BBox and Matrix are set last, from the joined
// boxes of all parts, and the rectangle of the caption is recorded on the annotation.
bool PdfAnnotAppearanceBuilder::BuildLine(PdfAnnot& annot, const PdfCommentImage* image)
{
    // The zero box is a placeholder; the real extent is known only after the endings and caption
    // are placed.
    PdfForm* acquired = AcquireForm(annot, PdfAnnot::kNormal, PdfRect{0, 0, 0, 0}, PdfMatrix());
    if (!acquired)
        return false;
    PdfForm& form = *acquired;
    form.DeleteAllObjects();
    const std::vector<PdfPoint> l = annot.GetLinePoints();
    if (l.size() < 2)
        return false;
    PdfPoint p1 = l[0], p2 = l[1];
    const PdfBorderStyle border = annot.GetBorderStyle();
    const float w = BorderWidth(border);
    const PdfColor stroke = RgbOf(annot.GetColor(), m_document);
    const std::string gs = AddOpacityExtGState(annot, form, false);
    std::unique_ptr<PdfPathObject> path(NewStrokedPath(form, stroke, w, gs));
    path->GetStrokeState().SetDash(std::vector<float>(border.dash), 0);

    bool keepMiter = true;
    std::unique_ptr<PdfTextObject> text;
    if (annot.GetIntent() != "LineDimension") {
        path->MoveTo(p1.x, p1.y);
        path->LineTo(p2.x, p2.y);
    } else {
        // The measured value, as Contents holds it, in black at size 9. Without a caption no
        // text is made, so that no unused font enters the form's resources.
        if (annot.GetCaption()) {
            std::vector<int32_t> codePoints = PdfLabelText::CodePointsFromUtf8(annot.GetContents().ToUtf8());
            if (codePoints.size() > kMaxCaptionCodePoints)
                codePoints.resize(kMaxCaptionCodePoints);
            const std::string fontName =
                image && !image->fontName.empty() ? image->fontName : std::string("SimSun");
            text.reset(MakeLabelText(form, codePoints, {}, fontName, 9.0f, PdfColor(0, 0, 0)));
            if (text)
                text->GetGeneralState().AddExtGState(gs, PdfMatrix());
        }
        // Without a text the box is an empty one, and the caption geometry then works with half
        // sizes of 0.
        const PdfRect textBox = text ? text->GetBBox() : PdfRect();
        const LineCaption caption = AddLeaderAndCaption(annot, *path, p1, p2, textBox);
        if (text && annot.GetCaption()) {
            // The caption's turn comes back in degrees and is needed in radians here. Turn and
            // origin must both be set before the text's box is read further down.
            const float r = caption.degrees * 3.1415927f / 180.0f;
            PdfMatrix turn;
            turn.a = std::cos(r), turn.b = std::sin(r), turn.c = -std::sin(r), turn.d = std::cos(r);
            text->GetTextState().SetTextMatrix(turn);
            text->SetOrigin(caption.origin);
        }
        // From here on the ends are those of the moved line, so that the endings sit on it and not
        // at the measured points.
        p1 = caption.q1;
        p2 = caption.q2;
        keepMiter = false;
    }
    path->UpdateBounds();
    // The zero rectangle has no extent and so adds nothing: the result is the path's own box.
    // UpdateBounds has to come before it, and the box is read before the path is released.
    PdfRect box = JoinLineBoxes(PdfRect{0, 0, 0, 0}, path->GetBBox());
    form.AppendObject(path.release());
    const int start = annot.GetLineEndingStart(), end = annot.GetLineEndingEnd();
    // The far end is passed first and the decorated end second, so the arguments swap between
    // start and end.
    if (start != 0)
        box = JoinLineBoxes(box, BuildLineEnding(gs, form, annot, start, keepMiter, p2, p1));
    if (end != 0)
        box = JoinLineBoxes(box, BuildLineEnding(gs, form, annot, end, keepMiter, p1, p2));
    if (text && annot.GetCaption()) {
        const PdfRect textBox = text->GetBBox();
        // Recorded on each build, and set to an empty rectangle below when there is no caption, so
        // that an old position does not survive.
        annot.SetCaptionRect(textBox);
        // An empty caption (no characters) has no area and adds nothing.
        if (!IsEmptyBox(textBox))
            box = JoinLineBoxes(box, textBox);
        // Appended last, so the caption is drawn over the line and its endings.
        form.AppendObject(text.release());
    } else {
        annot.SetCaptionRect(PdfRect());
    }
    // At least 1 on each side. This also gives a horizontal or vertical line a Rect with some
    // height or width.
    Grow(box, std::max(1.0f, w));
    if (!box.IsBounded())
        return false;
    annot.SetRect(box);
    form.SetBBox(box);
    form.SetMatrix(Translation(-box.x0, -box.y0));
    return WriteObjects(form);
}

bool PdfAnnotAppearanceBuilder::BuildFreeText(PdfAnnot& annot)
{
    return PdfFreeTextAppearance::Build(*this, annot);
}

bool PdfAnnotAppearanceBuilder::BuildFreeTextTypewriter(PdfAnnot& annot)
{
    return PdfFreeTextAppearance::BuildTypewriter(*this, annot);
}

bool PdfAnnotAppearanceBuilder::BuildFreeTextCallout(PdfAnnot& annot)
{
    return PdfFreeTextAppearance::BuildCallout(*this, annot);
}

std::vector<PdfTextObject*> PdfAnnotAppearanceBuilder::MakePlainTextLines(PdfAnnot& annot, PdfPageObjectHolder& form,
                                                                          const std::string& text,
                                                                          const PdfPoint& start)
{
    return PdfFreeTextAppearance::MakePlainTextLines(annot, form, text, start);
}

std::vector<PdfTextObject*> PdfAnnotAppearanceBuilder::MakeFontRunTexts(PdfPageObjectHolder& form,
                                                                        const std::vector<int32_t>& codePoints,
                                                                        const std::string& fontName, float fontSize,
                                                                        const PdfColor& color, const PdfPoint& origin)
{
    return PdfFreeTextAppearance::MakeFontRunTexts(form, codePoints, fontName, fontSize, color, origin);
}

std::vector<PdfTextChar> PdfAnnotAppearanceBuilder::LayOutCodePoints(const PdfTextObject& text,
                                                                      std::vector<int32_t>& codePoints,
                                                                      const std::vector<float>& adjustments)
{
    return PdfLabelText::LayOutCodePoints(text, codePoints, adjustments);
}

PdfTextObject* PdfAnnotAppearanceBuilder::MakeLabelText(PdfPageObjectHolder& form, std::vector<int32_t>& codePoints,
                                                        const std::vector<float>& adjustments,
                                                        const std::string& fontName, float fontSize,
                                                        const PdfColor& color)
{
    return PdfLabelText::Make(form, codePoints, adjustments, fontName, fontSize, color);
}

PdfTextObject* PdfAnnotAppearanceBuilder::MakeFittedLabelText(PdfPageObjectHolder& form,
                                                              std::vector<int32_t>& codePoints,
                                                              const std::vector<float>& adjustments,
                                                              const std::string& fontName, float fontSize,
                                                              float maxWidth, const PdfColor& color)
{
    return PdfLabelText::MakeFitted(form, codePoints, adjustments, fontName, fontSize, maxWidth, color);
}

bool PdfAnnotAppearanceBuilder::BuildSignatureWidget(PdfAnnot& annot)
{
    return PdfSignatureAppearance::Build(*this, annot);
}

// The font size is passed by reference, so the caller's value may be different after the call.
std::vector<std::vector<int32_t>> PdfAnnotAppearanceBuilder::FitTextLinesToBox(
    PdfPageObjectHolder& form, const std::vector<std::vector<int32_t>>& lines, float width, float height,
    const std::string& fontName, float& fontSize)
{
    return PdfSignatureAppearance::FitTextLinesToBox(*this, form, lines, width, height, fontName, fontSize);
}

// Looks up the label of a stamp in the language's table and applies it: colour and font size are
// set on the annotation, and the code points replace the list's contents. An index outside first
// to last or without an entry returns false before anything is changed.
bool PdfAnnotAppearanceBuilder::ApplyStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index, int first,
                                                int last, std::vector<int32_t>& codePoints)
{
    if (index < first || index > last)
        return false;
    const PdfStampLabel* label = PdfStampLabels::Find(table, index);
    if (!label)
        return false;
    annot.SetColor(PdfStampLabels::ColorOf(index));
    annot.SetFontSize(label->size);
    codePoints.clear();
    // The label is a zero-terminated UTF-32 string, so each element is one whole code point.
    for (const char32_t* c = label->text; *c; ++c)
        codePoints.push_back(static_cast<int32_t>(*c));
    return true;
}

bool PdfAnnotAppearanceBuilder::ApplyStandardStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index,
                                                        std::vector<int32_t>& codePoints)
{
    // The index ranges have to agree with the branches in BuildNamedStamp: 0 to 18 standard, 19 to
    // 23 dynamic, 24 to 28 sign here. 29 to 31 are symbols and have no label.
    return ApplyStampLabel(annot, table, index, 0, 18, codePoints);
}

bool PdfAnnotAppearanceBuilder::ApplyDynamicStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index,
                                                       std::vector<int32_t>& codePoints)
{
    return ApplyStampLabel(annot, table, index, 19, 23, codePoints);
}

bool PdfAnnotAppearanceBuilder::ApplySignHereStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index,
                                                        std::vector<int32_t>& codePoints)
{
    return ApplyStampLabel(annot, table, index, 24, 28, codePoints);
}

bool PdfAnnotAppearanceBuilder::BuildStamp(PdfAnnot& annot, const PdfCommentImage* options)
{
    // A stamp that already has a drawing keeps it, whatever its name, and only its opacity is
    // brought up to date. The result is true even when that update could not be made, since an
    // appearance exists.
    if (annot.GetAppearanceForm()) {
        ReapplyStampOpacity(annot);
        return true;
    }
    const std::string name = annot.GetIconName();
    // "#IMG" names an image stamp whose drawing failed or was dropped: drawn again as one.
    if (!name.empty() && name != kImageStampName)
        return BuildNamedStamp(annot, options);
    return options ? BuildImageStamp(annot, *options) : false;
}

bool PdfAnnotAppearanceBuilder::BuildNamedStamp(PdfAnnot& annot, const PdfCommentImage* options)
{
    // As an unsigned value a negative index becomes very large and fails the test against 31, so
    // one comparison covers both ends.
    const uint32_t index = static_cast<uint32_t>(StampNameToIndex(annot.GetIconName().c_str()));
    // Symbols come before the check of the options because they are drawn from the annotation's
    // colours alone and do not need them.
    if (index >= 29 && index <= 31)
        return BuildSymbolStamp(annot, static_cast<int>(index));
    if (index > 31 || !options)
        return false;
    if (index < 19)
        return BuildStandardStamp(annot, *options, static_cast<int>(index));
    if (index < 24)
        return BuildDynamicStamp(annot, *options, static_cast<int>(index));
    return BuildSignHereStamp(annot, *options, static_cast<int>(index));
}

bool PdfAnnotAppearanceBuilder::BuildStandardStamp(PdfAnnot& annot, const PdfCommentImage& options, int index)
{
    return BuildLocalizedStamp(annot, options, index, StampKind::kStandard);
}

bool PdfAnnotAppearanceBuilder::BuildDynamicStamp(PdfAnnot& annot, const PdfCommentImage& options, int index)
{
    return BuildLocalizedStamp(annot, options, index, StampKind::kDynamic);
}

bool PdfAnnotAppearanceBuilder::BuildSignHereStamp(PdfAnnot& annot, const PdfCommentImage& options, int index)
{
    return BuildLocalizedStamp(annot, options, index, StampKind::kSignHere);
}

bool PdfAnnotAppearanceBuilder::BuildLocalizedStamp(PdfAnnot& annot, const PdfCommentImage& options, int index,
                                                    StampKind kind)
{
    // Size wanted by the record, in the reader's orientation. The text positions and frames below
    // are computed from it in the form's own unrotated space.
    float w = static_cast<float>(options.width), h = static_cast<float>(options.height);
    // A stamp read from a file comes without a box of its own: it is drawn in its Rect as the
    // reader of the page sees it. A box without area would hold nothing it draws.
    const PdfAnnotPage* page = annot.GetPage();
    if (page && (w == 0 || h == 0)) {
        const PdfRect rect = page->PdfToRotatedRect(annot.GetRect());
        w = std::fabs(rect.x1 - rect.x0);
        h = std::fabs(rect.y1 - rect.y0);
    }
    // StampBoxFits accepts a size of 0, so the area is tested separately. Both tests come before
    // the annotation is touched.
    if (!StampBoxFits(annot, w, h) || !(w > 0 && h > 0))
        return false;
    const std::string font = options.fontName.empty() ? std::string("SimSun") : options.fontName;
    const PdfStampLabels::Table table = PdfStampLabels::TableForLocale(options.language);
    // Labels in these four East Asian tables use the plain font and other languages its bold face.
    // Korean is then treated on its own: plain for standard stamps, bold for the other kinds.
    bool bold = table != PdfStampLabels::kJaJP && table != PdfStampLabels::kZhTW &&
                table != PdfStampLabels::kKoKR && table != PdfStampLabels::kChinese;
    if (table == PdfStampLabels::kKoKR)
        bold = kind != StampKind::kStandard;
    annot.SetFontName(bold ? font + "-Bold" : font);
    std::vector<int32_t> label;
    const bool labelled = kind == StampKind::kStandard  ? ApplyStandardStampLabel(annot, table, index, label)
                          : kind == StampKind::kDynamic ? ApplyDynamicStampLabel(annot, table, index, label)
                                                        : ApplySignHereStampLabel(annot, table, index, label);
    // The label call has set the annotation's colour and font size, which are read back below.
    // Testing it before the form is made means that an index without a label leaves AP as it was.
    if (!labelled)
        return false;
    PdfForm* form = BeginStampForm(annot, w, h);
    if (!form)
        return false;
    const PdfColor color = annot.GetColor();
    if (PdfTextObject* text = MakeLabelText(*form, label, {}, annot.GetFontName(), annot.GetFontSize(), color)) {
        // The box is measured before the text is moved. Its left and lower edges are subtracted
        // below because glyphs need not start exactly at the origin: width 120, text 80 wide and
        // an edge at 1 give x = 20 - 1 = 19.
        const PdfRect box = text->GetBBox();
        const float tw = std::fabs(box.x1 - box.x0), th = std::fabs(box.y1 - box.y0);
        PdfPoint origin{(w - tw) / 2 - box.x0, (h - th) / 2 - box.y0};
        // The left part of this stamp is an arrow tip, so the text is centred in the right four
        // fifths: with width 100 and a text 40 wide it starts at 20 + (80 - 40) / 2 = 40. A
        // dynamic stamp has its label at a fixed place, which leaves the lower row to author and
        // date.
        if (kind == StampKind::kSignHere)
            origin.x = w / 5 + (4 * w / 5 - tw) / 2 - box.x0;
        else if (kind == StampKind::kDynamic)
            origin = PdfPoint{10, 26};
        text->SetOrigin(origin);
        form->AppendObject(text);
    }
    if (kind == StampKind::kDynamic) {
        std::vector<int> title = annot.GetTitle().GetCodePoints();
        // A line 40 wide holds far fewer: the rest would only be laid out to be cut away.
        if (title.size() > kMaxAuthorCodePoints)
            title.resize(kMaxAuthorCodePoints);
        std::vector<int32_t> author(title.begin(), title.end());
        // Fitted to a width of 40 from x = 8, the author ends by 48 and stays clear of the date,
        // which starts at 54.
        if (PdfTextObject* text = MakeFittedLabelText(*form, author, {}, annot.GetFontName(), 9, 40, color)) {
            text->SetOrigin(PdfPoint{8, 10});
            form->AppendObject(text);
        }
        const std::string now = CurrentDateDisplayText();
        // Each byte becomes one code point, which relies on the date text being plain ASCII.
        std::vector<int32_t> date(now.begin(), now.end());
        if (PdfTextObject* text = MakeLabelText(*form, date, {}, annot.GetFontName(), 9, color)) {
            text->SetOrigin(PdfPoint{54, 10});
            form->AppendObject(text);
        }
        // Two frames: a thinner outer band of 3 and a thin line inset by 5. The other kinds have a
        // single frame.
        form->AppendObject(MakeStampFrame(annot, *form, w, h, 3));
        form->AppendObject(MakeStampInnerFrame(annot, *form, w, h));
    } else if (kind == StampKind::kSignHere) {
        form->AppendObject(MakeSignHereFrame(annot, *form, w, h));
    } else {
        form->AppendObject(MakeStampFrame(annot, *form, w, h, 5));
    }
    // After all texts and frames are appended, so that they share the annotation's opacity;
    // WriteObjects then puts the references into the content.
    ApplyOpacityToObjects(annot, form);
    return WriteObjects(*form);
}

bool PdfAnnotAppearanceBuilder::StampBoxFits(const PdfAnnot& annot, float width, float height)
{
    // Non-finite and negative sizes are refused even without a page. With one, the stamp may be at
    // most as large as the page. Zero passes, so callers that need an area test for it.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
        return false;
    const PdfAnnotPage* page = annot.GetPage();
    if (!page)
        return true;
    const PdfSize size = page->GetPageSize();
    return width <= size.width && height <= size.height;
}

PdfForm* PdfAnnotAppearanceBuilder::BeginStampForm(PdfAnnot& annot, float width, float height)
{
    const PdfMatrix m = RotationDegrees(annot.GetPage() ? annot.GetPage()->GetRotate() : 0);
    const PdfRect box{0, 0, width, height};
    // Unlike AcquireForm this makes a new form each time and replaces what stood under N. The
    // Matrix carries the page rotation, so the stamp is drawn upright in a box that starts at the
    // origin.
    PdfForm* form = annot.CreateAppearanceForm(PdfAnnot::kNormal, box, m);
    if (!form)
        return nullptr;
    form->DeleteAllObjects();
    form->SetBBox(box);
    form->SetMatrix(m);
    return form;
}

// Draws the three stamps that are pure shapes on an 8 x 8 grid: two crossed diagonals for 29, a
// tick for 30 and a filled circle for 31. GetAppearanceMatrix scales the grid to Rect.
bool PdfAnnotAppearanceBuilder::BuildSymbolStamp(PdfAnnot& annot, int index)
{
    if (index < 29 || index > 31)
        return false;
    const PdfMatrix m = RotationDegrees(annot.GetPage() ? annot.GetPage()->GetRotate() : 0);
    const PdfRect box{0, 0, 8, 8};
    PdfForm* form = annot.OwnAppearanceForm();
    if (!form)
        form = annot.CreateAppearanceForm(PdfAnnot::kNormal, box, m);
    if (!form)
        return false;
    form->SetBBox(box);
    form->SetMatrix(m);
    std::ostringstream out;
    PrepareStream(out);
    WriteStrokeColor(out, RgbOf(annot.GetColor(), m_document));
    WriteFillColor(out, RgbOf(annot.GetInteriorColor(), m_document));
    switch (index) {
    case 29:
        out << " 1 w" << " 1 1 m  7 7 l " << " 7 1 m  1 7 l " << " 1 J S ";
        break;
    case 30:
        out << " 1 w" << " 1 4 m  3 1 l 7 7 l " << " 1 J 1 j S ";
        break;
    default:
        // Box 1.5 to 6.5 less half a line gives a radius of 2 about (4, 4). The width given must
        // be 1, because no "w" is written and the stroke has the default width.
        WriteEllipsePath(out, true, PdfPoint{1.5f, 1.5f}, PdfPoint{6.5f, 6.5f}, 1);
        break;
    }
    return StoreContent(*form, out.str());
}

bool PdfAnnotAppearanceBuilder::BuildImageStamp(PdfAnnot& annot, const PdfCommentImage& options)
{
    if (!options.image.IsValid() && static_cast<int32_t>(static_cast<uint32_t>(options.imageObjectId)) <= 0)
        return false;
    PdfAnnotPage* page = annot.GetPage();
    // Measured as the reader sees it, because the Matrix set by BeginStampForm turns the drawing
    // by the page rotation: on a page turned by 90 degrees, width and height change places.
    const PdfRect rect = page ? page->PdfToRotatedRect(annot.GetRect()) : annot.GetRect();
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0)
        return false;
    PdfForm* form = BeginStampForm(annot, w, h);
    if (!form)
        return false;
    // Needs the form, since the image is entered in that form's resources.
    const std::string name = AddImageXObject(annot, *form, options);
    if (name.empty()) {
        // No empty drawing is left behind: the stamp stays without appearance, to be tried again.
        const FzObject ap = annot.GetAppearanceDict();
        if (ap.IsDict())
            ap.DictDelete("N");
        // The cached form has to go too. Otherwise BuildStamp would find it the next time, take
        // the stamp for drawn and only update its opacity.
        annot.ClearAppearanceForms();
        return false;
    }
    auto* image = new PdfImageObject(form);
    image->SetXObjectName(name);
    PdfMatrix placement;
    // An image fills the unit square in PDF, so scaling by width and height makes it cover the
    // whole box.
    placement.a = w, placement.d = h;
    image->SetMatrix(placement);
    image->UpdateBounds();
    form->AppendObject(image);
    ApplyOpacityToObjects(annot, form);
    if (!WriteObjects(*form))
        return false;
    // Set only after the content was written. BuildStamp recognises the stamp by this name and can
    // draw it again as an image if its appearance is lost.
    annot.SetIconName(kImageStampName);
    return true;
}

// Changes the opacity of an existing stamp without drawing it again. For each object the first
// suitable graphics state gets the new values; an object without one is given the builder's own
// state. The content is then written again from the objects.
bool PdfAnnotAppearanceBuilder::ReapplyStampOpacity(PdfAnnot& annot)
{
    // Copied stamps share one stream and its resources: this one's change goes into its own.
    PdfForm* form = annot.OwnAppearanceForm();
    if (!form)
        return false;
    // Content that was not read whole would be lost by writing the objects back.
    if (form->IsContentSkipped())
        return false;
    const float opacity = annot.GetOpacity();
    const FzLibDoc doc = form->GetLibDoc();
    for (int i = 0; i < form->GetObjectCount(); ++i) {
        PdfPageObject* object = form->GetObject(i);
        if (!object)
            continue;
        bool done = false;
        if (const std::vector<PdfExtGStateRef>* refs = object->GetGeneralState().GetExtGStateRefs()) {
            for (const PdfExtGStateRef& ref : *refs) {
                FzObject dict = form->GetExtGState(ref.name.c_str());
                // A state with AIS set uses alpha as shape and is left alone; the search goes on
                // to the object's next state.
                if (!dict.IsDict() || dict.DictGet("AIS").ToBool())
                    continue;
                // A state other forms or pages may share is changed in a copy of this form's own.
                if (dict.IsIndirect()) {
                    // From here the variable refers to the copy, now registered under the same
                    // name, so the content needs no change and the values below do not reach the
                    // shared original.
                    dict = FzObject::CopyDict(doc, dict);
                    form->AddExtGStateResource(ref.name.c_str(), dict);
                }
                dict.DictPut("CA", FzObject::NewReal(doc, opacity));
                dict.DictPut("ca", FzObject::NewReal(doc, opacity));
                done = true;
                // One changed state is enough for the object; the remaining ones keep their
                // values.
                break;
            }
        }
        if (!done)
            object->GetGeneralState().AddExtGState(AddOpacityExtGState(annot, *form, false), PdfMatrix());
    }
    return WriteObjects(*form);
}

namespace {

PdfPathObject* NewFramePath(PdfForm& form, const PdfColor& rgb, bool stroke)
{
    // A frame path is either stroked or filled, never both, and the colour is set for the use
    // chosen. The caller owns the path until it is appended.
    auto* path = new PdfPathObject(&form);
    if (rgb.size() == 3)
        path->GetColorState().SetColor("DeviceRGB", rgb.data(), 3, stroke);
    path->SetStroke(stroke);
    path->SetFill(!stroke);
    return path;
}

void Corner(PdfPathObject& p, float x0, float y0, float cx, float cy, float x1, float y1)
{
    // Both control points sit on the corner itself, which gives a tightly rounded corner. The
    // subpath is left open: filling joins its ends with a straight line, and the neighbouring
    // polygons begin at that line.
    p.MoveTo(x0, y0);
    p.CurveTo(cx, cy, cx, cy, x1, y1);
}

void Poly(PdfPathObject& p, std::initializer_list<PdfPoint> points)
{
    // The first point starts a subpath and the rest are joined by lines. It is not closed, since
    // the frames using it are filled and filling closes it.
    bool first = true;
    for (const PdfPoint& q : points) {
        if (first)
            p.MoveTo(q.x, q.y);
        else
            p.LineTo(q.x, q.y);
        first = false;
    }
}

} // namespace

PdfPathObject* PdfAnnotAppearanceBuilder::MakeStampFrame(const PdfAnnot& annot, PdfForm& form, float width,
                                                         float height, float band)
{
    // b is the thickness of the frame and a, one more, the reach of a rounded corner. With a band
    // of 5 the lower-left corner is the curve from (6, 0) to (0, 6) plus the triangle (6, 0), (5,
    // 5), (0, 6).
    const float W = width, H = height, b = band, a = band + 1;
    PdfPathObject* p = NewFramePath(form, RgbOf(annot.GetColor(), m_document), false);
    Corner(*p, a, 0, 0, 0, 0, a);
    Corner(*p, 0, H - a, 0, H, a, H);
    Corner(*p, W - a, H, W, H, W, H - a);
    Corner(*p, W, a, W, 0, W - a, 0);
    // Four corner triangles and then four sides complete the ring: rounded outside, square inside.
    // All pieces belong to one path that is filled once, so a translucent stamp is not darker
    // where they meet.
    Poly(*p, {{a, 0}, {b, b}, {0, a}});
    Poly(*p, {{0, H - a}, {b, H - b}, {a, H}});
    Poly(*p, {{W - a, H}, {W - b, H - b}, {W, H - a}});
    Poly(*p, {{W, a}, {W - b, b}, {W - a, 0}});
    Poly(*p, {{a, 0}, {W - a, 0}, {W - b, b}, {b, b}});
    Poly(*p, {{0, H - a}, {0, a}, {b, b}, {b, H - b}});
    Poly(*p, {{W - a, H}, {a, H}, {b, H - b}, {W - b, H - b}});
    Poly(*p, {{W, a}, {W, H - a}, {W - b, H - b}, {W - b, b}});
    p->UpdateBounds();
    return p;
}

PdfPathObject* PdfAnnotAppearanceBuilder::MakeSignHereFrame(const PdfAnnot& annot, PdfForm& form, float width,
                                                            float height)
{
    // q is where the arrow tip ends and the straight part begins, m the height of the tip. For 120
    // x 40 the outer edge runs from (30, 0) over (0, 20) to (30, 40), and the inner edge over
    // (4.5, 20) back to (31, 3).
    const float W = width, H = height, q = width / 4, m = height / 2;
    PdfPathObject* p = NewFramePath(form, RgbOf(annot.GetColor(), m_document), false);
    Poly(*p, {{q, 0}, {0, m}, {q, H}, {q + 1, H - 3}, {4.5f, m}, {q + 1, 3}});
    // Only the right side has rounded corners. The triangles and the three bars after them
    // continue the band of 3 from the arrow tip round the text.
    Corner(*p, W - 4, H, W, H, W, H - 4);
    Corner(*p, W, 4, W, 0, W - 4, 0);
    Poly(*p, {{W - 4, H}, {W - 3, H - 3}, {W, H - 4}});
    Poly(*p, {{W, 4}, {W - 3, 3}, {W - 4, 0}});
    Poly(*p, {{q, 0}, {W - 4, 0}, {W - 3, 3}, {q + 1, 3}});
    Poly(*p, {{q, H}, {W - 4, H}, {W - 3, H - 3}, {q + 1, H - 3}});
    Poly(*p, {{W, H - 4}, {W, 4}, {W - 3, 3}, {W - 3, H - 3}});
    p->UpdateBounds();
    return p;
}

PdfPathObject* PdfAnnotAppearanceBuilder::MakeStampInnerFrame(const PdfAnnot& annot, PdfForm& form, float width,
                                                              float height)
{
    PdfPathObject* p = NewFramePath(form, RgbOf(annot.GetColor(), m_document), true);
    // Stands inside the outer band of 3. A line of width 1 at 5 covers 4.5 to 5.5, which leaves a
    // gap of 1.5 between the two frames.
    p->SetRectangle(5, 5, width - 10, height - 10);
    p->GetStrokeState().SetLineWidth(1);
    p->UpdateBounds();
    return p;
}

} // namespace folvane
