#pragma once

#include <cstdint>

namespace folvane {

// What changed in a document, so that a view redraws or reloads only that: the kinds of change
// (bits) and the page they happened on.
struct PdfDocChange {
    enum Kind : uint32_t {
        kPageContent = 1u << 0,
        kAnnotations = 1u << 1,
        kFields = 1u << 2,
        kLinks = 1u << 3,
        kPageList = 1u << 4,
        kOutline = 1u << 5,
        kAttachments = 1u << 6,
        kSaved = 1u << 7,
    };

    uint32_t kinds = 0;
    // Object number | generation << 32 of the page dictionary; 0 for the whole document.
    uint64_t pageId = 0;
};

// Told of every change of the document it watches, on the thread that made it. An observer
// must not change the document from the notice.
class PdfDocObserver {
public:
    virtual ~PdfDocObserver() = default;
    virtual void OnDocumentChanged(const PdfDocChange& change) = 0;
};

} // namespace folvane
