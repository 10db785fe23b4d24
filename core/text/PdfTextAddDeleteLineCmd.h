#pragma once

#include <memory>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

class PdfTextLine;

// A line was added at the position (kind 1) or removed from it (kind 0); the command owns it
// while it is out of its paragraph. Its runs stay in the content all along.
class PdfTextAddDeleteLineCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextAddDeleteLineCmd(PdfTextBlock* block, int kind);
    ~PdfTextAddDeleteLineCmd() override;

    // Paragraph and line; run and character play no part.
    PdfTextPosition position;
    PdfTextPosition second;

    void Hold(std::unique_ptr<PdfTextLine> line);
    const PdfTextLine* GetHeld() const { return m_held.get(); }

    int Undo() override;
    int Redo() override;

private:
    bool Run(bool remove);

    int m_kind = 0;
    std::unique_ptr<PdfTextLine> m_held;
};

} // namespace folvane
