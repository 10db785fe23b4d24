#pragma once

#include <vector>

#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// Runs given another character style, or paragraphs another layout: how each looked before and
// after. Undo goes back through them from the last.
class PdfTextRestyleCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    struct Run {
        PdfTextPosition at;
        PdfTextRunLook before;
        PdfTextRunLook after;
    };
    struct Paragraph {
        int32_t index = -1;
        PdfTextParagraphLook before;
        PdfTextParagraphLook after;
    };
    std::vector<Run> runs;
    std::vector<Paragraph> paragraphs;

    int Undo() override;
    int Redo() override;
};

} // namespace folvane
