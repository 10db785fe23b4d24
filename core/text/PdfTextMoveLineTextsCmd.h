#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"
#include "types/PdfPoint.h"

namespace folvane {

// Runs sourceStart.run .. sourceEnd.run of one line moved to run destination.run of another
// line of the paragraph, the first one's origin from the old point to the new one.
class PdfTextMoveLineTextsCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfPoint oldOrigin;
    PdfPoint newOrigin;
    PdfTextPosition sourceStart;
    PdfTextPosition sourceEnd;
    PdfTextPosition destination;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
