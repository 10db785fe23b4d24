/*
 * Resolves the source object once and has the library copy it under a guard, so an invalid
 * document or a library error gives an empty handle.
 */
#include "fz/FzObjectCopy.h"

#include "fz/FzGuard.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

FzObject FzObjectCopy::Deep(FzLibDoc document, const FzObject& object)
{
    if (!document.IsValid() || object.IsEmpty())
        return FzObject();
    fz_context* ctx = document.ctx;
    pdf_obj* src = object.GetObject();
    pdf_obj* copy = FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return pdf_deep_copy_obj(ctx, pdf_resolve_indirect(ctx, src)); });
    return copy ? FzObject(document, copy, false) : FzObject();
}

} // namespace folvane
