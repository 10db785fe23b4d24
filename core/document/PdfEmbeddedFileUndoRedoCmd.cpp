/*
 * Replays one attachment change through the document's attachment manager. Undo and Redo differ
 * only in the flag they hand to Run, which picks the manager call from the kind and that flag.
 * What a deletion takes out stays in m_deleted until a later step adds the attachment again.
 */
#include "document/PdfEmbeddedFileUndoRedoCmd.h"

#include "document/PdfDocument.h"
#include "navigation/PdfDeletedAttachment.h"
#include "navigation/PdfEmbeddedFileManager.h"

namespace folvane {

int PdfEmbeddedFileUndoRedoCmd::Undo()
{
    return Run(true);
}

int PdfEmbeddedFileUndoRedoCmd::Redo()
{
    return Run(false);
}

int PdfEmbeddedFileUndoRedoCmd::Run(bool undo)
{
    PdfEmbeddedFileManager* manager = m_document ? m_document->GetEmbeddedFileManager() : nullptr;
    if (!manager || m_record.objectNumber <= 0)
        return 0;
    bool done = false;
    switch (m_kind) {
    case kAdd:
    case kDelete:
        // Undoing an add and redoing a delete both delete: true == true for the first, false ==
        // false for the second.
        if ((m_kind == kAdd) == undo) {
            done = manager->DeleteAttachment(m_record.objectNumber, &m_deleted);
        } else {
            PdfAttachmentInfo record = m_record;
            record.path.clear();
            done = manager->AddAttachment(record, m_deleted.get());
            // Released only on success, so a failed attempt can be repeated with the same held
            // data.
            if (done)
                m_deleted.reset();
        }
        break;
    case kDescription:
        done = manager->SetAttachmentDescription(m_record.objectNumber, undo ? m_record.description : m_newDescription);
        break;
    default:
        break;
    }
    return done ? 1 : 0;
}

} // namespace folvane
