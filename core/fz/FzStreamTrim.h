#pragma once

#include "fz/FzLibTypes.h"

namespace folvane {

// Streams whose data the library read past their end. A stream whose Length is too long (or
// whose endstream is missing) is read on to the next endstream keyword, so the data it gives
// holds the objects that follow too: written out, a full save carries those bytes twice. Flate
// data ends where its compressed stream ends; what follows that end is cut off.
class FzStreamTrim {
public:
    // Trims the data of every Flate stream of the document that the library read past its
    // Length and whose compressed stream ends before the data does; the decoded data stays
    // the same. The number of streams trimmed; library failures stay inside (a stream that
    // cannot be read is left as it is). Streams of an encrypted document are left as they are.
    static int TrimOverreadFlateStreams(fz_context* ctx, pdf_document* doc);
};

} // namespace folvane
