#pragma once

#include "fz/FzObject.h"

namespace folvane {

// Copies of objects that share nothing direct with the original, to keep a dictionary's
// entries as they were (an undo step) while the dictionary itself changes.
class FzDeepCopy {
public:
    // The (resolved) object with every direct array and dictionary inside it copied too;
    // references stay references. Empty on failure.
    static FzObject Of(const FzObject& object);
};

} // namespace folvane
