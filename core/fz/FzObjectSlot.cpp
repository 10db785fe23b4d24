/*
 * Makes references to object numbers with the generation their cross-reference entry has at that
 * moment, and puts an object back under a free number. Both methods run their library calls under
 * a guard and turn a null result into an empty handle.
 */
#include "fz/FzObjectSlot.h"

#include "fz/FzGuard.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// An entry of an object stream keeps its index there in place of a generation, which is 0.
int CurrentGeneration(fz_context* ctx, pdf_document* doc, int number)
{
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, number);
    return entry->type == 'o' ? 0 : entry->gen;
}

FzObject Adopt(FzLibDoc document, pdf_obj* obj)
{
    return obj ? FzObject(document, obj, false) : FzObject();
}

} // namespace

FzObject FzObjectSlot::CurrentReference(FzLibDoc document, int number)
{
    // Number 0 heads the free list of a cross-reference table and can hold no object.
    if (!document.IsValid() || number <= 0)
        return FzObject();
    fz_context* ctx = document.ctx;
    pdf_document* doc = document.doc;
    return Adopt(document, FzGuarded<pdf_obj*>(ctx, nullptr, [&]() -> pdf_obj* {
        if (number >= pdf_xref_len(ctx, doc))
            return nullptr;
        return pdf_new_indirect(ctx, doc, number, CurrentGeneration(ctx, doc, number));
    }));
}

FzObject FzObjectSlot::Restore(FzLibDoc document, int number, const FzObject& object)
{
    FzObject::NoteEdit();
    if (!document.IsValid() || object.IsEmpty() || object.GetDocument() != document || number <= 0)
        return FzObject();
    fz_context* ctx = document.ctx;
    pdf_document* doc = document.doc;
    pdf_obj* obj = object.GetObject();
    return Adopt(document, FzGuarded<pdf_obj*>(ctx, nullptr, [&]() -> pdf_obj* {
        if (!obj || pdf_is_indirect(ctx, obj) || number >= pdf_xref_len(ctx, doc))
            return nullptr;
        const char type = pdf_get_xref_entry_no_null(ctx, doc, number)->type;
        // An entry of either type is in use; updating it would overwrite a live object.
        if (type == 'n' || type == 'o')
            return nullptr;
        // The update comes first, so that the generation is read from the entry as it then stands.
        pdf_update_object(ctx, doc, number, obj);
        return pdf_new_indirect(ctx, doc, number, CurrentGeneration(ctx, doc, number));
    }));
}

} // namespace folvane
