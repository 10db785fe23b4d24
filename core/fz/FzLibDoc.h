#pragma once

#include "fz/FzLibTypes.h"

namespace folvane {

// A library document together with the context it is used on. MuPDF 1.21 documents do not
// carry their context, so every binding-layer handle keeps the pair.
struct FzLibDoc {
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;

    FzLibDoc() = default;
    FzLibDoc(fz_context* c, pdf_document* d) : ctx(c), doc(d) {}

    bool IsValid() const { return ctx != nullptr && doc != nullptr; }
    bool operator==(const FzLibDoc& o) const { return ctx == o.ctx && doc == o.doc; }
    bool operator!=(const FzLibDoc& o) const { return !(*this == o); }
};

} // namespace folvane
