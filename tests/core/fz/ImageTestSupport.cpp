/*
 * Turns dictionary text and raw bytes into an inline image, reads images and pixmaps as flat lists
 * of colour bytes, and saves a document with a page that draws an image. MuPDF errors are caught
 * inside the helpers and come out as a null image, an empty list or false, so a test checks plain
 * values.
 */
#include "ImageTestSupport.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace imagetest {

InlineImage LoadInline(const TestLibDoc& t, const std::string& dictText, const std::string& data)
{
    InlineImage r;
    r.dict = ParseTestObject(t.Get(), dictText);
    if (r.dict.IsEmpty())
        return r;
    // The reader stands after "ID" and its one white-space byte; EI follows the data.
    const std::string body = data + "\nEI";
    fz_context* ctx = t.ctx();
    fz_stream* stm = nullptr;
    fz_image* img = nullptr;
    pdf_obj* dict = r.dict.GetObject();
    // fz_try rests on setjmp, so a local changed inside it and read after a throw needs fz_var to
    // keep its value.
    fz_var(stm);
    fz_var(img);
    fz_try(ctx) {
        // The stream reads from body without copying it, so body has to live until the stream is
        // dropped.
        stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(body.data()), body.size());
        img = pdf_load_inline_image(ctx, t.doc(), nullptr, dict, stm);
    }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) { img = nullptr; }
    r.image = img;
    return r;
}

std::vector<unsigned char> PixmapColours(fz_context* ctx, fz_pixmap* pix)
{
    std::vector<unsigned char> out;
    if (!pix)
        return out;
    const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix);
    // The component count includes alpha, which comes last in a pixel. With n = 4 and a = 1 the
    // loop copies 3 bytes and steps over the fourth.
    const int n = fz_pixmap_components(ctx, pix), a = fz_pixmap_alpha(ctx, pix);
    const unsigned char* s = fz_pixmap_samples(ctx, pix);
    // A row can be longer than w * n bytes, so rows are found by the stride.
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n - a; ++c)
                out.push_back(s[y * stride + x * n + c]);
    return out;
}

std::vector<unsigned char> DecodedColours(fz_context* ctx, fz_image* image)
{
    fz_pixmap* pix = nullptr;
    fz_var(pix);
    fz_try(ctx) { pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr); }
    fz_catch(ctx) { pix = nullptr; }
    std::vector<unsigned char> out = PixmapColours(ctx, pix);
    // After a failed decode pix is null, which gives an empty list above and is accepted here.
    fz_drop_pixmap(ctx, pix);
    return out;
}

bool SaveImagePage(const TestLibDoc& t, const FzObject& image, const std::string& path, int width, int height,
                   const std::string& before)
{
    fz_context* ctx = t.ctx();
    pdf_document* doc = t.doc();
    pdf_obj* resources = nullptr;
    pdf_obj* page = nullptr;
    fz_buffer* content = nullptr;
    // Borrowed from the handle, so it is not dropped below; the dictionary takes its own
    // reference.
    pdf_obj* img = image.GetObject();
    int ok = 1;
    fz_var(ok);
    fz_var(resources);
    fz_var(page);
    fz_var(content);
    fz_try(ctx) {
        resources = pdf_new_dict(ctx, doc, 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "Im0", img);
        char text[64];
        // An image fills the unit square, so this matrix stretches it over the whole page box made
        // below.
        std::snprintf(text, sizeof text, "q %d 0 0 %d 0 0 cm /Im0 Do Q", width, height);
        const std::string ops = before + text;
        content = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(ops.data()), ops.size());
        page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0,
                            resources, content);
        // Index -1 appends the page after the existing ones.
        pdf_insert_page(ctx, doc, -1, page);
        pdf_write_options opts = pdf_default_write_options;
        pdf_save_document(ctx, doc, path.c_str(), &opts);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, page);
        pdf_drop_obj(ctx, resources);
        fz_drop_buffer(ctx, content);
    }
    fz_catch(ctx) { ok = 0; }
    return ok != 0;
}

} // namespace imagetest
