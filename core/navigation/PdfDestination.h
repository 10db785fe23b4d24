#pragma once

#include <cstdint>
#include <string>

#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

class PdfDocContext;

// Destination kind codes by their names (exact, case-sensitive); 0 for anything else.
uint32_t DestinationKindFromName(const std::string& name);
const char* DestinationKindName(uint32_t kind);

// An explicit destination resolved to a page of a document; parameters absent from the
// destination are NaN.
class PdfDestination {
public:
    // A named destination not yet filled from its array. `local`: the page is a page of this
    // document (written as a page reference) rather than a page number in another document.
    PdfDestination(bool local, const PdfString& name);
    ~PdfDestination();

    // A destination array, a name or string (looked up as a named destination) or a {D ...}
    // dictionary; null when the value does not lead to an array.
    static PdfDestination* ReadFromObject(bool local, PdfDocContext* document, const FzObject& value);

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
