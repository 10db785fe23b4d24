#pragma once

#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// A paragraph's alignment changed and each of its lines moved sideways by its offset.
class PdfTextParagraphAlignCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    int paragraph = -1;
    int oldAlignment = 0;
    int newAlignment = 0;
    std::vector<float> offsets;

    // Nothing changes (0) when the line count no longer matches the offsets.
    int Undo() override;
    int Redo() override;

private:
    int Run(int alignment, float sign);
};

} // namespace folvane
