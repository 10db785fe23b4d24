#pragma once

#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a range took one character spacing; each run's spacing before it and the gap it
// had to the next run.
class PdfTextUpdateCharSpacingCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<float> oldSpacings;
    std::vector<float> oldGaps;
    float spacing = 0;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
