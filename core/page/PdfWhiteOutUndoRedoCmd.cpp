/*
 * Passes a white-out element between the page's form list and this command, so that one of them
 * owns it at a time. Removal finds the element by its form's object number, which therefore has to
 * be known before an addition can be undone.
 */
#include "page/PdfWhiteOutUndoRedoCmd.h"

#include <algorithm>

#include "page/PdfPage.h"
#include "element/PdfPageForm.h"

namespace folvane {

PdfWhiteOutUndoRedoCmd::PdfWhiteOutUndoRedoCmd(PdfPage* page, int32_t kind) : m_page(page), m_kind(kind)
{
}

PdfWhiteOutUndoRedoCmd::~PdfWhiteOutUndoRedoCmd()
{
    delete m_held;
}

void PdfWhiteOutUndoRedoCmd::SetElement(PdfPageForm* element)
{
    // Setting the held element again must not delete it.
    if (element == m_held)
        return;
    delete m_held;
    m_held = element;
    // The low 32 bits hold the object number. A null element or a number that is not positive
    // leaves the earlier elementId in place.
    const int32_t id = element ? static_cast<int32_t>(element->GetFormObjectId() & 0xffffffffu) : 0;
    if (id > 0)
        elementId = id;
}

bool PdfWhiteOutUndoRedoCmd::HoldsPage(const PdfUndoPage* page) const
{
    return page && page == m_page;
}

int PdfWhiteOutUndoRedoCmd::Remove()
{
    if (!m_page || elementId <= 0)
        return 0;
    std::vector<PdfPageForm*>& forms = m_page->GetFormElements();
    auto it = std::find_if(forms.begin(), forms.end(), [this](const PdfPageForm* form) {
        return form && static_cast<int32_t>(form->GetFormObjectId() & 0xffffffffu) == elementId;
    });
    if (it == forms.end())
        return 0;
    PdfPageForm* element = *it;
    element->Detach();
    forms.erase(it);
    SetElement(element);
    m_page->SetModified(true);
    return 1;
}

int PdfWhiteOutUndoRedoCmd::Restore()
{
    if (!m_held || !m_page)
        return 0;
    PdfPageForm* element = m_held;
    // Ownership passes to the page's list; a pointer kept here would be deleted a second time by
    // the destructor.
    m_held = nullptr;
    element->Attach();
    // The element goes to the end of the list; a later Remove searches by number, not by position.
    m_page->GetFormElements().push_back(element);
    m_page->SetModified(true);
    return 1;
}

int PdfWhiteOutUndoRedoCmd::Undo()
{
    switch (m_kind) {
    case kAdd:
        return Remove();
    case kDelete:
        return Restore();
    default:
        return 0;
    }
}

int PdfWhiteOutUndoRedoCmd::Redo()
{
    switch (m_kind) {
    case kAdd:
        return Restore();
    case kDelete:
        return Remove();
    default:
        return 0;
    }
}

uint64_t PdfWhiteOutUndoRedoCmd::GetChangedPageId() const
{
    return m_page ? m_page->GetObjectId() : 0;
}

} // namespace folvane
