#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// A run was split in two after the position's character.
class PdfTextSplitTextCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfTextPosition position;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
