#pragma once

#include "FolvaneRecords.h"

namespace folvane {

class PdfDocument;

// The exported handle of a document is the engine's document under an opaque name: these two
// are the only conversions between them. A null handle gives a null document.
inline PdfDocument* DocOf(folvane_document doc)
{
    return reinterpret_cast<PdfDocument*>(doc);
}

inline folvane_document HandleOf(PdfDocument* doc)
{
    return reinterpret_cast<folvane_document>(doc);
}

} // namespace folvane
