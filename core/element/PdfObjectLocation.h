#pragma once

#include <cstdint>
#include <vector>

namespace folvane {

// Names a page object so that it can be found again after it left its holder or the page was
// parsed again: the page, the form XObjects around it (outermost first) and its place there.
struct PdfObjectLocation {
    // Object number | generation << 32 of the page dictionary; 0 for an empty location.
    uint64_t pageId = 0;
    // Ids of the enclosing form XObjects, outermost first; empty directly on the page.
    std::vector<uint64_t> formIds;
    int32_t objectId = 0;
    // Position in the holder's objects; -1 when not set.
    int32_t index = -1;
    // The image or path element over the object; 0 when none.
    int32_t elementId = 0;
    // Object number | generation << 32 of the XObject the object shows, the last resort of
    // the locator; 0 when not known.
    uint64_t xobjectId = 0;
    // The object's type code (form 0, image 1, path 2, shading 3, text 4).
    int32_t type = 0;
    int32_t reserved = 0;

    bool IsUsable() const { return pageId >= 1 && (objectId >= 1 || index >= 0); }
};

} // namespace folvane
