#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/PdfClipPath.h"
#include "content/PdfStreamContentParser.h"
#include "fz/FzDrawDevice.h"
#include "fz/FzLibDoc.h"
#include "types/PdfIntRect.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"
#include "render/PdfRenderState.h"

namespace folvane {

class FzObject;
class FzStrokeState;
class FzTextRun;
class PdfBitmap;
class PdfDocument;
class PdfFormObject;
class PdfImage;
class PdfImageObject;
class PdfOCContext;
class PdfPage;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfParseStop;
class PdfPathObject;
class PdfAllStates;
class PdfForm;
class PdfRenderClient;
class PdfRenderColor;
class PdfShadeObject;
class PdfTextObject;
struct PdfRenderState;
struct PdfTransferTables;

// Draws the engine's page objects (not the stored content) onto a bitmap through the library's
// draw device. One renderer serves one entry-point call.
class PdfObjectRenderer {
public:
    // Holder walks nested inside the walk of an entry point (forms, pattern cells, soft-mask
    // content): deeper walks draw nothing, so that hostile nesting cannot exhaust the stack.
    // As many as the parser nests forms.
    static constexpr size_t kMaxWalkDepth = PdfParseBudget::kMaxFormDepth;

    PdfObjectRenderer();
    PdfObjectRenderer(const PdfObjectRenderer&) = delete;
    PdfObjectRenderer& operator=(const PdfObjectRenderer&) = delete;
    ~PdfObjectRenderer();

    void Reset();

    // The page's objects, then its annotations, onto the bitmap (formats 3 to 7), which ends
    // opaque: the objects are drawn as an isolated group over nothing, that group is put on
    // white, and the annotations are drawn over the result. `view` maps the page's device
    // space to pixels; `rect` is the pixel rectangle the bitmap covers (its corner lands on
    // the first pixel); objects wholly outside it are skipped, and an empty rectangle skips
    // none. `cancel` (when its int is not 0) and `client` stop the object walk. 1, also when
    // parts failed to draw; 0 when nothing could be drawn at all (no page, or a bitmap the
    // device cannot draw on).
    int RenderPage(PdfPage* page, PdfBitmap* bitmap, const PdfIntRect& rect, bool drawComments,
                   const PdfMatrix& view, bool printing, const int32_t* cancel, PdfRenderClient* client);
    // RenderPage for a page whose content the engine refused to parse (it holds no objects):
    // the stored content is drawn by the library's own interpreter instead, stopped by `cancel`
    // and `client` as the object walk is, and the annotations are drawn as RenderPage draws
    // them. 1, also when the library failed part of the content; 0 as RenderPage.
    int RenderStoredPage(PdfPage* page, PdfBitmap* bitmap, const PdfIntRect& rect, bool drawComments,
                         const PdfMatrix& view, bool printing, const int32_t* cancel, PdfRenderClient* client);
    // One object with its clip, whatever its box and visibility. 1, or 0 as RenderPage.
    int RenderObject(PdfPage* page, PdfPageObject* object, PdfBitmap* bitmap, const PdfIntRect& rect,
                     const PdfMatrix& view);

    // A small RGB image of the page's stored content (not its edited objects) drawn by the
    // library's own interpreter, scaled to fit (width, height) and turned by `rotation` degrees;
    // null when the page cannot be loaded or drawn. The caller owns the image.
    PdfImage* RenderPageThumbnail(PdfPage* page, float width, float height, float rotation);

    // Tests: every device the renderer creates records its calls here.
    void SetTrace(std::vector<std::string>* trace) { m_trace = trace; }
    // Tests: what the content parses of the latest object walk asked; null without a stop.
    const PdfParseStop* GetParseStop() const { return m_parseStop.get(); }

    bool IsCancelled() const;
    // IsCancelled, remembering a stop for the document's failure record.
    bool NoteStop() const;
    void RecordStop() const;

    // Walks the holder's objects in order; C maps the holder's space to the device, and a
    // form's Matrix is added first when `isForm` is set.
    void DrawObjects(PdfPageObjectHolder* holder, const PdfMatrix& C, const PdfRenderState* parent, bool isForm);
    void DrawObject(PdfPageObject* object, const PdfMatrix& C, const PdfRenderState* parent);
    void DrawPathObject(PdfPathObject* object, const PdfMatrix& C, const PdfRenderState* parent);
    void DrawShadeObject(PdfShadeObject* object, const PdfMatrix& C, const PdfRenderState* parent);
    void DrawTextObject(PdfTextObject* object, const PdfMatrix& C, const PdfRenderState* parent);
    void DrawImageObject(PdfImageObject* object, const PdfMatrix& C, const PdfRenderState* parent);
    void DrawFormObject(PdfFormObject* object, const PdfMatrix& C, const PdfRenderState* parent);
    void DrawAnnotations(PdfPage* page, const PdfMatrix& M, bool drawComments, bool printing);

    // Objects that share one clip record share the clip on the device.
    void ApplyClip(const PdfPageObject& object, const PdfMatrix& C);
    // The box under the matrix as one clip entry; `bounds` is its device bound.
    void ClipToBox(const PdfRect& box, const PdfMatrix& matrix, const PdfRect& bounds);
    int GetClipDepth() const { return m_device.GetDepth(); }
    void PushClipDepth() { m_depthStack.push_back(GetClipDepth()); }
    void PopClipsTo(int depth) { m_device.PopTo(depth); }

    bool IsObjectVisible(const PdfPageObject* object) const;
    bool IsContentVisible(const FzObject& optionalContent) const;

    // The paint of one side of the object; `out` is fresh (kind Nothing).
    void ResolveRenderColor(const PdfPageObject& object, bool fill, PdfRenderColor* out) const;

private:
    // The state one page's drawing starts from (stop checks, optional content); returns the
    // page-to-bitmap matrix.
    PdfMatrix StartPage(PdfPage* page, const PdfMatrix& view, bool printing, const int32_t* cancel,
                        PdfRenderClient* client);
    // After the object walk: nothing is stopped any more.
    void EndStops();
    friend class PdfClipScope;

    // The ExtGState applications last resolved, for the objects after it that share them;
    // emptied when a page starts.
    PdfRenderState::Memo m_stateMemo;

    // What BeginTransparency opened: everything above `depth`, and the transfer tables to
    // apply to the group at its end.
    struct Transparency {
        int depth = 0;
        std::unique_ptr<PdfTransferTables> tables;
    };

    bool Begin(PdfPage* page, PdfBitmap* bitmap, const PdfIntRect& rect);
    // The walk of DrawObjects; with `visible` objects whose box misses it are skipped.
    void WalkObjects(PdfPageObjectHolder* holder, const PdfMatrix& C, const PdfRenderState* parent,
                     const PdfRect* visible);

    void BeginTransparency(PdfRenderState& state, const PdfRect& bounds, const PdfMatrix& C, Transparency& t);
    // False, with the state's soft mask emptied, when no mask was installed.
    bool BeginSoftMask(PdfRenderState& state, const PdfMatrix& C);
    // Only form objects can be groups themselves: other objects get one for a blend mode or a
    // transfer function only, at full opacity, and their paints carry their opacities.
    void BeginGroup(const PdfRenderState& state, const PdfRect& bounds, Transparency& t);
    void EndTransparency(Transparency& t);

    // One side painted by its colour: the plain call, or the clip call and the pattern.
    template <typename PlainCall, typename ClipCall>
    void PaintSide(const PdfRenderColor& paint, float alpha, const PdfRect& bounds, const PdfMatrix& C,
                   PlainCall plain, ClipCall clip);
    void DrawTilingPattern(const PdfRenderColor& paint, const PdfRect& area, const PdfMatrix& C);

    // True when a pattern or soft mask of that object number is already being drawn, or the
    // walks are nested as deep as they may be: its content must not be drawn (again).
    bool RefusesNestedContent(const FzObject& content) const;

    // The content of a pattern or soft-mask group, parsed once per rendering for each key (an
    // uncoloured pattern also by its colour); a direct object is parsed anew into `scratch`.
    PdfForm* ParsedContent(const FzObject& dict, const PdfAllStates* initial, const std::string& variant,
                           std::unique_ptr<PdfForm>& scratch);

    fz_context* Context() const { return m_libDoc.ctx; }

    const int32_t* m_cancel = nullptr;
    PdfRenderClient* m_client = nullptr;
    mutable bool m_stopped = false;
    PdfPage* m_page = nullptr;
    PdfDocument* m_document = nullptr;
    FzLibDoc m_libDoc;
    FzDrawDevice m_device;
    PdfOCContext* m_ocContext = nullptr;
    PdfClipPath m_currentClip;
    std::vector<int> m_depthStack;
    // Object numbers of the patterns and soft masks being drawn, outermost first.
    std::vector<int> m_activeContent;
    // Patterns and soft masks are parsed while drawing: one budget for the whole rendering
    // bounds them together, and each is parsed once however often it is painted.
    PdfParseBudget m_parseBudget;
    // The stop of the object walk, asked by those parses too while the walk runs.
    std::unique_ptr<PdfParseStop> m_parseStop;
    std::map<std::string, std::unique_ptr<PdfForm>> m_parsedContent;
    std::vector<std::string>* m_trace = nullptr;
};

} // namespace folvane
