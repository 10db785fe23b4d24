#pragma once

// Pages made from content text, parsed into objects, and what the objects write.

#include <memory>
#include <sstream>
#include <string>

#include "TestLibDoc.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "content/PdfContentFormat.h"
#include "page/PdfPage.h"
#include "content/PdfPageObject.h"
#include "content/PdfStreamContentParser.h"

namespace parsertest {

// A page of the document whose content stream holds `content` and whose Resources are
// `resources` (PDF syntax); empty on failure.
inline folvane::FzObject AddPage(const TestLibDoc& t, const std::string& content, const char* resources = "<< >>")
{
    fz_context* ctx = t.ctx();
    pdf_document* doc = t.doc();
    pdf_obj* page = nullptr;
    fz_buffer* buf = nullptr;
    pdf_obj* res = nullptr;
    fz_stream* stm = nullptr;
    pdf_lexbuf lex;
    pdf_lexbuf_init(ctx, &lex, PDF_LEXBUF_SMALL);
    fz_var(page);
    fz_var(buf);
    fz_var(res);
    fz_var(stm);
    fz_try(ctx) {
        stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(resources), strlen(resources));
        res = pdf_parse_stm_obj(ctx, doc, stm, &lex);
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                             content.size());
        page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, 200, 200), 0, res, buf);
        pdf_insert_page(ctx, doc, -1, page);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        pdf_lexbuf_fin(ctx, &lex);
        fz_drop_buffer(ctx, buf);
        pdf_drop_obj(ctx, res);
    }
    fz_catch(ctx) { page = nullptr; }
    return folvane::FzObject(t.Get(), page, false);
}

// A page record and its holder, parsed once.
struct ParsedPage {
    ParsedPage(const folvane::FzObject& pageObj, uint32_t flags = 0)
        : fz(pageObj), page(nullptr, &fz)
    {
        folvane::PdfStreamContentParser parser(&page, flags);
        ok = parser.Run(nullptr);
    }
    folvane::FzPage fz;
    folvane::PdfPage page;
    bool ok = false;
};

inline std::string Written(const folvane::PdfPageObject& object)
{
    std::ostringstream out;
    folvane::PdfContentFormat::PrepareStream(out);
    object.WriteContent(out);
    return out.str();
}

// Every object's kind and written text, one per line: what a second parse must reproduce.
inline std::string Signature(const folvane::PdfPageObjectHolder& holder)
{
    std::string s;
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        const folvane::PdfPageObject* o = holder.GetObject(i);
        s += std::to_string(o->GetType()) + ":" + Written(*o);
    }
    return s;
}

} // namespace parsertest
