#include "fz/FzReference.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGuard.h"

namespace folvane {

FzObject ReferenceOf(const FzObject& object)
{
    if (object.IsEmpty())
        return FzObject();
    if (object.IsIndirect())
        return object;
    const FzLibDoc d = object.GetDocument();
    fz_context* ctx = d.ctx;
    pdf_document* doc = d.doc;
    pdf_obj* obj = object.GetObject();
    pdf_obj* ref = FzGuarded<pdf_obj*>(ctx, nullptr, [&]() -> pdf_obj* {
        const int num = pdf_obj_parent_num(ctx, obj);
        if (num <= 0)
            return nullptr;
        pdf_obj* r = pdf_new_indirect(ctx, doc, num, 0);
        // A direct object inside a numbered one has that number too: it must be the object.
        if (pdf_resolve_indirect(ctx, r) == obj)
            return r;
        pdf_drop_obj(ctx, r);
        return nullptr;
    });
    return ref ? FzObject(d, ref, false) : FzObject();
}

} // namespace folvane
