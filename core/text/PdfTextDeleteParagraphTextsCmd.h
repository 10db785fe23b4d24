#pragma once

#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a range of one paragraph were deleted, lines left empty with them; the command
// holds them, line by line, while they are out of the block.
class PdfTextDeleteParagraphTextsCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfTextPosition start;
    PdfTextPosition end;
    PdfTextParagraphTexts held;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
