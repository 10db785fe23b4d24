#pragma once

#include <string>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

// A fresh library context and an empty PDF document for binding-layer tests, or a document
// opened from a file. Released at scope end. Defined in fz/TestLibDoc.cpp, beside the binding's
// own tests: the library's headers stay there.
class TestLibDoc {
public:
    TestLibDoc();
    explicit TestLibDoc(const std::string& path);
    ~TestLibDoc();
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
folvane::FzObject ParseTestObject(folvane::FzLibDoc doc, const std::string& text);
