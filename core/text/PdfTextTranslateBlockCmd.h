#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The whole block moved by (dx, dy); brings back the cursor of before / after the move.
class PdfTextTranslateBlockCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    float dx = 0;
    float dy = 0;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
