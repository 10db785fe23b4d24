/*
 * Owns a MuPDF context with a document, new or opened from a path, and parses text into object
 * handles. If the document cannot be made or opened it is null, while the context stays usable.
 */
#include "TestLibDoc.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

TestLibDoc::TestLibDoc()
{
    m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_try(m_ctx) { m_doc = pdf_create_document(m_ctx); }
    fz_catch(m_ctx) { m_doc = nullptr; }
}

TestLibDoc::TestLibDoc(const std::string& path)
{
    m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_try(m_ctx) { m_doc = pdf_open_document(m_ctx, path.c_str()); }
    fz_catch(m_ctx) { m_doc = nullptr; }
}

TestLibDoc::~TestLibDoc()
{
    // The document goes first, because dropping it still needs the context.
    pdf_drop_document(m_ctx, m_doc);
    fz_drop_context(m_ctx);
}

folvane::FzObject ParseTestObject(folvane::FzLibDoc doc, const std::string& text)
{
    fz_context* ctx = doc.ctx;
    pdf_obj* obj = nullptr;
    fz_stream* stm = nullptr;
    pdf_lexbuf lex;
    pdf_lexbuf_init(ctx, &lex, PDF_LEXBUF_SMALL);
    fz_var(stm);
    fz_var(obj);
    fz_try(ctx) {
        stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        // Reads one object from the text; the document is passed so that references inside it can
        // be resolved.
        obj = pdf_parse_stm_obj(ctx, doc.doc, stm, &lex);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        pdf_lexbuf_fin(ctx, &lex);
    }
    fz_catch(ctx) { obj = nullptr; }
    return folvane::FzObject(doc, obj, false);
}
