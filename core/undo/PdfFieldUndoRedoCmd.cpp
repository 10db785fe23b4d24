/*
 * Undoes and redoes the adding, updating and deleting of a form field from the records in `field`
 * and `oldField`. Undo and Redo map the command's kind to Remove, Add or Update, so undoing a
 * delete is the same work as redoing an add. Each of these looks the page up again by number and
 * works on the loaded page if there is one, otherwise on a temporary annotation page that lives
 * for the one call.
 */
#include "undo/PdfFieldUndoRedoCmd.h"

#include <memory>

#include "annot/PdfFieldManager.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "page/PdfAnnotPage.h"
#include "page/PdfPage.h"

namespace folvane {

namespace {

// Takes the object number from the lower half of an id: 0x200000011 gives 17. Numbers above
// 0x7fffffff come out negative, so a `<= 0` test refuses them together with 0.
int LowNumber(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

} // namespace

PdfFieldUndoRedoCmd::PdfFieldUndoRedoCmd(PdfDocument* document, int32_t kind) : m_document(document), m_kind(kind)
{
}

// The caller owns the page returned. Null when there is no document, or when the number is not
// positive or names no page of it.
PdfAnnotPage* PdfFieldUndoRedoCmd::TempPage() const
{
    const int number = LowNumber(field.pageId);
    if (!m_document || number <= 0)
        return nullptr;
    const int index = m_document->GetPageIndexById(number);
    return index >= 0 ? m_document->CreateTempAnnotPage(index) : nullptr;
}

int PdfFieldUndoRedoCmd::Remove(const PdfPageField::Data& record) const
{
    const int widget = LowNumber(record.widgetId);
    if (widget <= 0 || !m_document)
        return 0;
    if (PdfPage* page = m_document->GetLoadedPageById(LowNumber(field.pageId)))
        return page->RemoveField(widget) ? 1 : 0;
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    if (!temp || !temp->GetAnnotManager() || !temp->GetAnnotManager()->DeleteField(widget))
        return 0;
    // The widget is off its page: the form forgets it too.
    if (PdfFieldManager* fields = m_document->GetFieldManager())
        fields->RemoveField(widget);
    return 1;
}

int PdfFieldUndoRedoCmd::Add(const PdfPageField::Data& record) const
{
    if (!m_document)
        return 0;
    // The record carries the ids: the same widget and field go back.
    PdfPageField::Data copy = record;
    if (PdfPage* page = m_document->GetLoadedPageById(LowNumber(field.pageId))) {
        PdfPageField* element = page->GetAnnotManager()->AddField(copy);
        if (!element)
            return 0;
        // On a loaded page the element is handed on to the page, so it is not deleted here.
        page->AppendFieldElement(element);
        return 1;
    }
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    if (!temp || !temp->GetAnnotManager())
        return 0;
    // The element only tells success here. It is deleted before `temp`, which was declared
    // earlier.
    std::unique_ptr<PdfPageField> element(temp->GetAnnotManager()->AddField(copy));
    return element ? 1 : 0;
}

// `record` is `oldField` on undo and `field` on redo, but the page is looked up through `field`
// both times.
int PdfFieldUndoRedoCmd::Update(const PdfPageField::Data& record) const
{
    if (!m_document || LowNumber(record.widgetId) <= 0)
        return 0;
    if (PdfPage* page = m_document->GetLoadedPageById(LowNumber(field.pageId))) {
        page->InvalidateElementBoxes();
        return page->GetAnnotManager()->UpdateField(record) ? 1 : 0;
    }
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() && temp->GetAnnotManager()->UpdateField(record) ? 1 : 0;
}

int PdfFieldUndoRedoCmd::Undo()
{
    switch (m_kind) {
    case kAdd:
        return Remove(field);
    case kUpdate:
        return Update(oldField);
    case kDelete:
        return Add(field);
    default:
        return 0;
    }
}

int PdfFieldUndoRedoCmd::Redo()
{
    switch (m_kind) {
    case kAdd:
        return Add(field);
    case kUpdate:
        return Update(field);
    case kDelete:
        return Remove(field);
    default:
        return 0;
    }
}

} // namespace folvane
