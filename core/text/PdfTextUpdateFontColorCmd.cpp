/*
 * Undo hands back the recorded colours, one per run; redo applies a single colour to the range.
 */
#include "text/PdfTextUpdateFontColorCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextUpdateFontColorCmd::Undo()
{
    return DoRestoreFontColors(GetBlock(), start, end, oldColors) ? 1 : 0;
}

int PdfTextUpdateFontColorCmd::Redo()
{
    return DoSetFontColor(GetBlock(), start, end, nullptr, r, g, b) ? 1 : 0;
}

} // namespace folvane
