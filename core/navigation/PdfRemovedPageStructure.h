#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fz/FzObject.h"

namespace folvane {

// Takes the removed pages out of a tagged file's structure tree: the marked content of those
// pages and the references to their annotations leave the elements, an element left with
// nothing (that had something) goes with them, and the parent tree and ID tree forget the
// pages' keys and the elements that went. Elements of the pages that stay keep their content
// and their keys. Nothing of the structure then refers to a removed page, so a save does not
// keep it alive. Walks are bounded in depth and count; each element is met once.
class PdfRemovedPageStructure {
public:
    // `pages`: the object numbers of the removed pages (their dictionaries are still loadable);
    // `remaining`: the page dictionaries still in the tree.
    // `replacements` (may be null): removed pages whose place another page took (the parts of a
    // split page, which carry its keys and copies of its annotations): their structure goes to
    // that page instead. Returns how many references it changed.
    static int Sweep(const FzObject& catalog, const std::unordered_set<int>& pages,
                     const std::vector<FzObject>& remaining,
                     const std::unordered_map<int, FzObject>* replacements = nullptr);
};

} // namespace folvane
