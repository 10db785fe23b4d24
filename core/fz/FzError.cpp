/*
 * Formats a printf-style message, then throws and catches it within one call.
 */
#include "fz/FzError.h"

#include <cstdarg>
#include <cstdio>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

void FzError::Raise(fz_context* ctx, const char* format, ...)
{
    if (!ctx)
        return;
    // Longer text is cut to 511 characters.
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // Passing the text through "%s" keeps its percent signs literal.
    fz_try(ctx) { fz_throw(ctx, FZ_ERROR_GENERIC, "%s", message); }
    fz_catch(ctx) {}
}

} // namespace folvane
