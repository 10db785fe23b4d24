#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fz/FzLibDoc.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"
#include "types/PdfTransferTables.h"

namespace folvane {

class FzStrokeState;
class FzTextRun;
class PdfBitmap;

// The renderer's drawing target: the library's draw device over a bitmap's own pixels, behind
// a device of ours that forwards every call, keeps the stack of open entries (clips, masks,
// groups, tiles) and swallows library errors, so that a failed call draws nothing and drawing
// goes on. Transfer functions, which the draw device cannot apply, are realised offscreen: a
// group or mask begun "for transfer" is drawn into a pixmap of its own, mapped by
// ApplyTransfer, and composited back at its end.
class FzDrawDevice {
public:
    FzDrawDevice() = default;
    FzDrawDevice(const FzDrawDevice&) = delete;
    FzDrawDevice& operator=(const FzDrawDevice&) = delete;
    ~FzDrawDevice();

    // Formats 3 (gray and alpha), 4 and 5 (RGB), 6 and 7 (BGR) only; the bitmap's pixels are
    // set to 255 (white, opaque) and drawn into in place, rows by the bitmap's own stride. (x, y) is the device point that lands
    // on the bitmap's first pixel. False, no device, for any other format, a bitmap without
    // valid pixels or a library failure.
    // With `transparent` the pixels start at 0 (nothing painted, the fourth byte of formats 4
    // and 6 too) instead: a page drawn so is its own isolated group, whose blend modes meet an
    // empty backdrop rather than the paper, until FlattenOntoWhite puts it on the paper.
    bool Create(fz_context* ctx, PdfBitmap* bitmap, int x, int y, bool transparent = false);
    // Closes whatever is still open, closes and drops the devices and the pixmap.
    void Release();
    // Closes whatever is still open, then composites the pixels drawn so far over opaque
    // white: each premultiplied colour byte c becomes c + 255 - alpha, and alpha 255. One pass
    // over the pixels; on pixels that are already opaque it changes nothing. Later calls draw
    // over the opaque result. Nothing without a device, or when it did not start transparent
    // (or was flattened already).
    void FlattenOntoWhite();
    bool IsValid() const { return m_device != nullptr; }
    fz_context* GetContext() const { return m_ctx; }

    // Tests: with a trace every call appends one line (see the .cpp for the format), also
    // when the library fails it.
    void SetTrace(std::vector<std::string>* trace) { m_trace = trace; }

    // For a run of the library's own interpreter: every later call that draws or opens an entry
    // first asks `stop`; from its first true answer on, those calls go nowhere (entries still
    // open and close, so the stack stays balanced) and `*abort` is set to 1, the abort flag of
    // the cookie the interpreter was given, which ends its run at the next operator. A null
    // `stop` ends the check and draws again.
    void SetStopCheck(std::function<bool()> stop, int* abort);

    // Open clip, mask, group and tile entries; 0 without a device.
    int GetDepth() const;
    // Closes entries from the top until the depth is `depth`: a clip or a mask by pop clip
    // (a mask still being drawn is ended first), a group by end group, a tile by end tile.
    // Nothing for a negative depth or without a device. Every clip, mask, group or tile call
    // opens exactly one entry, also when the library fails it; a closing call that does not
    // match the innermost entry (PopClip on a group, say) is ignored.
    void PopTo(int depth);

    void FillPath(const fz_path* path, bool evenOdd, const PdfMatrix& ctm, fz_colorspace* cs,
                  const float* color, float alpha);
    void StrokePath(const fz_path* path, const FzStrokeState& stroke, const PdfMatrix& ctm,
                    fz_colorspace* cs, const float* color, float alpha);
    void ClipPath(const fz_path* path, const PdfRect& bounds, bool evenOdd, const PdfMatrix& ctm);
    void ClipStrokePath(const fz_path* path, const PdfRect& bounds, const FzStrokeState& stroke,
                        const PdfMatrix& ctm);
    // The closed device-space rectangle, non-zero, identity matrix.
    void ClipRect(const PdfRect& rect);

    void FillText(const FzTextRun& run, const PdfMatrix& ctm, fz_colorspace* cs, const float* color,
                  float alpha);
    void StrokeText(const FzTextRun& run, const FzStrokeState& stroke, const PdfMatrix& ctm,
                    fz_colorspace* cs, const float* color, float alpha);
    // One clip entry for the union of the glyphs of every run, each under its own matrix (the
    // accumulated text clip of several clipping text objects). Nothing for count 0.
    void ClipText(const FzTextRun* const* runs, const PdfMatrix* ctms, int count);
    void ClipText(const FzTextRun& run, const PdfMatrix& ctm);
    void ClipStrokeText(const FzTextRun& run, const FzStrokeState& stroke, const PdfMatrix& ctm);

    void FillShade(FzLibShade* shade, const PdfMatrix& ctm, float alpha);
    void FillImage(fz_image* image, const PdfMatrix& ctm, float alpha);
    void FillImageMask(fz_image* image, const PdfMatrix& ctm, fz_colorspace* cs, const float* color,
                       float alpha);
    void ClipImageMask(fz_image* image, const PdfRect& bounds, const PdfMatrix& ctm);
    void PopClip();

    // Blend modes use the library's numbering (0 Normal .. 15 Luminosity). With `forTransfer`
    // the group is drawn offscreen until EndGroup (see the class comment).
    void BeginGroup(const PdfRect& bounds, bool isolated, bool knockout, int blendMode, float alpha,
                    bool forTransfer = false);
    void EndGroup();
    // `backdrop` holds the colour space's components (null: all zero); null `cs` is device gray.
    // With `forTransfer` the mask content is drawn offscreen and the mask values (luminosity or
    // alpha) mapped through the tables given to ApplyTransfer before the mask is installed.
    void BeginMask(const PdfRect& bounds, bool luminosity, fz_colorspace* cs, const float* backdrop,
                   bool forTransfer = false);
    // After it the mask stays open as a clip entry until PopClip.
    void EndMask();
    // The device repeats the cell drawn between BeginTile and EndTile over `area`. Zero or
    // non-finite steps, non-finite geometry, a singular matrix or more than about four million
    // cells draw nothing (the entry still opens).
    void BeginTile(const PdfRect& area, const PdfRect& view, float xStep, float yStep, const PdfMatrix& ctm);
    void EndTile();
    // Maps the pixels of the innermost offscreen layer (a group or mask begun for transfer):
    // for a group, colour channel k through table k (a gray layer through table 3), on
    // un-premultiplied values; for a mask the tables are kept and table 3 maps the computed
    // mask values at EndMask. Nothing when the innermost entry is no such layer, or a layer of
    // the other kind than `forMask` says. A layer that cannot be made (no memory, nothing of
    // it on the bitmap) leaves a plain group or mask, which the tables do not change.
    void ApplyTransfer(const PdfTransferTables& tables, bool forMask);

    // The forwarding device itself, for callers that run the library's own interpreter on it.
    fz_device* GetDevice() const { return m_device; }

private:
    struct Impl;
    fz_context* m_ctx = nullptr;
    fz_device* m_device = nullptr; // ours, forwarding
    Impl* m_impl = nullptr;
    std::vector<std::string>* m_trace = nullptr;
};

} // namespace folvane
