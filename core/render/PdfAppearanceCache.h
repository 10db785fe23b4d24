#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "page/PdfPageDrawCache.h"

namespace folvane {

class PdfAnnot;
class PdfForm;
class PdfPage;

// The appearances a page's annotations lack in the file, built for display only. Each is built
// on a detached copy of the annotation's dictionary, with the new objects in the document's
// local side table (FzLocalObjects): neither the annotation nor the document changes, so an
// untouched document saves as it came. Entries are keyed by the annotation and its change count;
// any edit of the document drops the side table and with it every entry. Owned by the page.
class PdfAppearanceCache : public PdfPageDrawCache {
public:
    // Entries kept per page; past it the cache starts over, so memory stays bounded.
    static constexpr size_t kMaxEntries = 256;
    // Every build loads its fonts anew, and the library's store would keep them all: they are
    // let go when the cache goes, starts over or has built this many since it last did.
    static constexpr uint64_t kBuildsPerStoreRelease = 64;
    // The icon box, in points, of a note whose Rect has no area.
    static constexpr float kPointNoteSize = 20.0f;

    explicit PdfAppearanceCache(PdfPage* page);
    PdfAppearanceCache(const PdfAppearanceCache&) = delete;
    PdfAppearanceCache& operator=(const PdfAppearanceCache&) = delete;
    ~PdfAppearanceCache() override;

    // The page's cache, made and handed to the page on first use.
    static PdfAppearanceCache* Of(PdfPage* page);

    // What draws an annotation that has no appearance of its own: the form and the annotation
    // copy it was built on (its Rect places the form). Both null when nothing can be drawn.
    struct Shown {
        const PdfAnnot* annot = nullptr;
        PdfForm* form = nullptr;
    };
    // The display appearance of the annotation, built on first request. A widget's is built anew
    // each time into `scratch` (its field's value may change); a signature widget has none.
    Shown Find(PdfAnnot& annot, std::unique_ptr<PdfForm>& scratch);

    void Clear();
    size_t GetSize() const { return m_entries.size(); }
    // How many appearances were built since the cache was made.
    uint64_t GetBuildCount() const { return m_builds; }
    // Builds (widgets' included, which are built at every drawing) whose fonts the library's
    // store may still keep.
    uint64_t GetBuildsHeldByStore() const { return m_heldBuilds; }

private:
    struct Entry;

    PdfPage* m_page = nullptr;
    FzLibDoc m_doc;
    std::unordered_map<const PdfAnnot*, std::unique_ptr<Entry>> m_entries;
    // A local object of the side table the entries were built in: when it is gone, so are they.
    FzObject m_witness;
    uint64_t m_builds = 0;
    uint64_t m_heldBuilds = 0;

    // Entries built in a side table that an edit has thrown away are dropped.
    void DropStale();
    Entry* Build(PdfAnnot& annot);
    void NoteFontsStored();
    void ReleaseStoredFonts();
};

} // namespace folvane
