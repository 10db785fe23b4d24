#include "fz/FzLocalObjects.h"

#include "fz/FzFont.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

#include <algorithm>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// The entry of the side table that holds the number, or null.
pdf_xref_entry* LocalEntry(pdf_document* doc, int number)
{
    pdf_xref* xref = doc ? doc->local_xref : nullptr;
    if (!xref || number <= 0)
        return nullptr;
    for (pdf_xref_subsec* sub = xref->subsec; sub; sub = sub->next) {
        if (number >= sub->start && number < sub->start + sub->len) {
            pdf_xref_entry* entry = &sub->table[number - sub->start];
            return entry->type ? entry : nullptr;
        }
    }
    return nullptr;
}

} // namespace

FzLocalObjects::FzLocalObjects(FzLibDoc document) : m_doc(document)
{
    if (!m_doc.IsValid())
        return;
    pdf_document* doc = m_doc.doc;
    // Never while the document is being written: the writer must see only its own objects.
    if (doc->save_in_progress)
        return;
    if (!doc->local_xref) {
        pdf_xref* xref = FzGuarded<pdf_xref*>(m_doc.ctx, nullptr, [&] { return pdf_new_local_xref(m_doc.ctx, doc); });
        if (!xref)
            return;
        doc->local_xref = xref;
    }
    ++doc->local_xref_nesting;
    m_open = true;
}

FzLocalObjects::~FzLocalObjects()
{
    if (m_open && m_doc.doc->local_xref_nesting > 0)
        --m_doc.doc->local_xref_nesting;
}

FzObject FzLocalObjects::DetachedCopy(const FzObject& object)
{
    if (object.IsEmpty())
        return FzObject();
    fz_context* ctx = object.GetContext();
    pdf_obj* source = object.GetObject();
    pdf_obj* copy = FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
        pdf_obj* made = pdf_deep_copy_obj(ctx, pdf_resolve_indirect(ctx, source));
        // The copy keeps the number of the object it came from: a change to it would then
        // count as a change of that object.
        pdf_set_obj_parent(ctx, made, 0);
        return made;
    });
    return copy ? FzObject(object.GetDocument(), copy, false) : FzObject();
}

FzObject FzLocalObjects::NewWitness() const
{
    if (!m_open)
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* witness = FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
        pdf_obj* dict = pdf_new_dict(ctx, doc, 1);
        pdf_obj* ref = nullptr;
        fz_try(ctx) { ref = pdf_add_object(ctx, doc, dict); }
        fz_always(ctx) { pdf_drop_obj(ctx, dict); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        pdf_obj* resolved = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, ref));
        pdf_drop_obj(ctx, ref);
        return resolved;
    });
    if (!witness)
        return FzObject();
    if (!LocalEntry(doc, pdf_obj_parent_num(ctx, witness))) {
        // Made in the document itself: it must not stay there.
        pdf_drop_obj(ctx, witness);
        return FzObject();
    }
    return FzObject(m_doc, witness, false);
}

bool FzLocalObjects::IsCurrent(const FzObject& witness)
{
    if (witness.IsEmpty())
        return false;
    pdf_obj* obj = witness.GetObject();
    const int number = pdf_obj_parent_num(witness.GetContext(), obj);
    const pdf_xref_entry* entry = LocalEntry(witness.GetLibraryDocument(), number);
    // The witness is kept alive by its handle, so no other object can take its address.
    return entry && entry->obj == obj;
}

bool FzLocalObjects::IsLocal(const FzObject& object)
{
    if (object.IsEmpty())
        return false;
    fz_context* ctx = object.GetContext();
    pdf_obj* obj = object.GetObject();
    const int number = pdf_is_indirect(ctx, obj) ? pdf_to_num(ctx, obj) : pdf_obj_parent_num(ctx, obj);
    return LocalEntry(object.GetLibraryDocument(), number) != nullptr;
}

int FzLocalObjects::CountChangedDocumentObjects(FzLibDoc document)
{
    pdf_document* doc = document.doc;
    pdf_xref* xref = doc ? doc->local_xref : nullptr;
    if (!xref)
        return 0;
    int documentLength = 0;
    for (int i = 0; i < doc->num_xref_sections; ++i)
        documentLength = std::max(documentLength, doc->xref_sections[i].num_objects);
    int changed = 0;
    for (pdf_xref_subsec* sub = xref->subsec; sub; sub = sub->next) {
        for (int i = 0; i < sub->len; ++i) {
            const int number = sub->start + i;
            if (number > 0 && number < documentLength && sub->table[i].type)
                ++changed;
        }
    }
    return changed;
}

void FzLocalObjects::ReleaseStoredItems(FzLibDoc document)
{
    if (!document.IsValid() || !document.doc->local_xref)
        return;
    // Inside a scope, as while they were built: the library tells local objects by the table.
    FzLocalObjects scope(document);
    if (scope.IsOpen())
        FzGuardedDo(document.ctx, [&] { pdf_purge_locals_from_store(document.ctx, document.doc); });
}

bool FzLocalObjects::IsStored(const FzFont& font)
{
    if (!font.HasLibraryFont() || font.GetFontDict().IsEmpty())
        return false;
    fz_context* ctx = font.GetLibDoc().ctx;
    // The store tells item kinds apart by their drop function: the descriptor carries its own.
    fz_store_drop_fn* drop = FzLibCast(font.GetLibraryFont())->storable.drop;
    pdf_obj* key = font.GetFontDict().GetObject();
    void* found = nullptr;
    FzGuardedDo(ctx, [&] { found = pdf_find_item(ctx, drop, key); });
    if (found)
        pdf_drop_font(ctx, static_cast<pdf_font_desc*>(found));
    return found != nullptr;
}

} // namespace folvane
