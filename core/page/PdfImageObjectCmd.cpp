/*
 * Undoes and redoes adding, removing or exchanging an image object, finding its page anew on each
 * run. Adding and removing share two mirrored helpers: TakeOut fills m_held and PutBack empties
 * it. The exchange is its own inverse, because each run keeps the image it displaced for the next
 * one.
 */
#include "page/PdfImageObjectCmd.h"

#include <memory>

#include "content/PdfImageObject.h"
#include "page/PdfPageDocument.h"
#include "page/PdfPage.h"
#include "page/PdfLocatedPage.h"

namespace folvane {

PdfImageObjectCmd::PdfImageObjectCmd(PdfPageDocument* document, int32_t kind, const PdfObjectLocation& location)
    : m_document(document), m_kind(kind), m_location(location)
{
}

PdfImageObjectCmd::~PdfImageObjectCmd()
{
    // An object still held is in no holder, so it is freed here.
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
    return located.TakeOut(m_location, m_held,
                           [this](PdfPage* page) { return page->RemoveImageObject(m_location); });
}

int PdfImageObjectCmd::PutBack()
{
    if (!m_held)
        return 0;
    const PdfLocatedPage located(m_document, m_location.pageId, true);
    return located.PutBack(m_location, m_held, [this](PdfPage* page, PdfImageObject* object) {
        return page->InsertImageObject(object, m_location) == 1;
    });
}

int PdfImageObjectCmd::Exchange()
{
    if (!m_image.IsValid())
        return 0;
    // No temporary page: this path does not commit, so a change made on one would be lost with it.
    const PdfLocatedPage located(m_document, m_location.pageId, false);
    PdfPage* page = located.Get();
    if (!page)
        return 0;
    PdfImage previous = page->ReplaceLocatedImage(m_location, PdfImage(m_image));
    if (!previous.IsValid())
        return 0;
    m_image = std::move(previous);
    return 1;
}

} // namespace folvane
