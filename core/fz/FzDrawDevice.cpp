/*
 * Draws page content into a PdfBitmap through MuPDF by placing a forwarding device in front of the
 * library's draw device. A public method writes its trace line, converts its arguments and calls
 * the library's fz_ function, which lands in a static callback of Impl; the callback asks Target()
 * where drawing goes and calls that device's function pointer. Clips, masks, groups and tiles each
 * leave one Entry on Impl's stack, which decides the current target, pixel area and colour space,
 * so begin and end calls must nest. Groups and masks begun for transfer draw into an offscreen
 * Layer instead, so that ApplyTransfer can change their values before the end call puts them on
 * the outer device. Create must succeed before anything is drawn, and Release closes what is still
 * open before it drops the library objects.
 */
#include "fz/FzDrawDevice.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <locale>
#include <sstream>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"
#include "fz/FzStrokeState.h"
#include "fz/FzTextRun.h"
#include "types/PdfBitmap.h"

// Trace lines, one per call of this class, written also when the library fails the call:
//   <call> [details]
// <call> is the library's name without "fz_": fill_path, stroke_path, clip_path,
// clip_stroke_path, clip_rect, fill_text, stroke_text, clip_text, clip_stroke_text, fill_shade,
// fill_image, fill_image_mask, clip_image_mask, pop_clip, begin_group, end_group, begin_mask,
// end_mask, begin_tile, end_tile, apply_transfer. Details, numbers printed as by %g:
//   fill_path, stroke_path, fill_text, stroke_text, fill_image_mask:
//       " cs=<colour space name> c=<components, comma separated> a=<alpha>"
//       (cs= empty for no colour space, c= empty without components)
//   fill_path, clip_path: " eo=1" last, when even-odd
//   fill_shade, fill_image: " a=<alpha>"
//   begin_group: " i=<0|1> k=<0|1> bm=<n> a=<alpha>", then " tr=1" when for transfer
//   begin_mask: " lum=<0|1>", then " tr=1" when for transfer
//   clip_text: " n=<run count>"
//   apply_transfer: " mask=<0|1>"
// For example "fill_path cs=DeviceRGB c=1,0,0 a=0.5 eo=1" or "begin_group i=1 k=0 bm=1 a=1 tr=1".
//
// Stack accounting when the library fails: MuPDF 1.21's draw device pushes its state first
// thing in every clip, begin mask, begin group and begin tile call, before anything that can
// fail, and pops first thing in pop clip, end group and end tile; end mask turns its entry
// into a clip in place. A call that fails half way thus leaves the draw device as deep as if
// it had succeeded, so every entry is counted whether or not its library call succeeded
// (only a failure to grow the draw device's own stack array, out of memory, breaks this).

namespace folvane {

namespace {

// Cells a device tile may repeat; a pattern with more draws nothing (about four million).
constexpr double kMaxTileCells = 4194304.0;

// What an open entry is, and so which call may close it. MaskBuilding becomes Mask in EndMask
// without leaving the stack, and a Mask is then closed by PopClip like a Clip. TransferGroup is a
// group that owns a Layer; both group kinds end through EndGroup.
enum class Kind { Clip, MaskBuilding, Mask, Group, TransferGroup, Tile };

// An offscreen layer of a group or mask begun for transfer.
struct Layer {
    // Both are owned and released by FreeLayer; `dev` draws into `pix`, so it has to be closed
    // before the pixels are read.
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    // ApplyTransfer compares this with its own argument and ignores a call meant for the other
    // sort of layer.
    bool isMask = false;
    bool luminosity = false;
    // Blend mode and alpha are kept back while the group is drawn and take effect in Composite.
    int blendMode = 0;
    float alpha = 1;
    // True while the library's knockout group is open on `dev`. Its content reaches `pix` when
    // CloseKnockout ends it.
    bool knockoutOpen = false;
    // The tables are used only by a mask layer, whose values do not exist until EndMask; a group
    // layer is mapped on the spot and leaves these two untouched.
    bool hasTables = false;
    PdfTransferTables tables;
};

// One open begin or clip call. `outer` and `inner` are the same device for a plain clip, but
// differ when a layer is in between (`inner` is the layer's device) or when a tile was refused
// (`inner` is null). Closing works on `outer`, so it reaches the device the entry was opened on
// even if drawing has been stopped since.
struct Entry {
    Kind kind = Kind::Clip;
    // The device the entry was opened on, null where drawing goes nowhere.
    fz_device* outer = nullptr;
    // True when `outer` holds a matching entry that must be closed.
    bool open = false;
    // Where drawing inside the entry goes, the pixel area it covers and the colour space
    // of its pixels.
    fz_device* inner = nullptr;
    fz_irect area = fz_empty_irect;
    // Borrowed: it belongs to the library or to the pixmap that is drawn into.
    fz_colorspace* cs = nullptr;
    Layer* layer = nullptr; // owned
};

// Brings alpha into 0..1. The test is written as a negation so that NaN, for which every
// comparison is false, ends up as 0: -0.5 and NaN give 0, 1.7 gives 1, 0.3 stays.
float SaneAlpha(float alpha)
{
    if (!(alpha > 0))
        return 0;
    return alpha > 1 ? 1 : alpha;
}

bool IsFiniteRect(const fz_rect& r)
{
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

bool IsFiniteMatrix(const fz_matrix& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
        && std::isfinite(m.e) && std::isfinite(m.f);
}

// Runs one library call and turns its error into a warning. An error leaving a callback would
// travel up through the library's own device functions, so the callbacks end it here and carry on
// with their bookkeeping, above all with pushing their entry.
template <typename F>
void Forward(fz_context* ctx, const char* what, F&& call)
{
    fz_try(ctx) { call(); }
    fz_catch(ctx) { fz_warn(ctx, "%s failed: %s", what, fz_caught_message(ctx)); }
}

fz_rect RectOf(const fz_irect& r)
{
    return fz_rect_from_irect(r);
}

// Maps the unit square onto the pixel rectangle of a pixmap, top row first.
fz_matrix PixmapMatrix(fz_pixmap* pix)
{
    // A pixmap 200 wide and 100 high at (10, 20) gives a matrix that sends (0, 0) to (10, 20) and
    // (1, 1) to (210, 120), so an image made from it covers exactly the pixels it came from.
    return fz_make_matrix(static_cast<float>(pix->w), 0, 0, static_cast<float>(pix->h), static_cast<float>(pix->x),
                          static_cast<float>(pix->y));
}

// The classic locale keeps the decimal point a dot and leaves out digit grouping whatever the
// global locale is, so trace lines compare equal everywhere. The default precision of six digits
// applies: one third prints as 0.333333.
std::string Number(float v)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

// Builds the colour part of a trace line from the values as the caller passed them, before the
// callbacks clamp alpha or replace a null colour with zeros.
std::string ColorText(fz_context* ctx, fz_colorspace* cs, const float* color, float alpha)
{
    std::string out = " cs=";
    // The component count comes from the colour space, so without one no element of `color` is
    // read.
    const int n = ctx && cs ? fz_colorspace_n(ctx, cs) : 0;
    if (ctx && cs)
        out += fz_colorspace_name(ctx, cs);
    out += " c=";
    for (int i = 0; color && i < n; ++i) {
        if (i)
            out += ',';
        out += Number(color[i]);
    }
    out += " a=" + Number(alpha);
    return out;
}

} // namespace

// The state behind a created device. The callbacks are static functions with the library's
// signatures and find their way back here through Forwarder.
struct FzDrawDevice::Impl {
    // Our device: the library calls its function pointers, which land in the callbacks below.
    struct Forwarder {
        // Must stay the first member: Of() and Unwind() cast between fz_device and Forwarder,
        // which works because both start at the same address.
        fz_device super;
        Impl* impl;
    };

    // The callbacks use the context handed to them; the member functions use this one.
    fz_context* ctx = nullptr;
    fz_pixmap* pixmap = nullptr;
    // Started empty: the pixels still have to be put on the paper.
    bool transparent = false;
    // The library's device for the bitmap itself, and the target while the stack is empty.
    fz_device* draw = nullptr;
    // Area() and Space() fall back to these two when no entry is open; they describe the bitmap's
    // pixmap.
    fz_irect baseArea = fz_empty_irect;
    fz_colorspace* baseCs = nullptr;
    std::vector<Entry> stack;
    // Set by BeginGroup / BeginMask for the one begin call they make.
    bool pendingTransfer = false;
    // Asked from Target(). Once it has answered true it is not asked again until SetStopCheck is
    // called anew.
    std::function<bool()> stop;
    int* abort = nullptr;
    bool stopped = false;
    // Stand-ins for a missing path or text: the library's clip calls measure their shape
    // before anything else, and an empty shape clips everything away.
    fz_path* emptyPath = nullptr;
    fz_text* emptyText = nullptr;

    // Tells whether the innermost entry is of either kind; pass the same kind twice to test for
    // one. False on an empty stack, so it also guards the back() calls that follow it.
    bool TopIs(Kind a, Kind b) const
    {
        return !stack.empty() && (stack.back().kind == a || stack.back().kind == b);
    }

    static Impl* Of(fz_device* dev) { return reinterpret_cast<Forwarder*>(dev)->impl; }

    // Where drawing goes now: nowhere once the stop check has answered true, which it is asked
    // before every call that draws or opens an entry.
    fz_device* Target()
    {
        // The answer is latched in `stopped`, and the caller's flag is raised once. The end
        // callbacks do not come through here, so entries that were opened before the stop are
        // still closed on their devices.
        if (!stopped && stop && stop()) {
            stopped = true;
            if (abort)
                *abort = 1;
        }
        // A null result can also come from an entry whose `inner` is null, such as a refused tile;
        // everything nested in it then goes nowhere as well.
        return stopped ? nullptr : stack.empty() ? draw : stack.back().inner;
    }
    fz_irect Area() const { return stack.empty() ? baseArea : stack.back().area; }
    fz_colorspace* Space() const { return stack.empty() ? baseCs : stack.back().cs; }

    // Adds an entry that draws to `outer` over the same pixels as the one around it; callers then
    // change `inner`, `area` and `cs` where the entry has pixels of its own. Area() and Space()
    // are read before push_back, while the enclosing entry is still on top.
    void Push(Kind kind, fz_device* outer, bool open)
    {
        Entry e;
        e.kind = kind;
        e.outer = outer;
        e.open = open;
        e.inner = outer;
        e.area = Area();
        e.cs = Space();
        stack.push_back(e);
    }

    // Releases a layer together with its device and pixmap, device first because it draws into the
    // pixmap. Null is accepted, so entries without a layer can be passed straight in.
    static void FreeLayer(fz_context* ctx, Layer* layer)
    {
        if (!layer)
            return;
        fz_device* dev = layer->dev;
        fz_pixmap* pix = layer->pix;
        delete layer;
        Forward(ctx, "dropping a layer", [&] {
            fz_drop_device(ctx, dev);
            fz_drop_pixmap(ctx, pix);
        });
    }

    // A clip entry through which nothing shows: stands in for a clip the library cannot make.
    void ClipOut(fz_device* t)
    {
        // A device that has been closed has null function pointers; then there is nothing to open,
        // and the closing callbacks make the same test before they call.
        if (!t || !t->clip_path)
            return;
        fz_context* c = ctx;
        const fz_path* path = emptyPath;
        Forward(c, "clip", [&] { t->clip_path(c, t, path, 0, fz_identity, fz_infinite_rect); });
    }

    // ---- paint callbacks --------------------------------------------------------------------

    static const float* Color(const float* color, float* zeros)
    {
        // A null colour becomes all zeros. The caller supplies the array because it has to live
        // until the library call is over.
        return color ? color : zeros;
    }

    // Pattern of the paint callbacks: fetch the target once, leave if it, its function or the
    // shape is missing, tidy colour and alpha, then call the target's function pointer. Target()
    // may run the stop check, so calling it twice could give two different answers. Painting
    // leaves the stack as it is.
    static void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                         fz_colorspace* cs, const float* color, float alpha, fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        if (!t || !t->fill_path || !path)
            return;
        // FZ_MAX_COLORS covers the largest colour space the library handles, so the zeros are
        // enough whatever `cs` is.
        float zeros[FZ_MAX_COLORS] = {0};
        const float* c = Color(color, zeros);
        const float a = SaneAlpha(alpha);
        Forward(ctx, "fill path", [&] { t->fill_path(ctx, t, path, evenOdd, ctm, cs, c, a, cp); });
    }

    static void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha, fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        // The stroke state is required as well as the path; without either one nothing is drawn.
        if (!t || !t->stroke_path || !path || !stroke)
            return;
        float zeros[FZ_MAX_COLORS] = {0};
        const float* c = Color(color, zeros);
        const float a = SaneAlpha(alpha);
        Forward(ctx, "stroke path", [&] { t->stroke_path(ctx, t, path, stroke, ctm, cs, c, a, cp); });
    }

    static void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                         const float* color, float alpha, fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        if (!t || !t->fill_text || !text)
            return;
        float zeros[FZ_MAX_COLORS] = {0};
        const float* c = Color(color, zeros);
        const float a = SaneAlpha(alpha);
        Forward(ctx, "fill text", [&] { t->fill_text(ctx, t, text, ctm, cs, c, a, cp); });
    }

    static void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha, fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        if (!t || !t->stroke_text || !text || !stroke)
            return;
        float zeros[FZ_MAX_COLORS] = {0};
        const float* c = Color(color, zeros);
        const float a = SaneAlpha(alpha);
        Forward(ctx, "stroke text", [&] { t->stroke_text(ctx, t, text, stroke, ctm, cs, c, a, cp); });
    }

    static void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                          fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        if (!t || !t->fill_shade || !shade)
            return;
        // Shadings and images bring their own colours, so alpha is the one value to tidy here.
        const float a = SaneAlpha(alpha);
        Forward(ctx, "fill shade", [&] { t->fill_shade(ctx, t, shade, ctm, a, cp); });
    }

    static void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                          fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        if (!t || !t->fill_image || !image)
            return;
        const float a = SaneAlpha(alpha);
        Forward(ctx, "fill image", [&] { t->fill_image(ctx, t, image, ctm, a, cp); });
    }

    static void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                              const float* color, float alpha, fz_color_params cp)
    {
        fz_device* t = Of(dev)->Target();
        if (!t || !t->fill_image_mask || !image)
            return;
        float zeros[FZ_MAX_COLORS] = {0};
        const float* c = Color(color, zeros);
        const float a = SaneAlpha(alpha);
        Forward(ctx, "fill image mask", [&] { t->fill_image_mask(ctx, t, image, ctm, cs, c, a, cp); });
    }

    // ---- clip callbacks: each one pushes exactly one entry ----------------------------------

    static void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                         fz_rect scissor)
    {
        // Pattern of the clip callbacks: the real clip or ClipOut goes to the target, and then an
        // entry is pushed in every case, even with no target, so the caller's later pop finds its
        // match. A missing shape clips everything away instead of leaving the content unclipped.
        Impl* im = Of(dev);
        fz_device* t = im->Target();
        if (t && path && t->clip_path)
            Forward(ctx, "clip path", [&] { t->clip_path(ctx, t, path, evenOdd, ctm, scissor); });
        else
            im->ClipOut(t);
        // `open` follows from having a target, not from the call having succeeded, because a
        // failed clip still leaves the draw device one level deeper.
        im->Push(Kind::Clip, t, t != nullptr);
    }

    static void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                               fz_matrix ctm, fz_rect scissor)
    {
        Impl* im = Of(dev);
        fz_device* t = im->Target();
        if (t && path && stroke && t->clip_stroke_path)
            Forward(ctx, "clip stroke path", [&] { t->clip_stroke_path(ctx, t, path, stroke, ctm, scissor); });
        else
            im->ClipOut(t);
        im->Push(Kind::Clip, t, t != nullptr);
    }

    static void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor)
    {
        Impl* im = Of(dev);
        fz_device* t = im->Target();
        if (t && text && t->clip_text)
            Forward(ctx, "clip text", [&] { t->clip_text(ctx, t, text, ctm, scissor); });
        else
            im->ClipOut(t);
        im->Push(Kind::Clip, t, t != nullptr);
    }

    static void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                               fz_matrix ctm, fz_rect scissor)
    {
        Impl* im = Of(dev);
        fz_device* t = im->Target();
        if (t && text && stroke && t->clip_stroke_text)
            Forward(ctx, "clip stroke text", [&] { t->clip_stroke_text(ctx, t, text, stroke, ctm, scissor); });
        else
            im->ClipOut(t);
        im->Push(Kind::Clip, t, t != nullptr);
    }

    static void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor)
    {
        Impl* im = Of(dev);
        fz_device* t = im->Target();
        if (t && image && t->clip_image_mask)
            Forward(ctx, "clip image mask", [&] { t->clip_image_mask(ctx, t, image, ctm, scissor); });
        else
            im->ClipOut(t);
        im->Push(Kind::Clip, t, t != nullptr);
    }

    // Closes a clip or a finished mask; EndMask has turned the latter into a clip on `outer`. With
    // anything else on top the stack stays untouched, as popping the wrong entry would shift every
    // later close by one.
    static void PopClip(fz_context* ctx, fz_device* dev)
    {
        Impl* im = Of(dev);
        if (!im->TopIs(Kind::Clip, Kind::Mask)) {
            fz_warn(ctx, "pop clip without an open clip");
            return;
        }
        // Copied, not referenced, because pop_back destroys the element while `outer` is still
        // needed.
        const Entry e = im->stack.back();
        im->stack.pop_back();
        if (e.open && e.outer->pop_clip)
            Forward(ctx, "pop clip", [&] { e.outer->pop_clip(ctx, e.outer); });
    }

    // ---- masks ------------------------------------------------------------------------------

    static void BeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                          const float* bc, fz_color_params cp)
    {
        // Starts a mask, either on the target itself or, for transfer, in a layer. If no layer can
        // be made, because the area is empty or the library failed, the ordinary mask is begun
        // instead; the mask then still works, but ApplyTransfer finds no layer and changes
        // nothing.
        Impl* im = Of(dev);
        const bool forTransfer = im->pendingTransfer;
        // Taken and cleared at once, so that the request applies to this begin call alone.
        im->pendingTransfer = false;
        fz_device* t = im->Target();
        float zeros[FZ_MAX_COLORS] = {0};
        const float* backdrop = bc ? bc : zeros;
        fz_colorspace* space = cs ? cs : fz_device_gray(ctx);
        Layer* layer = nullptr;
        if (t && forTransfer)
            layer = im->NewMaskLayer(area, luminosity != 0, space, backdrop);
        if (t && !layer && t->begin_mask)
            Forward(ctx, "begin mask", [&] { t->begin_mask(ctx, t, area, luminosity, space, backdrop, cp); });
        // With a layer nothing has been opened on `outer` yet, so `open` is false until EndMask
        // installs the result there.
        im->Push(Kind::MaskBuilding, t, t != nullptr && !layer);
        Entry& e = im->stack.back();
        if (layer) {
            e.layer = layer;
            e.inner = layer->dev;
            // The layer's pixels may be fewer than the requested area, since NewMaskLayer cuts it
            // to the current pixels.
            e.area = fz_pixmap_bbox(ctx, layer->pix);
            e.cs = layer->pix->colorspace;
        } else if (t) {
            // Nested layers and tile checks go by this area, so it is narrowed to what the mask
            // can show.
            e.area = fz_intersect_irect(fz_irect_from_rect(area), e.area);
        }
    }

    // Ends the drawing of the mask but keeps the entry: from here until PopClip, content goes to
    // `outer` through the mask. The stack depth is therefore the same before and after, and only
    // the kind changes.
    static void EndMask(fz_context* ctx, fz_device* dev)
    {
        Impl* im = Of(dev);
        if (!im->TopIs(Kind::MaskBuilding, Kind::MaskBuilding)) {
            fz_warn(ctx, "end mask without an open mask");
            return;
        }
        Entry& e = im->stack.back();
        e.kind = Kind::Mask;
        Layer* layer = e.layer;
        e.layer = nullptr;
        // Drawing returns to the enclosing device, so area and colour space must return to the
        // enclosing values too. They come from the entry below, or from the bitmap when this is
        // the only entry.
        e.inner = e.outer;
        if (im->stack.size() > 1) {
            e.area = im->stack[im->stack.size() - 2].area;
            e.cs = im->stack[im->stack.size() - 2].cs;
        } else {
            e.area = im->baseArea;
            e.cs = im->baseCs;
        }
        if (!layer) {
            // Without a layer the library has built the mask itself and turns its own entry into a
            // clip.
            if (e.open && e.outer->end_mask)
                Forward(ctx, "end mask", [&] { e.outer->end_mask(ctx, e.outer); });
            return;
        }
        fz_device* outer = e.outer;
        // InstallMask puts one clip entry on `outer`, with ClipOut as its fallback, so PopClip now
        // has something to pop there.
        e.open = outer != nullptr;
        if (outer)
            im->InstallMask(outer, layer);
        FreeLayer(ctx, layer);
    }

    // An offscreen layer for the content of a mask: a luminosity mask on an opaque backdrop
    // in the mask's colour space (device gray for spaces that have no pixels of their own),
    // an alpha mask on transparent pixels. Null when it cannot be made.
    Layer* NewMaskLayer(fz_rect area, bool luminosity, fz_colorspace* cs, const float* backdrop)
    {
        // No larger than the pixels that can be seen, which also bounds the memory a huge mask
        // area can ask for.
        const fz_irect rect = fz_intersect_irect(fz_irect_from_rect(area), Area());
        if (fz_is_empty_irect(rect))
            return nullptr;
        fz_context* c = ctx;
        // An alpha mask keeps the current colour space, since its colours are not read afterwards;
        // a luminosity mask picks its space below.
        fz_colorspace* space = Space();
        if (luminosity) {
            switch (fz_colorspace_type(c, cs)) {
            case FZ_COLORSPACE_GRAY:
            case FZ_COLORSPACE_RGB:
            case FZ_COLORSPACE_BGR:
            case FZ_COLORSPACE_CMYK:
                space = cs;
                break;
            default:
                space = fz_device_gray(c);
                break;
            }
        }
        Layer* layer = new Layer();
        layer->isMask = true;
        layer->luminosity = luminosity;
        fz_pixmap* pix = nullptr;
        fz_device* dev = nullptr;
        // fz_try is built on setjmp. Locals that change inside it and are read in fz_catch or
        // later need fz_var, or they may hold stale values after an error.
        fz_var(pix);
        fz_var(dev);
        fz_try(c) {
            // The last argument is the alpha channel: none for luminosity, so each pixel byte is a
            // colour component and the backdrop fills `n` bytes per pixel.
            pix = fz_new_pixmap_with_bbox(c, space, rect, nullptr, luminosity ? 0 : 1);
            if (luminosity) {
                float value[FZ_MAX_COLORS] = {0};
                // The backdrop is given in the mask's own space `cs`, which may differ from the
                // layer's space, for instance when gray was chosen in its place.
                fz_convert_color(c, cs, backdrop, space, value, nullptr, fz_default_color_params);
                const int n = pix->n;
                unsigned char bytes[FZ_MAX_COLORS];
                for (int k = 0; k < n; ++k)
                    bytes[k] = static_cast<unsigned char>(fz_clamp(value[k], 0.0f, 1.0f) * 255.0f + 0.5f);
                for (int y = 0; y < pix->h; ++y) {
                    unsigned char* p = pix->samples + y * pix->stride;
                    for (int x = 0; x < pix->w; ++x, p += n)
                        memcpy(p, bytes, n);
                }
            } else {
                fz_clear_pixmap(c, pix);
            }
            // The identity matrix keeps device coordinates the same as on the outer device; the
            // pixmap's own x and y place the layer.
            dev = fz_new_draw_device(c, fz_identity, pix);
        }
        fz_catch(c) {
            // The draw device is the last thing made in the block, so on an error there is only
            // the pixmap to drop. Its null pointer then reports the failure below.
            fz_drop_pixmap(c, pix);
            pix = nullptr;
            fz_warn(c, "mask layer failed: %s", fz_caught_message(c));
        }
        if (!pix) {
            delete layer;
            return nullptr;
        }
        layer->pix = pix;
        layer->dev = dev;
        return layer;
    }

    // Turns the drawn mask layer into mask values, maps them through table 3 of its tables and
    // installs them as one clip entry on `outer`.
    void InstallMask(fz_device* outer, Layer* layer)
    {
        fz_context* c = ctx;
        fz_pixmap* mask = nullptr;
        fz_pixmap* gray = nullptr;
        fz_image* image = nullptr;
        fz_var(mask);
        fz_var(gray);
        fz_var(image);
        int made = 0;
        fz_var(made);
        fz_try(c) {
            // Closing finishes the drawing; only after it are the layer's pixels complete.
            fz_close_device(c, layer->dev);
            fz_pixmap* src = layer->pix;
            // A luminosity layer that already has one component is used as it is; the others are
            // reduced to gray by the library's colour conversion.
            if (layer->luminosity && src->n != 1)
                gray = fz_convert_pixmap(c, src, fz_device_gray(c), nullptr, nullptr, fz_default_color_params, 0);
            fz_pixmap* values = gray ? gray : src;
            // No colour space plus an alpha channel gives one byte per pixel, the form the library
            // clips with. It covers the same rectangle as the layer, so the loops below need no
            // offsets.
            mask = fz_new_pixmap_with_bbox(c, nullptr, fz_pixmap_bbox(c, src), nullptr, 1);
            const uint8_t* table = layer->hasTables ? layer->tables.table[3] : nullptr;
            const int n = values->n;
            // Where the mask value sits in a pixel: the single gray byte for luminosity, the last
            // byte for alpha. In a layer of three colours and alpha, n is 4 and the channel is 3.
            const int channel = layer->luminosity ? 0 : n - 1;
            for (int y = 0; y < mask->h; ++y) {
                const unsigned char* s = values->samples + y * values->stride + channel;
                unsigned char* d = mask->samples + y * mask->stride;
                // `s` advances by a whole source pixel while `d` advances by one byte. With a
                // table that inverts, a value of 0 is stored as 255, so places the mask left empty
                // become fully visible.
                for (int x = 0; x < mask->w; ++x, s += n)
                    d[x] = table ? table[*s] : *s;
            }
            image = fz_new_image_from_pixmap(c, mask, nullptr);
            // Set last, so it stands for the whole block; any error before it leads to ClipOut,
            // which hides the masked content.
            made = 1;
        }
        fz_catch(c) { fz_warn(c, "mask failed: %s", fz_caught_message(c)); }
        if (made) {
            const fz_matrix m = PixmapMatrix(mask);
            const fz_rect scissor = RectOf(fz_pixmap_bbox(c, mask));
            // The values land pixel for pixel: no resampling.
            const int hints = outer->hints;
            outer->hints |= FZ_DONT_INTERPOLATE_IMAGES;
            if (outer->clip_image_mask)
                Forward(c, "clip image mask", [&] { outer->clip_image_mask(c, outer, image, m, scissor); });
            else
                ClipOut(outer);
            outer->hints = hints;
        } else {
            ClipOut(outer);
        }
        // The image holds its own reference to the mask pixmap, so both are dropped. Pointers
        // still null after an error are accepted by the drop functions.
        Forward(c, "dropping a mask", [&] {
            fz_drop_image(c, image);
            fz_drop_pixmap(c, mask);
            fz_drop_pixmap(c, gray);
        });
    }

    // ---- groups -----------------------------------------------------------------------------

    static void BeginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                           int knockout, int blendMode, float alpha)
    {
        // Starts a group on the target or, for transfer, in a layer of its own, with the same
        // fallback to the ordinary group as in BeginMask. The layer path makes no use of `cs` and
        // `isolated`: the layer starts out transparent in the current colour space.
        Impl* im = Of(dev);
        const bool forTransfer = im->pendingTransfer;
        im->pendingTransfer = false;
        fz_device* t = im->Target();
        const float a = SaneAlpha(alpha);
        Layer* layer = nullptr;
        if (t && forTransfer)
            layer = im->NewGroupLayer(area, knockout != 0, blendMode, a);
        if (t && !layer && t->begin_group)
            Forward(ctx, "begin group",
                    [&] { t->begin_group(ctx, t, area, cs, isolated, knockout, blendMode, a); });
        // The closing side tells the two cases apart by the entry's layer, and `open` is false
        // with a layer because `outer` has seen nothing of the group yet.
        im->Push(layer ? Kind::TransferGroup : Kind::Group, t, t != nullptr && !layer);
        Entry& e = im->stack.back();
        if (layer) {
            e.layer = layer;
            e.inner = layer->dev;
            e.area = fz_pixmap_bbox(ctx, layer->pix);
        } else if (t) {
            e.area = fz_intersect_irect(fz_irect_from_rect(area), e.area);
        }
    }

    // A transparent layer over `area` within the current pixels, in their colour space.
    Layer* NewGroupLayer(fz_rect area, bool knockout, int blendMode, float alpha)
    {
        // A group that lies wholly outside the current pixels needs no layer, and the caller falls
        // back to the library's own group.
        const fz_irect rect = fz_intersect_irect(fz_irect_from_rect(area), Area());
        if (fz_is_empty_irect(rect))
            return nullptr;
        fz_context* c = ctx;
        fz_colorspace* space = Space();
        Layer* layer = new Layer();
        layer->blendMode = blendMode;
        layer->alpha = alpha;
        fz_pixmap* pix = nullptr;
        fz_device* dev = nullptr;
        fz_var(pix);
        fz_var(dev);
        fz_try(c) {
            // With alpha and cleared to zero, so that pixels the group never touches stay
            // transparent and leave the page below unchanged.
            pix = fz_new_pixmap_with_bbox(c, space, rect, nullptr, 1);
            fz_clear_pixmap(c, pix);
            dev = fz_new_draw_device(c, fz_identity, pix);
        }
        fz_catch(c) {
            fz_drop_pixmap(c, pix);
            pix = nullptr;
            fz_warn(c, "group layer failed: %s", fz_caught_message(c));
        }
        if (!pix) {
            delete layer;
            return nullptr;
        }
        layer->pix = pix;
        layer->dev = dev;
        if (knockout) {
            // The layer is the isolated group itself; knockout needs the library's own group.
            Forward(c, "begin group",
                    [&] { dev->begin_group(c, dev, RectOf(rect), nullptr, 1, 1, FZ_BLEND_NORMAL, 1); });
            // Set whether or not the call succeeded, because begin group pushes its entry before
            // it can fail.
            layer->knockoutOpen = true;
        }
        return layer;
    }

    // Ends the inner knockout group if it is still open. It is reached both from MapGroupLayer and
    // from EndGroup; clearing the flag first makes the second visit do nothing.
    static void CloseKnockout(fz_context* ctx, Layer* layer)
    {
        if (!layer->knockoutOpen)
            return;
        layer->knockoutOpen = false;
        fz_device* d = layer->dev;
        Forward(ctx, "end group", [&] { d->end_group(ctx, d); });
    }

    // Closes either kind of group. For a layer the order matters: the knockout group is ended
    // first so its pixels reach the layer, Composite then closes the layer's device and draws the
    // result on `outer`, and the layer is freed last.
    static void EndGroup(fz_context* ctx, fz_device* dev)
    {
        Impl* im = Of(dev);
        if (!im->TopIs(Kind::Group, Kind::TransferGroup)) {
            fz_warn(ctx, "end group without an open group");
            return;
        }
        // A copy, since the entry leaves the stack before its devices and layer are used; from
        // here this function is the one that frees the layer.
        const Entry e = im->stack.back();
        im->stack.pop_back();
        if (!e.layer) {
            if (e.open && e.outer->end_group)
                Forward(ctx, "end group", [&] { e.outer->end_group(ctx, e.outer); });
            return;
        }
        CloseKnockout(ctx, e.layer);
        if (e.outer)
            im->Composite(e.outer, e.layer);
        FreeLayer(ctx, e.layer);
    }

    // Draws a group layer back onto `outer` with the group's blend mode and alpha.
    void Composite(fz_device* outer, Layer* layer)
    {
        fz_context* c = ctx;
        fz_image* image = nullptr;
        fz_var(image);
        fz_try(c) {
            // The pixels must be complete before an image is made from them.
            fz_close_device(c, layer->dev);
            image = fz_new_image_from_pixmap(c, layer->pix, nullptr);
        }
        fz_catch(c) {
            fz_warn(c, "group layer failed: %s", fz_caught_message(c));
            // The group is lost but the stacks stay balanced, as nothing has been opened on
            // `outer` at this point. The image was not made, so there is nothing to drop.
            return;
        }
        const fz_matrix m = PixmapMatrix(layer->pix);
        const fz_rect bounds = RectOf(fz_pixmap_bbox(c, layer->pix));
        const int blend = layer->blendMode;
        const float alpha = layer->alpha;
        const int hints = outer->hints;
        // The image lands on its own pixels one to one, and interpolating would blur it. The hints
        // are restored below for whatever `outer` draws next.
        outer->hints |= FZ_DONT_INTERPOLATE_IMAGES;
        if (!outer->fill_image || !outer->begin_group || !outer->end_group) {
            // A closed device draws nothing.
        } else if (blend == FZ_BLEND_NORMAL) {
            // For normal blending, painting the image with the group's alpha is enough and saves a
            // second offscreen group.
            Forward(c, "fill image", [&] { outer->fill_image(c, outer, image, m, alpha, fz_default_color_params); });
        } else {
            // The library's group pushes its entry even when it fails, so it is always ended.
            Forward(c, "begin group", [&] { outer->begin_group(c, outer, bounds, nullptr, 1, 0, blend, alpha); });
            Forward(c, "fill image", [&] { outer->fill_image(c, outer, image, m, 1, fz_default_color_params); });
            Forward(c, "end group", [&] { outer->end_group(c, outer); });
        }
        outer->hints = hints;
        Forward(c, "dropping a layer image", [&] { fz_drop_image(c, image); });
    }

    // Maps the colour channels of a group layer through the tables, on un-premultiplied values.
    void MapGroupLayer(Layer* layer, const PdfTransferTables& tables)
    {
        fz_context* c = ctx;
        // Content drawn inside the knockout group has not reached `pix` yet and would miss the
        // mapping.
        CloseKnockout(c, layer);
        fz_pixmap* pix = layer->pix;
        const int n = pix->n;
        const int colorants = n - pix->alpha;
        // There are four tables, so `table` below has four slots; a layer with more colour
        // channels is left unmapped.
        if (colorants > 4) {
            fz_warn(c, "destination colorspace has more than 4 channels (%d)", colorants);
            return;
        }
        // Table k belongs to colour component k: a gray layer takes table 3, and BGR pixels
        // hold the components backwards.
        const uint8_t* table[4];
        const bool bgr = fz_colorspace_type(c, pix->colorspace) == FZ_COLORSPACE_BGR;
        for (int k = 0; k < colorants; ++k)
            table[k] = tables.table[colorants == 1 ? 3 : (bgr ? 2 - k : k)];
        for (int y = 0; y < pix->h; ++y) {
            unsigned char* p = pix->samples + y * pix->stride;
            for (int x = 0; x < pix->w; ++x, p += n) {
                const int a = pix->alpha ? p[n - 1] : 255;
                // A fully transparent pixel has no colour to map, and its alpha would be the
                // divisor below.
                if (a == 0)
                    continue;
                for (int k = 0; k < colorants; ++k) {
                    // At full alpha the stored byte already is the plain colour, so the division
                    // is skipped.
                    if (a == 255) {
                        p[k] = table[k][p[k]];
                        continue;
                    }
                    // Divides alpha out, with half of it added for rounding: a stored 64 at alpha
                    // 128 gives (16320 + 64) / 128 = 128.
                    int u = (p[k] * 255 + a / 2) / a;
                    // A stored byte larger than its alpha would give an index beyond the table's
                    // 256 values.
                    if (u > 255)
                        u = 255;
                    // Multiplies alpha back in: if the table turns 128 into 200, (25600 + 127) /
                    // 255 stores 100. Alpha itself is not changed by the mapping.
                    p[k] = static_cast<unsigned char>((table[k][u] * a + 127) / 255);
                }
            }
        }
    }

    // ---- tiles ------------------------------------------------------------------------------

    // False for steps or geometry the device cannot repeat in bounded time.
    bool TileIsSane(fz_rect area, fz_rect view, float xStep, float yStep, fz_matrix ctm) const
    {
        // Steps of zero would divide by zero in the cell count below, and NaN or infinite steps
        // would make it meaningless.
        if (!(xStep != 0 && yStep != 0 && std::isfinite(xStep) && std::isfinite(yStep)))
            return false;
        if (!IsFiniteRect(area) || !IsFiniteRect(view) || !IsFiniteMatrix(ctm))
            return false;
        fz_matrix inverse;
        // The function returns nonzero when the matrix has no inverse; pattern space then has no
        // extent on the page to work back from.
        if (fz_try_invert_matrix(&inverse, ctm))
            return false;
        // The cells the draw device walks: the area within the current pixels, in pattern
        // space, widened by one cell each side.
        const fz_rect pixels = fz_transform_rect(fz_expand_rect(RectOf(Area()), 1), inverse);
        const fz_rect walked = fz_intersect_rect(area, pixels);
        if (fz_is_empty_rect(walked))
            return true;
        // Worked out in double so that large float coordinates neither overflow nor lose the
        // difference between them.
        const double w = static_cast<double>(walked.x1) - walked.x0 + (static_cast<double>(view.x1) - view.x0);
        const double h = static_cast<double>(walked.y1) - walked.y0 + (static_cast<double>(view.y1) - view.y0);
        // An upper estimate with three spare cells per direction. A width of 1000 at step 10 gives
        // 103, a height of 500 at step 5 gives 103, so 10609 cells, well below the limit.
        const double cells = (std::fabs(w / xStep) + 3) * (std::fabs(h / yStep) + 3);
        return cells <= kMaxTileCells;
    }

    // Opens a pattern cell. When the geometry is refused an entry is still pushed, with no device
    // inside, so the cell's content is swallowed and EndTile finds its match.
    static int BeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xStep, float yStep,
                         fz_matrix ctm, int /*id*/)
    {
        Impl* im = Of(dev);
        fz_device* t = im->Target();
        // Only the size of a step matters for repeating the cell, so the sign is dropped before
        // the check and the call.
        xStep = std::fabs(xStep);
        yStep = std::fabs(yStep);
        const bool sane = t && t->begin_tile && im->TileIsSane(area, view, xStep, yStep, ctm);
        if (sane) {
            // Id 0: the cell is drawn afresh every time, never taken from the library's cache.
            Forward(ctx, "begin tile", [&] { t->begin_tile(ctx, t, area, view, xStep, yStep, ctm, 0); });
        } else if (t) {
            fz_warn(ctx, "pattern tile not drawn: unusable steps or geometry");
        }
        // `open` is false for a refused tile: begin_tile was never called on the device, so
        // EndTile must not call end_tile.
        im->Push(Kind::Tile, t, sane);
        Entry& e = im->stack.back();
        if (sane)
            e.area = fz_irect_from_rect(fz_transform_rect(view, ctm));
        else
            e.inner = nullptr;
        // Zero tells the library that no cached cell was used and the content has to be drawn.
        return 0;
    }

    static void EndTile(fz_context* ctx, fz_device* dev)
    {
        Impl* im = Of(dev);
        if (!im->TopIs(Kind::Tile, Kind::Tile)) {
            fz_warn(ctx, "end tile without an open tile");
            return;
        }
        const Entry e = im->stack.back();
        im->stack.pop_back();
        if (e.open && e.outer->end_tile)
            Forward(ctx, "end tile", [&] { e.outer->end_tile(ctx, e.outer); });
    }

    // ---- the rest ---------------------------------------------------------------------------

    static void RenderFlags(fz_context* ctx, fz_device* dev, int set, int clear)
    {
        fz_device* t = Of(dev)->Target();
        if (t && t->render_flags)
            Forward(ctx, "render flags", [&] { t->render_flags(ctx, t, set, clear); });
    }

    static void SetDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* dcs)
    {
        Impl* im = Of(dev);
        // Goes to the bitmap's device whatever is on the stack; it draws nothing, so it does not
        // ask the stop check.
        fz_device* d = im->draw;
        if (d && d->set_default_colorspaces)
            Forward(ctx, "default colour spaces", [&] { d->set_default_colorspaces(ctx, d, dcs); });
    }

    // Reached through fz_close_device on the forwarding device. Open entries are unwound first, as
    // their layers still have to be drawn onto `draw`, which takes nothing more once it is closed.
    static void Close(fz_context* ctx, fz_device* dev)
    {
        Impl* im = Of(dev);
        im->Unwind();
        fz_device* d = im->draw;
        Forward(ctx, "closing the draw device", [&] { fz_close_device(ctx, d); });
    }

    // Closes every open entry without tracing, for a device closed with entries left.
    void Unwind()
    {
        // Runs the callbacks directly and not through the library's functions, so it also works
        // after the library has closed the forwarding device. The Forwarder must not have been
        // dropped yet.
        while (!stack.empty()) {
            const Kind kind = stack.back().kind;
            const size_t depth = stack.size();
            fz_device* self = reinterpret_cast<fz_device*>(forwarder);
            switch (kind) {
            case Kind::MaskBuilding:
                EndMask(ctx, self);
                break;
            case Kind::Clip:
            case Kind::Mask:
                PopClip(ctx, self);
                break;
            case Kind::Group:
            case Kind::TransferGroup:
                EndGroup(ctx, self);
                break;
            case Kind::Tile:
                EndTile(ctx, self);
                break;
            }
            // Guarantees progress. Depth alone would not do, because EndMask keeps the depth and
            // changes the kind: an unfinished mask takes two rounds, EndMask and then PopClip. If
            // neither has changed, the entry is thrown away.
            if (stack.size() == depth && stack.back().kind == kind)
                DropTop();
        }
    }

    // Removes the top entry and its layer without closing anything on `outer`; the last resort
    // when the regular close had no effect.
    void DropTop()
    {
        Layer* layer = stack.back().layer;
        stack.pop_back();
        FreeLayer(ctx, layer);
    }

    Forwarder* forwarder = nullptr;

    // Makes the forwarding device and fills in its function pointers. The library allocates the
    // structure zeroed, so functions that are not set here stay null and the library skips them.
    // On failure `out` is not written and the caller keeps ownership of all it has made.
    bool Start(fz_device** out)
    {
        Forwarder* f = nullptr;
        fz_var(f);
        fz_try(ctx) { f = fz_new_derived_device(ctx, Forwarder); }
        fz_catch(ctx) { return false; }
        // Set before the device is handed out, since each callback starts by following this
        // pointer.
        f->impl = this;
        fz_device* d = &f->super;
        d->close_device = Close;
        d->fill_path = FillPath;
        d->stroke_path = StrokePath;
        d->clip_path = ClipPath;
        d->clip_stroke_path = ClipStrokePath;
        d->fill_text = FillText;
        d->stroke_text = StrokeText;
        d->clip_text = ClipText;
        d->clip_stroke_text = ClipStrokeText;
        d->fill_shade = FillShade;
        d->fill_image = FillImage;
        d->fill_image_mask = FillImageMask;
        d->clip_image_mask = ClipImageMask;
        d->pop_clip = PopClip;
        d->begin_mask = BeginMask;
        d->end_mask = EndMask;
        d->begin_group = BeginGroup;
        d->end_group = EndGroup;
        d->begin_tile = BeginTile;
        d->end_tile = EndTile;
        d->render_flags = RenderFlags;
        d->set_default_colorspaces = SetDefaultColorspaces;
        forwarder = f;
        *out = d;
        return true;
    }
};

FzDrawDevice::~FzDrawDevice()
{
    Release();
}

// Sets up drawing into `bitmap`, whose top left pixel becomes device point (x, y). The members are
// assigned at the very end, so a failed call leaves the object empty, and the earlier device is
// gone in either case. The bitmap keeps its pixel memory, which must stay valid for as long as
// this device draws.
bool FzDrawDevice::Create(fz_context* ctx, PdfBitmap* bitmap, int x, int y, bool transparent)
{
    Release();
    if (!ctx || !bitmap || !bitmap->HasValidLayout())
        return false;
    fz_colorspace* cs = nullptr;
    // The format selects the order of the colour bytes: gray, RGB or BGR. Other formats are turned
    // down, as the pixmap could not describe their layout.
    switch (bitmap->GetFormat()) {
    case 3:
        cs = fz_device_gray(ctx);
        break;
    case 4:
    case 5:
        cs = fz_device_rgb(ctx);
        break;
    case 6:
    case 7:
        cs = fz_device_bgr(ctx);
        break;
    default:
        return false;
    }
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    const uint32_t stride = bitmap->GetStride();
    // The library keeps stride and pixel coordinates in int. The sums are made in 64 bits, so the
    // right and bottom edges can be tested without overflowing first.
    if (stride > static_cast<uint32_t>(INT_MAX) || static_cast<int64_t>(x) + w > INT_MAX
        || static_cast<int64_t>(y) + h > INT_MAX)
        return false;
    unsigned char* data = bitmap->GetData();
    fz_pixmap* pix = nullptr;
    fz_device* draw = nullptr;
    fz_path* emptyPath = nullptr;
    fz_text* emptyText = nullptr;
    fz_var(pix);
    fz_var(draw);
    fz_var(emptyPath);
    fz_var(emptyText);
    fz_try(ctx) {
        emptyPath = fz_new_path(ctx);
        emptyText = fz_new_text(ctx);
        // The bitmap's own stride, which may exceed a packed row.
        pix = fz_new_pixmap_with_data(ctx, cs, w, h, nullptr, 1, static_cast<int>(stride), data);
        // Moves the pixmap to its place in device space: with x = 100, a shape at 100 lands in the
        // bitmap's first column.
        pix->x = x;
        pix->y = y;
        // Either all bytes zero, which is transparent, or all 255, which is opaque white in each
        // of the colour spaces chosen above. The first case is completed later by
        // FlattenOntoWhite.
        if (transparent)
            fz_clear_pixmap(ctx, pix);
        else
            fz_clear_pixmap_with_value(ctx, pix, 255);
        draw = fz_new_draw_device(ctx, fz_identity, pix);
    }
    fz_catch(ctx) {
        // Whatever was not reached is still null, which the drop functions accept.
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pix);
        fz_drop_path(ctx, emptyPath);
        fz_drop_text(ctx, emptyText);
        return false;
    }
    Impl* impl = new Impl();
    impl->emptyPath = emptyPath;
    impl->emptyText = emptyText;
    impl->ctx = ctx;
    impl->pixmap = pix;
    impl->transparent = transparent;
    impl->draw = draw;
    impl->baseArea = fz_pixmap_bbox(ctx, pix);
    impl->baseCs = cs;
    fz_device* device = nullptr;
    // m_impl is not set yet, so Release would not find these objects and they are dropped here by
    // hand.
    if (!impl->Start(&device)) {
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pix);
        fz_drop_path(ctx, emptyPath);
        fz_drop_text(ctx, emptyText);
        delete impl;
        return false;
    }
    m_ctx = ctx;
    m_impl = impl;
    m_device = device;
    return true;
}

// Takes the device down in a fixed order: close open entries with their trace lines, close the
// device, unwind what may be left, then drop. Calling it again, or without a successful Create,
// does nothing.
void FzDrawDevice::Release()
{
    if (!m_impl)
        return;
    PopTo(0);
    fz_context* ctx = m_ctx;
    fz_device* device = m_device;
    Impl* impl = m_impl;
    FzGuardedDo(ctx, [&] { fz_close_device(ctx, device); });
    // Catches entries that remain if the library did not run the Close callback; their layers
    // would otherwise be lost with the stack.
    impl->Unwind();
    FzGuardedDo(ctx, [&] {
        // The forwarding device goes first, then the draw device and last the pixmap that it draws
        // into. `impl` is deleted after that, as its pointers are read here.
        fz_drop_device(ctx, device);
        fz_drop_device(ctx, impl->draw);
        fz_drop_pixmap(ctx, impl->pixmap);
        fz_drop_path(ctx, impl->emptyPath);
        fz_drop_text(ctx, impl->emptyText);
    });
    delete impl;
    m_impl = nullptr;
    m_device = nullptr;
}

namespace {

// Premultiplied pixels of n bytes, the last alpha, over white, row by row at `stride`.
template <int N>
void FlattenRows(unsigned char* samples, int w, int h, std::ptrdiff_t stride)
{
    // Rows are found from `stride`, so padding bytes at the end of a row are neither read nor
    // changed.
    for (int y = 0; y < h; ++y) {
        unsigned char* p = samples + y * stride;
        for (int x = 0; x < w; ++x, p += N) {
            // Most of a page is either untouched or opaque: those pixels take one test.
            if (p[N - 1] == 255)
                continue;
            if (N == 4) {
                uint32_t pixel;
                // memcpy reads the four bytes as one value without relying on alignment.
                std::memcpy(&pixel, p, 4);
                if (pixel == 0) {
                    std::memset(p, 255, 4);
                    continue;
                }
            }
            // The share of white that shows through. With alpha 128 it is 127, so a premultiplied
            // 64 becomes 191; no multiplication is needed because the colour already carries its
            // alpha.
            const unsigned paper = 255u - p[N - 1];
            for (int k = 0; k < N - 1; ++k) {
                // A premultiplied byte never exceeds its alpha; the clamp keeps a broken one in range.
                const unsigned c = p[k] + paper;
                p[k] = static_cast<unsigned char>(c > 255u ? 255u : c);
            }
            p[N - 1] = 255;
        }
    }
}

} // namespace

// Puts the drawn pixels on white paper, changing the bitmap in place. It closes all open entries,
// so it belongs after the last drawing call; for a device that started out white it does nothing
// more than that.
void FzDrawDevice::FlattenOntoWhite()
{
    if (!m_impl)
        return;
    // An open group still holds pixels that have not reached the bitmap.
    PopTo(0);
    const fz_pixmap* pix = m_impl->pixmap;
    if (!pix || !pix->alpha || !m_impl->transparent)
        return;
    // Cleared so that the work is done at most once per Create.
    m_impl->transparent = false;
    // Bytes per pixel including alpha: 2 for gray, 4 for RGB and BGR, which can share one path
    // because white is the same in both orders.
    switch (pix->n) {
    case 2:
        FlattenRows<2>(pix->samples, pix->w, pix->h, pix->stride);
        break;
    case 4:
        FlattenRows<4>(pix->samples, pix->w, pix->h, pix->stride);
        break;
    default:
        break;
    }
}

// Installs the function that can stop drawing, and lifts an earlier stop. It has to come after
// Create, since the check lives in the Impl. Entries opened while drawing was stopped keep their
// null target, so content inside them stays undrawn even after the reset.
void FzDrawDevice::SetStopCheck(std::function<bool()> stop, int* abort)
{
    if (!m_impl)
        return;
    m_impl->stop = std::move(stop);
    // The flag is kept only together with a check; it must outlive the drawing, as Target() writes
    // 1 through it. It is not set to 0 here.
    m_impl->abort = m_impl->stop ? abort : nullptr;
    m_impl->stopped = false;
}

// Counts the entries that lead nowhere too, so the number follows the caller's begin and end calls
// even when nothing is drawn.
int FzDrawDevice::GetDepth() const
{
    return m_impl ? static_cast<int>(m_impl->stack.size()) : 0;
}

// Closes entries from the innermost outwards until `depth` are left, using the public methods so
// that each close is traced. An unfinished mask is traced twice, as end_mask and then pop_clip. A
// negative depth, or one not below the current depth, changes nothing.
void FzDrawDevice::PopTo(int depth)
{
    if (!m_impl || depth < 0)
        return;
    while (GetDepth() > depth) {
        const Kind kind = m_impl->stack.back().kind;
        const int before = GetDepth();
        switch (kind) {
        case Kind::MaskBuilding:
            EndMask();
            break;
        case Kind::Clip:
        case Kind::Mask:
            PopClip();
            break;
        case Kind::Group:
        case Kind::TransferGroup:
            EndGroup();
            break;
        case Kind::Tile:
            EndTile();
            break;
        }
        // A device the library has closed no longer answers: drop the entry here.
        if (GetDepth() == before && m_impl->stack.back().kind == kind)
            m_impl->DropTop();
    }
}

namespace {

void TraceLine(std::vector<std::string>* trace, std::string line)
{
    if (trace)
        trace->push_back(std::move(line));
}

} // namespace

// Pattern of the public drawing methods: the trace line comes first, so it is written even when no
// device exists, and the arguments are converted before the guarded library call. The tests for a
// missing path and the clamping of alpha are left to the callback.
void FzDrawDevice::FillPath(const fz_path* path, bool evenOdd, const PdfMatrix& ctm, fz_colorspace* cs,
                            const float* color, float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "fill_path" + ColorText(m_ctx, cs, color, alpha) + (evenOdd ? " eo=1" : ""));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_fill_path(ctx, dev, path, evenOdd, m, cs, color, alpha, fz_default_color_params); });
}

void FzDrawDevice::StrokePath(const fz_path* path, const FzStrokeState& stroke, const PdfMatrix& ctm,
                              fz_colorspace* cs, const float* color, float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "stroke_path" + ColorText(m_ctx, cs, color, alpha));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_stroke_state* s = FzLibCast(stroke.Get());
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_stroke_path(ctx, dev, path, s, m, cs, color, alpha, fz_default_color_params); });
}

void FzDrawDevice::ClipPath(const fz_path* path, const PdfRect& bounds, bool evenOdd, const PdfMatrix& ctm)
{
    if (m_trace)
        TraceLine(m_trace, std::string("clip_path") + (evenOdd ? " eo=1" : ""));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    // The library measures the path before it calls our callback, so null must not reach it. The
    // entry opens either way, and the caller has to pop it either way.
    const fz_path* shape = path ? path : m_impl->emptyPath;
    const fz_matrix m = ToFz(ctm);
    const fz_rect r = ToFz(bounds);
    FzGuardedDo(ctx, [&] { fz_clip_path(ctx, dev, shape, evenOdd, m, r); });
}

void FzDrawDevice::ClipStrokePath(const fz_path* path, const PdfRect& bounds, const FzStrokeState& stroke,
                                  const PdfMatrix& ctm)
{
    if (m_trace)
        TraceLine(m_trace, "clip_stroke_path");
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_path* shape = path ? path : m_impl->emptyPath;
    const fz_stroke_state* s = FzLibCast(stroke.Get());
    const fz_matrix m = ToFz(ctm);
    const fz_rect r = ToFz(bounds);
    FzGuardedDo(ctx, [&] { fz_clip_stroke_path(ctx, dev, shape, s, m, r); });
}

// Clips to a rectangle given in device coordinates, hence the identity matrix. It becomes an
// ordinary path clip and is closed by PopClip.
void FzDrawDevice::ClipRect(const PdfRect& rect)
{
    if (m_trace)
        TraceLine(m_trace, "clip_rect");
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_rect r = ToFz(rect);
    fz_path* path = FzGuarded<fz_path*>(ctx, nullptr, [&] {
        fz_path* p = fz_new_path(ctx);
        // The inner try drops the half built path before passing the error on; the outer guard
        // then yields null.
        fz_try(ctx) {
            fz_moveto(ctx, p, r.x0, r.y0);
            fz_lineto(ctx, p, r.x1, r.y0);
            fz_lineto(ctx, p, r.x1, r.y1);
            fz_lineto(ctx, p, r.x0, r.y1);
            fz_closepath(ctx, p);
        }
        fz_catch(ctx) {
            fz_drop_path(ctx, p);
            fz_rethrow(ctx);
        }
        return p;
    });
    // Without a path the device still opens the entry, clipping everything away.
    const fz_path* shape = path ? path : m_impl->emptyPath;
    FzGuardedDo(ctx, [&] { fz_clip_path(ctx, dev, shape, 0, fz_identity, r); });
    // Drops just the path built here, which is null after a failure; the shared empty path stays
    // with the Impl.
    FzGuardedDo(ctx, [&] { fz_drop_path(ctx, path); });
}

void FzDrawDevice::FillText(const FzTextRun& run, const PdfMatrix& ctm, fz_colorspace* cs, const float* color,
                            float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "fill_text" + ColorText(m_ctx, cs, color, alpha));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_text* text = FzLibCast(run.Get());
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_fill_text(ctx, dev, text, m, cs, color, alpha, fz_default_color_params); });
}

void FzDrawDevice::StrokeText(const FzTextRun& run, const FzStrokeState& stroke, const PdfMatrix& ctm,
                              fz_colorspace* cs, const float* color, float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "stroke_text" + ColorText(m_ctx, cs, color, alpha));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_text* text = FzLibCast(run.Get());
    const fz_stroke_state* s = FzLibCast(stroke.Get());
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_stroke_text(ctx, dev, text, s, m, cs, color, alpha, fz_default_color_params); });
}

// Clips to the glyphs of several runs together, as one entry that takes one PopClip.
void FzDrawDevice::ClipText(const FzTextRun* const* runs, const PdfMatrix* ctms, int count)
{
    // With no runs this neither traces nor opens an entry, so the caller must not pop afterwards.
    // This differs from a list of null runs, which opens an entry that hides everything.
    if (!runs || !ctms || count <= 0)
        return;
    if (m_trace)
        TraceLine(m_trace, "clip_text n=" + std::to_string(count));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    // The library's text clip takes one text: the glyphs of every run go into one, each with
    // its run's matrix folded into the glyph matrix.
    fz_text* merged = FzGuarded<fz_text*>(ctx, nullptr, [&] {
        fz_text* all = fz_new_text(ctx);
        fz_try(ctx) {
            for (int k = 0; k < count; ++k) {
                const fz_text* text = runs[k] ? FzLibCast(runs[k]->Get()) : nullptr;
                if (!text)
                    continue;
                const fz_matrix ctm = ToFz(ctms[k]);
                for (const fz_text_span* span = text->head; span; span = span->next) {
                    // A span shares one matrix for scale and direction; just the position in e and
                    // f changes from glyph to glyph.
                    fz_matrix tm = span->trm;
                    for (int i = 0; i < span->len; ++i) {
                        const fz_text_item& item = span->items[i];
                        // A negative glyph number marks an item that carries a character but no
                        // shape, so it adds nothing to a clip.
                        if (item.gid < 0)
                            continue;
                        tm.e = item.x;
                        tm.f = item.y;
                        // The glyph matrix is applied first and the run's matrix second. A glyph
                        // at (10, 0) under a matrix that scales by 2 and moves by (5, 5) ends up
                        // at (25, 5).
                        fz_show_glyph(ctx, all, span->font, fz_concat(tm, ctm), item.gid, item.ucs, span->wmode,
                                      span->bidi_level, static_cast<fz_bidi_direction>(span->markup_dir),
                                      static_cast<fz_text_language>(span->language));
                    }
                }
            }
        }
        fz_catch(ctx) {
            fz_drop_text(ctx, all);
            fz_rethrow(ctx);
        }
        return all;
    });
    // Without the merged text the device still opens the entry, clipping everything away.
    const fz_text* shape = merged ? merged : m_impl->emptyText;
    // The run matrices are already in the glyphs, so the identity is passed here; using one again
    // would transform them twice.
    FzGuardedDo(ctx, [&] { fz_clip_text(ctx, dev, shape, fz_identity, fz_infinite_rect); });
    FzGuardedDo(ctx, [&] { fz_drop_text(ctx, merged); });
}

// Unlike the form for several runs, this one opens an entry for any run, with the empty text in
// place of a missing one.
void FzDrawDevice::ClipText(const FzTextRun& run, const PdfMatrix& ctm)
{
    if (m_trace)
        TraceLine(m_trace, "clip_text n=1");
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_text* text = run.Get() ? FzLibCast(run.Get()) : m_impl->emptyText;
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_clip_text(ctx, dev, text, m, fz_infinite_rect); });
}

void FzDrawDevice::ClipStrokeText(const FzTextRun& run, const FzStrokeState& stroke, const PdfMatrix& ctm)
{
    if (m_trace)
        TraceLine(m_trace, "clip_stroke_text");
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_text* text = run.Get() ? FzLibCast(run.Get()) : m_impl->emptyText;
    const fz_stroke_state* s = FzLibCast(stroke.Get());
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_clip_stroke_text(ctx, dev, text, s, m, fz_infinite_rect); });
}

// The traced alpha is the caller's value; clamping happens later, in the callback.
void FzDrawDevice::FillShade(FzLibShade* libShade, const PdfMatrix& ctm, float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "fill_shade a=" + Number(alpha));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    fz_shade* shade = FzLibCast(libShade);
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_fill_shade(ctx, dev, shade, m, alpha, fz_default_color_params); });
}

void FzDrawDevice::FillImage(fz_image* image, const PdfMatrix& ctm, float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "fill_image a=" + Number(alpha));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx, [&] { fz_fill_image(ctx, dev, image, m, alpha, fz_default_color_params); });
}

void FzDrawDevice::FillImageMask(fz_image* image, const PdfMatrix& ctm, fz_colorspace* cs, const float* color,
                                 float alpha)
{
    if (m_trace)
        TraceLine(m_trace, "fill_image_mask" + ColorText(m_ctx, cs, color, alpha));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_matrix m = ToFz(ctm);
    FzGuardedDo(ctx,
                [&] { fz_fill_image_mask(ctx, dev, image, m, cs, color, alpha, fz_default_color_params); });
}

// Opens an entry even for a null image, which the callback turns into a clip that hides
// everything.
void FzDrawDevice::ClipImageMask(fz_image* image, const PdfRect& bounds, const PdfMatrix& ctm)
{
    if (m_trace)
        TraceLine(m_trace, "clip_image_mask");
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_matrix m = ToFz(ctm);
    const fz_rect r = ToFz(bounds);
    FzGuardedDo(ctx, [&] { fz_clip_image_mask(ctx, dev, image, m, r); });
}

// Closes the innermost entry if it is a clip or a mask that EndMask has finished. The trace line
// is written even when the call is then ignored.
void FzDrawDevice::PopClip()
{
    if (m_trace)
        TraceLine(m_trace, "pop_clip");
    // The library's own check of a mismatched close would disable the device for good.
    if (!m_device || !m_impl->TopIs(Kind::Clip, Kind::Mask))
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    FzGuardedDo(ctx, [&] { fz_pop_clip(ctx, dev); });
}

// Opens a group that EndGroup closes. With `forTransfer` it is drawn offscreen, so that
// ApplyTransfer can still change its colours before it reaches the page.
void FzDrawDevice::BeginGroup(const PdfRect& bounds, bool isolated, bool knockout, int blendMode, float alpha,
                              bool forTransfer)
{
    if (m_trace)
        TraceLine(m_trace, std::string("begin_group i=") + (isolated ? "1" : "0") + " k=" + (knockout ? "1" : "0")
                               + " bm=" + std::to_string(blendMode) + " a=" + Number(alpha)
                               + (forTransfer ? " tr=1" : ""));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_rect r = ToFz(bounds);
    // The library's signature has no room for this request, so it travels beside the call. It is
    // cleared again afterwards because the callback may not have run, and a leftover value would
    // reach the next begin call.
    m_impl->pendingTransfer = forTransfer;
    FzGuardedDo(ctx, [&] { fz_begin_group(ctx, dev, r, nullptr, isolated, knockout, blendMode, alpha); });
    m_impl->pendingTransfer = false;
}

void FzDrawDevice::EndGroup()
{
    if (m_trace)
        TraceLine(m_trace, "end_group");
    // The library's own check of a mismatched close would disable the device for good.
    if (!m_device || !m_impl->TopIs(Kind::Group, Kind::TransferGroup))
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    FzGuardedDo(ctx, [&] { fz_end_group(ctx, dev); });
}

// Content drawn between this and EndMask forms the mask. What follows EndMask is seen through it,
// until PopClip removes it.
void FzDrawDevice::BeginMask(const PdfRect& bounds, bool luminosity, fz_colorspace* cs, const float* backdrop,
                             bool forTransfer)
{
    if (m_trace)
        TraceLine(m_trace, std::string("begin_mask lum=") + (luminosity ? "1" : "0") + (forTransfer ? " tr=1" : ""));
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_rect r = ToFz(bounds);
    m_impl->pendingTransfer = forTransfer;
    FzGuardedDo(ctx, [&] { fz_begin_mask(ctx, dev, r, luminosity, cs, backdrop, fz_default_color_params); });
    m_impl->pendingTransfer = false;
}

// The entry stays on the stack as a clip, so a PopClip must still follow.
void FzDrawDevice::EndMask()
{
    if (m_trace)
        TraceLine(m_trace, "end_mask");
    // The library's own check of a mismatched close would disable the device for good.
    if (!m_device || !m_impl->TopIs(Kind::MaskBuilding, Kind::MaskBuilding))
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    FzGuardedDo(ctx, [&] { fz_end_mask(ctx, dev); });
}

void FzDrawDevice::BeginTile(const PdfRect& area, const PdfRect& view, float xStep, float yStep, const PdfMatrix& ctm)
{
    if (m_trace)
        TraceLine(m_trace, "begin_tile");
    if (!m_device)
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    const fz_rect a = ToFz(area);
    const fz_rect v = ToFz(view);
    const fz_matrix m = ToFz(ctm);
    // The tile id is 0 here as well, and the callback checks the steps and geometry before the
    // draw device sees them.
    FzGuardedDo(ctx, [&] { fz_begin_tile_id(ctx, dev, a, v, xStep, yStep, m, 0); });
}

void FzDrawDevice::EndTile()
{
    if (m_trace)
        TraceLine(m_trace, "end_tile");
    // The library's own check of a mismatched close would disable the device for good.
    if (!m_device || !m_impl->TopIs(Kind::Tile, Kind::Tile))
        return;
    fz_context* ctx = m_ctx;
    fz_device* dev = m_device;
    FzGuardedDo(ctx, [&] { fz_end_tile(ctx, dev); });
}

// Applies the tables to the group or mask that is open on top of the stack. It must come after its
// content has been drawn and nested entries are closed, but before EndGroup or EndMask.
void FzDrawDevice::ApplyTransfer(const PdfTransferTables& tables, bool forMask)
{
    if (m_trace)
        TraceLine(m_trace, std::string("apply_transfer mask=") + (forMask ? "1" : "0"));
    if (!m_impl || m_impl->stack.empty())
        return;
    Layer* layer = m_impl->stack.back().layer;
    // A begin call without `forTransfer`, or one that fell back to the library's own group or
    // mask, leaves no layer, and the call then has no effect.
    if (!layer || layer->isMask != forMask)
        return;
    if (forMask) {
        // Copied, as the mask values are worked out later in InstallMask; a second call replaces
        // the first. A group is mapped at once instead, so a second call would map its colours
        // again.
        layer->tables = tables;
        layer->hasTables = true;
        return;
    }
    m_impl->MapGroupLayer(layer, tables);
}

} // namespace folvane
