#pragma once

#include <vector>

#include "text/PdfGlyphItem.h"
#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// Glyphs start.character .. end.character of one run were added (kind 1) or removed (kind 0);
// the command holds them while they are out of the block.
class PdfTextAddDeleteCharsCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextAddDeleteCharsCmd(PdfTextBlock* block, int kind) : PdfTextBlockUndoRedoCmd(block), m_kind(kind) {}

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<PdfGlyphItem> held;

    // 0, with nothing changed but the cursor, when the positions no longer fit the run.
    int Undo() override;
    int Redo() override;

private:
    // Takes the glyphs out (true) or puts the held ones back (false).
    bool Run(bool remove);

    int m_kind = 0;
};

} // namespace folvane
