/*
 * Takes an image object off its page, puts it back, or swaps its image for another. TakeOut and
 * PutBack pass the object between the page and `m_held`, which the command owns, so they have to
 * alternate: PutBack with nothing held returns 0, and undoing a removal needs `m_held` filled
 * beforehand.
 */
#include "undo/PdfImageObjectCmd.h"

#include <memory>

#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "undo/PdfLocatedPage.h"

namespace folvane {

PdfImageObjectCmd::PdfImageObjectCmd(PdfDocument* document, int32_t kind, const PdfObjectLocation& location)
    : m_document(document), m_kind(kind), m_location(location)
{
}

PdfImageObjectCmd::~PdfImageObjectCmd()
{
    delete m_held;
}

int PdfImageObjectCmd::Undo()
{
    switch (m_kind) {
    case kAdded: return TakeOut();
    case kRemoved: return PutBack();
    case kImageExchanged: return Exchange();
    default: return 0;
    }
}

int PdfImageObjectCmd::Redo()
{
    switch (m_kind) {
    case kAdded: return PutBack();
    case kRemoved: return TakeOut();
    case kImageExchanged: return Exchange();
    default: return 0;
    }
}

int PdfImageObjectCmd::TakeOut()
{
    const PdfLocatedPage located(m_document, m_location.pageId, true);
    PdfPage* page = located.Get();
    PdfPageObjectHolder* holder = page ? page->ResolveHolder(m_location) : nullptr;
    if (!holder)
        return 0;
    // Until Commit succeeds the local pointer owns the object, so a failure deletes it and leaves
    // nothing held.
    std::unique_ptr<PdfImageObject> object(page->RemoveImageObject(m_location));
    delete m_held;
    m_held = nullptr;
    // Content that could not be stored still shows the object: holding it would put it twice.
    if (!object || !located.Commit(holder))
        return 0;
    m_held = object.release();
    return 1;
}

int PdfImageObjectCmd::PutBack()
{
    if (!m_held)
        return 0;
    const PdfLocatedPage located(m_document, m_location.pageId, true);
    PdfPage* page = located.Get();
    PdfPageObjectHolder* holder = page ? page->ResolveHolder(m_location) : nullptr;
    if (!holder)
        return 0;
    // From here a failed insert deletes the object. After a good one `release` gives it up, so
    // that it is not deleted twice.
    std::unique_ptr<PdfImageObject> object(m_held);
    m_held = nullptr;
    object->SetHolder(holder);
    if (page->InsertImageObject(object.get(), m_location) != 1)
        return 0;
    object.release();
    return located.Commit(holder) ? 1 : 0;
}

// One swap serves both directions: with image A on the page and B in `m_image`, the first call
// leaves B on the page and A here, and the next reverses that. A page that is not loaded gives 0.
int PdfImageObjectCmd::Exchange()
{
    if (!m_image.IsValid())
        return 0;
    const PdfLocatedPage located(m_document, m_location.pageId, false);
    PdfPage* page = located.Get();
    if (!page)
        return 0;
    // A copy is handed over, so `m_image` is still whole when the replacement fails.
    PdfImage previous = page->ReplaceLocatedImage(m_location, PdfImage(m_image));
    if (!previous.IsValid())
        return 0;
    m_image = std::move(previous);
    return 1;
}

} // namespace folvane
