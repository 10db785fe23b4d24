/*
 * Draws pages, single objects and annotations onto a bitmap through one device, and makes page
 * thumbnails. The bitmap calls go through Begin, which resets the state of the previous drawing
 * and creates the device; they then compose the page-to-device matrix, draw the content, flatten
 * it onto white and, for whole pages, put the annotations on top. The object kinds share one
 * order: install the object's clip, note the device depth, open soft mask and group, paint, and
 * pop back to the noted depth. Nested walks share the current clip, the depth stack, the parsed
 * forms and the list of content being drawn, so pushes and pops must stay paired across them.
 */
#include "render/PdfObjectRenderer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfWidgetAppearance.h"
#include "content/PdfAllStates.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfParseStop.h"
#include "content/PdfPathObject.h"
#include "content/PdfShadeObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "fz/FzColorSpace.h"
#include "fz/FzFunction.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzLocalObjects.h"
#include "fz/FzPage.h"
#include "fz/FzPath.h"
#include "fz/FzRaster.h"
#include "fz/FzRect.h"
#include "fz/FzShade.h"
#include "fz/FzStrokeState.h"
#include "fz/FzTextRun.h"
#include "navigation/PdfOCContext.h"
#include "render/PdfAppearanceCache.h"
#include "navigation/PdfOptionalContent.h"
#include "page/PdfPage.h"
#include "render/PdfClipScope.h"
#include "render/PdfRenderClient.h"
#include "render/PdfRenderColor.h"
#include "render/PdfRenderState.h"
#include "resources/PdfImage.h"
#include "types/PdfDowncast.h"
#include "types/PdfTransferTables.h"

namespace folvane {

namespace {

// The result applies `first` to a point and `second` after it, so chains of calls read from the
// object outwards to the device.
PdfMatrix Concat(const PdfMatrix& first, const PdfMatrix& second)
{
    return FzGeometryMath::Concat(first, second);
}

// Sets the offsets alone and relies on a default PdfMatrix being the identity.
PdfMatrix Translation(float x, float y)
{
    PdfMatrix m;
    m.e = x;
    m.f = y;
    return m;
}

// False for a singular matrix or one whose inverse is not finite: what it maps collapses, and
// nothing is drawn through it.
bool Invert(const PdfMatrix& m, PdfMatrix* out)
{
    // Taken in double, where a product of two finite floats cannot overflow. The matrix {2, 0, 0,
    // 4, 10, 20} has determinant 8 and the inverse {0.5, 0, 0, 0.25, -5, -5}.
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double r = 1.0 / det;
    const double a = m.d * r, b = -m.b * r, c = -m.c * r, d = m.a * r;
    const double e = -m.e * a - m.f * c, f = -m.e * b - m.f * d;
    const PdfMatrix inv{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                        static_cast<float>(d), static_cast<float>(e), static_cast<float>(f)};
    // A finite double can still be too large for a float, so the narrowed values are tested again.
    // On failure `out` keeps its old value.
    if (!std::isfinite(inv.a) || !std::isfinite(inv.b) || !std::isfinite(inv.c) || !std::isfinite(inv.d) ||
        !std::isfinite(inv.e) || !std::isfinite(inv.f))
        return false;
    *out = inv;
    return true;
}

// Also true for NaN coordinates.
bool IsEmptyBox(const PdfRect& r)
{
    // The comparison is negated as a whole because any ordered comparison with NaN is false. A box
    // of zero width or height counts as empty too.
    return !(r.x1 > r.x0 && r.y1 > r.y0);
}

PdfRect Intersection(const PdfRect& a, const PdfRect& b)
{
    // Boxes that do not meet give an inverted result: x 0 to 10 against x 20 to 30 yields x0 = 20
    // and x1 = 10, which IsEmptyBox reports as empty.
    return PdfRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool IsPresent(const FzObject& value)
{
    return !value.IsEmpty() && !value.IsNull();
}

void BuildStrokeState(std::optional<FzStrokeState>& out, fz_context* ctx, const PdfPageObject& object)
{
    // Used for a line without a dash array. Both branches of the conditional below are then
    // lvalues of one type, so a present dash array is passed on without a copy.
    static const std::vector<float> kNoDashes;
    const PdfStrokeState& s = object.GetStrokeState();
    const std::vector<float>* dashes = s.GetDashArray();
    out.emplace(ctx, s.GetLineCap(), s.GetLineJoin(), s.GetLineWidth(), s.GetMiterLimit(), s.GetDashPhase(),
                dashes ? *dashes : kNoDashes);
}

// Where the glyphs of a text object go: its run's font matrix, and the text-space origin from
// which each character's position is measured.
struct TextLayout {
    // Borrowed from the text object's state, so a layout must not outlive the text object it was
    // prepared from.
    const PdfFont* font = nullptr;
    PdfMatrix fontMatrix;
    // Kept beside fontMatrix, which has the font size folded in: character positions are mapped
    // through this one, without being multiplied by the size.
    PdfMatrix textMatrix;
    PdfPoint origin;
    float fontSize = 1.0f;
    float horizontalScale = 1.0f;
    bool vertical = false;
};

// False when the font is not loaded or a matrix is singular.
bool PrepareTextRun(const PdfTextObject& text, TextLayout* out)
{
    const PdfTextState& ts = text.GetTextState();
    const PdfFont& font = ts.GetFontRef();
    if (!font.IsLoaded())
        return false;
    const PdfMatrix tm = ts.GetTextMatrix();
    PdfMatrix objectInverse;
    PdfMatrix textInverse;
    if (!Invert(text.GetMatrix(), &objectInverse) || !Invert(tm, &textInverse))
        return false;
    out->font = &font;
    out->textMatrix = tm;
    out->fontSize = ts.GetFontSize();
    out->horizontalScale = ts.GetHorizontalScale();
    out->vertical = ts.IsVertical();
    // The origin is taken back through the object's matrix and then the text matrix. AddGlyphs
    // maps it forward through the text matrix again, after the shift that vertical writing needs.
    out->origin = FzGeometryMath::TransformPoint(FzGeometryMath::TransformPoint(text.GetOrigin(), objectInverse),
                                                 textInverse);
    // Font size 12 with horizontal scale 0.5 gives glyphs a width scale of 6 and a height scale of
    // 12, before the text matrix turns or skews them.
    const PdfMatrix size{out->fontSize * out->horizontalScale, 0, 0, out->fontSize, 0, 0};
    out->fontMatrix = Concat(size, tm);
    return true;
}

// Glyph positions in the object's own space.
void AddGlyphs(FzTextRun& run, const PdfTextObject& text, const TextLayout& layout)
{
    const PdfFont& font = *layout.font;
    const PdfMatrix& tm = layout.textMatrix;
    const PdfPoint base = FzGeometryMath::TransformPoint(layout.origin, tm);
    // Horizontal text shares one matrix for the whole run: a character's position is stretched by
    // the horizontal scale, then turned by the text matrix and moved to the mapped origin.
    const PdfMatrix horizontal = Concat(PdfMatrix{layout.horizontalScale, 0, 0, 1, 0, 0},
                                        PdfMatrix{tm.a, tm.b, tm.c, tm.d, base.x, base.y});
    // Glyph metrics count thousandths of the font size: at size 20 the factor is 0.02, and a
    // vertical origin of 500 shifts the glyph by 10.
    const float metricScale = layout.fontSize / 1000.0f;
    std::vector<FzTextRun::Placed> placed;
    placed.reserve(text.GetDrawnChars().size());
    for (const PdfTextChar& c : text.GetDrawnChars()) {
        const int glyph = font.CidToGlyph(font.CharCodeToCid(c.code));
        PdfPoint position;
        if (layout.vertical) {
            const PdfCharMetrics metrics = font.GetCharMetrics(c.code);
            // In vertical writing the shift depends on the glyph's own metrics, so the base point
            // is worked out anew for each character, and its position then runs along y instead of
            // x.
            const PdfPoint shifted{layout.origin.x - metrics.verticalOriginX * metricScale,
                                   layout.origin.y - metrics.verticalOriginY * metricScale};
            const PdfPoint b = FzGeometryMath::TransformPoint(shifted, tm);
            position = FzGeometryMath::TransformPoint(PdfPoint{0, c.position}, PdfMatrix{tm.a, tm.b, tm.c, tm.d, b.x, b.y});
        } else {
            position = FzGeometryMath::TransformPoint(PdfPoint{c.position, 0}, horizontal);
        }
        placed.push_back(FzTextRun::Placed{glyph, position.x, position.y});
    }
    run.AddAll(placed.data(), static_cast<int>(placed.size()));
}

// Marks a pattern or soft mask as being drawn for the guard's lifetime.
class ActiveContent {
public:
    // A number that is not positive is pushed as well, so that push and pop stay paired;
    // RefusesNestedContent never matches such a number.
    ActiveContent(std::vector<int>& active, int number) : m_active(active) { m_active.push_back(number); }
    // A copy would pop an entry that it never pushed.
    ActiveContent(const ActiveContent&) = delete;
    ActiveContent& operator=(const ActiveContent&) = delete;
    // Removes the last entry, not a particular number, so guards must end in the reverse order of
    // their creation, as local variables do.
    ~ActiveContent() { m_active.pop_back(); }

private:
    std::vector<int>& m_active;
};

} // namespace

PdfObjectRenderer::PdfObjectRenderer() = default;

PdfObjectRenderer::~PdfObjectRenderer()
{
    // Needed because m_ocContext is a raw owning pointer that only Reset deletes.
    Reset();
}

void PdfObjectRenderer::Reset()
{
    // Forms are keyed by object number and generation, which say nothing of the document: kept
    // over a change of document, they would be drawn for a different object with the same number.
    m_parsedContent.clear();
    m_device.Release();
    m_cancel = nullptr;
    m_client = nullptr;
    m_stopped = false;
    m_page = nullptr;
    m_document = nullptr;
    m_libDoc = FzLibDoc();
    delete m_ocContext;
    m_ocContext = nullptr;
    m_currentClip = PdfClipPath();
    m_depthStack.clear();
    m_activeContent.clear();
    // The budget holds a raw pointer to the stop object, so it is replaced before that object is
    // destroyed.
    m_parseBudget = PdfParseBudget();
    m_parseStop.reset();
}

bool PdfObjectRenderer::Begin(PdfPage* page, PdfBitmap* bitmap, const PdfIntRect& rect)
{
    // Comes before the argument check, so that even a refused call leaves nothing of the earlier
    // drawing behind.
    Reset();
    if (!page || !bitmap)
        return false;
    // Null for a page of a document of another kind: no optional content, no failure record.
    m_document = Downcast<PdfDocument>(page->GetDocument());
    m_libDoc = page->GetLibDoc();
    // A page that blends is drawn as an isolated group and put on the paper at its end, so that
    // a blend mode over an empty area blends with nothing, not with the white. Other pages are
    // drawn on the paper directly: the same pixels without a pass over the bitmap.
    const FzPage* record = page->GetFzPage();
    // Without a library page nothing tells whether the resources blend, so blending is assumed:
    // that costs an extra pass but gives the right result in both cases.
    const bool blends = !record || record->ResourcesUseBlending();
    if (!m_device.Create(m_libDoc.ctx, bitmap, rect.x0, rect.y0, blends))
        return false;
    // The trace setting is not touched by Reset and has to be handed to each newly created device.
    m_device.SetTrace(m_trace);
    m_currentClip = PdfClipPath(m_libDoc.ctx);
    return true;
}

int PdfObjectRenderer::RenderPage(PdfPage* page, PdfBitmap* bitmap, const PdfIntRect& rect, bool drawComments,
                                  const PdfMatrix& view, bool printing, const int32_t* cancel,
                                  PdfRenderClient* client)
{
    if (!Begin(page, bitmap, rect))
        return 0;
    const PdfMatrix M = StartPage(page, view, printing, cancel, client);
    PdfMatrix inverse;
    // With a matrix that cannot be inverted the page's content is skipped, yet the page is still
    // flattened onto white and the call returns 1.
    if (Invert(M, &inverse)) {
        // An empty rectangle turns culling off instead of drawing nothing: the walk gets no
        // visible area and tests each object's own box alone.
        if (rect.x0 == rect.x1 || rect.y0 == rect.y1) {
            WalkObjects(page, M, nullptr, nullptr);
        } else {
            const PdfRect device{static_cast<float>(rect.x0), static_cast<float>(rect.y0),
                                 static_cast<float>(rect.x1), static_cast<float>(rect.y1)};
            // The device rectangle is taken to page space once, so object boxes can be compared as
            // they are. At scale 2 with no offset, device x 0 to 200 becomes page x 0 to 100.
            const PdfRect visible = FzGeometryMath::TransformRect(device, inverse);
            WalkObjects(page, M, nullptr, &visible);
        }
    }
    // Annotations are drawn over the flattened page, as other readers draw them.
    m_device.FlattenOntoWhite();
    RecordStop();
    // A stop ends the object walk only: the annotations are drawn whole in any case.
    EndStops();
    DrawAnnotations(page, M, drawComments, printing);
    // A stopped drawing returns 1 as well; the failure record of the document is where the stop
    // shows.
    return 1;
}

PdfMatrix PdfObjectRenderer::StartPage(PdfPage* page, const PdfMatrix& view, bool printing, const int32_t* cancel,
                                       PdfRenderClient* client)
{
    m_cancel = cancel;
    m_client = client;
    m_page = page;
    m_stateMemo = PdfRenderState::Memo();
    // A pattern or soft mask fanning out through forms must not hold a stopped walk either.
    if (cancel || client) {
        // Parsing asks through NoteStop, so a stop first noticed inside a pattern or mask is
        // remembered just like one noticed between two objects.
        m_parseStop.reset(new PdfParseStop([this] { return NoteStop(); }));
        m_parseBudget.stop = m_parseStop.get();
    }
    if (m_document) {
        PdfOptionalContent* content = m_document->GetOptionalContent();
        // Without optional content properties the context stays null, and IsObjectVisible and
        // IsContentVisible then answer true at once.
        if (content && content->HasOCProperties())
            m_ocContext = new PdfOCContext(content, printing ? 1 : 0);
    }
    // The page's rotation is applied first, then the step from page space to the device, and the
    // caller's view last.
    return Concat(Concat(page->GetRotatedMatrix(), page->GetDeviceMatrix()), view);
}

int PdfObjectRenderer::RenderStoredPage(PdfPage* page, PdfBitmap* bitmap, const PdfIntRect& rect, bool drawComments,
                                        const PdfMatrix& view, bool printing, const int32_t* cancel,
                                        PdfRenderClient* client)
{
    FzPage* fzPage = page ? page->GetFzPage() : nullptr;
    if (!fzPage || !Begin(page, bitmap, rect))
        return 0;
    const PdfMatrix M = StartPage(page, view, printing, cancel, client);
    // The stop is asked before every drawing call, the first one included, as the walk asks
    // before every object.
    PdfMatrix inverse;
    bool cutShort = false;
    // Both results start out harmless: when the matrix cannot be inverted nothing is run, cutShort
    // stays false and the page comes out without its content.
    if (Invert(M, &inverse))
        fzPage->RunStoredContents(m_device, M, printing, [this] { return NoteStop(); }, &cutShort);
    // The drawing holds the page up to where it could no longer be drawn as the content says.
    if (cutShort && m_document)
        m_document->RecordFailure(PdfDocStatus::Kind::Limit, "render",
                                  "saved states nested too deeply: the page is drawn up to the restore of a state "
                                  "that could not be kept");
    // The library page was loaded for this one drawing; edits of the document must not meet it.
    fzPage->DropLibraryPage();
    m_device.FlattenOntoWhite();
    RecordStop();
    EndStops();
    DrawAnnotations(page, M, drawComments, printing);
    return 1;
}

int PdfObjectRenderer::RenderObject(PdfPage* page, PdfPageObject* object, PdfBitmap* bitmap, const PdfIntRect& rect,
                                    const PdfMatrix& view)
{
    if (!object || !Begin(page, bitmap, rect))
        return 0;
    // StartPage is not called here, so the optional content context, the cancel flag and the
    // client stay null as Reset left them: a single object is drawn whatever its layer says and is
    // not interrupted.
    const PdfMatrix M = Concat(Concat(page->GetRotatedMatrix(), page->GetDeviceMatrix()), view);
    {
        // ApplyClip pops to the top of the depth stack, so a depth must be on it before the object
        // is drawn. The inner block ends the scope, and with it the object's clips, before the
        // flattening.
        PdfClipScope scope(*this);
        DrawObject(object, M, nullptr);
    }
    m_device.FlattenOntoWhite();
    return 1;
}

namespace {

// The box `box` scaled and moved onto `rect`.
PdfMatrix BoxOntoRect(const PdfRect& box, const PdfRect& rect)
{
    PdfMatrix m;
    // A box without width or height gets scale 0 instead of a division by zero. For x, a box from
    // 10 to 60 on a rect from 100 to 200 gives scale 2 and offset 80, so 10 lands on 100 and 60 on
    // 200.
    m.a = box.x1 != box.x0 ? (rect.x1 - rect.x0) / (box.x1 - box.x0) : 0.0f;
    m.d = box.y1 != box.y0 ? (rect.y1 - rect.y0) / (box.y1 - box.y0) : 0.0f;
    m.e = rect.x0 - box.x0 * m.a;
    m.f = rect.y0 - box.y0 * m.d;
    return m;
}

// Where an appearance lands in the page's space. With NoRotate on a turned page it turns about
// the Rect's upper-left corner against the page's rotation, so that it stays upright on the
// screen as other readers keep it. A look built for display is already turned upright by its
// own Matrix for a page that turns with it: that Matrix is undone before the turn.
PdfMatrix AppearancePlacement(PdfPage& page, const PdfAnnot& annot, const PdfForm& form, bool built)
{
    constexpr int kNoRotate = 16;
    // The remainder makes a rotation of 360 count as an unturned page.
    const int rotate = page.GetRotate() % 360;
    if (!(annot.GetFlags() & kNoRotate) || rotate == 0)
        return annot.GetAppearanceMatrix(form);
    PdfMatrix undo;
    PdfMatrix placed = annot.GetAppearanceMatrix(form);
    const PdfRect rect = annot.GetRect();
    if (built && Invert(form.GetMatrix(), &undo)) {
        // Unturned, at the scale the Rect gives it, hanging from the same corner.
        const PdfRect box = form.GetBBox();
        const float w = std::fabs((box.x1 - box.x0) * placed.a), h = std::fabs((box.y1 - box.y0) * placed.d);
        // `undo` goes first because drawing the form applies its Matrix just before this
        // placement, and the two cancel out. With w = h = 20 and the Rect's upper-left corner at
        // (100, 700), the target runs from (100, 680) to (120, 700).
        placed = Concat(undo, BoxOntoRect(box, PdfRect{rect.x0, rect.y1 - h, rect.x0 + w, rect.y1}));
    }
    // Moves the corner to the origin, turns, and moves it back, so the upper-left corner is the
    // one point that stays in place.
    const PdfMatrix turn = Concat(Concat(Translation(-rect.x0, -rect.y1), FzGeometryMath::Rotation(static_cast<float>(rotate))),
                                  Translation(rect.x0, rect.y1));
    return Concat(placed, turn);
}

// Kinds that the comments flag hides. A Text annotation that replies to another is a comment
// only as a group reply; plain and state replies are drawn (they are usually Hidden or NoView).
bool IsCommentKind(const PdfAnnot& annot)
{
    switch (annot.GetType()) {
    case PdfAnnot::kCaret:
    case PdfAnnot::kCircle:
    case PdfAnnot::kFileAttachment:
    case PdfAnnot::kFreeText:
    case PdfAnnot::kHighlight:
    case PdfAnnot::kInk:
    case PdfAnnot::kLine:
    case PdfAnnot::kPolygon:
    case PdfAnnot::kPolyLine:
    case PdfAnnot::kProjection:
    case PdfAnnot::kRedact:
    case PdfAnnot::kSound:
    case PdfAnnot::kSquare:
    case PdfAnnot::kSquiggly:
    case PdfAnnot::kStamp:
    case PdfAnnot::kStrikeOut:
    case PdfAnnot::kUnderline:
        return true;
    case PdfAnnot::kText:
        return static_cast<uint32_t>(annot.GetInReplyTo()) == 0 || annot.GetReplyType() != 0;
    // Widgets end up here, so form fields stay on the page when comments are switched off.
    default:
        return false;
    }
}

} // namespace

void PdfObjectRenderer::DrawAnnotations(PdfPage* page, const PdfMatrix& M, bool drawComments, bool printing)
{
    PdfPageAnnotManager* manager = page ? page->GetAnnotManager() : nullptr;
    if (!manager || !m_device.IsValid())
        return;
    for (PdfAnnot* annot : manager->GetAnnotsInDrawOrder()) {
        if (!drawComments && IsCommentKind(*annot))
            continue;
        // Printing and viewing ask different flags, so an annotation may show in one and be
        // missing in the other; a hidden one is missing in both.
        if (annot->IsHidden() || (printing ? !annot->IsPrintable() : !annot->IsViewable()))
            continue;
        const FzObject oc = annot->GetDictionary().DictGet("OC");
        if (oc.IsDict() && !IsContentVisible(oc))
            continue;
        // A form that asks readers to draw its fields from their values skips the stored look.
        const bool fromValues = annot->GetType() == PdfAnnot::kWidget &&
                                PdfWidgetAppearance::NeedsAppearances(*annot) &&
                                annot->GetDictionary().GetInheritableField("FT").ToName() != "Sig";
        // A signature field keeps its stored look even when the form asks for drawing from values,
        // since the cache builds nothing for signatures. `own` keeps the form alive for this pass
        // of the loop, whether it is loaded here or placed there by the cache as a widget's
        // scratch form.
        std::unique_ptr<PdfForm> own(fromValues ? nullptr : annot->LoadAppearanceForm());
        const PdfAnnot* placed = annot;
        PdfForm* form = own.get();
        // What the file lacks is built for display only, never into the document.
        PdfAppearanceCache* cache = form ? nullptr : PdfAppearanceCache::Of(page);
        if (cache) {
            const PdfAppearanceCache::Shown shown = cache->Find(*annot, own);
            placed = shown.annot;
            form = shown.form;
        }
        if (!form || !placed)
            continue;
        // Read from the copy the form was built on, not from the annotation itself: for a note
        // whose own Rect has no area, the copy is what gives the icon its place.
        const PdfRect rect = placed->GetRect();
        if (rect.x0 == rect.x1 || rect.y0 == rect.y1)
            continue;
        // Built forms may refer to objects of the document's side table.
        std::unique_ptr<FzLocalObjects> local(cache ? new FzLocalObjects(m_libDoc) : nullptr);
        const int depth = GetClipDepth();
        const PdfMatrix m = Concat(AppearancePlacement(*page, *placed, *form, cache != nullptr), M);
        // Used for the clip alone, which needs the complete mapping from form space; DrawObjects
        // gets `m` and puts the form's Matrix in front of it itself.
        const PdfMatrix formToDevice = Concat(form->GetMatrix(), m);
        const PdfRect bbox = form->GetBBox();
        ClipToBox(bbox, formToDevice, FzGeometryMath::TransformRect(bbox, formToDevice));
        // The form's Matrix is applied once more inside, as PDF defines for appearances.
        DrawObjects(form, m, nullptr, true);
        PopClipsTo(depth);
    }
}

PdfImage* PdfObjectRenderer::RenderPageThumbnail(PdfPage* page, float width, float height, float rotation)
{
    FzPage* fzPage = page ? page->GetFzPage() : nullptr;
    if (!fzPage)
        return nullptr;
    const PdfSize size = page->GetPageSize();
    // Written as a negated conjunction so that NaN sizes are refused along with zero and negative
    // ones.
    if (!(size.width > 0 && size.height > 0 && width > 0 && height > 0) || !std::isfinite(rotation))
        return nullptr;
    // The smaller ratio keeps the page's proportions: 600 by 800 in a box of 150 by 100 gives
    // min(0.25, 0.125) = 0.125, a picture of 75 by 100 before rotation.
    const float s = std::min(width / size.width, height / size.height);
    const PdfMatrix m = Concat(PdfMatrix{s, 0, 0, s, 0, 0}, FzGeometryMath::Rotation(rotation));
    fz_image* image = fzPage->RenderStoredContent(size.width, size.height, m);
    fzPage->DropLibraryPage();
    // The caller owns the returned image; null means that the library made none.
    return image ? new PdfImage(page->GetLibDoc(), image, false, 0) : nullptr;
}

void PdfObjectRenderer::EndStops()
{
    // With these pointers null IsCancelled answers false, and without a stop in the budget the
    // forms of annotations are parsed to their end. m_stopped keeps its value.
    m_cancel = nullptr;
    m_client = nullptr;
    m_parseBudget.stop = nullptr;
}

bool PdfObjectRenderer::IsCancelled() const
{
    // Read through volatile so that the flag is loaded from memory at each question and a change
    // made during the walk is seen.
    if (m_cancel && *static_cast<const volatile int32_t*>(m_cancel) != 0)
        return true;
    if (!m_client)
        return false;
    // NeedToStop is asked only if the first question did not already stop the drawing, so a client
    // cannot count on both calls for each object.
    return m_client->ShouldStopBeforeObject(m_page) || m_client->NeedToStop();
}

bool PdfObjectRenderer::NoteStop() const
{
    if (!IsCancelled())
        return false;
    // Remembered for RecordStop, which runs after the walk, when asking the flag or the client
    // again might give another answer.
    m_stopped = true;
    return true;
}

void PdfObjectRenderer::RecordStop() const
{
    if (m_stopped && m_document)
        m_document->RecordFailure(PdfDocStatus::Kind::Stopped, "render", "the drawing was stopped");
}

bool PdfObjectRenderer::IsObjectVisible(const PdfPageObject* object) const
{
    return !m_ocContext || m_ocContext->IsObjectVisible(object);
}

bool PdfObjectRenderer::IsContentVisible(const FzObject& optionalContent) const
{
    return !m_ocContext || m_ocContext->IsVisible(optionalContent);
}

PdfForm* PdfObjectRenderer::ParsedContent(const FzObject& dict, const PdfAllStates* initial,
                                          const std::string& variant, std::unique_ptr<PdfForm>& scratch)
{
    // Only a numbered object can be found again. Any other is parsed at each call into `scratch`,
    // which the caller must keep alive for as long as it uses the returned form.
    const int number = dict.GetObjectNumber();
    std::string key;
    if (number > 0) {
        // The spaces keep the numbers apart: object 1 generation 23 and object 12 generation 3
        // would otherwise both start with "123". The variant separates parses of one object that
        // began with different colours.
        key = std::to_string(number) + " " + std::to_string(dict.GetGeneration()) + " " + variant;
        const auto found = m_parsedContent.find(key);
        if (found != m_parsedContent.end())
            return found->second.get();
    }
    std::unique_ptr<PdfForm> form(new PdfForm(m_document, dict));
    const bool read = form->ParseContent(initial, 0, &m_parseBudget);
    // Cut short by the stop, it is not the content: what is drawn after the walk reads it anew.
    const bool stopped = !read && m_parseBudget.stop && m_parseBudget.stop->IsStopped();
    if (number <= 0 || stopped) {
        scratch = std::move(form);
        return scratch.get();
    }
    // The map holds the form by pointer, so the returned address stays good when drawing this form
    // adds further entries.
    return (m_parsedContent[key] = std::move(form)).get();
}

bool PdfObjectRenderer::RefusesNestedContent(const FzObject& content) const
{
    // A walk pushes one depth for its duration, so the size of the stack is the nesting level.
    // WalkObjects makes the same test for forms that do not pass through here.
    if (m_depthStack.size() > kMaxWalkDepth)
        return true;
    const int number = content.GetObjectNumber();
    // Content that is already being drawn is refused: a pattern whose cell is painted with the
    // same pattern would otherwise recurse until the depth limit.
    return number > 0 && std::find(m_activeContent.begin(), m_activeContent.end(), number) != m_activeContent.end();
}

// ---------------------------------------------------------------------------------------------
// Holder walks and clips

void PdfObjectRenderer::DrawObjects(PdfPageObjectHolder* holder, const PdfMatrix& C, const PdfRenderState* parent,
                                    bool isForm)
{
    if (!holder)
        return;
    // Pattern cells are passed with isForm false because the caller's matrix already contains the
    // pattern's Matrix, and it would be applied twice here.
    const PdfForm* form = isForm ? holder->AsForm() : nullptr;
    // Nested content is walked without a visible area: the one RenderPage computes is in page
    // space and does not fit the boxes inside a form.
    WalkObjects(holder, form ? Concat(form->GetMatrix(), C) : C, parent, nullptr);
}

void PdfObjectRenderer::WalkObjects(PdfPageObjectHolder* holder, const PdfMatrix& C, const PdfRenderState* parent,
                                    const PdfRect* visible)
{
    if (!m_device.IsValid() || m_depthStack.size() > kMaxWalkDepth)
        return;
    // Each walk has its own base depth, so an object inside a form can replace its neighbour's
    // clip without closing the clips of the enclosing content.
    PdfClipScope scope(*this);
    for (PdfPageObjectHolder::Iterator it = holder->Begin(); it != holder->End(); ++it) {
        if (NoteStop())
            break;
        PdfPageObject* object = *it;
        if (!object)
            continue;
        const PdfRect& box = object->GetBBox();
        // The boxes and the visible area share the holder's space, so no matrix is needed. A box
        // that merely touches the edge of the area has an overlap of zero width or height and is
        // skipped.
        if (IsEmptyBox(visible ? Intersection(box, *visible) : box))
            continue;
        if (!IsObjectVisible(object))
            continue;
        DrawObject(object, C, parent);
    }
}

void PdfObjectRenderer::DrawObject(PdfPageObject* object, const PdfMatrix& C, const PdfRenderState* parent)
{
    // The types 0 to 4 are form, image, path, shading and text. The methods called here check for
    // null themselves, so the results of the As calls are passed on untested.
    switch (object->GetType()) {
    case 0:
        DrawFormObject(object->AsForm(), C, parent);
        break;
    case 1:
        DrawImageObject(object->AsImage(), C, parent);
        break;
    case 2:
        DrawPathObject(object->AsPath(), C, parent);
        break;
    case 3:
        DrawShadeObject(object->AsShade(), C, parent);
        break;
    case 4:
        DrawTextObject(object->AsText(), C, parent);
        break;
    default:
        break;
    }
}

void PdfObjectRenderer::ApplyClip(const PdfPageObject& object, const PdfMatrix& C)
{
    const PdfClipPath& clip = object.GetClipPath();
    // An object without a clip must not inherit the one its predecessor left open, so the device
    // goes back to the depth at which this walk began. Clips of enclosing walks lie below that
    // depth and stay.
    if (!clip.GetData()) {
        if (m_currentClip.GetData()) {
            if (!m_depthStack.empty())
                PopClipsTo(m_depthStack.back());
            m_currentClip = PdfClipPath(Context());
        }
        return;
    }
    // Compares the identity of the clip data, not the paths: neighbours that share the data reuse
    // the clip that is already on the device.
    if (clip.GetData() == m_currentClip.GetData())
        return;
    if (!m_depthStack.empty())
        PopClipsTo(m_depthStack.back());
    // Set before the entries are pushed, and left in place after the object is drawn, so that the
    // next object can compare against it.
    m_currentClip = clip;
    fz_context* ctx = Context();
    for (const PdfClipPath::Entry& entry : *clip.GetPaths()) {
        // Clip paths are in the holder's space, hence C without the object's own matrix. The
        // entries are pushed one on top of another, so what remains visible is their intersection.
        const PdfRect bounds = FzStrokeState::BoundPath(ctx, entry.path, nullptr, C);
        m_device.ClipPath(entry.path, bounds, entry.fillRule == 1, C);
    }
    if (!clip.HasTextClips())
        return;
    // The runs must live until the one clip call that takes them all.
    std::deque<FzTextRun> runs;
    // Holds pointers into `runs`: a deque leaves its elements in place when it grows at the end,
    // where a vector might move them.
    std::vector<const FzTextRun*> built;
    std::vector<PdfMatrix> matrices;
    for (const PdfTextObject* text : *clip.GetTextClips()) {
        TextLayout layout;
        if (!text || !PrepareTextRun(*text, &layout))
            continue;
        runs.emplace_back(*layout.font, layout.fontMatrix, layout.font->GetWritingMode());
        if (!runs.back().IsValid()) {
            runs.pop_back();
            continue;
        }
        AddGlyphs(runs.back(), *text, layout);
        built.push_back(&runs.back());
        matrices.push_back(Concat(text->GetMatrix(), C));
    }
    // One call for all runs joins their glyphs into a single clip. A call per run would intersect
    // them and leave nothing where two texts stand side by side.
    if (!built.empty())
        m_device.ClipText(built.data(), matrices.data(), static_cast<int>(built.size()));
}

void PdfObjectRenderer::ClipToBox(const PdfRect& box, const PdfMatrix& matrix, const PdfRect& bounds)
{
    // Turned or skewed, the box is no device rectangle: its bound would show what lies
    // beyond its corners.
    if ((matrix.b == 0 && matrix.c == 0) || (matrix.a == 0 && matrix.d == 0)) {
        // With b and c zero the box is scaled or mirrored, with a and d zero it makes a quarter
        // turn as well; in both cases it stays a rectangle with upright sides, and its bound is
        // exact.
        m_device.ClipRect(bounds);
        return;
    }
    fz_context* ctx = Context();
    // If the path cannot be built in full, the wider bounding rectangle is used, so that the
    // content is still clipped to some extent.
    fz_path* path = FzPath::New(ctx);
    if (path && FzPath::MoveTo(ctx, path, box.x0, box.y0) && FzPath::LineTo(ctx, path, box.x1, box.y0) &&
        FzPath::LineTo(ctx, path, box.x1, box.y1) && FzPath::LineTo(ctx, path, box.x0, box.y1) &&
        FzPath::ClosePath(ctx, path))
        m_device.ClipPath(path, bounds, false, matrix);
    else
        m_device.ClipRect(bounds);
    // Dropped after either branch, since clipping does not take the path over.
    FzPath::Drop(ctx, path);
}

// ---------------------------------------------------------------------------------------------
// Colours

void PdfObjectRenderer::ResolveRenderColor(const PdfPageObject& object, bool fill, PdfRenderColor* out) const
{
    // Works in three steps: the colour space name picks the kind of paint and its default colour,
    // a pattern name may override the kind, and the object's own values replace the defaults last.
    // The kind Nothing makes PaintSide skip the side.
    const PdfColorState& colors = object.GetColorState();
    const char* spaceName = fill ? colors.GetFillColorSpace() : colors.GetStrokeColorSpace();
    const std::string name = spaceName ? spaceName : "";
    const PdfPageObjectHolder* holder = object.GetHolder();
    fz_context* ctx = out->GetContext();
    FzObject resources;
    bool resourcesRead = false;
    // Reads the holder's resources at the first look-up and keeps them for the second, so that
    // plain device colours cost no look-up at all.
    auto resource = [&](const char* category) {
        if (!resourcesRead && holder) {
            resources = holder->GetResources();
            resourcesRead = true;
        }
        return resources.DictGet(category);
    };

    // Only provisional: the PatternType read further down may still turn it into a shading or into
    // Nothing. If no pattern is found, the pattern object stays empty and DrawTilingPattern
    // returns without painting.
    if (name == "Pattern") {
        out->SetKind(PdfRenderColor::TilingPattern);
    } else {
        out->SetKind(PdfRenderColor::Plain);
        if (name == "DeviceRGB") {
            out->SetColorSpace(FzColorSpace::DeviceRgb(ctx));
        } else if (name == "DeviceCMYK") {
            out->SetColorSpace(FzColorSpace::DeviceCmyk(ctx));
        } else if (name != "DeviceGray") {
            const FzObject spaces = resource("ColorSpace");
            const FzObject entry = spaces.IsDict() ? spaces.DictGet(name.c_str()) : FzObject();
            // A name missing from the resources leaves the paint's starting colour space in force,
            // while an entry that is there but cannot be loaded paints nothing.
            if (IsPresent(entry)) {
                fz_colorspace* cs = FzColorSpace::Load(m_libDoc, entry);
                if (cs)
                    out->SetColorSpace(cs);
                else
                    out->SetKind(PdfRenderColor::Nothing);
            }
        }
    }
    if (out->GetKind() == PdfRenderColor::Plain) {
        float* comps = out->GetComponents();
        const int n = out->GetComponentCount();
        // The default colour: zeros are black in gray and RGB, a fourth component of 1 makes CMYK
        // black too, and a space with a tint transform starts at full tint, 1 in each component.
        std::fill(comps, comps + PdfRenderColor::kMaxComponents, 0.0f);
        if (FzColorSpace::HasTintTransform(ctx, out->GetColorSpace()))
            std::fill(comps, comps + n, 1.0f);
        else
            comps[3] = 1.0f;
    } else if (out->GetKind() != PdfRenderColor::TilingPattern) {
        return;
    }

    const char* patternName = fill ? colors.GetFillPatternName() : colors.GetStrokePatternName();
    const std::vector<float>* values = fill ? colors.GetFillColor() : colors.GetStrokeColor();
    const bool hasPatternName = patternName && *patternName;
    // A pattern name counts even when the colour space is not called Pattern.
    if (hasPatternName || out->GetKind() == PdfRenderColor::TilingPattern) {
        const FzObject patterns = resource("Pattern");
        if (!patterns.IsDict())
            return;
        const FzObject entry = patterns.DictGet(patternName ? patternName : "");
        const FzObject type = entry.DictGet("PatternType");
        // Also catches a pattern name that the resources do not know: its type is no number, and
        // the side is left unpainted.
        if (!type.IsNumber()) {
            out->SetKind(PdfRenderColor::Nothing);
            return;
        }
        switch (type.ToInt()) {
        case 1:
            out->SetKind(PdfRenderColor::TilingPattern);
            out->SetPattern(entry);
            // Goes on to the object's values instead of returning, because an uncoloured cell is
            // painted in them.
            break;
        case 2: {
            FzLibShade* shade = FzShade::Load(m_libDoc, entry);
            out->SetShading(shade);
            out->SetKind(shade ? PdfRenderColor::ShadingPattern : PdfRenderColor::Nothing);
            // A shading brings its own colours, so the object's values are not needed.
            return;
        }
        default:
            out->SetKind(PdfRenderColor::Nothing);
            return;
        }
    }
    if (values)
        out->SetComponents(*values);
}

// Shapes, texts and image masks share this choice by passing two calls: `plain` paints the shape
// in one colour, and `clip` turns the same shape into a clip through which a pattern is painted.
template <typename PlainCall, typename ClipCall>
void PdfObjectRenderer::PaintSide(const PdfRenderColor& paint, float alpha, const PdfRect& bounds, const PdfMatrix& C,
                                  PlainCall plain, ClipCall clip)
{
    switch (paint.GetKind()) {
    case PdfRenderColor::Plain:
        plain(paint.GetColorSpace(), paint.GetComponents(), alpha);
        return;
    case PdfRenderColor::TilingPattern:
    case PdfRenderColor::ShadingPattern: {
        // A pattern is only ever painted inside the shape's clip.
        const int depth = GetClipDepth();
        clip();
        // If the device did not take the clip, the pattern would spill over the surroundings of
        // the shape, so it is left out.
        if (GetClipDepth() > depth) {
            if (paint.GetKind() == PdfRenderColor::TilingPattern)
                DrawTilingPattern(paint, bounds, C);
            else
                m_device.FillShade(paint.GetShading(), C, alpha);
        }
        PopClipsTo(depth);
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Transparency

void PdfObjectRenderer::BeginTransparency(PdfRenderState& state, const PdfRect& bounds, const PdfMatrix& C,
                                          Transparency& t)
{
    // Taken before the mask and the group are opened, so that one pop in EndTransparency closes
    // both. The mask is opened first and therefore applies to the finished group.
    t.depth = GetClipDepth();
    BeginSoftMask(state, C);
    BeginGroup(state, bounds, t);
}

bool PdfObjectRenderer::BeginSoftMask(PdfRenderState& state, const PdfMatrix& C)
{
    const FzObject& mask = state.softMask;
    const FzObject g = mask.IsDict() ? mask.DictGet("G") : FzObject();
    if (!g.IsDict() || RefusesNestedContent(g)) {
        // A mask without a group dictionary, or one whose group is already being drawn or nested
        // too deeply, is taken out of the state and the object is drawn without it.
        state.softMask = FzObject();
        state.softMaskMatrix = PdfMatrix();
        return false;
    }
    // Lasts until the method returns and so covers the drawing of the group: an object inside it
    // that asks for the same mask group is refused above.
    ActiveContent active(m_activeContent, g.GetObjectNumber());
    std::unique_ptr<PdfForm> scratch;
    PdfForm& form = *ParsedContent(g, nullptr, std::string(), scratch);

    fz_context* ctx = Context();
    const FzObject space = g.DictGet("Group").DictGet("CS");
    fz_colorspace* cs = IsPresent(space) ? FzColorSpace::Load(m_libDoc, space) : nullptr;
    // Stands in both for a group that names no colour space and for one whose space cannot be
    // loaded.
    if (!cs)
        cs = FzColorSpace::DeviceGray(ctx);
    float backdrop[PdfRenderColor::kMaxComponents] = {};
    const FzObject bc = mask.DictGet("BC");
    if (bc.IsArray()) {
        // Limited by the size of the backdrop array as well as by the colour space. Without BC the
        // components stay 0.
        const int n = std::min(FzColorSpace::ComponentCount(ctx, cs), PdfRenderColor::kMaxComponents);
        for (int i = 0; i < n; ++i)
            backdrop[i] = bc.ArrayGet(i).ToReal();
    }
    const bool luminosity = mask.DictGet("S").ToName() == "Luminosity";
    std::unique_ptr<PdfTransferTables> tables;
    const FzObject tr = mask.DictGet("TR");
    if (IsPresent(tr)) {
        tables.reset(new PdfTransferTables);
        // If the function cannot be loaded the mask is used without a transfer, not discarded.
        if (!FzFunction::LoadTransferTables(m_libDoc, tr, tables.get()))
            tables.reset();
    }
    // The mask is placed by the matrix that the state holds for it, not by that of the object, so
    // moving the object leaves the mask where it is.
    const PdfMatrix m = Concat(state.softMaskMatrix, C);
    // A luminosity mask has a value outside its group's box too, derived from the backdrop, so it
    // gets no bounds. An alpha mask is zero there, and the mapped box is enough.
    const PdfRect bounds =
        luminosity ? FzRect::Infinite()
                   : FzGeometryMath::TransformRect(
                         FzGeometryMath::TransformRect(g.DictGet("BBox").ToRect(), g.DictGet("Matrix").ToMatrix()), m);

    const int depth = GetClipDepth();
    m_device.BeginMask(bounds, luminosity, cs, backdrop, tables != nullptr);
    // A greater depth is the sign that the device accepted the mask; otherwise there is nothing to
    // fill or end, and the state loses the mask below.
    const bool installed = GetClipDepth() > depth;
    if (installed) {
        // The group draws only inside its BBox, as every form does: outside it a luminosity
        // mask keeps its backdrop (black unless BC says otherwise), which masks the object out.
        const int maskDepth = GetClipDepth();
        const PdfMatrix formToDevice = Concat(form.GetMatrix(), m);
        const PdfRect bbox = form.GetBBox();
        ClipToBox(bbox, formToDevice, FzGeometryMath::TransformRect(bbox, formToDevice));
        // No parent state is passed, so the opacity and blend mode of the masked object do not
        // leak into the mask.
        DrawObjects(&form, m, nullptr, true);
        // The clip to the BBox has to be closed before EndMask, and the transfer is applied while
        // the mask is still the open target.
        PopClipsTo(maskDepth);
        if (tables)
            m_device.ApplyTransfer(*tables, true);
        m_device.EndMask();
    }
    FzColorSpace::Drop(ctx, cs);
    if (!installed) {
        state.softMask = FzObject();
        state.softMaskMatrix = PdfMatrix();
    }
    return installed;
}

void PdfObjectRenderer::BeginGroup(const PdfRenderState& state, const PdfRect& bounds, Transparency& t)
{
    // A blend mode or a transfer function works on a finished result, so it needs a device group
    // even for an object that is no group itself.
    if (state.blendMode != 0 || !state.transfer.IsEmpty()) {
        if (!state.transfer.IsEmpty()) {
            t.tables.reset(new PdfTransferTables);
            if (!FzFunction::LoadTransferTables(m_libDoc, state.transfer, t.tables.get()))
                t.tables.reset();
        }
        // A real group keeps its flags and carries the opacity. For any other object the group is
        // opened at opacity 1, because the paint calls apply the fill and stroke opacity, and it
        // would otherwise count twice.
        if (state.isGroup)
            m_device.BeginGroup(bounds, state.isolated, state.knockout, state.blendMode, state.fillAlpha,
                                t.tables != nullptr);
        else
            m_device.BeginGroup(bounds, true, false, state.blendMode, 1.0f, t.tables != nullptr);
    } else if (state.isGroup) {
        m_device.BeginGroup(bounds, state.isolated, state.knockout, state.blendMode, state.fillAlpha);
    }
}

void PdfObjectRenderer::EndTransparency(Transparency& t)
{
    // The transfer changes what the open group holds, so it must come before the pop that ends the
    // group.
    if (t.tables)
        m_device.ApplyTransfer(*t.tables, false);
    PopClipsTo(t.depth);
}

void PdfObjectRenderer::DrawTilingPattern(const PdfRenderColor& paint, const PdfRect& area, const PdfMatrix& C)
{
    const FzObject& pattern = paint.GetPattern();
    if (pattern.IsEmpty() || RefusesNestedContent(pattern))
        return;
    const float xs = pattern.DictGet("XStep").ToReal();
    const float ys = pattern.DictGet("YStep").ToReal();
    // The steps are divisors below, so zero has to be refused along with values that are not
    // finite.
    if (xs == 0.0f || ys == 0.0f || !std::isfinite(xs) || !std::isfinite(ys))
        return;
    const PdfMatrix m = Concat(pattern.DictGet("Matrix").ToMatrix(), C);
    PdfMatrix inverse;
    if (!Invert(m, &inverse))
        return;
    const PdfRect a = FzGeometryMath::TransformRect(area, inverse);
    const PdfRect bbox = pattern.DictGet("BBox").ToRect();
    // Measures the area in steps from the corner of the cell's box: with the corner at 0, a step
    // of 10 and an area from 12 to 47, the range is 1.2 to 4.7.
    double x0 = (static_cast<double>(a.x0) - bbox.x0) / xs;
    double x1 = (static_cast<double>(a.x1) - bbox.x0) / xs;
    double y0 = (static_cast<double>(a.y0) - bbox.y0) / ys;
    double y1 = (static_cast<double>(a.y1) - bbox.y0) / ys;
    // A negative step reverses the order of the two ends.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return;

    fz_context* ctx = Context();
    PdfAllStates initial(ctx);
    // What a coloured cell starts from; for an uncoloured one the colours are replaced below.
    initial.GetColorState().SetDefaultColors();
    std::string variant;
    if (pattern.DictGet("PaintType").ToInt() == 2) {
        const std::string space = FzColorSpace::Name(ctx, paint.GetColorSpace());
        // Set for filling and for stroking, because the cell may do either and both must come out
        // in the same colour.
        initial.GetColorState().SetColor(space, paint.GetComponents(), paint.GetComponentCount(), false);
        initial.GetColorState().SetColor(space, paint.GetComponents(), paint.GetComponentCount(), true);
        // An uncoloured cell is parsed with the colour it is painted in.
        variant = space;
        // With the values in the key, one cell painted in two colours is parsed and kept twice,
        // not drawn in the first colour both times.
        for (int i = 0; i < paint.GetComponentCount(); ++i)
            variant += " " + std::to_string(paint.GetComponents()[i]);
    }
    ActiveContent active(m_activeContent, pattern.GetObjectNumber());
    std::unique_ptr<PdfForm> scratch;
    PdfForm& form = *ParsedContent(pattern, &initial, variant, scratch);

    // A range longer than one step, such as 1.2 to 4.7, is left to the device, which repeats the
    // cell. Shorter ranges are drawn cell by cell below.
    if (x1 - x0 > 1.0 || y1 - y0 > 1.0) {
        const int depth = GetClipDepth();
        m_device.BeginTile(a, bbox, xs, ys, m);
        if (GetClipDepth() > depth)
            DrawObjects(&form, m, nullptr, false);
        PopClipsTo(depth);
        return;
    }
    // At most one step each way: the cells the area touches, at most two per direction.
    const double i0 = std::floor(x0 + 0.001);
    double i1 = std::ceil(x1 - 0.001);
    const double j0 = std::floor(y0 + 0.001);
    double j1 = std::ceil(y1 - 0.001);
    // A range thinner than the tolerance still gets its cell: 2.0 to 2.0005 gives i0 = i1 = 2, and
    // i1 is raised to 3.
    if (x0 < x1 && i1 == i0)
        i1 = i0 + 1;
    if (y0 < y1 && j1 == j0)
        j1 = j0 + 1;
    // A range of 1.2 to 2.1 crosses a cell border: i0 = 1 and i1 = 3 make two columns.
    const int columns = i1 > i0 ? (i1 - i0 >= 2 ? 2 : 1) : 0;
    const int rows = j1 > j0 ? (j1 - j0 >= 2 ? 2 : 1) : 0;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // The shift is in pattern space and so goes before `m`, which scales and turns it
            // together with the cell.
            const PdfMatrix cell = Concat(Translation(static_cast<float>((i0 + i) * xs), static_cast<float>((j0 + j) * ys)), m);
            DrawObjects(&form, cell, nullptr, false);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Object kinds

void PdfObjectRenderer::DrawPathObject(PdfPathObject* object, const PdfMatrix& C, const PdfRenderState* parent)
{
    if (!object || !object->GetPath())
        return;
    fz_path* path = object->GetPath();
    fz_context* ctx = Context();
    ApplyClip(*object, C);
    // Noted after ApplyClip, so that the final pop closes what this object opened but keeps its
    // clip on the device for the next object. The other object kinds do the same.
    const int depth = GetClipDepth();
    const PdfMatrix M = Concat(object->GetMatrix(), C);
    const bool evenOdd = object->GetFillRule() == 1;
    std::optional<FzStrokeState> stroke;
    if (object->IsStroke())
        BuildStrokeState(stroke, ctx, *object);
    // The stroke state is included when there is one, since the line reaches beyond the outline by
    // part of its width.
    const PdfRect bounds = FzStrokeState::BoundPath(ctx, path, stroke ? &*stroke : nullptr, M);
    PdfRenderState state = ResolveRenderState(*object, parent, &m_stateMemo);
    Transparency t;
    // Fill and stroke are painted inside one mask and group, so a blend mode applies to their
    // joint result.
    BeginTransparency(state, bounds, C, t);
    if (object->IsFill()) {
        PdfRenderColor paint(ctx);
        ResolveRenderColor(*object, true, &paint);
        PaintSide(
            paint, state.fillAlpha, bounds, C,
            [&](fz_colorspace* cs, const float* color, float alpha) { m_device.FillPath(path, evenOdd, M, cs, color, alpha); },
            [&] { m_device.ClipPath(path, bounds, evenOdd, M); });
    }
    // Comes after the fill, so that the line covers the edge of the filled area.
    if (stroke) {
        PdfRenderColor paint(ctx);
        ResolveRenderColor(*object, false, &paint);
        PaintSide(
            paint, state.strokeAlpha, bounds, C,
            [&](fz_colorspace* cs, const float* color, float alpha) {
                m_device.StrokePath(path, *stroke, M, cs, color, alpha);
            },
            [&] { m_device.ClipStrokePath(path, bounds, *stroke, M); });
    }
    EndTransparency(t);
    PopClipsTo(depth);
}

void PdfObjectRenderer::DrawShadeObject(PdfShadeObject* object, const PdfMatrix& C, const PdfRenderState* parent)
{
    if (!object || !object->GetShade())
        return;
    ApplyClip(*object, C);
    const int depth = GetClipDepth();
    const PdfMatrix M = Concat(object->GetMatrix(), C);
    const PdfRect bounds = FzShade::Bound(Context(), object->GetShade(), M);
    PdfRenderState state = ResolveRenderState(*object, parent, &m_stateMemo);
    Transparency t;
    BeginTransparency(state, bounds, C, t);
    // A shading object has no outline of its own; the clip installed above is what limits it.
    m_device.FillShade(object->GetShade(), M, state.fillAlpha);
    EndTransparency(t);
    PopClipsTo(depth);
}

void PdfObjectRenderer::DrawTextObject(PdfTextObject* object, const PdfMatrix& C, const PdfRenderState* parent)
{
    if (!object || object->GetCharCount() == 0)
        return;
    const PdfTextState& ts = object->GetTextState();
    // Mode 3 is invisible text in PDF. Returning before ApplyClip leaves the device and the
    // current clip as they are.
    if (ts.GetRenderMode() == 3)
        return;
    ApplyClip(*object, C);
    const int depth = GetClipDepth();
    TextLayout layout;
    if (!PrepareTextRun(*object, &layout)) {
        PopClipsTo(depth);
        return;
    }
    FzTextRun run(*layout.font, layout.fontMatrix, layout.font->GetWritingMode());
    if (!run.IsValid()) {
        PopClipsTo(depth);
        return;
    }
    AddGlyphs(run, *object, layout);
    fz_context* ctx = Context();
    const PdfMatrix M = Concat(object->GetMatrix(), C);
    // The text's box is already in the holder's space, so it is mapped by C alone, while the
    // glyphs, in the object's own space, need M.
    const PdfRect bounds = FzGeometryMath::TransformRect(object->GetBBox(), C);
    PdfRenderState state = ResolveRenderState(*object, parent, &m_stateMemo);
    Transparency t;
    BeginTransparency(state, bounds, C, t);
    // Type 3 glyphs paint themselves: they are filled whatever the mode asks.
    if (ts.IsFilled() || layout.font->GetFontType() == 3) {
        PdfRenderColor paint(ctx);
        ResolveRenderColor(*object, true, &paint);
        PaintSide(
            paint, state.fillAlpha, bounds, C,
            [&](fz_colorspace* cs, const float* color, float alpha) { m_device.FillText(run, M, cs, color, alpha); },
            [&] { m_device.ClipText(run, M); });
    }
    if (ts.IsStroked()) {
        std::optional<FzStrokeState> stroke;
        BuildStrokeState(stroke, ctx, *object);
        PdfRenderColor paint(ctx);
        ResolveRenderColor(*object, false, &paint);
        PaintSide(
            paint, state.strokeAlpha, bounds, C,
            [&](fz_colorspace* cs, const float* color, float alpha) {
                m_device.StrokeText(run, *stroke, M, cs, color, alpha);
            },
            [&] { m_device.ClipStrokeText(run, *stroke, M); });
    }
    EndTransparency(t);
    PopClipsTo(depth);
}

void PdfObjectRenderer::DrawImageObject(PdfImageObject* object, const PdfMatrix& C, const PdfRenderState* parent)
{
    FzImage* held = object ? object->GetFzImage() : nullptr;
    fz_image* image = held ? held->GetImage() : nullptr;
    if (!image)
        return;
    // An image may name optional content in its own dictionary, beside the visibility of the page
    // object that WalkObjects has already tested.
    const FzObject oc = held->GetXObject().DictGet("OC");
    if (oc.IsDict() && !IsContentVisible(oc))
        return;
    ApplyClip(*object, C);
    const int depth = GetClipDepth();
    // The library's image space has its top row first; the object's unit square has y up.
    const PdfMatrix M = Concat(PdfMatrix{1, 0, 0, -1, 0, 1}, Concat(object->GetMatrix(), C));
    // The flip sends (x, y) to (x, 1 - y): the picture's top-left corner (0, 0) becomes (0, 1) of
    // the object's square. The unit square maps onto itself, so the bounds are those of the
    // object.
    const PdfRect bounds = FzGeometryMath::TransformRect(PdfRect{0, 0, 1, 1}, M);
    PdfRenderState state = ResolveRenderState(*object, parent, &m_stateMemo);
    Transparency t;
    fz_image* mask = FzRaster::MaskOf(image);
    if (mask) {
        // The image's own soft mask replaces the state's soft mask and transfer function.
        t.depth = depth;
        // The depth is set by hand because BeginTransparency is not called on this path. The
        // transfer tables stay null, so EndTransparency has only to pop the mask and the group.
        if (state.blendMode != 0)
            m_device.BeginGroup(bounds, false, false, state.blendMode, 1.0f);
        m_device.ClipImageMask(mask, bounds, M);
    } else {
        BeginTransparency(state, bounds, C, t);
    }
    // An image without a colour space is a stencil: it has no colours of its own and lets the fill
    // paint, possibly a pattern, through its marked pixels.
    if (FzRaster::ImageColorSpace(image)) {
        m_device.FillImage(image, M, state.fillAlpha);
    } else {
        PdfRenderColor paint(Context());
        ResolveRenderColor(*object, true, &paint);
        PaintSide(
            paint, state.fillAlpha, bounds, C,
            [&](fz_colorspace* cs, const float* color, float alpha) {
                m_device.FillImageMask(image, M, cs, color, alpha);
            },
            [&] { m_device.ClipImageMask(image, bounds, M); });
    }
    EndTransparency(t);
    PopClipsTo(depth);
}

void PdfObjectRenderer::DrawFormObject(PdfFormObject* object, const PdfMatrix& C, const PdfRenderState* parent)
{
    PdfForm* form = object ? object->GetForm() : nullptr;
    if (!form)
        return;
    const FzObject oc = form->GetDictionary().DictGet("OC");
    if (oc.IsDict() && !IsContentVisible(oc))
        return;
    ApplyClip(*object, C);
    const int depth = GetClipDepth();
    const PdfMatrix M = Concat(object->GetMatrix(), C);
    const PdfMatrix formToDevice = Concat(form->GetMatrix(), M);
    const PdfRect bbox = form->GetBBox();
    const PdfRect bounds = FzGeometryMath::TransformRect(bbox, formToDevice);
    // Opened before the transparency and so outside it: EndTransparency leaves this clip in place,
    // and the last pop removes it.
    ClipToBox(bbox, formToDevice, bounds);
    PdfRenderState state = ResolveRenderState(*object, parent, &m_stateMemo);
    Transparency t;
    BeginTransparency(state, bounds, C, t);
    // A form that is a group is always drawn in a group of its own, which carries the form's
    // opacity: its children start at full opacity.
    const PdfRenderState fresh;
    // A plain form hands its resolved state on, so that its children take over the opacity and the
    // other settings. Both states are locals that live until the nested walk has ended.
    DrawObjects(form, M, state.isGroup ? &fresh : &state, true);
    EndTransparency(t);
    PopClipsTo(depth);
}

} // namespace folvane
