#pragma once

#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The paragraphs were stacked again: each moved up or down by its offset.
class PdfTextAdjustParagraphsCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    std::vector<float> offsets;

    // The moves are skipped (0) when the paragraph count no longer matches or an offset is not
    // finite; the cursor comes back all the same.
    int Undo() override;
    int Redo() override;

private:
    bool Move(float sign);
};

} // namespace folvane
