/*
 * Pairs a MuPDF fz_buffer reference with the document whose context keeps and drops it. Copies
 * share the same bytes, so a write through GetData on one handle shows in its copies. The
 * constructors that allocate, and Deflate, catch library errors and end with an empty handle, so
 * callers test IsEmpty.
 */
#include "fz/FzBuffer.h"

#include <cstring>
#include <zlib.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzLibCast.h"

namespace folvane {

// With keep false the handle takes over the caller's reference; with keep true it adds one of its
// own.
FzBuffer::FzBuffer(FzLibDoc document, FzLibBuffer* buffer, bool keep)
    : m_doc(document), m_buffer(buffer)
{
    if (keep && m_doc.IsValid() && m_buffer)
        fz_keep_buffer(m_doc.ctx, FzLibCast(m_buffer));
}

FzBuffer::FzBuffer(FzLibDoc document, const void* data, size_t size) : m_doc(document)
{
    if (!m_doc.IsValid())
        return;
    fz_context* ctx = m_doc.ctx;
    fz_buffer* buf = nullptr;
    // fz_try rests on setjmp: without fz_var the catch block could see a stale buf and leak the
    // buffer.
    fz_var(buf);
    fz_try(ctx) {
        buf = fz_new_buffer(ctx, size);
        // Null data or a size of 0 gives a buffer of length 0, for which IsEmpty is still false.
        if (size > 0 && data)
            fz_append_data(ctx, buf, data, size);
        m_buffer = FzLibCast(buf);
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, buf);
        m_buffer = nullptr;
    }
}

FzBuffer::FzBuffer(FzLibDoc document, size_t capacity) : m_doc(document)
{
    if (!m_doc.IsValid())
        return;
    fz_context* ctx = m_doc.ctx;
    fz_buffer* buf = nullptr;
    fz_var(buf);
    fz_try(ctx) {
        buf = fz_new_buffer(ctx, capacity);
        // Zero-filled, so a caller that writes fewer bytes never exposes old heap memory.
        if (capacity > 0)
            memset(buf->data, 0, capacity);
        // A new fz_buffer has length 0 whatever its capacity; GetLength must report the full size.
        buf->len = capacity;
        m_buffer = FzLibCast(buf);
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, buf);
        m_buffer = nullptr;
    }
}

FzBuffer::FzBuffer(const FzBuffer& other) : m_doc(other.m_doc), m_buffer(other.m_buffer)
{
    if (m_doc.IsValid() && m_buffer)
        fz_keep_buffer(m_doc.ctx, FzLibCast(m_buffer));
}

FzBuffer& FzBuffer::operator=(const FzBuffer& other)
{
    // Keep comes before Drop: on self-assignment with a single reference, dropping first would
    // free the buffer.
    if (other.m_doc.IsValid() && other.m_buffer)
        fz_keep_buffer(other.m_doc.ctx, FzLibCast(other.m_buffer));
    Drop();
    m_doc = other.m_doc;
    m_buffer = other.m_buffer;
    return *this;
}

FzBuffer::FzBuffer(FzBuffer&& other) noexcept : m_doc(other.m_doc), m_buffer(other.m_buffer)
{
    other.m_doc = FzLibDoc();
    other.m_buffer = nullptr;
}

FzBuffer& FzBuffer::operator=(FzBuffer&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_doc = other.m_doc;
        m_buffer = other.m_buffer;
        other.m_doc = FzLibDoc();
        other.m_buffer = nullptr;
    }
    return *this;
}

FzBuffer::~FzBuffer()
{
    Drop();
}

// Needs the old m_doc, so the assignments call it before they replace that field.
void FzBuffer::Drop()
{
    if (m_doc.IsValid() && m_buffer)
        fz_drop_buffer(m_doc.ctx, FzLibCast(m_buffer));
    m_buffer = nullptr;
}

unsigned char* FzBuffer::GetData() const
{
    return m_buffer ? FzLibCast(m_buffer)->data : nullptr;
}

size_t FzBuffer::GetLength() const
{
    return m_buffer ? FzLibCast(m_buffer)->len : 0;
}

FzBuffer FzBuffer::Deflate() const
{
    if (IsEmpty())
        return FzBuffer();
    fz_context* ctx = m_doc.ctx;
    fz_buffer* out = nullptr;
    fz_var(out);
    fz_try(ctx) {
        // One zlib stream at level 9 with default window and memory settings; the bound is
        // zlib's own worst case, so the output always fits.
        uLong bound = compressBound(static_cast<uLong>(FzLibCast(m_buffer)->len));
        out = fz_new_buffer(ctx, bound);
        // Goes in as the room available and comes back as the bytes written.
        uLongf written = bound;
        int rc = compress2(out->data, &written, FzLibCast(m_buffer)->data, static_cast<uLong>(FzLibCast(m_buffer)->len),
                           Z_BEST_COMPRESSION);
        if (rc != Z_OK)
            fz_throw(ctx, FZ_ERROR_GENERIC, "deflate failure");
        out->len = written;
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, out);
        return FzBuffer(m_doc, nullptr, false);
    }
    // Hands the reference from fz_new_buffer to the handle, so nothing is dropped here.
    return FzBuffer(m_doc, FzLibCast(out), false);
}

int FzBuffer::GetMd5Digest(unsigned char digest[16]) const
{
    if (IsEmpty() || !digest)
        return 0;
    fz_md5 state;
    fz_md5_init(&state);
    fz_md5_update(&state, FzLibCast(m_buffer)->data, FzLibCast(m_buffer)->len);
    fz_md5_final(&state, digest);
    return 1;
}

} // namespace folvane
