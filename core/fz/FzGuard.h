#pragma once

#include <mupdf/fitz.h>

#include "fz/FzStatusRecorder.h"

namespace folvane {

// Runs one library call sequence inside the library's exception frame and returns its result,
// or `neutral` when the library raised an error (whose code and message go to the context's
// failure record, where it has one). The body must only call the library and return
// a plain value: an error unwinds it with longjmp, so it must hold nothing with a destructor.
template <typename T, typename F>
T FzGuarded(fz_context* ctx, T neutral, F&& body)
{
    T result = neutral;
    fz_var(result);
    fz_try(ctx) { result = body(); }
    fz_catch(ctx)
    {
        FzStatusRecorder::NoteCaught(ctx);
        result = neutral;
    }
    return result;
}

// As FzGuarded for a body without result; true when it completed.
template <typename F>
bool FzGuardedDo(fz_context* ctx, F&& body)
{
    int ok = 1;
    fz_var(ok);
    fz_try(ctx) { body(); }
    fz_catch(ctx)
    {
        FzStatusRecorder::NoteCaught(ctx);
        ok = 0;
    }
    return ok != 0;
}

} // namespace folvane
