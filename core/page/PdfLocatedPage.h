#pragma once

#include <cstdint>
#include <memory>

namespace folvane {

class PdfPageDocument;
class PdfPage;
class PdfPageObjectHolder;
struct PdfObjectLocation;

// The page a page-object command works on: the loaded page with that object number, or else
// (when allowed) a temporary page parsed for this one operation and deleted with this value.
// A temporary page whose content does not parse is not used: writing it back would lose what
// was not read.
class PdfLocatedPage {
public:
    PdfLocatedPage(PdfPageDocument* document, uint64_t pageId, bool allowTemporary);
    ~PdfLocatedPage();
    PdfLocatedPage(const PdfLocatedPage&) = delete;
    PdfLocatedPage& operator=(const PdfLocatedPage&) = delete;

    // Null when there is no such page (or it is not loaded and no temporary page was allowed).
    PdfPage* Get() const { return m_page; }
    bool IsTemporary() const { return m_temporary != nullptr; }
    // Stores the holder's content now when the page is temporary; true on a loaded page, whose
    // content is written when the document is saved.
    bool Commit(PdfPageObjectHolder* holder) const;
    // The holder the location names on this page; null without a page.
    PdfPageObjectHolder* ResolveHolder(const PdfObjectLocation& location) const;

    // Takes the object `remove(page)` gives out of the located holder into `held`, which drops
    // what it held before: 1 only when the object is out and the content is stored.
    template <class Object, class Remove>
    int TakeOut(const PdfObjectLocation& location, Object*& held, Remove remove) const
    {
        PdfPageObjectHolder* holder = ResolveHolder(location);
        if (!holder)
            return 0;
        std::unique_ptr<Object> object(remove(m_page));
        delete held;
        held = nullptr;
        // Content that could not be stored still shows the object: holding it would put it twice.
        if (!object || !Commit(holder))
            return 0;
        held = object.release();
        return 1;
    }

    // Puts `held` back through `insert(page, object)`; the page owns it once inserted.
    template <class Object, class Insert>
    int PutBack(const PdfObjectLocation& location, Object*& held, Insert insert) const
    {
        PdfPageObjectHolder* holder = ResolveHolder(location);
        if (!holder || !held)
            return 0;
        std::unique_ptr<Object> object(held);
        held = nullptr;
        object->SetHolder(holder);
        if (!insert(m_page, object.get()))
            return 0;
        object.release();
        return Commit(holder) ? 1 : 0;
    }

private:
    PdfPage* m_page = nullptr;
    std::unique_ptr<PdfPage> m_temporary;
};

} // namespace folvane
