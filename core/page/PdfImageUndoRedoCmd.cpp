/*
 * Replays edits of image elements on a loaded page. Except for Restore, which uses the held
 * element, each step finds its element by id, so it still works after the list has been reordered.
 * Undo and Redo map each kind to a helper: add and delete mirror each other through m_held,
 * replace swaps with the stored image, and the rest set the stored old or new value.
 */
#include "page/PdfImageUndoRedoCmd.h"

#include <algorithm>

#include "fz/FzGeometryMath.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"

namespace folvane {

PdfImageUndoRedoCmd::PdfImageUndoRedoCmd(PdfPage* page, int32_t kind) : m_page(page), m_kind(kind)
{
}

PdfImageUndoRedoCmd::~PdfImageUndoRedoCmd()
{
    delete m_held;
}

void PdfImageUndoRedoCmd::SetElement(PdfPageImage* element)
{
    // Setting the element already held must not delete it.
    if (element == m_held)
        return;
    delete m_held;
    m_held = element;
    if (element)
        elementId = element->GetId();
}

bool PdfImageUndoRedoCmd::HoldsPage(const PdfUndoPage* page) const
{
    return page && page == m_page;
}

PdfPageImage* PdfImageUndoRedoCmd::Find() const
{
    if (!m_page)
        return nullptr;
    for (PdfPageImage* element : m_page->GetImageElements()) {
        if (element && element->GetId() == elementId)
            return element;
    }
    return nullptr;
}

int PdfImageUndoRedoCmd::Remove()
{
    PdfPageImage* element = Find();
    if (!element)
        return 0;
    element->Detach();
    std::vector<PdfPageImage*>& images = m_page->GetImageElements();
    images.erase(std::find(images.begin(), images.end(), element));
    // Ownership passes from the page's list to this command, and Restore hands it back.
    SetElement(element);
    m_page->SetModified(true);
    return 1;
}

int PdfImageUndoRedoCmd::Restore()
{
    if (!m_held || !m_page)
        return 0;
    PdfPageImage* element = m_held;
    // Cleared before the page takes the element, so the destructor cannot delete one that the page
    // owns.
    m_held = nullptr;
    element->Attach();
    m_page->GetImageElements().push_back(element);
    m_page->SetModified(true);
    return 1;
}

int PdfImageUndoRedoCmd::SwapImage()
{
    PdfPageImage* element = Find();
    if (!element)
        return 0;
    // The displaced image is kept, so the same call serves both undo and redo.
    image = element->ReplaceImage(image);
    // The element leaves its holders to the caller.
    m_page->SetHolderChainModified(element->GetHolder(), true);
    return 1;
}

int PdfImageUndoRedoCmd::SetMatrix(const PdfMatrix& matrix, const PdfMatrix* clip)
{
    PdfPageImage* element = Find();
    if (!element)
        return 0;
    element->SetMatrix(clip, matrix);
    return 1;
}

int PdfImageUndoRedoCmd::SetOpacity(float opacity)
{
    PdfPageImage* element = Find();
    if (!element)
        return 0;
    element->SetOpacity(opacity);
    return 1;
}

int PdfImageUndoRedoCmd::SetOrder(int32_t index)
{
    PdfPageImage* element = Find();
    if (!element)
        return 0;
    element->SetOrderIndex(index);
    return 1;
}

int PdfImageUndoRedoCmd::Undo()
{
    switch (m_kind) {
    case kAdd:
        return Remove();
    case kDelete:
        return Restore();
    case kFlip:
        return SetMatrix(oldMatrix, nullptr);
    case kReplace:
        return SwapImage();
    case kRotate:
    case kRect: {
        // The matrix is restored from its stored value, but the clip path has to be moved back, by
        // the inverse: after an edit that doubled the size, it is scaled by one half.
        const PdfMatrix inverse = FzGeometryMath::Invert(applied);
        return SetMatrix(oldMatrix, &inverse);
    }
    case kOpacity:
        return SetOpacity(oldOpacity);
    case kOrder:
        return SetOrder(oldIndex);
    default:
        return 0;
    }
}

int PdfImageUndoRedoCmd::Redo()
{
    switch (m_kind) {
    case kAdd:
        return Restore();
    case kDelete:
        return Remove();
    case kFlip:
        return SetMatrix(newMatrix, nullptr);
    case kReplace:
        return SwapImage();
    case kRotate:
    case kRect:
        return SetMatrix(newMatrix, &applied);
    case kOpacity:
        return SetOpacity(newOpacity);
    case kOrder:
        return SetOrder(newIndex);
    default:
        return 0;
    }
}

uint64_t PdfImageUndoRedoCmd::GetChangedPageId() const
{
    return m_page ? m_page->GetObjectId() : 0;
}

} // namespace folvane
