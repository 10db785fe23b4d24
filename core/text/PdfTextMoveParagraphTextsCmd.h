#pragma once

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The text of a paragraph from a position on moved to the start of the (empty) destination
// paragraph: the paragraph split in two.
class PdfTextMoveParagraphTextsCmd : public PdfTextBlockUndoRedoCmd {
public:
    using PdfTextBlockUndoRedoCmd::PdfTextBlockUndoRedoCmd;

    // Paragraph, line and run where the moved text started.
    PdfTextPosition start;
    // Paragraph that took it, at its start.
    PdfTextPosition destination;
    // The start's line was left without runs and went.
    bool lineRemoved = false;
    // The reverse move: the destination's text joined the start's paragraph at the start (two
    // paragraphs made one); undo splits them again.
    bool joined = false;

    int Undo() override;
    int Redo() override;

private:
    int Split();
    int Join();
};

} // namespace folvane
