#pragma once

#include "fz/FzObject.h"

namespace folvane {

// An indirect reference to the numbered object a handle holds: the handle itself when it is a
// reference, a new reference when it holds the resolved object (as FzObject::LoadObject gives),
// and an empty handle for a direct object. Values stored into other objects must be references,
// or the writer copies the whole object inline.
FzObject ReferenceOf(const FzObject& object);

} // namespace folvane
