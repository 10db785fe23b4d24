#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a paragraph from sourceStart (line, run) to the end of line sourceEnd.line moved
// into another paragraph at destination (line, run): Enter splitting a paragraph, or a paragraph
// joining the one before it.
class PdfTextMoveParagraphTextsCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfTextPosition sourceStart;
    PdfTextPosition sourceEnd;
    PdfTextPosition destination;

    // 0, with nothing changed, when the positions no longer fit the block.
    int Undo() override;
    int Redo() override;

private:
    // The block's box after a move; 0 without one.
    int Done(bool moved) const;
};

} // namespace folvane
