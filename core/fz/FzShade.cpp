/*
 * Loads, reference-counts and measures shadings, converting the engine's pointer and geometry
 * types to the library's and back around each call.
 */
#include "fz/FzShade.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

namespace folvane {

FzLibShade* FzShade::Load(FzLibDoc document, const FzObject& shading)
{
    if (!document.IsValid() || shading.IsEmpty())
        return nullptr;
    pdf_obj* obj = shading.GetObject();
    fz_context* ctx = document.ctx;
    pdf_document* doc = document.doc;
    return FzLibCast(FzGuarded<fz_shade*>(ctx, nullptr, [&] { return pdf_load_shading(ctx, doc, obj); }));
}

FzLibShade* FzShade::Keep(fz_context* ctx, FzLibShade* shade)
{
    // Without a context no reference can be added; the pointer comes back unchanged.
    if (!ctx || !shade)
        return shade;
    return FzLibCast(fz_keep_shade(ctx, FzLibCast(shade)));
}

void FzShade::Drop(fz_context* ctx, FzLibShade* shade)
{
    if (!ctx || !shade)
        return;
    fz_shade* s = FzLibCast(shade);
    FzGuardedDo(ctx, [&] { fz_drop_shade(ctx, s); });
}

PdfRect FzShade::Bound(fz_context* ctx, FzLibShade* shade, const PdfMatrix& matrix)
{
    if (!ctx || !shade)
        return PdfRect();
    fz_shade* s = FzLibCast(shade);
    const fz_matrix m = ToFz(matrix);
    // Filled inside the guarded call, so `ok` decides whether it counts: after a library error the
    // caller gets a default PdfRect, not this start value.
    fz_rect r = fz_empty_rect;
    const bool ok = FzGuardedDo(ctx, [&] { r = fz_bound_shade(ctx, s, m); });
    return ok ? FromFz(r) : PdfRect();
}

} // namespace folvane
