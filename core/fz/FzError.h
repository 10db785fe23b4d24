#pragma once

#include "fz/FzLibTypes.h"

namespace folvane {

// Reports an error the way a library error is reported (on the context's error output) without
// letting it leave the call: for operations whose failure ends only that operation.
class FzError {
public:
    static void Raise(fz_context* ctx, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
};

} // namespace folvane
