#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// A paragraph's indent grew by the delta and its lines moved right by it.
class PdfTextParagraphIndentCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    int paragraph = -1;
    float delta = 0;

    int Undo() override;
    int Redo() override;

private:
    int Run(float sign);
};

} // namespace folvane
