#pragma once

#include <string>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

// A fresh library context and an empty PDF document for binding-layer tests, or a document
// opened from a file. Released at scope end.
class TestLibDoc {
public:
    TestLibDoc()
    {
        m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_try(m_ctx) { m_doc = pdf_create_document(m_ctx); }
        fz_catch(m_ctx) { m_doc = nullptr; }
    }
    explicit TestLibDoc(const std::string& path)
    {
        m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_try(m_ctx) { m_doc = pdf_open_document(m_ctx, path.c_str()); }
        fz_catch(m_ctx) { m_doc = nullptr; }
    }
    ~TestLibDoc()
    {
        pdf_drop_document(m_ctx, m_doc);
        fz_drop_context(m_ctx);
    }
    TestLibDoc(const TestLibDoc&) = delete;
    TestLibDoc& operator=(const TestLibDoc&) = delete;

    folvane::FzLibDoc Get() const { return folvane::FzLibDoc(m_ctx, m_doc); }
    fz_context* ctx() const { return m_ctx; }
    pdf_document* doc() const { return m_doc; }

private:
    fz_context* m_ctx = nullptr;
    pdf_document* m_doc = nullptr;
};

// A direct object parsed from PDF syntax, for building fixtures; empty on a syntax error.
inline folvane::FzObject ParseTestObject(folvane::FzLibDoc doc, const std::string& text)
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
        obj = pdf_parse_stm_obj(ctx, doc.doc, stm, &lex);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        pdf_lexbuf_fin(ctx, &lex);
    }
    fz_catch(ctx) { obj = nullptr; }
    return folvane::FzObject(doc, obj, false);
}
