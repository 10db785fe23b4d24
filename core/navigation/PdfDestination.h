#pragma once

#include <cstdint>
#include <string>

#include "fz/PdfString.h"

namespace folvane {

// An explicit destination resolved to a page of a document; parameters absent from the
// destination are NaN.
class PdfDestination {
public:
    // A named destination not yet filled from its array. `local`: the page is a page of this
    // document (written as a page reference) rather than a page number in another document.
    PdfDestination(bool local, const PdfString& name);
    ~PdfDestination();

    bool HasPage() const { return pageIndex >= 0; }

    bool local;
    int32_t pageObjectNumber;
    int32_t pageGeneration;
    int32_t pageIndex;
    uint32_t kind;
    float left;
    float bottom;
    float right;
    float top;
    float zoom;
    // The name as text, and as read (raw bytes of a string name, text of a name object).
    std::string name;
    PdfString nameString;
};

} // namespace folvane
