#include "FolvanePageApi.h"

#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "types/PdfSize.h"
#include "page/PdfPage.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

folvane::PdfDocument* DocOf(folvane_document doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc);
}

void ClearUndo(folvane::PdfDocument* document)
{
    if (folvane::PdfUndoRedoManager* undo = document->GetUndoRedoManager())
        undo->Clear();
}

} // namespace

int32_t FOLVANE_GetPageCount(folvane_document doc)
{
    return doc ? DocOf(doc)->GetPageCount() : 0;
}

int32_t FOLVANE_GetPageSize(folvane_document doc, int32_t index, FOLVANE_SIZE_s* out)
{
    if (!doc || index < 0 || index >= DocOf(doc)->GetPageCount())
        return 0;
    const folvane::PdfSize size = DocOf(doc)->GetPageSize(index);
    if (out) {
        out->width = size.width;
        out->height = size.height;
    }
    return 1;
}

int32_t FOLVANE_UpdatePageSize(folvane_document doc, int32_t page, const FOLVANE_SIZE_s* size)
{
    if (!doc || !size)
        return 0;
    return folvane::FolvaneGuarded<int32_t>(0, [&] {
        folvane::PdfDocument* document = DocOf(doc);
        folvane::PdfPage* loaded = document->LoadPage(page);
        if (!loaded)
            return 0;
        // The page swaps the size of a page turned by 90 or 270 in place: the caller's stays.
        folvane::PdfSize wanted{size->width, size->height};
        if (!loaded->SetPageSize(wanted, nullptr))
            return 0;
        document->UnloadPage(page, true);
        ClearUndo(document);
        return 1;
    });
}

int32_t FOLVANE_ResetPageSize(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return folvane::FolvaneGuarded<int32_t>(0, [&] {
        folvane::PdfDocument* document = DocOf(doc);
        folvane::PdfPage* loaded = document->LoadPage(page);
        if (!loaded || !loaded->ApplyPageSizeInfo(nullptr))
            return 0;
        document->UnloadPage(page, true);
        ClearUndo(document);
        return 1;
    });
}
