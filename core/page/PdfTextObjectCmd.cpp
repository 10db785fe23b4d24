/*
 * Moves one text object between its holder and this command: undoing an addition or redoing a
 * removal takes it out, and the opposite steps put it back. Each step builds its own
 * PdfLocatedPage from the stored location.
 */
#include "page/PdfTextObjectCmd.h"

#include <memory>

#include "content/PdfTextObject.h"
#include "page/PdfPageDocument.h"
#include "page/PdfPage.h"
#include "page/PdfLocatedPage.h"

namespace folvane {

PdfTextObjectCmd::PdfTextObjectCmd(PdfPageDocument* document, int32_t kind, const PdfObjectLocation& location)
    : m_document(document), m_kind(kind), m_location(location)
{
}

PdfTextObjectCmd::~PdfTextObjectCmd()
{
    // Null while the object is in its holder, so only an object left outside is deleted.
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
    return located.TakeOut(m_location, m_held,
                           [this](PdfPage* page) { return page->RemoveLocatedTextObject(m_location); });
}

int PdfTextObjectCmd::PutBack()
{
    // With nothing held there is no object to insert, and the step reports 0.
    if (!m_held)
        return 0;
    const PdfLocatedPage located(m_document, m_location.pageId, true);
    return located.PutBack(m_location, m_held, [this](PdfPage* page, PdfTextObject* object) {
        return page->InsertLocatedObject(m_location, object);
    });
}

} // namespace folvane
