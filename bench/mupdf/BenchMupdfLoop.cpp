/*
 * Times MuPDF over a whole document: make a context, open the file, then load, draw and drop one
 * page at a time. Each page has its own fz_try, so an error there is counted and the loop goes on.
 * Only a missing context or document gives a negative result; a page count that throws becomes 0.
 */
#include "BenchMupdfLoop.h"

#include <mupdf/fitz.h>

#include "BenchProcess.h"

namespace bench {

double MupdfDrawAllPages(const std::string& path, double scale, int* pages, int* failed)
{
    *pages = 0;
    *failed = 0;
    const Clock::time_point start = Clock::now();
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        return -1;
    fz_register_document_handlers(ctx);
    fz_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx) doc = fz_open_document(ctx, path.c_str());
    fz_catch(ctx) doc = nullptr;
    if (!doc) {
        fz_drop_context(ctx);
        return -1;
    }
    int count = 0;
    fz_try(ctx) count = fz_count_pages(ctx, doc);
    fz_catch(ctx) count = 0;
    const fz_matrix ctm = fz_scale(static_cast<float>(scale), static_cast<float>(scale));
    for (int i = 0; i < count; ++i) {
        fz_page* page = nullptr;
        fz_pixmap* pix = nullptr;
        fz_device* dev = nullptr;
        // An error leaves fz_try by longjmp; fz_var keeps these pointers valid for the drops in
        // fz_always.
        fz_var(page);
        fz_var(pix);
        fz_var(dev);
        fz_try(ctx) {
            page = fz_load_page(ctx, doc, i);
            const fz_irect box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
            pix = fz_new_pixmap_with_bbox(ctx, fz_device_bgr(ctx), box, nullptr, 1);
            fz_clear_pixmap_with_value(ctx, pix, 255);
            dev = fz_new_draw_device(ctx, fz_identity, pix);
            fz_run_page(ctx, page, dev, ctm, nullptr);
            fz_close_device(ctx, dev);
        }
        fz_always(ctx) {
            fz_drop_device(ctx, dev);
            fz_drop_pixmap(ctx, pix);
            fz_drop_page(ctx, page);
        }
        fz_catch(ctx) ++*failed;
        // Runs for failed pages too: 10 pages with 2 errors give *pages 10 and *failed 2.
        ++*pages;
    }
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return SecondsSince(start);
}

} // namespace bench
