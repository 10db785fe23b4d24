#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"
#include "types/PdfRect.h"

namespace folvane {

// The block's fixed rectangle changed from the old one to the new one.
class PdfTextSetBlockFixedRectCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfRect oldRect;
    PdfRect newRect;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
