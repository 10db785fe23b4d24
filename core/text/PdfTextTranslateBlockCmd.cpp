/*
 * Moves the block by the stored offset, negated for undo, and passes the outcome to Finish.
 */
#include "text/PdfTextTranslateBlockCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextTranslateBlockCmd::Undo()
{
    // Without a block the command returns 0 before Finish is reached.
    if (!GetBlock())
        return 0;
    return Finish(true, DoTranslateBlock(GetBlock(), -dx, -dy));
}

int PdfTextTranslateBlockCmd::Redo()
{
    if (!GetBlock())
        return 0;
    return Finish(false, DoTranslateBlock(GetBlock(), dx, dy));
}

} // namespace folvane
