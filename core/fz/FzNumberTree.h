#pragma once

#include "fz/FzObject.h"

namespace folvane {

// Lookups in a number tree of library objects.
class FzNumberTree {
public:
    // The value stored under exactly `key` in the tree at `root` (kept), or an empty handle.
    static FzObject Lookup(const FzObject& root, int key);
    // The entry with the greatest key at or below `key` in one walk of the tree: its value (kept)
    // and key, or an empty handle when no key is that small. For a key range that a reader
    // resolves by trying key, key - 1, ... down to 0, without one walk per key.
    static FzObject LookupFloor(const FzObject& root, int key, int* foundKey);
    // One search from `node` down; same result. Kids that lead back to a node already searched
    // are not searched again.
    static FzObject LookupNode(const FzObject& node, int key);
};

} // namespace folvane
