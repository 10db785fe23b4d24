/*
 * Turns a comment annotation into a plain record of values. An element keeps its annotation's
 * number and generation, and the record's constructor starts from that element: it takes identity,
 * page and box from the element, then the remaining values from the annotation behind it. Points
 * and rectangles pass through the element's conversions, so that the record holds page
 * coordinates. Order matters in that constructor, since later blocks replace values set earlier
 * for stamps and free text.
 */
#include "annot/PdfPageComment.h"

#include <cmath>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotNameTables.h"
#include "navigation/PdfFileSpec.h"
#include "annot/PdfAnnotPage.h"
#include "annot/PdfPageAnnotManager.h"

namespace folvane {

namespace {

// The number fills the low 32 bits and the generation the high 32: number 12, generation 1 gives
// 0x10000000C. Casting through uint32_t first keeps a negative number from spreading its sign bits
// into the generation half.
uint64_t PackId(int32_t number, int32_t generation)
{
    return static_cast<uint32_t>(number) | (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32);
}

// Gives -1 both for an annotation without an icon name and for a type that has no name table here.
int32_t IconIndex(const PdfAnnot& annot)
{
    const std::string name = annot.GetIconName();
    if (name.empty())
        return -1;
    switch (annot.GetType()) {
    case PdfAnnot::kText:
        return TextIconFromName(name.c_str());
    case PdfAnnot::kFileAttachment:
        return FileAttachmentIconFromName(name.c_str());
    case PdfAnnot::kSound:
        return SoundIconFromName(name.c_str());
    case PdfAnnot::kStamp:
        return StampNameToIndex(name.c_str());
    default:
        return -1;
    }
}

// The last component of a name that may carry folders, so that a record never holds a path
// that leads anywhere on this machine.
std::string DisplayName(const std::string& path)
{
    // "a/b\c.pdf" gives "c.pdf"; a path that ends in a separator gives an empty name.
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Stamp sizes are whole units; a box too large for an int is not a size.
int32_t WholeUnits(float extent)
{
    // 10.2 becomes 11. The test runs before the cast because converting an out-of-range double to
    // an int is undefined; negative extents of a unit or more and NaN fail it and give 0.
    const double up = std::ceil(static_cast<double>(extent));
    return up >= 0 && up < 2147483647.0 ? static_cast<int32_t>(up) : 0;
}

} // namespace

PdfPageComment::PdfPageComment(PdfAnnotPage* page, PdfAnnot* annot, Subtype subtype)
    : PdfAnnotElement(page, annot), m_subtype(subtype)
{
    if (annot) {
        m_objectNumber = annot->GetId();
        m_generation = annot->GetIdGeneration();
    }
}

PdfPageComment* NewPdfPageComment(PdfAnnotPage* page, PdfAnnot* annot, PdfPageComment::Subtype subtype)
{
    return new PdfPageComment(page, annot, subtype);
}

namespace {
// Counted per thread, so a reading covers only records built from elements on the calling thread.
thread_local uint64_t g_recordsBuilt = 0;
} // namespace

uint64_t PdfPageComment::Data::BuiltCount()
{
    return g_recordsBuilt;
}

PdfPageComment::Data::Data(const PdfPageComment& element)
{
    ++g_recordsBuilt;
    id = PackId(element.GetObjectNumber(), element.GetGeneration());
    const PdfAnnotPage* page = element.GetAnnotPage();
    pageId = page ? page->GetObjectId() : 0;
    subtype = element.GetSubtype();
    rect = element.GetBBox();
    const PdfAnnot* annot = element.GetAnnot();
    // Without an annotation the record ends here, with id, page, subtype and rect set and the
    // other fields at their defaults.
    if (!annot)
        return;
    // Any mode other than rollover or down is recorded as 0.
    mode = annot->currentMode == PdfAnnot::kRollover || annot->currentMode == PdfAnnot::kDown
               ? static_cast<int32_t>(annot->currentMode)
               : 0;
    innerRect = element.ObjectRectToPage(annot->GetInnerRect());

    border = annot->GetBorderStyle();
    color = annot->GetColor();
    interiorColor = annot->GetInteriorColor();
    opacity = annot->GetOpacity();
    lineEndingStart = annot->GetLineEndingStart();
    lineEndingEnd = annot->GetLineEndingEnd();

    creationDate = annot->GetCreationDate();
    modDate = annot->GetModDate();
    contents = annot->GetContents().ToUtf8();
    subject = annot->GetSubject().ToUtf8();
    author = annot->GetTitle().ToUtf8();
    uniqueName = annot->GetUniqueName().ToUtf8();

    if (const PdfPageAnnotManager* manager = page ? page->GetAnnotManager() : nullptr)
        popupRect = manager->GetPopupRect(element.GetObjectNumber());
    flags = annot->GetFlags();
    icon = IconIndex(*annot);
    fontName = annot->GetFontName();
    fontSize = annot->GetFontSize();

    switch (annot->GetType()) {
    case PdfAnnot::kInk:
        ink = annot->GetInkList();
        break;
    case PdfAnnot::kLine:
        points = annot->GetLinePoints();
        break;
    case PdfAnnot::kPolygon:
    case PdfAnnot::kPolyLine:
        points = annot->GetVertices();
        break;
    case PdfAnnot::kFreeText:
        points = annot->GetCalloutLine();
        break;
    default: {
        // Two opposite corners of each whole quadrilateral: its third point, then its second.
        const std::vector<PdfPoint> quads = annot->GetQuadPoints();
        points.reserve(quads.size() / 4 * 2);
        // Eight points give four, from indices 2, 1, 6 and 5; with seven, only the first
        // quadrilateral counts and the rest is ignored.
        for (size_t i = 0; i + 4 <= quads.size(); i += 4) {
            points.push_back(quads[i + 2]);
            points.push_back(quads[i + 1]);
        }
        break;
    }
    }
    // Done once after the switch, so each case above must store its points unconverted.
    for (PdfPoint& p : points)
        p = element.ObjectPointToPage(p);
    for (std::vector<PdfPoint>& stroke : ink) {
        for (PdfPoint& p : stroke)
            p = element.ObjectPointToPage(p);
    }

    if (annot->GetType() == PdfAnnot::kFileAttachment) {
        if (const PdfFileSpec* spec = annot->GetFileSpec()) {
            if (!spec->object.IsEmpty()) {
                const uint64_t specId = spec->GetObjectId();
                // The reverse of PackId: number from the low half, generation from the high half.
                fileSpecObjectNumber = static_cast<int32_t>(specId & 0xffffffffu);
                fileSpecGeneration = static_cast<int32_t>(specId >> 32);
                filePath = DisplayName(spec->GetFilePath());
            }
        }
    }

    // Copied first because the stamp block below overwrites single fields of it; a stamp whose
    // appearance box has no area keeps the copied width and height.
    stamp = annot->commentImage;
    if (annot->GetType() == PdfAnnot::kStamp) {
        const PdfRect box = annot->GetAppearanceBBox();
        if (box.x0 != box.x1 && box.y0 != box.y1) {
            stamp.width = WholeUnits(box.x1 - box.x0);
            stamp.height = WholeUnits(box.y1 - box.y0);
        }
        stamp.imageObjectId = annot->GetImageXObjectId();
    }

    const std::string intent = annot->GetIntent();
    if (intent == "LineDimension") {
        leaderLineLength = annot->GetLeaderLineLength();
        leaderLineExtension = annot->GetLeaderLineExtension();
        caption = annot->GetCaption();
        captionPosition = annot->GetCaptionPosition();
        annot->GetCaptionOffset(&captionOffset[0], &captionOffset[1]);
        measure = annot->GetMeasure();
        // No box placed yet stays all zero rather than a point of the page.
        const PdfRect& box = annot->GetCaptionRect();
        if (box.x0 != box.x1 || box.y0 != box.y1)
            measureTextRect = element.ObjectRectToPage(box);
    } else if (intent == "PolyLineDimension" || intent == "PolygonDimension") {
        measure = annot->GetMeasure();
    }

    // Free text replaces the colours read above: the text colour goes into color, and the
    // annotation's own colour moves to interiorColor. Running this before the general reads would
    // lose both.
    if (annot->GetType() == PdfAnnot::kFreeText) {
        color = annot->GetTextColor();
        interiorColor = annot->GetColor();
        richText = {annot->GetDefaultStyle().ToUtf8(), annot->GetRichContents().ToUtf8()};
    }
}

// With no page object, the box is worked out from the annotation's Rect on each call, so it
// follows later changes to Rect. When the annotation or page is missing too, the base class
// answers.
PdfRect PdfPageComment::GetBBox() const
{
    if (!GetPageObject() && GetAnnot() && GetPage())
        return GetPage()->PdfToRotatedRect(GetAnnot()->GetRect());
    return PdfPageElement::GetBBox();
}

} // namespace folvane
