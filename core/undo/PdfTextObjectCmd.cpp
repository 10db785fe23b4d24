/*
 * Takes a text object off its page and puts it back. Undo and Redo choose between TakeOut and
 * PutBack by the command's kind, and the object moves between the page and `m_held`. Whatever is
 * in `m_held` belongs to the command and is deleted with it.
 */
#include "undo/PdfTextObjectCmd.h"

#include <memory>

#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "undo/PdfLocatedPage.h"

namespace folvane {

PdfTextObjectCmd::PdfTextObjectCmd(PdfDocument* document, int32_t kind, const PdfObjectLocation& location)
    : m_document(document), m_kind(kind), m_location(location)
{
}

PdfTextObjectCmd::~PdfTextObjectCmd()
{
    delete m_held;
}

int PdfTextObjectCmd::Undo()
{
    switch (m_kind) {
    case kAdded: return TakeOut();
    case kRemoved: return PutBack();
    default: return 0;
    }
}

int PdfTextObjectCmd::Redo()
{
    switch (m_kind) {
    case kAdded: return PutBack();
    case kRemoved: return TakeOut();
    default: return 0;
    }
}

int PdfTextObjectCmd::TakeOut()
{
    const PdfLocatedPage located(m_document, m_location.pageId, true);
    PdfPage* page = located.Get();
    PdfPageObjectHolder* holder = page ? page->ResolveHolder(m_location) : nullptr;
    if (!holder)
        return 0;
    // `object` is declared after `located`, so on a failed return it is deleted while a temporary
    // page still exists.
    std::unique_ptr<PdfTextObject> object(page->RemoveLocatedTextObject(m_location));
    delete m_held;
    m_held = nullptr;
    // Content that could not be stored still shows the object: holding it would put it twice.
    if (!object || !located.Commit(holder))
        return 0;
    m_held = object.release();
    return 1;
}

int PdfTextObjectCmd::PutBack()
{
    if (!m_held)
        return 0;
    const PdfLocatedPage located(m_document, m_location.pageId, true);
    PdfPage* page = located.Get();
    PdfPageObjectHolder* holder = page ? page->ResolveHolder(m_location) : nullptr;
    if (!holder)
        return 0;
    // Ownership leaves `m_held` only once the holder is found: a missing page leaves the object
    // with the command, while a failed insert deletes it.
    std::unique_ptr<PdfTextObject> object(m_held);
    m_held = nullptr;
    object->SetHolder(holder);
    if (!page->InsertLocatedObject(m_location, object.get()))
        return 0;
    object.release();
    return located.Commit(holder) ? 1 : 0;
}

} // namespace folvane
