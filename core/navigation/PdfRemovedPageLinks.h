#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fz/FzObject.h"

namespace folvane {

// Takes every destination that names a removed page out of the document: outline items and
// annotations keep their place without that target, named destinations and an opening action
// that go there are dropped, and links, items and actions that go to such a name lose it too.
// Nothing in the file then refers to the removed pages through a destination, so a save
// without them holds nothing of theirs. Walks are bounded in depth and count; each node is met
// once.
class PdfRemovedPageLinks {
public:
    // `pages`: the object numbers of the removed pages; `remaining`: the page dictionaries
    // still in the tree, whose annotations are looked at.
    // `replacements` (may be null): removed pages whose place another page took (a page split
    // into parts): their destinations go to that page instead.
    static int Sweep(const FzObject& catalog, const std::unordered_set<int>& pages,
                     const std::vector<FzObject>& remaining,
                     const std::unordered_map<int, FzObject>* replacements = nullptr);

    // A destination (an array, or a dictionary with /D) or a go-to action whose page is one of
    // `pages`.
    static bool TargetsPages(const FzObject& destOrAction, const std::unordered_set<int>& pages);
};

} // namespace folvane
