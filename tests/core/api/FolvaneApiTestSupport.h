#pragma once

// Handles and undo steps of the interface as the interface tests hold and walk them.

#include <cstddef>
#include <memory>

#include "api/FolvaneActionApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "undo/PdfUndoRedoManager.h"

namespace apitest {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

struct ActionDeleter {
    void operator()(folvane_action_s* action) const { FOLVANE_DestroyAction(action); }
};
using ActionPtr = std::unique_ptr<folvane_action_s, ActionDeleter>;

inline folvane::PdfDocument* Engine(folvane_document doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc);
}

inline size_t UndoCount(folvane_document doc)
{
    return Engine(doc)->GetUndoRedoManager()->GetUndoCount();
}

inline size_t RedoCount(folvane_document doc)
{
    return Engine(doc)->GetUndoRedoManager()->GetRedoCount();
}

inline void Undo(folvane_document doc)
{
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc));
}

inline void Redo(folvane_document doc)
{
    FOLVANE_DestroyUndoInfo(FOLVANE_Redo(doc));
}

} // namespace apitest
