#include "fz/FzStrokeState.h"

#include <climits>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

namespace folvane {

FzStrokeState::FzStrokeState(fz_context* ctx, int lineCap, int lineJoin, float lineWidth, float miterLimit,
                             float dashPhase, const std::vector<float>& dashes)
    : m_ctx(ctx)
{
    if (!ctx || dashes.size() > static_cast<size_t>(INT_MAX))
        return;
    const int count = static_cast<int>(dashes.size());
    const float* dash = dashes.data();
    // PDF knows caps and joins 0 to 2; content may hold any number, which draws as the default.
    const fz_linecap cap = lineCap >= 0 && lineCap <= 2 ? static_cast<fz_linecap>(lineCap) : FZ_LINECAP_BUTT;
    const fz_linejoin join = lineJoin >= 0 && lineJoin <= 2 ? static_cast<fz_linejoin>(lineJoin) : FZ_LINEJOIN_MITER;
    // The "with dash length" form holds any number of entries; the plain state stops at 32.
    m_state = FzLibCast(FzGuarded<fz_stroke_state*>(ctx, nullptr, [&] {
        fz_stroke_state* s = fz_new_stroke_state_with_dash_len(ctx, count);
        s->start_cap = cap;
        s->dash_cap = cap;
        s->end_cap = cap;
        s->linejoin = join;
        s->linewidth = lineWidth;
        s->miterlimit = miterLimit;
        s->dash_phase = dashPhase;
        s->dash_len = count;
        // The entries run past the declared 32 into the longer allocation.
        float* list = s->dash_list;
        for (int i = 0; i < count; ++i)
            list[i] = dash[i];
        return s;
    }));
}

FzStrokeState::~FzStrokeState()
{
    if (m_state)
        fz_drop_stroke_state(m_ctx, FzLibCast(m_state));
}

PdfRect FzStrokeState::BoundPath(fz_context* ctx, const fz_path* path, const FzStrokeState* stroke,
                                 const PdfMatrix& matrix)
{
    if (!ctx || !path)
        return PdfRect();
    const fz_stroke_state* state = stroke && stroke->IsValid() ? FzLibCast(stroke->Get()) : nullptr;
    const fz_matrix m = ToFz(matrix);
    fz_rect r = fz_empty_rect;
    const bool ok = FzGuardedDo(ctx, [&] { r = fz_bound_path(ctx, path, state, m); });
    return ok ? FromFz(r) : PdfRect();
}

} // namespace folvane
