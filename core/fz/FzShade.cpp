#include "fz/FzShade.h"

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"

namespace folvane {

fz_shade* FzShade::Load(FzLibDoc document, const FzObject& shading)
{
    if (!document.IsValid() || shading.IsEmpty())
        return nullptr;
    pdf_obj* obj = shading.GetObject();
    fz_context* ctx = document.ctx;
    pdf_document* doc = document.doc;
    return FzGuarded<fz_shade*>(ctx, nullptr, [&] { return pdf_load_shading(ctx, doc, obj); });
}

fz_shade* FzShade::Keep(fz_context* ctx, fz_shade* shade)
{
    if (!ctx || !shade)
        return shade;
    return fz_keep_shade(ctx, shade);
}

void FzShade::Drop(fz_context* ctx, fz_shade* shade)
{
    if (!ctx || !shade)
        return;
    FzGuardedDo(ctx, [&] { fz_drop_shade(ctx, shade); });
}

PdfRect FzShade::Bound(fz_context* ctx, fz_shade* shade, const PdfMatrix& matrix)
{
    if (!ctx || !shade)
        return PdfRect();
    const fz_matrix m = ToFz(matrix);
    fz_rect r = fz_empty_rect;
    const bool ok = FzGuardedDo(ctx, [&] { r = fz_bound_shade(ctx, shade, m); });
    return ok ? FromFz(r) : PdfRect();
}

} // namespace folvane
