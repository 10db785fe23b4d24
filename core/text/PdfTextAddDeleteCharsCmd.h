#pragma once

#include <vector>

#include "content/PdfTextChar.h"
#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// Characters start.character .. end.character of one run were added (kind 1) or removed
// (kind 0); the command holds them while they are out of the block.
class PdfTextAddDeleteCharsCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextAddDeleteCharsCmd(PdfTextBlock* block, int kind) : PdfTextBlockUndoRedoCmd(block), m_kind(kind) {}

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<PdfTextChar> held;

    int Undo() override;
    int Redo() override;

private:
    // Takes the characters out (true) or puts the held ones back (false).
    bool Run(bool remove);

    int m_kind = 0;
};

} // namespace folvane
