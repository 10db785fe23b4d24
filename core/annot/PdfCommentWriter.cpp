/*
 * Turns comment records into annotations and fills the records with what was stored. A new comment
 * starts in CreateCommentAnnotDict, which works out a rectangle through ComputeCommentRect,
 * creates the dictionary and puts its id into the record; WriteComment finds the annotation by
 * that id and writes the other properties. AttachCommentFile, WriteSound and EnsurePopup add file,
 * sound and popup objects to an annotation that already exists. Records hold rotated page
 * coordinates and annotations hold PDF ones, so rectangles and points pass through the page's
 * conversions. The annotation manager these methods share creates, finds and lists the
 * annotations.
 */
#include "annot/PdfCommentWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfAnnotText.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "annot/PdfFieldUndoRedoCmd.h"
#include "annot/PdfLinkUndoRedoCmd.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldEditor.h"
#include "annot/PdfFreeTextEditor.h"
#include "annot/PdfLinkEditor.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfWidgetAppearance.h"
#include "text/PdfRichText.h"
#include "annot/PdfSoundData.h"
#include "content/PdfForm.h"
#include "annot/PdfAnnotDocument.h"
#include "fz/FzBuffer.h"
#include "fz/FzColorSpace.h"
#include "fz/FzDocument.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzObjectCopy.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfEmbeddedFileManager.h"
#include "navigation/PdfFileSpec.h"
#include "types/Geometry.h"
#include "types/PdfString.h"
#include "types/PdfUtf8.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "annot/PdfAnnotPage.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

#include "annot/PdfPageAnnotManager.h"

namespace folvane {

namespace {

// The code that the reply-type table gives to "Group"; the two must agree.
constexpr int kGroupReply = 1;

// Object number low, generation high 32 bits.
uint64_t ObjectIdOf(const FzObject& object)
{
    // The casts through uint32_t keep a negative number from spreading its sign into the other
    // half. Object 12 of generation 1 gives 4294967308, which is 2^32 + 12.
    return static_cast<uint64_t>(static_cast<uint32_t>(object.GetObjectNumber())) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

// Kinds whose comment shows its text in a popup.
bool TakesPopup(const PdfAnnot& annot)
{
    // Free texts, links, popups and the other kinds not named here get none, so a popup cannot be
    // given a popup of its own.
    switch (annot.GetType()) {
    case PdfAnnot::kCaret: case PdfAnnot::kCircle: case PdfAnnot::kHighlight: case PdfAnnot::kInk:
    case PdfAnnot::kLine: case PdfAnnot::kPolygon: case PdfAnnot::kPolyLine: case PdfAnnot::kSquare:
    case PdfAnnot::kSquiggly: case PdfAnnot::kStamp: case PdfAnnot::kStrikeOut: case PdfAnnot::kUnderline:
        return true;
    case PdfAnnot::kText:
        // Any Text in reply to another (IRT a reference), whatever its state, is a reply.
        return !(annot.GetDictionary().DictGet("IRT").IsIndirect() && annot.GetReplyType() != kGroupReply);
    default:
        return false;
    }
}

bool HasArea(const PdfRect& r)
{
    // The order of the corners does not matter here. A NaN compares unequal to itself and so
    // passes, which is why callers test IsBounded as well.
    return r.x0 != r.x1 && r.y0 != r.y1;
}

// The page's visible area in PDF space: the CropBox, else the MediaBox.
PdfRect PageArea(const PdfAnnotPage& page)
{
    PdfRect area = page.GetCropRect();
    // An empty or unbounded crop box counts as absent.
    if (!HasArea(area) || !area.IsBounded())
        area = page.GetMediaRect();
    area = page.RotatedToPdfRect(area);
    // A page rotation can swap the corners, and DefaultPopupRect relies on x0 <= x1 and y0 <= y1.
    area.Normalize();
    return area;
}

// A popup of a usual size to the right of the comment (to its left when the page ends there),
// its top at the comment's top, moved and cut to lie inside the page.
PdfRect DefaultPopupRect(PdfRect comment, const PdfRect& page)
{
    constexpr float kWidth = 180.0f;
    constexpr float kHeight = 120.0f;
    comment.Normalize();
    // Without a usable page area there is nothing to clamp to, so the popup simply stands to the
    // right at full size.
    if (!page.IsBounded() || !HasArea(page))
        return PdfRect{comment.x1, comment.y1 - kHeight, comment.x1 + kWidth, comment.y1};
    // Cutting the size to the page first keeps the limits of the clamps below in order, also on a
    // page narrower than 180.
    const float width = std::min(kWidth, page.x1 - page.x0);
    const float height = std::min(kHeight, page.y1 - page.y0);
    // On a 612 by 792 page, a comment from (450, 650) to (500, 700) has no room on its right, as
    // 500 + 180 is more than 612. So x0 is 450 - 180 = 270 and the popup becomes 270, 580, 450,
    // 700.
    float x0 = comment.x1 + width <= page.x1 ? comment.x1 : comment.x0 - width;
    float y1 = comment.y1;
    x0 = std::min(std::max(x0, page.x0), page.x1 - width);
    // The top is raised where the popup would run off the bottom: a comment top of 50 becomes 120,
    // and the popup covers 0 to 120.
    y1 = std::min(std::max(y1, page.y0 + height), page.y1);
    return PdfRect{x0, y1 - height, x0 + width, y1};
}

// The Measure of a dimension comment, its leader-line keys and the measured value with its
// unit as Contents.
void WriteMeasureLabel(PdfAnnot& annot, PdfPageComment::Data& data)
{
    const std::string& locale = data.stamp.language;
    annot.SetMeasure(data.measure, locale);
    // Read back after writing, so the label is computed with the scale the annotation really
    // holds. Without an x format there is no factor, and the contents stay as they were.
    const PdfMeasureInfo measure = annot.GetMeasure();
    if (measure.x.empty())
        return;
    const double factor = measure.x.front().factor;
    const int32_t unit = measure.realUnit;
    float value = 0.0f;
    std::string label;
    if (data.subtype == PdfPageComment::kLineDimension) {
        annot.SetLeaderLineLength(data.leaderLineLength);
        annot.SetLeaderLineExtension(data.leaderLineExtension);
        annot.SetCaption(data.caption);
        annot.SetCaptionPosition(data.captionPosition);
        annot.SetCaptionOffset(data.captionOffset[0], data.captionOffset[1]);
        const std::vector<PdfPoint> l = annot.GetLinePoints();
        // Anything but two points leaves the value at 0.
        if (l.size() == 2)
            value = static_cast<float>(PointDistance(l[0], l[1]) * factor);
        label = MeasureUnitLabel(unit, locale);
    } else if (data.subtype == PdfPageComment::kPolyLineDimension) {
        const std::vector<PdfPoint> v = annot.GetVertices();
        double length = 0.0;
        // Adds up the segments between neighbouring vertices; the path is open, so last to first
        // does not count.
        for (size_t i = 1; i < v.size(); ++i)
            length += PointDistance(v[i - 1], v[i]);
        value = static_cast<float>(length * factor);
        label = MeasureUnitLabel(unit, locale);
    } else {
        // An area scales with the square of the factor: 100 by 50 units at factor 0.5 is 5000 *
        // 0.25 = 1250.
        value = static_cast<float>(PolygonArea(annot.GetVertices()) * factor * factor);
        label = MeasureAreaLabel(unit, locale);
    }
    // The unit follows the number directly, as the label format has it.
    data.contents = FormatMeasureValue(value, 2) + label;
    annot.SetContents(PdfString(data.contents));
}

// Every coordinate a PDF number can hold; NaN and infinities fail.
bool UsablePoint(const PdfPoint& p)
{
    // A box of no size at the point lets the rectangle's own range test judge both coordinates.
    return PdfRect{p.x, p.y, p.x, p.y}.IsBounded();
}

bool UsableNumber(float v)
{
    return UsablePoint(PdfPoint{v, v});
}

PdfRect BoxOf(const PdfPoint& a, const PdfPoint& b)
{
    return PdfRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Grows the box (started or not) to hold the point.
void Include(PdfRect& box, bool& started, const PdfPoint& p)
{
    // The first point sets the box; growing from the zeroed rectangle would pull the page's origin
    // into it.
    if (!started) {
        box = PdfRect{p.x, p.y, p.x, p.y};
        started = true;
        return;
    }
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
}

// The symbol stamps are drawn as 8 by 8 marks, the named ones on a 148 by 50 plate.
constexpr int32_t kFirstSymbolStamp = 29;
// The range 29 to 31 covers the last three names of the stamp table (VYCross, VYCheck,
// VYBlackCircle) and has to move with them.
constexpr int32_t kLastSymbolStamp = 31;
constexpr float kSymbolStampSize = 8.0f;
constexpr float kNamedStampWidth = 148.0f;
constexpr float kNamedStampHeight = 50.0f;
constexpr float kNoteIconSize = 16.0f;
constexpr float kFreeTextWidth = 100.0f;
constexpr float kTypewriterWidth = 3.0f;
// tan(20 degrees): the slope of a caret's sides.
constexpr float kCaretSlope = 0.36397025f;

} // namespace

// A State outside its model's names reads as the model's default ("Unmarked", "None"); on the
// annotation's first change both keys are written back as text strings so that every reader
// sees that same state. Loading writes nothing. A State already written so is left untouched,
// and so is one under a model of neither kind.
void PdfCommentWriter::NormaliseReviewState(PdfAnnot& annot)
{
    const FzObject& dict = annot.GetDictionary();
    const FzObject state = dict.DictGet("State");
    const FzObject stateModel = dict.DictGet("StateModel");
    // Both keys must be present; a State without its model, or the reverse, is left as it stands.
    if (state.IsEmpty() || state.IsNull() || stateModel.IsEmpty() || stateModel.IsNull())
        return;
    const int32_t model = annot.GetStateModel();
    if (model != 1 && model != 2)
        return;
    const int32_t code = annot.GetState();
    const char* modelName = StateModelToName(model);
    const char* stateName = model == 1 ? MarkedStateToName(code) : ReviewStateToName(code);
    // A value stored as a name object does not count as written, even if its letters match, and
    // leads to the rewrite as text strings.
    auto writtenAs = [](const FzObject& value, const char* name) {
        return value.IsString() && name && value.ToPdfString().ToUtf8() == name;
    };
    if (writtenAs(stateModel, modelName) && writtenAs(state, stateName))
        return;
    annot.SetStateModel(model);
    annot.SetState(code);
}

// The methods test page for null before using it, but use manager untested, so a manager has to be
// given.
PdfCommentWriter::PdfCommentWriter(PdfPageAnnotManager* manager, PdfAnnotPage* page) : m_manager(manager), m_page(page)
{
}

bool PdfCommentWriter::ComputeCommentRect(PdfPageComment::Data& data) const
{
    // Works on r, a copy of the record's rect, which the rule of the subtype replaces or widens.
    // Too few points for a rule is no failure: the rect the caller gave then stands. ok turns
    // false for values a PDF number cannot hold, and the record's rect is then left alone.
    constexpr size_t kMaxPoints = PdfAnnotAppearanceBuilder::kMaxDrawnPoints;
    const std::vector<PdfPoint>& points = data.points;
    const size_t n = std::min(points.size(), kMaxPoints);
    const float w = data.border.width;
    PdfRect r = data.rect;
    // Each rule reads at most the first n points; any of them that is not finite spoils it.
    auto usable = [&](size_t count) {
        // count is capped at n, so a rule may ask for more points than there are; callers that
        // index points check n first.
        for (size_t i = 0; i < std::min(count, n); ++i) {
            if (!UsablePoint(points[i]))
                return false;
        }
        return true;
    };
    auto spanned = [&](float widen) {
        // The border width is tested too, as a NaN there would spoil all four sides.
        if (!usable(n) || !UsableNumber(widen))
            return false;
        PdfRect box;
        bool started = false;
        for (size_t i = 0; i < n; ++i)
            Include(box, started, points[i]);
        r = PdfRect{box.x0 - widen, box.y0 - widen, box.x1 + widen, box.y1 + widen};
        return true;
    };
    bool ok = true;
    // The kinds whose points only place the box: a rect the caller gave wins.
    const bool given = HasArea(r) && r.IsBounded();
    switch (data.subtype) {
    case PdfPageComment::kAreaHighlight: case PdfPageComment::kHighlight: case PdfPageComment::kStrikeOut:
    case PdfPageComment::kSquiggly: case PdfPageComment::kUnderline: {
        if (n < 2)
            break;
        if (!(ok = usable(n)))
            break;
        // Underlines are drawn just below their text.
        const float lower = data.subtype == PdfPageComment::kSquiggly || data.subtype == PdfPageComment::kUnderline ? 1.0f : 0.0f;
        // Takes the points in pairs as opposite corners and skips an odd last one. Starting from
        // the record's rect, each box is joined on. For an underline, (10, 20) and (60, 32) give
        // the box 10, 19, 60, 32.
        for (size_t i = 0; i + 1 < n; i += 2) {
            PdfRect box = BoxOf(points[i], points[i + 1]);
            box.y0 -= lower;
            r = FzGeometryMath::UnionRect(r, box);
        }
        break;
    }
    case PdfPageComment::kCaret: {
        if (n < 3)
            break;
        if (!(ok = usable(3) && m_page))
            break;
        // The box of the first two points as the page stands, the caret under its lower half,
        // centred on the third point.
        const PdfRect box = m_page->PdfToRotatedRect(
            BoxOf(m_page->RotatedToPdfPoint(points[0]), m_page->RotatedToPdfPoint(points[1])));
        // The third point takes the same way through PDF space as the box, so that both are in one
        // space when they are combined.
        const PdfPoint q = m_page->PdfToRotatedPoint(m_page->RotatedToPdfPoint(points[2]));
        // A box from y 200 to 220 gives h = 10; with q.x = 150 the caret spans x 146.36 to 153.64
        // and y 200 to 210.
        const float h = (box.y1 - box.y0) * 0.5f;
        r = PdfRect{q.x - h * kCaretSlope, box.y0, q.x + h * kCaretSlope, box.y0 + h};
        break;
    }
    case PdfPageComment::kCircle: case PdfPageComment::kRedact: case PdfPageComment::kSquare:
        // Two points in one place are no corners (the exported record carries such a pair when
        // its caller gave only the rect): the rect stands.
        if (n < 2 || (points[0].x == points[1].x && points[0].y == points[1].y))
            break;
        // The points are tested even when the given rect wins, because WriteComment writes points
        // out as well; a bad corner rejects the comment.
        if ((ok = usable(2)) && !given)
            r = BoxOf(points[0], points[1]);
        break;
    case PdfPageComment::kFileAttachment: case PdfPageComment::kText:
        if (n < 1)
            break;
        if ((ok = usable(1)) && !given)
            r = PdfRect{points[0].x, points[0].y - kNoteIconSize, points[0].x + kNoteIconSize, points[0].y};
        break;
    case PdfPageComment::kFreeText: case PdfPageComment::kFreeTextTypewriter: {
        if (n < 1)
            break;
        // One line of text plus the border on both sides: font size 12 and border 1 give a height
        // of 14, and a width of 102 for a free text or 5 for a typewriter.
        const float height = data.fontSize + 2.0f * w;
        const float width = (data.subtype == PdfPageComment::kFreeText ? kFreeTextWidth : kTypewriterWidth) + 2.0f * w;
        if ((ok = usable(1) && UsableNumber(height) && UsableNumber(width)) && !given)
            r = PdfRect{points[0].x, points[0].y - height, points[0].x + width, points[0].y};
        break;
    }
    case PdfPageComment::kFreeTextCallout:
        if (!(ok = usable(n)))
            break;
        // Without a text box the callout grows from its rect, not from the page's corner.
        if (HasArea(data.innerRect))
            r = data.innerRect;
        // Stretches the box to the points of the callout line. A point is compared with the far
        // side just when it is not beyond the near one, which needs ordered corners.
        for (size_t i = 0; i < n; ++i) {
            const PdfPoint& p = points[i];
            if (p.x < r.x0)
                r.x0 = p.x;
            else if (p.x > r.x1)
                r.x1 = p.x;
            if (p.y < r.y0)
                r.y0 = p.y;
            else if (p.y > r.y1)
                r.y1 = p.y;
        }
        break;
    case PdfPageComment::kInk: {
        // Only the points the appearance draws count.
        PdfRect box;
        bool started = false;
        // One budget for all strokes together: with a limit of N points, a first stroke of N
        // points leaves nothing for the second.
        size_t budget = kMaxPoints;
        for (const std::vector<PdfPoint>& stroke : data.ink) {
            for (size_t i = 0; i < stroke.size() && budget > 0 && ok; ++i, --budget) {
                ok = UsablePoint(stroke[i]);
                Include(box, started, stroke[i]);
            }
            if (budget == 0 || !ok)
                break;
        }
        // Without a stroke point the record's rect stands.
        if (ok && started && (ok = UsableNumber(w)))
            r = PdfRect{box.x0 - w, box.y0 - w, box.x1 + w, box.y1 + w};
        break;
    }
    case PdfPageComment::kLine: case PdfPageComment::kLineArrow: case PdfPageComment::kLineDimension:
        if (n < 2)
            break;
        // A line of no length has no direction to draw its ends in.
        if (points[0].x == points[1].x && points[0].y == points[1].y)
            return false;
        // The border width is added on all sides, so that a stroke along the edge stays inside.
        ok = spanned(w);
        break;
    case PdfPageComment::kPolygon: case PdfPageComment::kPolygonCloud: case PdfPageComment::kPolygonDimension:
    case PdfPageComment::kPolyLine: case PdfPageComment::kPolyLineDimension:
        if (n >= 2)
            ok = spanned(w);
        break;
    case PdfPageComment::kStamp: {
        // Icon -1 marks an image stamp, so there are three cases: image, symbol and named.
        const bool named = data.icon != -1 && !(data.icon >= kFirstSymbolStamp && data.icon <= kLastSymbolStamp);
        // With a bad first point this fails and falls through to the test below, which ends the
        // case with ok false.
        if (given && (ok = n < 1 || usable(1))) {
            // The named stamp's label is laid out on its own box, which the reader fits into Rect.
            if (named) {
                data.stamp.width = static_cast<int32_t>(kNamedStampWidth);
                data.stamp.height = static_cast<int32_t>(kNamedStampHeight);
            }
            break;
        }
        if (n < 1)
            break;
        if (!(ok = usable(1)))
            break;
        const PdfPoint& p = points[0];
        if (data.icon >= kFirstSymbolStamp && data.icon <= kLastSymbolStamp) {
            r = PdfRect{p.x, p.y - kSymbolStampSize, p.x + kSymbolStampSize, p.y};
        } else if (data.icon == -1) {
            PdfImage& image = data.stamp.image;
            // Without a usable image r stays as it came. That rect had no area or was unbounded,
            // or the branch above would have taken it, so the call ends in false.
            if (image.IsValid() && image.GetWidth() >= 1 && image.GetHeight() >= 1) {
                // The size in the record counts just when both sides are positive; otherwise the
                // image's own width and height are taken as page units.
                const bool sized = data.stamp.width > 0 && data.stamp.height > 0;
                const float width = static_cast<float>(sized ? data.stamp.width : image.GetWidth());
                const float height = static_cast<float>(sized ? data.stamp.height : image.GetHeight());
                r = PdfRect{p.x, p.y - height, p.x + width, p.y};
            }
        } else {
            r = PdfRect{p.x, p.y - kNamedStampHeight, p.x + kNamedStampWidth, p.y};
            data.stamp.width = static_cast<int32_t>(kNamedStampWidth);
            data.stamp.height = static_cast<int32_t>(kNamedStampHeight);
        }
        break;
    }
    default:
        break;
    }
    // Collects the failures of the rules above and catches results that overflowed on the way.
    if (!ok || !r.IsBounded())
        return false;
    data.rect = r;
    // A flat rect is stored in the record but still reported as a failure.
    return HasArea(r);
}

FzObject PdfCommentWriter::CreateCommentAnnotDict(PdfPageComment::Data& data)
{
    const PdfCommentTypeEntry entry = FindCommentTypeEntry(data.subtype);
    // The checks come before CreateAnnotDict, so a record that cannot be placed leaves no object
    // behind in the document.
    if (!AnnotTypeToName(entry.annotType) || !m_page || !ComputeCommentRect(data))
        return FzObject();
    PdfRect rect = m_page->RotatedToPdfRect(data.rect);
    // Conversion on a rotated page can swap corners, so the order is restored before the
    // dictionary is made.
    rect.Normalize();
    if (!HasArea(rect) || !rect.IsBounded())
        return FzObject();
    const FzObject dict = m_manager->CreateAnnotDict(entry.annotType, data.subtype, rect);
    if (dict.IsEmpty())
        return dict;
    // WriteComment looks the annotation up by this id, so it has to be in the record before that
    // call.
    data.id = ObjectIdOf(dict);
    // The intent tells apart subtypes that share an annotation type, such as 11 and 12, both of
    // type 7.
    if (entry.intent && *entry.intent)
        dict.DictPut("IT", FzObject::NewName(dict.GetDocument(), entry.intent));
    return dict;
}

bool PdfCommentWriter::AttachCommentFile(PdfAnnot& annot, PdfPageComment::Data& data, bool localFile)
{
    // Nothing to attach counts as success. With localFile the caller insists on a file, so the
    // later exits without one return false.
    if (annot.GetType() != PdfAnnot::kFileAttachment || !m_page)
        return true;
    PdfAnnotDocument* document = m_page->GetDocument();
    PdfEmbeddedFileManager* manager = document ? document->GetEmbeddedFileManager() : nullptr;
    if (!manager)
        return !localFile;
    const FzObject& dict = annot.GetDictionary();
    const PdfFileSpec* held = annot.GetFileSpec();
    // Two cases follow: a specification the annotation already has is registered with the manager,
    // or a new one is made from data.filePath.
    const bool hadSpec = held && !held->object.IsEmpty();
    if (!hadSpec && (!localFile || data.filePath.empty()))
        return !localFile;
    PdfAttachmentInfo info;
    if (hadSpec) {
        info.objectNumber = held->object.GetObjectNumber();
        info.generation = held->object.GetGeneration();
        // The Unicode name is preferred; F serves when UF is empty.
        info.name = held->uf.GetSize() != 0 ? held->uf : held->f;
    } else {
        info.path = data.filePath;
    }
    info.annotObjectNumber = dict.GetObjectNumber();
    info.annotGeneration = dict.GetGeneration();
    info.pageObjectNumber = m_page->GetDictionary().GetObjectNumber();
    info.pageGeneration = m_page->GetDictionary().GetGeneration();
    // Read before the contents are replaced by the file name further down, so the description
    // keeps the comment's own text.
    info.description = annot.GetContents().ToUtf8();
    // A specification the manager lists already (redo of the add) fails here and is kept as it is.
    const bool added = manager->AddAttachment(info);
    if (!hadSpec) {
        // For a new file the manager must supply the object number, as the specification is read
        // from that object next.
        if (!added || info.objectNumber < 1)
            return false;
        const FzObject object = FzObject::NewIndirect(dict.GetDocument(), info.objectNumber, info.generation);
        std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(object));
        if (!spec || spec->object.IsEmpty()) {
            // Takes the new attachment out again, so a failed call does not leave a file no
            // annotation refers to.
            manager->DeleteAttachment(info.objectNumber);
            return false;
        }
        spec->name = info.name;
        spec->annotObjectNumber = info.annotObjectNumber;
        spec->annotGeneration = info.annotGeneration;
        spec->pageObjectNumber = info.pageObjectNumber;
        spec->pageGeneration = info.pageGeneration;
        spec->sourcePath = data.filePath;
        // Reached when the specification could be read back, so FS does not point to a broken one.
        dict.DictPut("FS", spec->object);
        annot.SetContents(PdfString(info.name.ToUtf8()));
        // The release hands the specification over to the annotation.
        annot.SetFileSpec(spec.release());
    }
    // The record keeps the object in both cases, so it can name the file later.
    data.fileSpecObjectNumber = info.objectNumber;
    data.fileSpecGeneration = info.generation;
    return true;
}

bool PdfCommentWriter::WriteSound(const FzObject& annot, const PdfSoundData& sound) const
{
    const FzLibDoc doc = annot.GetDocument();
    FzObject dict = FzObject::NewDict(doc, 6);
    if (dict.IsEmpty())
        return false;
    dict.DictPut("Type", FzObject::NewName(doc, "Sound"));
    dict.DictPut("R", FzObject::NewInt(doc, static_cast<int>(sound.rate)));
    dict.DictPut("C", FzObject::NewInt(doc, static_cast<int>(sound.channels)));
    dict.DictPut("B", FzObject::NewInt(doc, static_cast<int>(sound.bits)));
    dict.DictPut("E", FzObject::NewName(doc, sound.encoding));
    // The dictionary has to be an object of the document before stream data can be attached to it.
    const FzObject stream = FzObject::AddObject(doc, dict);
    if (stream.IsEmpty())
        return false;
    if (!stream.WriteFlateStream(FzBuffer(doc, sound.samples.data(), sound.samples.size()))) {
        // Deletes the half-made object; the annotation has not been touched yet at this point.
        FzObject::DeleteObject(doc, stream.GetObjectNumber());
        return false;
    }
    annot.DictPut("Sound", stream);
    // An icon name already chosen is kept; "Speaker" just fills a gap.
    if (annot.DictGet("Name").IsEmpty())
        annot.DictPut("Name", FzObject::NewName(doc, "Speaker"));
    return true;
}

int PdfCommentWriter::WriteComment(PdfPageComment::Data& data, PdfCompositeUndoRedoCmd* /*composite*/)
{
    // Only the low half of the id, the object number, is used. 0 is returned when the annotation
    // is gone, which the undo command passes on.
    PdfAnnot* annot = m_manager->FindAnnotToEdit(static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu)));
    if (!annot || !m_page)
        return 0;
    const PdfAnnot::Type type = annot->GetType();
    if (type == PdfAnnot::kFreeText)
        m_manager->GetFreeTextEditor()->SetFreeTextContent(*annot, std::string(), std::string(), std::string());
    if (type == PdfAnnot::kText)
        NormaliseReviewState(*annot);

    annot->SetIntent(CommentSubtypeToIntent(data.subtype));
    annot->SetFontName(data.fontName);
    annot->SetFontSize(data.fontSize);
    annot->SetLineEndingStart(data.lineEndingStart);
    annot->SetLineEndingEnd(data.lineEndingEnd);
    annot->SetBorderStyle(data.border);

    // The same text keeps the file's own bytes.
    if (annot->GetContents().ToUtf8() != data.contents)
        annot->SetContents(PdfString(data.contents));
    // An empty unique name, subject or author means not given, and the annotation keeps the one it
    // has.
    if (!data.uniqueName.empty())
        annot->SetUniqueName(PdfString(std::vector<char>(data.uniqueName.begin(), data.uniqueName.end())));
    // The time of writing replaces the record's date, also when an undo writes an old record back.
    data.modDate = PdfDate::Now();
    annot->SetModDate(data.modDate.GetText());
    annot->SetRotate(m_page->GetRotate());
    PdfRect rect = m_page->RotatedToPdfRect(data.rect);
    rect.Normalize();
    // An unusable rect is not written; the annotation keeps its old one, which is read back into
    // the record at the end.
    if (rect.IsBounded())
        annot->SetRect(rect);
    annot->SetOpacity(data.opacity);
    if (!data.subject.empty())
        annot->SetSubject(PdfString(data.subject));
    if (!data.author.empty())
        annot->SetTitle(PdfString(data.author));

    if (data.icon != -1) {
        // Each kind has its own table, so one index means different icons: 1 is "Paperclip" for a
        // file, "Speaker" for a sound, "AsIs" for a stamp and "Help" for a text.
        const char* icon = type == PdfAnnot::kFileAttachment ? FileAttachmentIconToName(data.icon)
                           : type == PdfAnnot::kSound       ? SoundIconToName(data.icon)
                           : type == PdfAnnot::kStamp       ? StampIndexToName(data.icon)
                           : type == PdfAnnot::kText        ? TextIconToName(data.icon)
                                                            : nullptr;
        // Null for a kind without icons or an index outside its table; the old name then stays.
        if (icon)
            annot->SetIconName(icon);
    }

    auto toPdf = [&](const std::vector<PdfPoint>& points) {
        std::vector<PdfPoint> out;
        out.reserve(points.size());
        for (const PdfPoint& p : points)
            out.push_back(m_page->RotatedToPdfPoint(p));
        return out;
    };
    // An empty list does not erase the strokes the annotation has; the same holds for points
    // below.
    if (!data.ink.empty() && type == PdfAnnot::kInk) {
        std::vector<std::vector<PdfPoint>> strokes;
        strokes.reserve(data.ink.size());
        for (const std::vector<PdfPoint>& stroke : data.ink)
            strokes.push_back(toPdf(stroke));
        annot->SetInkList(strokes);
    }
    if (!data.points.empty()) {
        const std::vector<PdfPoint> points = toPdf(data.points);
        if (type == PdfAnnot::kLine) {
            annot->SetLinePoints(points);
        } else if (type == PdfAnnot::kPolygon || type == PdfAnnot::kPolyLine) {
            annot->SetVertices(points);
        } else if (type == PdfAnnot::kHighlight || type == PdfAnnot::kSquiggly || type == PdfAnnot::kStrikeOut ||
                   type == PdfAnnot::kUnderline || type == PdfAnnot::kLink || type == PdfAnnot::kRedact) {
            // Two corners per quadrilateral, written upper-left, upper-right, lower-left, lower-right.
            std::vector<PdfPoint> quads;
            // Corners (10, 20) and (60, 32) give (10, 32), (60, 32), (10, 20), (60, 20). Minimum
            // and maximum make the order of the two corners irrelevant, which a page rotation may
            // have changed. An odd last point is dropped.
            for (size_t k = 0; k + 1 < points.size(); k += 2) {
                const float x0 = std::min(points[k].x, points[k + 1].x), x1 = std::max(points[k].x, points[k + 1].x);
                const float y0 = std::min(points[k].y, points[k + 1].y), y1 = std::max(points[k].y, points[k + 1].y);
                quads.push_back({x0, y1});
                quads.push_back({x1, y1});
                quads.push_back({x0, y0});
                quads.push_back({x1, y0});
            }
            annot->SetQuadPoints(quads);
        } else if (type == PdfAnnot::kCaret) {
            // A caret's points go in as they are, not as corner pairs, since its rule in
            // ComputeCommentRect needs the third point.
            annot->SetQuadPoints(points);
        } else if (type == PdfAnnot::kFreeText && data.subtype == PdfPageComment::kFreeTextCallout) {
            annot->SetCalloutLine(points);
            // The text box of a callout; the line reaches out of it, so Rect holds both.
            annot->SetInnerRect(m_page->RotatedToPdfRect(data.innerRect));
        }
    }

    if (type == PdfAnnot::kFreeText) {
        // The two colours change places for a free text: the record's interior colour becomes the
        // annotation's colour, and its main colour the text's.
        annot->SetColor(data.interiorColor);
        annot->SetTextColor(data.color);
        // Comes after font, size, border, rect and colours, so the annotation handed over already
        // has them.
        m_manager->GetFreeTextEditor()->LayOutFreeText(*annot, data);
    } else {
        annot->SetColor(data.color);
        annot->SetInteriorColor(data.interiorColor);
    }
    // Has to follow the writing of the points, because the length or area is measured on the
    // annotation's own geometry. The label replaces the contents written above.
    if (data.subtype == PdfPageComment::kLineDimension || data.subtype == PdfPageComment::kPolygonDimension ||
        data.subtype == PdfPageComment::kPolyLineDimension)
        WriteMeasureLabel(*annot, data);
    annot->commentImage = data.stamp;
    // Read back from the annotation, so the record holds the rect that was really stored.
    data.rect = m_page->PdfToRotatedRect(annot->GetRect());
    // Written last because it depends on the font, size and text colour set above.
    if (type == PdfAnnot::kFreeText || type == PdfAnnot::kRedact)
        annot->WriteDefaultAppearance();
    return 1;
}

void PdfCommentWriter::EnsurePopup(PdfAnnot& annot, const PdfRect& popupRect)
{
    // The cast looks at the object number alone, so a popup already linked is kept and a second
    // call adds nothing.
    if (!TakesPopup(annot) || static_cast<uint32_t>(annot.GetPopup()) > 0 || !m_page)
        return;
    const FzObject& comment = annot.GetDictionary();
    const FzLibDoc doc = comment.GetDocument();
    PdfRect rect = m_page->RotatedToPdfRect(popupRect);
    rect.Normalize();
    // Readers refuse an annotation without Rect.
    if (!HasArea(rect) || !rect.IsBounded())
        rect = DefaultPopupRect(annot.GetRect(), PageArea(*m_page));
    const FzObject ref = m_manager->CreateAnnotDict(PdfAnnot::kPopup, 0, rect);
    if (ref.IsEmpty())
        return;
    // The link goes both ways: the comment names its popup, and Parent leads back to the comment.
    annot.SetPopup(ObjectIdOf(ref));
    ref.DictPut("Parent", FzObject::NewIndirect(doc, comment.GetObjectNumber(), comment.GetGeneration()));
    std::unique_ptr<PdfAnnot> popup(NewPdfAnnot(m_page, ref));
    popup->SetOpen(false);
    // The release gives the popup to the manager. If it cannot be listed, the link is cleared so
    // that the comment does not name a popup the page lacks.
    if (!m_manager->StoreAndList(popup.release()))
        annot.SetPopup(0);
}

} // namespace folvane
