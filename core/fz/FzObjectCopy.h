#pragma once

#include "fz/FzObject.h"

namespace folvane {

// Copies of objects that stay apart from their source.
class FzObjectCopy {
public:
    // The object's direct structure copied on every level; references in it stay references
    // (an indirect object is resolved once: its dictionary is copied, not its stream data).
    // Empty for an empty handle or a failure of the library.
    static FzObject Deep(FzLibDoc document, const FzObject& object);
};

} // namespace folvane
