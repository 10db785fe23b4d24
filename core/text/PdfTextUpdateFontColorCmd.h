#pragma once

#include <array>
#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a range took one colour; each run's colour before it.
class PdfTextUpdateFontColorCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<std::array<float, 3>> oldColors;
    float r = 0;
    float g = 0;
    float b = 0;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
