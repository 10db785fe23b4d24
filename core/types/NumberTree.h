#pragma once

#include "fz/FzObject.h"

namespace folvane {

// The value stored under exactly `key` in the number tree at `root` (kept), or an empty handle.
FzObject NumberTreeLookup(const FzObject& root, int key);
// One search from `node` down; same result. Kids that lead back to a node already searched are
// not searched again.
FzObject NumberTreeLookupNode(const FzObject& node, int key);

} // namespace folvane
