/*
 * Takes an image out of its holder and puts it back at the same index, marking the holders
 * modified on both moves.
 */
#include "page/PdfPageImage.h"

#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

PdfPageImage::~PdfPageImage()
{
    delete m_detached;
}

void PdfPageImage::Attach()
{
    if (!m_detached)
        return;
    PdfPageObjectHolder* holder = m_detached->GetHolder();
    if (!holder)
        return;
    holder->InsertObjectAt(m_index, m_detached);
    m_detached = nullptr;
    MarkHoldersModified(true);
}

void PdfPageImage::Detach()
{
    PdfPageObject* object = GetPageObject();
    if (m_detached || !object || !object->GetHolder())
        return;
    PdfPageObjectHolder* holder = object->GetHolder();
    // Read before the removal, while the object is still listed: taking B from A, B, C stores 1,
    // and Attach inserts at 1 again.
    m_index = holder->IndexOfObject(object);
    m_detached = holder->RemoveObject(object);
    if (m_detached)
        MarkHoldersModified(true);
}

} // namespace folvane
