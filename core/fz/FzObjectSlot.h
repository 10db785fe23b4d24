#pragma once

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

namespace folvane {

// Object numbers of a document as its cross-reference table holds them. Deleting an object
// (FzObject::DeleteObject) frees its number and raises the number's generation; writers give
// every object the generation its number has, so references must carry that one.
class FzObjectSlot {
public:
    // A reference to the number with the generation the document gives it now; empty for a
    // number out of range.
    static FzObject CurrentReference(FzLibDoc document, int number);
    // Puts a direct object of the document back at a free number, and gives the reference to
    // it. Empty when the number is out of range or in use (or repaired back into use).
    static FzObject Restore(FzLibDoc document, int number, const FzObject& object);
};

} // namespace folvane
