/*
 * Grafts one page of an open PDF into a fresh document, writes that document to a memory buffer
 * and hands the bytes back. The MuPDF work runs inside one fz_try and the copy into the C++ vector
 * follows it, so neither error mechanism has to cross the other.
 */
#include "fz/FzPageCopy.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

std::vector<unsigned char> FzPageCopy::SinglePagePdf(const FzLibDoc& source, int pageNumber, fz_image* image,
                                                     int* imageNumber)
{
    std::vector<unsigned char> bytes;
    if (imageNumber)
        *imageNumber = 0;
    if (!source.IsValid() || pageNumber < 1)
        return bytes;
    fz_context* ctx = source.ctx;
    pdf_document* copy = nullptr;
    fz_buffer* buffer = nullptr;
    fz_output* out = nullptr;
    pdf_obj* pageObject = nullptr;
    int number = 0;
    fz_var(pageObject);
    fz_var(copy);
    fz_var(buffer);
    fz_var(out);
    fz_var(number);
    fz_try(ctx)
    {
        // pdf_graft_page wants a zero-based index, not an object number, so a reference with
        // generation 0 is first looked up in the page tree.
        pageObject = pdf_new_indirect(ctx, source.doc, pageNumber, 0);
        const int index = pdf_lookup_page_number(ctx, source.doc, pageObject);
        if (index < 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "no such page");
        copy = pdf_create_document(ctx);
        pdf_graft_page(ctx, copy, -1, source.doc, index);
        // The page does not refer to this image. The default write options collect no garbage and
        // renumber nothing, so it stays in the output under this number.
        if (image) {
            pdf_obj* ref = pdf_add_image(ctx, copy, image);
            number = pdf_to_num(ctx, ref);
            pdf_drop_obj(ctx, ref);
        }
        buffer = fz_new_buffer(ctx, 1 << 16);
        out = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_options options = pdf_default_write_options;
        pdf_write_document(ctx, copy, out, &options);
        // Closing flushes pending output and can throw, so it belongs inside the try and before
        // the drop.
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
        pdf_drop_obj(ctx, pageObject);
        pdf_drop_document(ctx, copy);
    }
    fz_catch(ctx)
    {
        // The always block leaves the buffer alone because success still needs it; null marks
        // failure below.
        fz_drop_buffer(ctx, buffer);
        buffer = nullptr;
        number = 0;
    }
    if (buffer) {
        // Copied outside the library's try: an allocation failure here must not unwind through it.
        unsigned char* data = nullptr;
        const size_t length = fz_buffer_storage(ctx, buffer, &data);
        try {
            bytes.assign(data, data + length);
        } catch (...) {
            bytes.clear();
            number = 0;
        }
        fz_drop_buffer(ctx, buffer);
    }
    if (imageNumber)
        *imageNumber = number;
    return bytes;
}

} // namespace folvane
