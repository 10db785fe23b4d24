/*
 * Replays a recorded move of runs between lines; undo makes the same move backwards.
 */
#include "text/PdfTextMoveLineTextsCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextMoveLineTextsCmd::Undo()
{
    // Runs 2..4 moved to run 1 now end at 1 + (4 - 2) = 3.
    const int last = destination.run + (sourceEnd.run - sourceStart.run);
    return DoMoveLineTexts(GetBlock(), destination, destination.run, last, oldOrigin, sourceStart, sourceStart.run)
               ? 1
               : 0;
}

int PdfTextMoveLineTextsCmd::Redo()
{
    return DoMoveLineTexts(GetBlock(), sourceStart, sourceStart.run, sourceEnd.run, newOrigin, destination,
                           destination.run)
               ? 1
               : 0;
}

} // namespace folvane
