#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/PdfDocChange.h"
#include "navigation/PdfAttachmentInfo.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfDeletedAttachment;
class PdfDocument;

// An attachment added, deleted or described, replayed through the document's attachment
// manager; the filespec keeps its id across undo and redo. While the attachment is
// deleted the step holds what a save takes out of the document, so that it can come back.
class PdfEmbeddedFileUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t { kAdd = 0, kDelete = 1, kDescription = 2 };

    PdfEmbeddedFileUndoRedoCmd(PdfDocument* document, int32_t kind) : m_document(document), m_kind(kind) {}

    int Undo() override;
    int Redo() override;
    // The whole document.
    uint32_t GetChangeKinds() const override { return PdfDocChange::kAttachments; }

    int32_t GetKind() const { return m_kind; }
    // The added or deleted attachment, or the attachment before the change. Its path is never
    // used: the manager keeps the sources the local caller gave it.
    PdfAttachmentInfo& Record() { return m_record; }
    const PdfAttachmentInfo& Record() const { return m_record; }
    void SetNewDescription(const std::string& text) { m_newDescription = text; }
    void HoldDeleted(std::shared_ptr<PdfDeletedAttachment> deleted) { m_deleted = std::move(deleted); }

private:
    int Run(bool undo);

    PdfDocument* m_document;
    int32_t m_kind;
    PdfAttachmentInfo m_record;
    std::string m_newDescription;
    std::shared_ptr<PdfDeletedAttachment> m_deleted;
};

} // namespace folvane
