#pragma once

#include <cstdint>
#include <vector>

#include "model/PdfDocChange.h"
#include "fz/FzObject.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfDocument;

// Every comment of some pages deleted in one step. Each page's Annots value before and after
// is kept as it was (the very objects), so that undo and redo swap them back in one move per
// page; a loaded page then reads its annotations again. Pages are found by object number.
class PdfDeleteAllCommentsUndoRedoCmd : public PdfUndoRedoCmd {
public:
    struct PageState {
        int pageNumber = 0;
        int pageGeneration = 0;
        // Empty handles for a page without the key.
        FzObject before;
        FzObject after;
    };

    explicit PdfDeleteAllCommentsUndoRedoCmd(PdfDocument* document) : m_document(document) {}

    // 1 when every page was swapped back / again; 0, with no page changed, when one of them no
    // longer holds the value the step left there.
    int Undo() override;
    int Redo() override;
    // The whole document.
    uint32_t GetChangeKinds() const override { return PdfDocChange::kAnnotations; }

    void AddPage(const PageState& state) { m_pages.push_back(state); }
    const std::vector<PageState>& GetPages() const { return m_pages; }

private:
    int Swap(bool undo);

    PdfDocument* m_document = nullptr;
    std::vector<PageState> m_pages;
};

} // namespace folvane
