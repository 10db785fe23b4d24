/*
 * Adds pages to a test document, finds them, reads their content back and saves the result. MuPDF
 * errors stay inside the helpers and show as a handle without an object, an empty string or false.
 * New pages go to the end of the document. A page from pdf_add_page is a reference of the helper's
 * own and is handed on with false, while the one PageObject looks up is borrowed and is passed
 * with true.
 */
#include "PdfContentParserTestSupport.h"

#include <cstring>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace parsertest {

folvane::FzObject AddPage(const TestLibDoc& t, const std::string& content, const char* resources)
{
    fz_context* ctx = t.ctx();
    pdf_document* doc = t.doc();
    pdf_obj* page = nullptr;
    fz_buffer* buf = nullptr;
    pdf_obj* res = nullptr;
    fz_stream* stm = nullptr;
    pdf_lexbuf lex;
    // Set up before fz_try because fz_always finishes the buffer on the failing path too.
    pdf_lexbuf_init(ctx, &lex, PDF_LEXBUF_SMALL);
    fz_var(page);
    fz_var(buf);
    fz_var(res);
    fz_var(stm);
    fz_try(ctx) {
        // The resources are measured with strlen, so they must be a non-null, terminated string;
        // the content goes by its size and may hold zero bytes.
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

folvane::FzObject AddPageWithContents(const TestLibDoc& t, const folvane::PdfRect& mediaBox,
                                      const folvane::FzObject& contents)
{
    fz_context* ctx = t.ctx();
    pdf_document* doc = t.doc();
    pdf_obj* value = contents.GetObject();
    const fz_rect box = fz_make_rect(mediaBox.x0, mediaBox.y0, mediaBox.x1, mediaBox.y1);
    pdf_obj* page = nullptr;
    fz_var(page);
    fz_try(ctx) {
        // No content is given here, because pdf_add_page takes a buffer and would write a stream.
        // The caller's value is put in afterwards as it is, so it can be a reference or an array.
        page = pdf_add_page(ctx, doc, box, 0, nullptr, nullptr);
        pdf_dict_put(ctx, page, PDF_NAME(Contents), value);
        pdf_insert_page(ctx, doc, -1, page);
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, page);
        page = nullptr;
    }
    return folvane::FzObject(t.Get(), page, false);
}

folvane::FzObject PageObject(const TestLibDoc& t, int index)
{
    pdf_obj* page = nullptr;
    fz_var(page);
    // An index outside the page tree makes the lookup throw, which ends in an empty handle.
    fz_try(t.ctx()) { page = pdf_lookup_page_obj(t.ctx(), t.doc(), index); }
    fz_catch(t.ctx()) { page = nullptr; }
    return page ? folvane::FzObject(t.Get(), page, true) : folvane::FzObject();
}

std::string PageContent(const TestLibDoc& t, const folvane::FzObject& page)
{
    fz_context* ctx = t.ctx();
    pdf_obj* dict = page.GetObject();
    fz_buffer* buf = nullptr;
    fz_stream* stm = nullptr;
    std::string out;
    fz_var(buf);
    fz_var(stm);
    fz_try(ctx) {
        // Contents may be one stream or an array of them; MuPDF reads an array as one joined
        // stream.
        stm = pdf_open_contents_stream(ctx, t.doc(), pdf_dict_get(ctx, dict, PDF_NAME(Contents)));
        buf = fz_read_all(ctx, stm, 0);
        unsigned char* data = nullptr;
        const size_t len = fz_buffer_storage(ctx, buf, &data);
        // data points into buf, so the bytes are copied before buf is dropped.
        out.assign(reinterpret_cast<const char*>(data), len);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) { out.clear(); }
    return out;
}

bool SaveDocument(const TestLibDoc& t, const std::string& path)
{
    pdf_write_options opts = pdf_default_write_options;
    int ok = 1;
    fz_try(t.ctx()) { pdf_save_document(t.ctx(), t.doc(), path.c_str(), &opts); }
    fz_catch(t.ctx()) { ok = 0; }
    return ok != 0;
}

} // namespace parsertest
