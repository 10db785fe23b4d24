#pragma once

#include <cstddef>
#include <vector>

#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

// One undo step made of several commands: undo runs them last to first, redo first to last.
class PdfCompositeUndoRedoCmd : public PdfUndoRedoCmd {
public:
    PdfCompositeUndoRedoCmd() = default;
    // Deletes the children first to last.
    ~PdfCompositeUndoRedoCmd() override;

    // Takes ownership (also when it throws: the command is then deleted); null is ignored.
    void Append(PdfUndoRedoCmd* command);
    bool IsEmpty() const { return m_commands.empty(); }
    size_t GetCount() const { return m_commands.size(); }
    PdfUndoRedoCmd* GetCommand(size_t index) const;

    // 1 when at least one child did its part, or when there are no children; 0 only when
    // every child did nothing, so that a step whose targets are all gone is not reported done.
    // Every child runs even when one throws; the first error is passed on at the end.
    int Undo() override;
    int Redo() override;
    bool HoldsPage(const PdfUndoPage* page) const override;
    // Every part's kinds; the page when all parts name the same one, else the whole document.
    uint32_t GetChangeKinds() const override;
    uint64_t GetChangedPageId() const override;
    void RefreshAppearances() override;

private:
    int Run(bool undo);

    std::vector<PdfUndoRedoCmd*> m_commands;
};

} // namespace folvane
