#pragma once

#include <cstdint>
#include <memory>

namespace folvane {

class PdfDocument;
class PdfPage;
class PdfPageObjectHolder;

// The page a page-object command works on: the loaded page with that object number, or else
// (when allowed) a temporary page parsed for this one operation and deleted with this value.
// A temporary page whose content does not parse is not used: writing it back would lose what
// was not read.
class PdfLocatedPage {
public:
    PdfLocatedPage(PdfDocument* document, uint64_t pageId, bool allowTemporary);
    ~PdfLocatedPage();
    PdfLocatedPage(const PdfLocatedPage&) = delete;
    PdfLocatedPage& operator=(const PdfLocatedPage&) = delete;

    // Null when there is no such page (or it is not loaded and no temporary page was allowed).
    PdfPage* Get() const { return m_page; }
    bool IsTemporary() const { return m_temporary != nullptr; }
    // Stores the holder's content now when the page is temporary; true on a loaded page, whose
    // content is written when the document is saved.
    bool Commit(PdfPageObjectHolder* holder) const;

private:
    PdfPage* m_page = nullptr;
    std::unique_ptr<PdfPage> m_temporary;
};

} // namespace folvane
