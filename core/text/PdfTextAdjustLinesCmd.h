#pragma once

#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The lines of a paragraph were stacked again: each moved up or down by its offset.
class PdfTextAdjustLinesCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    int paragraph = -1;
    // The offsets are those of lines first, first + 1, ...; the lines above did not move.
    int first = 0;
    std::vector<float> offsets;

    // Nothing moves (0) when the line count no longer matches the offsets.
    int Undo() override;
    int Redo() override;

private:
    int Move(float sign);
};

} // namespace folvane
