#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of one line from a first run on moved by (dx, dy).
class PdfTextTranslateLineTextsCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    // Paragraph, line and first run; the character plays no part.
    PdfTextPosition position;
    float dx = 0;
    float dy = 0;

    int Undo() override;
    int Redo() override;

private:
    int Run(float sign);
};

} // namespace folvane
