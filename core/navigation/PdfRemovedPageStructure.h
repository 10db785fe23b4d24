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
    // A page that took a removed page's place, with the marked content of it that it shows.
    struct Part {
        FzObject page;
        std::unordered_set<int> markedContent;
        bool known = false; // false: its content was not read, it may show any of it
    };
    using Parts = std::unordered_map<int, std::vector<Part>>;

    // `pages`: the object numbers of the removed pages (their dictionaries are still loadable);
    // `remaining`: the page dictionaries still in the tree.
    // `replacements` (may be null): removed pages whose place another page took (the parts of a
    // split page, which carry its keys and copies of its annotations): their structure goes to
    // that page instead. `parts` (may be null): for such a page, the pages that show its content;
    // an element goes to the part that shows its marked content, and marked content on another
    // part than its element's gets a reference naming that part. Returns how many references
    // it changed.
    static int Sweep(const FzObject& catalog, const std::unordered_set<int>& pages,
                     const std::vector<FzObject>& remaining,
                     const std::unordered_map<int, FzObject>* replacements = nullptr,
                     const Parts* parts = nullptr);
};

} // namespace folvane
