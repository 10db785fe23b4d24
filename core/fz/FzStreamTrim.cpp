#include "fz/FzStreamTrim.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// Trailing bytes allowed after the compressed data before it counts as read too far: an end of
// line or two that a Length included.
constexpr size_t kSlack = 2;

bool IsFlateOnly(fz_context* ctx, pdf_obj* dict)
{
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    if (pdf_is_array(ctx, filter)) {
        if (pdf_array_len(ctx, filter) != 1)
            return false;
        filter = pdf_array_get(ctx, filter, 0);
    }
    return pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode)) || pdf_name_eq(ctx, filter, PDF_NAME(Fl));
}

// Bytes of `data` that its zlib stream takes; 0 when it does not end inside them.
size_t ZlibStreamLength(const unsigned char* data, size_t size)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return 0;
    unsigned char out[16384];
    z.next_in = const_cast<unsigned char*>(data);
    size_t left = size;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0) {
            const uInt chunk = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
            if (chunk == 0)
                break;
            z.avail_in = chunk;
            left -= chunk;
        }
        z.next_out = out;
        z.avail_out = sizeof out;
        rc = inflate(&z, Z_NO_FLUSH);
    }
    const size_t used = rc == Z_STREAM_END ? size - left - z.avail_in : 0;
    inflateEnd(&z);
    return used;
}

// Whether endstream follows the stream's data where its Length says: then the library read
// no further, and the stream needs no second look.
bool EndsWhereLengthSays(fz_context* ctx, pdf_document* doc, int64_t start, int64_t length)
{
    if (!doc->file || start <= 0 || length < 0)
        return false;
    fz_seek(ctx, doc->file, start + length, SEEK_SET);
    unsigned char bytes[16];
    const size_t n = fz_read(ctx, doc->file, bytes, sizeof bytes);
    size_t i = 0;
    while (i < n && i < 4 && (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == ' '))
        ++i;
    static const char kEnd[] = "endstream";
    return n - i >= sizeof kEnd - 1 && std::memcmp(bytes + i, kEnd, sizeof kEnd - 1) == 0;
}

// Cuts one stream back; true when it did. Its own frame, so the caller's counters stay out
// of the library's jumps.
bool TrimOne(fz_context* ctx, pdf_document* doc, int num)
{
    bool done = false;
    fz_buffer* raw = nullptr;
    fz_buffer* cut = nullptr;
    fz_var(done);
    fz_var(raw);
    fz_var(cut);
    fz_try(ctx) {
        pdf_xref_entry* x = pdf_get_xref_entry_no_null(ctx, doc, num);
        // Only streams read from the file; one changed in memory has its own data.
        if (x->type == 'n' && x->ofs > 0 && !x->stm_buf && pdf_obj_num_is_stream(ctx, doc, num)) {
            pdf_obj* obj = pdf_new_indirect(ctx, doc, num, x->gen);
            fz_try(ctx) {
                const int64_t length = pdf_dict_get_int(ctx, obj, PDF_NAME(Length));
                const int64_t start = pdf_get_xref_entry_no_null(ctx, doc, num)->stm_ofs;
                if (IsFlateOnly(ctx, obj) && !EndsWhereLengthSays(ctx, doc, start, length)) {
                    raw = pdf_load_raw_stream_number(ctx, doc, num);
                    unsigned char* data = nullptr;
                    const size_t size = fz_buffer_storage(ctx, raw, &data);
                    if (length >= 0 && size > static_cast<size_t>(length) + kSlack) {
                        const size_t used = ZlibStreamLength(data, size);
                        if (used > 0 && used + kSlack < size) {
                            cut = fz_new_buffer_from_copied_data(ctx, data, used);
                            pdf_update_stream(ctx, doc, obj, cut, 1);
                            done = true;
                        }
                    }
                }
            }
            fz_always(ctx) { pdf_drop_obj(ctx, obj); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        }
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, raw);
        fz_drop_buffer(ctx, cut);
    }
    fz_catch(ctx) {
        // A stream that cannot be read is written as the library reads it.
        done = false;
    }
    return done;
}

} // namespace

int FzStreamTrim::TrimOverreadFlateStreams(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc || doc->crypt)
        return 0;
    int count = 0;
    fz_var(count);
    fz_try(ctx) { count = pdf_xref_len(ctx, doc); }
    fz_catch(ctx) { return 0; }
    int trimmed = 0;
    for (int num = 1; num < count; ++num)
        trimmed += TrimOne(ctx, doc, num) ? 1 : 0;
    return trimmed;
}

} // namespace folvane
