#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// A new value for the space above a paragraph; no line moves with it.
class PdfTextParagraphGapCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    int paragraph = -1;
    float oldGap = 0;
    float newGap = 0;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
