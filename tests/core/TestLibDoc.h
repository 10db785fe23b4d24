#pragma once

#include <string>

#include "fz/FzLibDoc.h"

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
