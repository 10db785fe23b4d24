#pragma once

#include <vector>

#include "text/PdfGlyphRun.h"
#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a range took another font: each run's glyphs as they were and as they became.
class PdfTextUpdateFontCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<PdfGlyphRun> oldRuns;
    std::vector<PdfGlyphRun> newRuns;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
