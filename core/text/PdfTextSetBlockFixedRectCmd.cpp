/*
 * Replays a change of the block's fixed rectangle by handing over a whole stored rectangle, not a
 * difference.
 */
#include "text/PdfTextSetBlockFixedRectCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextSetBlockFixedRectCmd::Undo()
{
    return DoSetBlockFixedRect(GetBlock(), oldRect) ? 1 : 0;
}

int PdfTextSetBlockFixedRectCmd::Redo()
{
    return DoSetBlockFixedRect(GetBlock(), newRect) ? 1 : 0;
}

} // namespace folvane
