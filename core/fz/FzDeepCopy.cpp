#include "fz/FzDeepCopy.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGuard.h"

namespace folvane {

namespace {

// Direct containers nest no deeper than this in any real dictionary; deeper ones stay shared.
constexpr int kMaxDepth = 32;

// A copy of a direct array or dictionary with its direct containers copied too. References,
// and everything that is no container, are kept as they are (a reference is never followed).
pdf_obj* CopyDirect(fz_context* ctx, pdf_obj* obj, int depth)
{
    if (pdf_is_indirect(ctx, obj) || depth > kMaxDepth)
        return pdf_keep_obj(ctx, obj);
    if (pdf_is_dict(ctx, obj)) {
        pdf_obj* copy = pdf_copy_dict(ctx, obj);
        fz_try(ctx) {
            for (int i = 0, n = pdf_dict_len(ctx, copy); i < n; ++i) {
                pdf_obj* value = pdf_dict_get_val(ctx, copy, i);
                if (!pdf_is_indirect(ctx, value) && (pdf_is_dict(ctx, value) || pdf_is_array(ctx, value))) {
                    pdf_obj* inner = CopyDirect(ctx, value, depth + 1);
                    pdf_dict_put_drop(ctx, copy, pdf_dict_get_key(ctx, copy, i), inner);
                }
            }
        }
        fz_catch(ctx) {
            pdf_drop_obj(ctx, copy);
            fz_rethrow(ctx);
        }
        return copy;
    }
    if (pdf_is_array(ctx, obj)) {
        pdf_obj* copy = pdf_copy_array(ctx, obj);
        fz_try(ctx) {
            for (int i = 0, n = pdf_array_len(ctx, copy); i < n; ++i) {
                pdf_obj* value = pdf_array_get(ctx, copy, i);
                if (!pdf_is_indirect(ctx, value) && (pdf_is_dict(ctx, value) || pdf_is_array(ctx, value)))
                    pdf_array_put_drop(ctx, copy, i, CopyDirect(ctx, value, depth + 1));
            }
        }
        fz_catch(ctx) {
            pdf_drop_obj(ctx, copy);
            fz_rethrow(ctx);
        }
        return copy;
    }
    return pdf_keep_obj(ctx, obj);
}

} // namespace

FzObject FzDeepCopy::Of(const FzObject& object)
{
    const FzLibDoc document = object.GetDocument();
    if (!document.IsValid() || object.IsEmpty())
        return FzObject();
    fz_context* ctx = document.ctx;
    pdf_obj* src = object.GetObject();
    pdf_obj* copy = FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return CopyDirect(ctx, pdf_resolve_indirect(ctx, src), 0); });
    return copy ? FzObject(document, copy, false) : FzObject();
}

} // namespace folvane
