/*
 * Regenerates the appearance form of a free text annotation around its existing text block. Build
 * picks a variant by intent; each one fits the box to the text, sets the form's BBox and matrix,
 * replaces the decorations drawn earlier, applies the opacity and writes the content. Decorations
 * carry a mark in their attributes, which is how a later run removes them without touching the
 * text. Boxes are computed in the page's rotated space and converted back before they are stored
 * in the annotation. Separate helpers lay out plain text as text objects, one per stretch of equal
 * font.
 */
#include "annot/PdfFreeTextAppearance.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfLabelText.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "fz/FzColorSpace.h"
#include "annot/PdfAnnotPage.h"
#include "resources/PdfFont.h"
#include "text/PdfTextBlock.h"
#include "types/PdfStringMap.h"

namespace folvane {

// Objects drawn here carry one of the mark values below under this key. RemoveMarked compares the
// strings exactly, so a changed value would leave objects with the old mark in the form beside the
// new ones.
const char* const PdfFreeTextAppearance::kMarkKey = "path";
const char* const PdfFreeTextAppearance::kBorderMark = "border";
const char* const PdfFreeTextAppearance::kTailMark = "tail";
const char* const PdfFreeTextAppearance::kEndingMark = "el";

namespace {

// Code points of one line laid out at most; longer lines are cut.
constexpr size_t kMaxLineCodePoints = 4096;
// Lines laid out at most.
constexpr size_t kMaxLines = 1000;
// Callout points drawn at most.
constexpr size_t kMaxCalloutPoints = 1000;

// An empty result means "do not paint": callers test for exactly three components before they set
// a fill or stroke, so a colour that cannot be converted is left out instead of drawn wrongly.
PdfColor RgbOf(const PdfPageObjectHolder& holder, const PdfColor& color)
{
    if (color.empty())
        return PdfColor();
    const PdfColor rgb = FzColorSpace::DeviceToRgb(holder.GetLibraryContext(), color);
    return rgb.size() == 3 ? rgb : PdfColor();
}

// A NaN or infinite width would spread through every box computed from it, so it counts as no
// border. Negative widths pass through; the width > 0 tests keep them from being stroked as a
// border or tail.
float FiniteWidth(float width)
{
    return std::isfinite(width) ? width : 0.0f;
}

// Shrunk (grown for a negative amount) on every side; an inverted rectangle is left as it is.
PdfRect Inset(const PdfRect& r, float by)
{
    // With by = 1, {10, 10, 110, 60} becomes {11, 11, 109, 59}. The border is inset by half its
    // width because a stroke is centred on its path, which puts its outer edge on the box.
    if (r.x0 > r.x1 || r.y0 > r.y1)
        return r;
    return PdfRect{r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by};
}

// The objects written as the form's content, forced.
bool WriteObjects(PdfForm& form)
{
    form.SetModified(true);
    const int written = PdfContentWriter(&form).Write(true);
    form.SetModified(false);
    return written == 1;
}

// Without the mark a decoration would survive RemoveMarked and pile up with each regeneration.
void Mark(PdfPageObject& object, const char* mark)
{
    if (PdfStringMap* attributes = object.GetAttributes())
        attributes->Set(PdfFreeTextAppearance::kMarkKey, mark);
}

float PageHeight(const PdfAnnotPage& page)
{
    const PdfRect media = page.GetMediaRect();
    return std::fabs(media.y1 - media.y0);
}

// What every variant needs: a form, and a block that holds all of its text (a block that
// lacks some must never replace the file's appearance).
struct FreeTextParts {
    PdfAnnotPage* page = nullptr;
    PdfForm* form = nullptr;
    PdfTextBlock* block = nullptr;
    float bw = 0;
    std::vector<float> dash;
    int rotate = 0;
};

// False makes the variants return before they touch the box, the Rect or the form's objects. On
// success the form and the block belong together, and bw is finite.
bool GetParts(PdfAnnot& annot, FreeTextParts& parts)
{
    parts.page = annot.GetPage();
    if (!parts.page || annot.GetType() != PdfAnnot::kFreeText)
        return false;
    // A free text from a file without any appearance gets its form and block built from its
    // dictionary first, so that it is drawn here as other readers draw it.
    if (!annot.GetTextBlock() && !annot.GetAppearanceForm() && annot.GetAppearanceStream().IsEmpty()) {
        if (PdfPageAnnotManager* manager = parts.page->GetAnnotManager())
            manager->GetFreeTextEditor()->EnsureFreeTextBlock(annot);
    }
    parts.form = annot.GetAppearanceForm();
    parts.block = annot.GetTextBlock();
    // The block must live in the very form that is written. With a block of another holder, the
    // decorations would go into one form and the text would stay in the other.
    if (!parts.form || !parts.block || !annot.IsTextBlockFaithful() || parts.block->GetHolder() != parts.form)
        return false;
    const PdfBorderStyle border = annot.GetBorderStyle();
    parts.bw = FiniteWidth(border.width);
    parts.dash = border.dash;
    parts.rotate = parts.page->GetRotate();
    return true;
}

float BlockHeight(const PdfTextBlock& block)
{
    const PdfRect r = block.GetRect();
    return std::fabs(r.y1 - r.y0);
}

// A new path of the holder with the dash and width; the caller sets colours and segments.
PdfPathObject* NewPath(PdfPageObjectHolder& holder, float width, const std::vector<float>& dash, const char* mark)
{
    // The path belongs to the caller until it is inserted into a holder.
    auto* path = new PdfPathObject(&holder);
    Mark(*path, mark);
    path->GetStrokeState().SetLineWidth(width);
    path->GetStrokeState().SetDash(std::vector<float>(dash), 0);
    return path;
}

void Finish(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot, PdfForm& form)
{
    builder.ApplyOpacityToObjects(annot, &form);
}

} // namespace

// Grows downwards only, in rotated space, so the top edge stays in place. With y1 = 700, text
// height 40 and width 2, a box lower than 44 gets y0 = 700 - 40 - 4 - 1 = 655. The extra unit
// makes it 45 high, so the next run finds it large enough and leaves it alone. Text taller than
// the page never grows the box.
bool PdfFreeTextAppearance::GrowToText(PdfRect& box, float borderWidth, float textHeight, float pageHeight)
{
    if (!std::isfinite(textHeight) || !std::isfinite(borderWidth) || textHeight > pageHeight)
        return false;
    if (std::fabs(box.y1 - box.y0) >= 2 * borderWidth + textHeight)
        return false;
    box.y0 = box.y1 - textHeight - 2 * borderWidth - 1;
    return true;
}

// Objects without a mark, such as the text, stay, and so do marks that are not listed.
void PdfFreeTextAppearance::RemoveMarked(PdfPageObjectHolder& holder, std::initializer_list<const char*> marks)
{
    for (int i = 0; i < holder.GetObjectCount();) {
        PdfPageObject* object = holder.GetObject(i);
        PdfStringMap* attributes = object ? object->GetAttributes() : nullptr;
        const std::string value = attributes && attributes->Contains(kMarkKey) ? attributes->Get(kMarkKey) : "";
        const bool owned =
            !value.empty() && std::any_of(marks.begin(), marks.end(), [&](const char* m) { return value == m; });
        if (!owned) {
            ++i;
            continue;
        }
        // The holder gives up the object, so it is deleted here. The index stays, because the next
        // object has moved into this position.
        delete holder.RemoveObjectAt(i);
    }
}

// A missing fill or stroke colour leaves that part unpainted, and a width of zero or less drops
// the stroke but keeps the fill. The path is returned even when neither applies, and the caller
// must insert it or delete it.
PdfPathObject* PdfFreeTextAppearance::MakeBorder(PdfPageObjectHolder& holder, const PdfColor& fill,
                                                 const PdfColor& stroke, float width, const std::vector<float>& dash,
                                                 const PdfRect& r)
{
    PdfPathObject* path = NewPath(holder, width, dash, kBorderMark);
    if (fill.size() == 3) {
        path->GetColorState().SetColor("DeviceRGB", fill.data(), 3, false);
        path->SetFill(true);
    }
    if (stroke.size() == 3 && width > 0) {
        path->GetColorState().SetColor("DeviceRGB", stroke.data(), 3, true);
        path->SetStroke(true);
    }
    path->MoveTo(r.x0, r.y0);
    path->LineTo(r.x0, r.y1);
    path->LineTo(r.x1, r.y1);
    path->LineTo(r.x1, r.y0);
    path->ClosePath();
    path->UpdateBounds();
    return path;
}

// An unknown or empty intent is drawn as a plain box. The result is true only when the form's
// content was written.
bool PdfFreeTextAppearance::Build(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot)
{
    const std::string intent = annot.GetIntent();
    if (intent == "FreeTextTypewriter")
        return BuildTypewriter(builder, annot);
    if (intent == "FreeTextCallout")
        return BuildCallout(builder, annot);
    return BuildPlain(builder, annot);
}

bool PdfFreeTextAppearance::BuildPlain(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot)
{
    FreeTextParts parts;
    if (!GetParts(annot, parts))
        return false;
    PdfAnnotPage& page = *parts.page;
    PdfForm& form = *parts.form;
    PdfRect box = page.PdfToRotatedRect(annot.GetRect());
    // Rect is written back only when the box grew, so a comment that already fits keeps its exact
    // coordinates instead of a round trip through the rotated space.
    if (GrowToText(box, parts.bw, BlockHeight(*parts.block), PageHeight(page)))
        annot.SetRect(page.RotatedToPdfRect(box));
    form.SetBBox(box);
    form.SetMatrix(PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(parts.rotate, box));
    // A comment whose intent changed since the last generation leaves no line behind either.
    RemoveMarked(form, {kBorderMark, kTailMark, kEndingMark});
    // Index 0 puts the border and its fill behind the text; appended, the fill would cover it.
    form.InsertObjectAt(0, MakeBorder(form, RgbOf(form, annot.GetColor()), RgbOf(form, annot.GetTextColor()),
                                      parts.bw, parts.dash, Inset(box, parts.bw / 2)));
    Finish(builder, annot, form);
    return WriteObjects(form);
}

bool PdfFreeTextAppearance::BuildTypewriter(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot)
{
    FreeTextParts parts;
    if (!GetParts(annot, parts))
        return false;
    PdfAnnotPage& page = *parts.page;
    PdfForm& form = *parts.form;
    const PdfRect text = parts.block->GetRect();
    PdfRect box = page.PdfToRotatedRect(annot.GetRect());
    // A block without any extent, or one taller than the page, leaves Rect where it is.
    const bool usable = text.IsBounded() && !(text.x1 - text.x0 == 0 && text.y1 - text.y0 == 0) &&
                        std::fabs(text.y1 - text.y0) <= PageHeight(page);
    if (usable) {
        // Here the box follows the text, unlike the other variants, and may shrink as well as
        // grow: text {100, 600, 180, 620} with width 1 gives {99, 599, 181, 621}.
        box = Inset(text, -parts.bw);
        annot.SetRect(page.RotatedToPdfRect(box));
    }
    form.SetBBox(box);
    form.SetMatrix(PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(parts.rotate, box));
    // A typewriter has no decorations; one left by an earlier intent goes.
    RemoveMarked(form, {kBorderMark, kTailMark, kEndingMark});
    Finish(builder, annot, form);
    return WriteObjects(form);
}

// The first point is the tip, the last one meets the box and the one before it is the knee. Fewer
// than two points are left as they are.
void PdfFreeTextAppearance::SnapCallout(std::vector<PdfPoint>& line, const PdfRect& box)
{
    const size_t n = line.size();
    if (n < 2)
        return;
    const PdfPoint tip = line.front();
    PdfPoint& end = line[n - 1];
    if (n == 2) {
        // With two points the one before the end is the tip itself. A scratch knee takes any
        // adjustment and is dropped, so the tip keeps pointing where it did.
        PdfPoint knee = end;
        PdfAnnotAppearanceBuilder::SnapCalloutToBox(knee, end, box, tip);
        return;
    }
    PdfAnnotAppearanceBuilder::SnapCalloutToBox(line[n - 2], end, box, tip);
}

// Two rectangles are in play: the inner one holds the text and gets the border, while Rect also
// has to enclose the line and its ending. Growth for the text applies to the inner one.
bool PdfFreeTextAppearance::BuildCallout(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot)
{
    FreeTextParts parts;
    if (!GetParts(annot, parts))
        return false;
    PdfAnnotPage& page = *parts.page;
    PdfForm& form = *parts.form;
    PdfRect box = page.PdfToRotatedRect(annot.GetRect());
    PdfRect inner = annot.GetInnerRect();
    PdfRect innerBox = page.PdfToRotatedRect(inner);
    if (GrowToText(innerBox, parts.bw, BlockHeight(*parts.block), PageHeight(page))) {
        inner = page.RotatedToPdfRect(innerBox);
        annot.SetInnerRect(inner);
        // Rect is read again after the inner rectangle was set, so that box does not rest on a
        // value from before the change.
        box = page.PdfToRotatedRect(annot.GetRect());
    }
    form.SetBBox(box);
    form.SetMatrix(PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(parts.rotate, box));

    // Every point of the line is snapped and drawn in the form's space, however many it has.
    std::vector<PdfPoint> line = annot.GetCalloutLine();
    bool finite = true;
    for (const PdfPoint& p : line)
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    // One NaN or infinite coordinate drops the whole line for this drawing: no tail or ending is
    // made, and the stored callout line is not overwritten.
    if (!finite)
        line.clear();
    if (line.size() >= 2) {
        // The line is snapped and stored in unrotated page coordinates, the space of inner, and
        // converted for drawing only afterwards. Storing it after the conversion would save
        // rotated points.
        SnapCallout(line, inner);
        annot.SetCalloutLine(line);
    }
    for (PdfPoint& p : line)
        p = page.PdfToRotatedPoint(p);

    RemoveMarked(form, {kBorderMark, kTailMark, kEndingMark});
    const PdfColor fill = RgbOf(form, annot.GetColor());
    const PdfColor textColor = RgbOf(form, annot.GetTextColor());
    form.InsertObjectAt(0, MakeBorder(form, fill, textColor, parts.bw, parts.dash, Inset(innerBox, parts.bw / 2)));
    if (line.size() >= 2) {
        PdfPathObject* tail = NewPath(form, parts.bw, parts.dash, kTailMark);
        if (textColor.size() == 3 && parts.bw > 0) {
            tail->GetColorState().SetColor("DeviceRGB", textColor.data(), 3, true);
            tail->SetStroke(true);
        }
        // A hostile line of very many points is drawn by its first points and its end.
        tail->MoveTo(line[0].x, line[0].y);
        // Three points give drawn = 2: a segment to line[1], then the closing one to line[2]. With
        // 5000 points, line[1] to line[999] are drawn and then the last, so the tail still reaches
        // the box.
        const size_t drawn = std::min(line.size() - 1, kMaxCalloutPoints);
        for (size_t i = 1; i < drawn; ++i)
            tail->LineTo(line[i].x, line[i].y);
        tail->LineTo(line.back().x, line.back().y);
        tail->UpdateBounds();
        // Inserted at 0 after the border, the tail lies beneath it, so a filled box hides any part
        // of the line that runs inside. The ending is appended and lies on top.
        form.InsertObjectAt(0, tail);

        const int code = annot.GetLineEndingStart();
        if (code != 0) {
            std::unique_ptr<PdfPathObject> ending(NewPath(form, parts.bw, parts.dash, kEndingMark));
            if (fill.size() == 3) {
                ending->GetColorState().SetColor("DeviceRGB", fill.data(), 3, false);
                ending->SetFill(true);
            }
            if (textColor.size() == 3) {
                ending->GetColorState().SetColor("DeviceRGB", textColor.data(), 3, true);
                ending->SetStroke(true);
            }
            // Converting a float outside the range of int is undefined, so the width is clamped
            // first. The cast then drops the fraction: 1.5 becomes 1.
            const float truncated = std::max(-1e6f, std::min(1e6f, parts.bw));
            // The ending sits at the tip, line[0], and takes its direction from line[1].
            PdfAnnotAppearanceBuilder::AddLineEndingPath(*ending, static_cast<int>(truncated), code, line[1], line[0]);
            ending->UpdateBounds();
            const PdfRect drawn = ending->GetBBox();
            if (drawn.IsBounded()) {
                // BBox clips the form's content, so it has to include the ending or the part
                // outside the box would be cut off.
                box = PdfAnnotAppearanceBuilder::UnionNonEmptyRects(box, drawn);
                form.SetBBox(box);
                const PdfRect rect = page.RotatedToPdfRect(box);
                annot.SetRect(rect);
                // The differences run left, bottom, right, top: inner {200, 500, 300, 540} in rect
                // {150, 480, 300, 540} gives {50, 20, 0, 0}. They must follow the Rect just set,
                // or the inner rectangle would shift.
                annot.SetRectDifferences({std::fabs(inner.x0 - rect.x0), std::fabs(inner.y0 - rect.y0),
                                          std::fabs(rect.x1 - inner.x1), std::fabs(rect.y1 - inner.y1)});
            }
            form.AppendObject(ending.release());
        }
    }
    Finish(builder, annot, form);
    return WriteObjects(form);
}

// Builds one text object per stretch of characters that share a font; a character the named font
// lacks, in the middle of a line, gives three runs. The caller owns the returned objects. Negative
// code points and characters that neither font shows are skipped and take no space.
std::vector<PdfTextObject*> PdfFreeTextAppearance::MakeFontRunTexts(PdfPageObjectHolder& holder,
                                                                    const std::vector<int32_t>& codePoints,
                                                                    const std::string& fontName, float fontSize,
                                                                    const PdfColor& color, const PdfPoint& origin)
{
    std::vector<PdfTextObject*> runs;
    const PdfColor rgb = RgbOf(holder, color);
    PdfPoint pen = origin;
    std::unique_ptr<PdfTextObject> current;
    PdfFont currentFont;
    auto close = [&] {
        if (!current)
            return;
        current->SetOrigin(pen, false);
        // The layout yields the run's advance, and moving the pen by it makes the next run start
        // where this one ends. An advance that is not finite leaves the pen in place.
        const PdfPoint advance = current->UpdateLayout(1.0f);
        if (std::isfinite(advance.x) && std::isfinite(advance.y)) {
            pen.x += advance.x;
            pen.y += advance.y;
        }
        runs.push_back(current.release());
    };
    // The length of the character's code in the font; 0 when the font cannot show it.
    auto shows = [](const PdfFont& font, int32_t cp, uint32_t* code) {
        if (!font.IsLoaded())
            return 0;
        const int length = font.UnicodeToCharCode(cp, code);
        // A glyph without width counts as not shown, so such a character tries the default font
        // and is left out when it has no width there either.
        return length > 0 && font.GetCharMetrics(*code).width > 0 ? length : 0;
    };
    for (size_t i = 0; i < codePoints.size() && i < kMaxLineCodePoints; ++i) {
        const int32_t cp = codePoints[i];
        if (cp < 0)
            continue;
        uint32_t code = 0;
        // The named font wherever it shows the character, else the default one.
        PdfFont font = holder.GetFont(fontName, static_cast<uint32_t>(cp));
        int length = shows(font, cp, &code);
        if (length == 0) {
            font = holder.GetDefaultFont(static_cast<uint32_t>(cp));
            length = shows(font, cp, &code);
        }
        if (length == 0)
            continue;
        // The run is closed before a new one starts, because the new run's origin depends on the
        // advance of the old one.
        if (!current || !PdfFont::IsSameFont(font, currentFont)) {
            close();
            current.reset(new PdfTextObject(&holder));
            current->GetTextState().SetFont(font);
            current->GetTextState().SetFontSize(fontSize);
            if (rgb.size() == 3)
                current->GetColorState().SetColor("DeviceRGB", rgb.data(), 3, false);
            currentFont = font;
        }
        PdfTextChar ch;
        ch.code = code;
        ch.codeLength = length;
        current->AppendChars(ch);
    }
    close();
    return runs;
}

// Lines break only at line feeds, without wrapping. The caller owns the returned objects.
std::vector<PdfTextObject*> PdfFreeTextAppearance::MakePlainTextLines(PdfAnnot& annot, PdfPageObjectHolder& holder,
                                                                      const std::string& text, const PdfPoint& start)
{
    std::vector<PdfTextObject*> objects;
    const float size = std::isfinite(annot.GetFontSize()) && annot.GetFontSize() > 0 ? annot.GetFontSize() : 12.0f;
    std::vector<std::string> lines(1);
    for (char c : text) {
        // Carriage returns are dropped, so "a\r\nb" and "a\nb" both give two lines, while a lone
        // carriage return joins its neighbours.
        if (c == '\r')
            continue;
        if (c == '\n') {
            // The line feed that would open a line beyond the limit ends the scan, and the rest of
            // the text is left out.
            if (lines.size() >= kMaxLines)
                break;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    PdfPoint origin = start;
    for (const std::string& line : lines) {
        const std::vector<int32_t> codePoints = PdfLabelText::CodePointsFromUtf8(line);
        for (PdfTextObject* run : MakeFontRunTexts(holder, codePoints, annot.GetFontName(), size, annot.GetColor(), origin))
            objects.push_back(run);
        // The font size is the line spacing: size 12 from y = 700 puts the lines at 700, 688 and
        // 676. An empty line makes no object but still moves down.
        origin.y -= size;
    }
    return objects;
}

} // namespace folvane
