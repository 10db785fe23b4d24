#pragma once

// Pages made from content text, parsed into objects, and what the objects write.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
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

// A full save of the library document.
inline bool SaveDocument(const TestLibDoc& t, const std::string& path)
{
    pdf_write_options opts = pdf_default_write_options;
    int ok = 1;
    fz_try(t.ctx()) { pdf_save_document(t.ctx(), t.doc(), path.c_str(), &opts); }
    fz_catch(t.ctx()) { ok = 0; }
    return ok != 0;
}

// Grey pixels of one page (1-based) as poppler draws it at 40 dpi; empty when it fails.
inline std::vector<unsigned char> RenderGray(const std::string& pdf, int pageNumber, const std::string& stem, int* w,
                                             int* h)
{
    const std::string page = std::to_string(pageNumber);
    if (fzdoctest::Run({"pdftoppm", "-q", "-r", "40", "-gray", "-f", page, "-l", page, "-singlefile", pdf, stem}).status != 0)
        return {};
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> *w >> *h >> maxval;
    in.get();
    if (magic != "P5" || *w <= 0 || *h <= 0)
        return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(*w) * static_cast<size_t>(*h));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return in ? pixels : std::vector<unsigned char>();
}

// Fraction (per mille) of grey pixels that differ by more than a small tolerance, and their
// number; -1 when either page cannot be rendered or the sizes differ.
inline long DifferingPerMille(const std::string& refPdf, int refPage, const std::string& outPdf, int outPage,
                              const std::string& stem, size_t* inked, size_t* differingPixels = nullptr)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    const auto ref = RenderGray(refPdf, refPage, stem + ".ref", &w0, &h0);
    const auto out = RenderGray(outPdf, outPage, stem + ".out", &w1, &h1);
    if (ref.empty() || out.empty() || w0 != w1 || h0 != h1)
        return -1;
    size_t differing = 0;
    *inked = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        if (std::abs(int(ref[i]) - int(out[i])) > 48)
            ++differing;
        if (ref[i] < 200)
            ++*inked;
    }
    if (differingPixels)
        *differingPixels = differing;
    return static_cast<long>(differing * 1000 / ref.size());
}

} // namespace parsertest
