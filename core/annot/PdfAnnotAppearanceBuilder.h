#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "annot/PdfStampLabels.h"
#include "content/PdfTextChar.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotDocument;
class PdfForm;
class PdfPageObjectHolder;
class PdfPathObject;
class PdfTextObject;
struct PdfCommentImage;

// The document's generator of annotation appearance streams. It keeps nothing but the
// document: every generator reads the annotation dictionary and rewrites the form of the
// annotation's current appearance state (a new N form when there is none). Content-text
// generators write operators directly; the redaction and line generators build page objects
// and let the content writer write them.
class PdfAnnotAppearanceBuilder {
public:
    // Name of the opacity graphics state in the form's ExtGState resources.
    static const char* const kOpacityName;
    // Name of a stamp's image in the form's XObject resources.
    static const char* const kImageName;
    // Points drawn per appearance at most: a hostile InkList or QuadPoints array of millions of
    // points would otherwise make a content stream of hundreds of megabytes.
    static constexpr size_t kMaxDrawnPoints = 100000;
    // Name of a stamp drawn from an image.
    static const char* const kImageStampName;
    // Code points of a dynamic stamp's author laid out at most.
    static constexpr size_t kMaxAuthorCodePoints = 256;
    // Code points of a dimension line's caption laid out at most.
    static constexpr size_t kMaxCaptionCodePoints = 4096;

    // Where a dimension line and its caption go: the ends of the dimension line, the
    // caption's rotation in degrees and the origin of its text.
    struct LineCaption {
        PdfPoint q1, q2;
        float degrees = 0;
        PdfPoint origin;
    };

    explicit PdfAnnotAppearanceBuilder(PdfAnnotDocument* document) : m_document(document) {}
    PdfAnnotAppearanceBuilder(const PdfAnnotAppearanceBuilder&) = delete;
    PdfAnnotAppearanceBuilder& operator=(const PdfAnnotAppearanceBuilder&) = delete;

    PdfAnnotDocument* GetDocument() const { return m_document; }

    // By the annotation's type; true when a generator produced an appearance. Kinds without
    // a generator here (free text, widgets and the media kinds) keep their appearance.
    bool BuildAppearance(PdfAnnot* annot, const PdfCommentImage* image);

    // Puts {Type ExtGState, ca, CA, AIS false[, BM Multiply]} with the annotation's opacity
    // into the holder's resources under kOpacityName and returns that name.
    std::string AddOpacityExtGState(const PdfAnnot& annot, PdfPageObjectHolder& holder, bool multiply);
    // The opacity state, added to every object's general state.
    void ApplyOpacityToObjects(const PdfAnnot& annot, PdfPageObjectHolder* holder);
    // Puts the comment image into the holder's XObject resources under kImageName and returns
    // that name: its picture as an image XObject (written when it has none), else its stored
    // object. Empty, and nothing added, when there is neither.
    std::string AddImageXObject(const PdfAnnot& annot, PdfPageObjectHolder& holder, const PdfCommentImage& image);

    // Grows the rectangle by minimum and maximum to hold the square of half-side `margin`
    // around the point; an empty rectangle is not special.
    static void IncludePointWithMargin(PdfRect& rect, const PdfPoint& point, float margin);
    // Grows the rectangle from its current sides to hold every point.
    static void IncludePoints(PdfRect& rect, const std::vector<PdfPoint>& points);
    // b when a has zero width or height, a when b has, else the box holding both.
    static PdfRect UnionNonEmptyRects(const PdfRect& a, const PdfRect& b);
    // RectRotationMatrix: the rectangle turned about its centre, its turned box at the origin.
    static PdfMatrix RotationAboutCenterMatrix(int degrees, const PdfRect& rect);
    // Moves the end of a callout to the midpoint of the box side nearest to `reference` (top
    // wins ties with right and bottom, right ties with bottom, left only when strictly
    // nearest) and the knee out of that side, perpendicular to it, at its former distance
    // from the end.
    static void SnapCalloutToBox(PdfPoint& knee, PdfPoint& end, const PdfRect& box, const PdfPoint& reference);
    // Adds a dimension line's leader lines (with their extensions), the dimension line and,
    // for a caption on top, the caption leader to `path`, for a caption text box of the size
    // of `textBox`. Rewrites CP Inline as Top when CO moves the caption.
    LineCaption AddLeaderAndCaption(PdfAnnot& annot, PdfPathObject& path, const PdfPoint& p1, const PdfPoint& p2,
                                    const PdfRect& textBox);
    // "c.. RG\n" (G, K by count) and switches the stream to three decimals; nothing for a
    // count other than 1, 3, 4, but the precision still changes.
    static void WriteStrokeColor(std::ostream& out, const PdfColor& color);
    // " c.. rg" (g, k by count), no line feed.
    static void WriteFillColor(std::ostream& out, const PdfColor& color);
    // A closed ellipse inside the box, inset by half the line width, from the top clockwise;
    // " b " with fill, else " s ".
    static void WriteEllipsePath(std::ostream& out, bool fill, const PdfPoint& p0, const PdfPoint& p1, float width);
    // One polyline ending at `point`; `direction` is the unit vector from the point into the
    // line. The box grows by what was drawn.
    static void WriteLineEnding(std::ostream& out, PdfRect& box, bool fill, int code, const PdfPoint& point,
                                const PdfPoint& direction, float width);
    // The segments of a line ending at `p`, oriented from `a` to `p`; `width` is the border
    // width truncated. Open shapes turn the object's fill off.
    static void AddLineEndingPath(PdfPathObject& path, int width, int code, const PdfPoint& a, const PdfPoint& p);
    // A new path object of the form holding the ending, stroked with C and filled with IC;
    // returns its box.
    PdfRect BuildLineEnding(const std::string& opacityName, PdfForm& form, const PdfAnnot& annot, int code,
                            bool keepMiter, const PdfPoint& a, const PdfPoint& p);

    bool BuildSquare(PdfAnnot& annot);
    bool BuildCircle(PdfAnnot& annot);
    // Polygon and PolyLine.
    bool BuildPolygon(PdfAnnot& annot);
    bool BuildInk(PdfAnnot& annot);
    bool BuildCaret(PdfAnnot& annot);
    // Highlight, Squiggly, StrikeOut, Underline.
    bool BuildTextMarkup(PdfAnnot& annot);
    bool BuildLink(PdfAnnot& annot);
    bool BuildTextNote(PdfAnnot& annot);
    // The note as a speech bubble filled with C and edged black; no generator uses it.
    bool BuildNoteBubble(PdfAnnot& annot);
    bool BuildFileAttachment(PdfAnnot& annot);
    bool BuildSound(PdfAnnot& annot);
    // N: the outline; R: the overlay (leaves the current state at R).
    bool BuildRedactOutline(PdfAnnot& annot);
    bool BuildRedactOverlay(PdfAnnot& annot);
    // Both passes, then the current state back to N; true.
    bool BuildRedact(PdfAnnot& annot);
    bool BuildLine(PdfAnnot& annot, const PdfCommentImage* image);
    // Free text around the text block its form holds (PdfFreeTextAppearance): by IT the plain
    // box, the typewriter or the callout; false without a form or a block holding all its text.
    bool BuildFreeText(PdfAnnot& annot);
    bool BuildFreeTextTypewriter(PdfAnnot& annot);
    bool BuildFreeTextCallout(PdfAnnot& annot);
    // Plain text as lines of text objects in the default-appearance font, one object per font
    // run; new objects of the form owned by the caller. No generator uses them.
    std::vector<PdfTextObject*> MakePlainTextLines(PdfAnnot& annot, PdfPageObjectHolder& form,
                                                   const std::string& text, const PdfPoint& start);
    std::vector<PdfTextObject*> MakeFontRunTexts(PdfPageObjectHolder& form, const std::vector<int32_t>& codePoints,
                                                 const std::string& fontName, float fontSize, const PdfColor& color,
                                                 const PdfPoint& origin);

    // Label text (PdfLabelText): records for the code points the text object's font shows,
    // taken from the front of the list; a single-line text object of the form, owned by the
    // caller, or null when no font can be had; the same shortened with "..." to `maxWidth`.
    std::vector<PdfTextChar> LayOutCodePoints(const PdfTextObject& text, std::vector<int32_t>& codePoints,
                                              const std::vector<float>& adjustments);
    PdfTextObject* MakeLabelText(PdfPageObjectHolder& form, std::vector<int32_t>& codePoints,
                                 const std::vector<float>& adjustments, const std::string& fontName, float fontSize,
                                 const PdfColor& color);
    PdfTextObject* MakeFittedLabelText(PdfPageObjectHolder& form, std::vector<int32_t>& codePoints,
                                       const std::vector<float>& adjustments, const std::string& fontName,
                                       float fontSize, float maxWidth, const PdfColor& color);

    // A signed signature widget (PdfSignatureAppearance).
    bool BuildSignatureWidget(PdfAnnot& annot);
    std::vector<std::vector<int32_t>> FitTextLinesToBox(PdfPageObjectHolder& form,
                                                        const std::vector<std::vector<int32_t>>& lines,
                                                        float width, float height, const std::string& fontName,
                                                        float& fontSize);

    // Stamp labels of one table, each for its own index range (0-18, 19-23, 24-28): C, the
    // cached font size and the label's code points; false, nothing changed, for an index
    // outside the range or without a label.
    bool ApplyStandardStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index,
                                 std::vector<int32_t>& codePoints);
    bool ApplyDynamicStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index,
                                std::vector<int32_t>& codePoints);
    bool ApplySignHereStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index,
                                 std::vector<int32_t>& codePoints);

    // A stamp with an appearance only gets its opacity again; one with a stamp name is drawn
    // by its index; one without (or named "#IMG", as an image stamp that was never drawn) is
    // an image stamp when options are given.
    bool BuildStamp(PdfAnnot& annot, const PdfCommentImage* options);
    bool BuildNamedStamp(PdfAnnot& annot, const PdfCommentImage* options);
    // The localized kinds, in a W x H box from the options turned by the page's rotation. A
    // box wider or higher than the page, or negative, is refused before anything is written.
    bool BuildStandardStamp(PdfAnnot& annot, const PdfCommentImage& options, int index);
    bool BuildDynamicStamp(PdfAnnot& annot, const PdfCommentImage& options, int index);
    bool BuildSignHereStamp(PdfAnnot& annot, const PdfCommentImage& options, int index);
    // 29 cross, 30 check mark, 31 filled circle in an 8 x 8 box, as content text.
    bool BuildSymbolStamp(PdfAnnot& annot, int index);
    // The picture over the whole Rect; Name "#IMG" once it is placed.
    bool BuildImageStamp(PdfAnnot& annot, const PdfCommentImage& options);
    // CA and ca of the first ExtGState of each object that is not alpha-is-shape, else a new
    // opacity state for it; false without an appearance form.
    bool ReapplyStampOpacity(PdfAnnot& annot);
    // Filled frames in C, owned by the caller: a band `band` wide with rounded outer corners;
    // a tag whose left end is an arrow point; and the stroked inner rectangle 5 in.
    PdfPathObject* MakeStampFrame(const PdfAnnot& annot, PdfForm& form, float width, float height, float band);
    PdfPathObject* MakeSignHereFrame(const PdfAnnot& annot, PdfForm& form, float width, float height);
    PdfPathObject* MakeStampInnerFrame(const PdfAnnot& annot, PdfForm& form, float width, float height);

private:
    friend class PdfSignatureAppearance;
    enum class StampKind { kStandard, kDynamic, kSignHere };
    bool BuildLocalizedStamp(PdfAnnot& annot, const PdfCommentImage& options, int index, StampKind kind);
    bool ApplyStampLabel(PdfAnnot& annot, PdfStampLabels::Table table, int index, int first, int last,
                         std::vector<int32_t>& codePoints);
    // Finite, not negative and within the page's (rotated) size.
    static bool StampBoxFits(const PdfAnnot& annot, float width, float height);
    // The N form made anew with BBox [0 0 W H] and the page rotation as Matrix, emptied.
    static PdfForm* BeginStampForm(PdfAnnot& annot, float width, float height);

    PdfAnnotDocument* m_document;
};

} // namespace folvane
