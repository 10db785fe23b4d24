#pragma once

#include <cstdint>

#include "model/PdfDocChange.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfPageDocument;

// A range of whole text blocks of a page was added (kind 0: undo marks them deleted) or deleted
// (kind 1: undo restores them). The page is found again by its object number each time, so the
// command holds no page.
class PdfTextBlockCmd : public PdfUndoRedoCmd {
public:
    PdfTextBlockCmd(PdfPageDocument* document, int kind, uint64_t pageId, int first, int count)
        : m_document(document), m_kind(kind), m_pageId(pageId), m_first(first), m_count(count)
    {
    }

    // 0 when the page is not loaded, the range is not in its list or the kind is unknown.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kPageContent; }
    uint64_t GetChangedPageId() const override { return m_pageId; }

private:
    int Run(bool undo) const;

    PdfPageDocument* m_document = nullptr;
    int m_kind = 0;
    uint64_t m_pageId = 0;
    int m_first = 0;
    int m_count = 0;
};

} // namespace folvane
