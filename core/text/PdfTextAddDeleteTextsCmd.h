#pragma once

#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextBlockUndoRedoCmd.h"
#include "types/PdfPoint.h"

namespace folvane {

// Runs start.run .. end.run of one line were added (kind 1) or removed (kind 0); the command
// holds them, with their text objects, while they are out of the block.
class PdfTextAddDeleteTextsCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextAddDeleteTextsCmd(PdfTextBlock* block, int kind) : PdfTextBlockUndoRedoCmd(block), m_kind(kind) {}

    // Where the first run starts.
    PdfPoint origin;
    PdfTextPosition start;
    PdfTextPosition end;
    PdfTextRunList held;

    int Undo() override;
    int Redo() override;

private:
    bool Run(bool remove);

    int m_kind = 0;
};

} // namespace folvane
