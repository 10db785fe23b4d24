/*
 * Moves a form object between the page and this element; a non-null m_detached means the element
 * owns it and must delete it.
 */
#include "page/PdfPageForm.h"

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "page/PdfPage.h"

namespace folvane {

PdfPageForm::~PdfPageForm()
{
    delete m_detached;
}

void PdfPageForm::Attach()
{
    if (!m_detached || !GetPage())
        return;
    GetPage()->AppendObject(m_detached);
    // Cleared once the page has the object, or the destructor would delete it under the page.
    m_detached = nullptr;
}

void PdfPageForm::Detach()
{
    if (m_detached || !GetPageObject() || !GetPage())
        return;
    // A null result leaves the element counted as attached.
    m_detached = GetPage()->RemoveObject(GetPageObject());
}

uint64_t PdfPageForm::GetFormObjectId() const
{
    PdfPageObject* object = GetPageObject();
    if (!object || !object->IsForm())
        return 0;
    const PdfForm* form = object->AsForm()->GetForm();
    return form ? form->GetObjectId() : 0;
}

} // namespace folvane
