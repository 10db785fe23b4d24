/*
 * Hands out empty undo composites and passes finished commands on to the document's undo history.
 */
#include "page/PdfEditor.h"

#include <memory>

#include "page/PdfPageDocument.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace folvane {

PdfEditor::~PdfEditor() = default;

PdfCompositeUndoRedoCmd* PdfEditor::CreateComposite() const
{
    return new PdfCompositeUndoRedoCmd;
}

void PdfEditor::PushCommand(PdfUndoRedoCmd* command) const
{
    // Owned here first, so a command with no history to go to is freed on return.
    std::unique_ptr<PdfUndoRedoCmd> owned(command);
    PdfUndoRedoManager* history = m_document ? m_document->GetUndoRedoManager() : nullptr;
    if (!owned || !history)
        return;
    history->Push(owned.release());
}

} // namespace folvane
