#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

// Functions that MuPDF 1.21 exports but does not declare in its public headers.
#ifdef __cplusplus
extern "C" {
#endif

// Page `needle` of the page tree; its parent Pages node and its position in the parent's Kids
// are stored through parentp and indexp. Raises "cannot find page %d in page tree".
pdf_obj* pdf_lookup_page_loc(fz_context* ctx, pdf_document* doc, int needle, pdf_obj** parentp,
                             int* indexp);

#ifdef __cplusplus
}
#endif

// The library is built without lock debugging, but its inline fz_lock/fz_unlock call the
// debugging hooks whenever NDEBUG is not defined: a debug build of ours would not link.
// These take the user lock directly, as the library's own release build does.
inline void FzLock(fz_context* ctx, int lock)
{
    ctx->locks.lock(ctx->locks.user, lock);
}

inline void FzUnlock(fz_context* ctx, int lock)
{
    ctx->locks.unlock(ctx->locks.user, lock);
}
